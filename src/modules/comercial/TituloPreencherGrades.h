#pragma once

// The quick-fill dialog of a title's month grids ("Distribuição das Inserções"): a program,
// a date range, the weekdays, and either a window with a quantity per day or a list of fixed
// times. The title form keeps one for its life, so its last choices stay.
//
//   if (dialogo.exec() == mrOk) mes.Preencher(dialogo.DataInicio(), dialogo.DataFim(), ...);

#include "ui/forms/BaseDialog.h"

#include <QDate>
#include <QString>

#include <memory>
#include <vector>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;
class QTimeEdit;
class TDmPrograma;
class TEditData;

class TFormTituloPreencherGrades : public TFormBaseDialog
{
    Q_OBJECT

public:
    explicit TFormTituloPreencherGrades(QWidget *owner = nullptr);
    ~TFormTituloPreencherGrades() override;

    QDate DataInicio() const;
    QDate DataFim() const;
    void SetDataInicio(const QDate &d);
    void SetDataFim(const QDate &d);
    int HoraInicioIndet() const; // minutes of the day
    int HoraFimIndet() const;
    int QuantidadeIndet() const;
    // The fixed times in minutes, sorted.
    std::vector<int> HorariosDeterminados() const;
    QString DiasSemana() const; // seven "1"/"0", Sunday first
    QString ProgramaID() const;
    // Adds "hh:nn" unless already listed; a text that is no time raises "Horário inválido!".
    void AdicionarHorario(const QString &texto);

    // "Gerar": the generator dialog, its times added to the fixed ones unless already listed.
    void GerarHorarios();
    void AdicionarHorariosGerados(const std::vector<int> &horarios); // minutes of the day

    QComboBox *ComboPrograma = nullptr;
    TEditData *EditDataInicio = nullptr;
    TEditData *EditDataFim = nullptr;
    std::vector<QCheckBox *> ChecksSemana;
    QTimeEdit *EditHoraInicio = nullptr;
    QTimeEdit *EditHoraFim = nullptr;
    QSpinBox *SpinQuantidade = nullptr;
    QLineEdit *EditHorario = nullptr;
    QListWidget *ListHorarios = nullptr;
    QPushButton *ButtonGerar = nullptr;

protected:
    void Confirmar() override;

private:
    void programaEscolhido();
    void atualizarLegenda();

    std::unique_ptr<TDmPrograma> m_programas;
    QWidget *m_paginaDeterminados = nullptr;
};
