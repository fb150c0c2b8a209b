#pragma once

// The polls' screens: `TFormEnqueteCon` ("Enquetes") and its edit form `TFormEnqueteMan`
// ("Enquete": the answer options one per line, stored as comma text; "Todas as empresas" only
// for a user of more than one company); `TFormEnquetePergunta` ("Pergunta da Enquete") asks one
// listener one poll and stores the answer; `TFormEnqueteResultados` ("Resultado de Enquetes")
// counts the answers of a poll by the listeners' zone, city, sex and age and the time of the
// answers.
//
//   TFormEnquetePergunta::Executar(enqueteId, ouvinteId);

#include "ui/consulta/BaseConsultaCadastro.h"
#include "ui/consulta/BaseConsultaGrid.h"
#include "ui/forms/BaseDialog.h"
#include "ui/forms/BaseEditDx.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QSpinBox;
class QTimeEdit;
class TDmEnquete;
class TEditData;
class TIdadeFrame;
class TLookupComboBox;
class TPeriodoFrame;

class TFormEnqueteMan : public TFormBaseEditDx
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TFormEnqueteMan(QWidget *owner = nullptr, bool destruirAoFechar = true);

    void SetDataModule(TCustomDM *value) override;

    QLineEdit *EditDescricao = nullptr;
    TEditData *EditDataInicio = nullptr;
    TEditData *EditDataFim = nullptr;
    QPlainTextEdit *MemoPergunta = nullptr;
    QLineEdit *EditRespostas = nullptr;
    QPlainTextEdit *MemoRespostas = nullptr;
    QCheckBox *CheckOutrasRespostas = nullptr;
    QCheckBox *CheckAtiva = nullptr;
    QCheckBox *CheckTodasEmpresas = nullptr;

protected:
    void IniciarEdicao() override;
    void PrepararGravacao() override;

private:
    TDmEnquete *m_dm = nullptr;
};

class TFormEnqueteCon : public TFormBaseConsultaCadastro
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TFormEnqueteCon(QWidget *parent = nullptr);
};

class TFormEnquetePergunta : public TFormBaseDialog
{
    Q_OBJECT

public:
    explicit TFormEnquetePergunta(QWidget *owner = nullptr);

    // Asks the listener the poll and stores a non-empty answer.
    static void Executar(const QString &codigoEnquete, const QString &codigoOuvinte);
    // What Executar shows the dialog with (the program: exec); tests answer in its place.
    static std::function<int(TFormEnquetePergunta &)> &Exibir();

    void Carregar(const QString &codigoEnquete, const QString &codigoOuvinte);

    QLabel *LabelDescricao = nullptr;
    QPlainTextEdit *MemoPergunta = nullptr;
    QComboBox *ComboResposta = nullptr;
    TDmEnquete *DmEnquete() const { return m_dm; }

protected:
    void Confirmar() override;
    void FormShow() override;

private:
    TDmEnquete *m_dm = nullptr;
    QString m_enquete;
    QString m_ouvinte;
};

class TFormEnqueteResultados : public TFormBaseConsultaGrid
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TFormEnqueteResultados(QWidget *parent = nullptr);

    TLookupComboBox *ComboEnquete = nullptr;
    TLookupComboBox *ComboZona = nullptr;
    TLookupComboBox *ComboCidade = nullptr;
    QComboBox *ComboSexo = nullptr;
    TPeriodoFrame *Periodo = nullptr;
    QTimeEdit *EditHoraInicio = nullptr;
    QTimeEdit *EditHoraFim = nullptr;
    TIdadeFrame *IdadeFrame = nullptr;
    TDmEnquete *DmEnquete() const { return m_dm; }

protected:
    void AbrirDataSet() override;
    void FiltroPadrao() override;
    QString GetTituloRelatorio() override;

private:
    TDmEnquete *m_dm = nullptr;
};
