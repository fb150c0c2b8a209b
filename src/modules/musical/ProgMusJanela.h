#pragma once

// The music main window's work on days of the music schedule, plugged into the window as its
// screens (TBaseMainForm::RegistrarTela): one editor tab per date ("Abrir", the panel of days,
// the generator's "Abrir"), a missing day created from a model the user picks (the weekday's
// preselected), the deletion dialog "Excluir Programação", "Exportar..." (every open editor
// saves first) and the panel of days "Programação Musical", which counts each hour's open
// slots for today and the next month and reloads when the server announces a change.
//
//   RegistrarTelasProgramacaoMusical();             // once, with the music module's features
//   ProgMusJanela::AbrirProgMusical(janela, 14, QDate(2026, 12, 21));

#include "remote/LibROEvents.h"
#include "ui/forms/BaseDialog.h"
#include "ui/forms/BaseForm.h"

#include "core/CustomDM.h"

#include <QDate>

#include <memory>

class QComboBox;
class QPushButton;
class QDateEdit;
class QListWidget;
class QRadioButton;
class QTableWidget;
class QTimer;
class TBaseMainForm;
class TFormProgMusical;

namespace ProgMusJanela {
// The names the music window's actions open (TBaseMainForm::AbrirTela).
inline const QString TelaAbrir = QStringLiteral("TFormProgMusicalAbrir");
inline const QString TelaExcluir = QStringLiteral("TFormExcluirProgMusical");
inline const QString TelaPainel = QStringLiteral("TFormMusicalGradeDias");
inline const QString TelaExportar = QStringLiteral("TFormProgMusicalExportar");
inline const QString TelaCopiar = QStringLiteral("TFormProgMusCopiar");
inline const QString TelaModelos = QStringLiteral("TFormModeloMan");

// Opens the editor of the date at an hour (-1: none): the tab already showing it is activated,
// refreshed and moved to the hour; a day the server lacks is offered for creation.
void AbrirProgMusical(TBaseMainForm &janela, int hora, const QDate &data);
// Asks the date ("Abrir Programação", today), then opens it.
void AbrirProgMusical(TBaseMainForm &janela);
TFormProgMusical *EditorDaData(TBaseMainForm &janela, const QDate &data);
void AtualizarProgramacao(TBaseMainForm &janela, const QDate &data);
void FecharProgramacao(TBaseMainForm &janela, const QDate &data);
void SalvarProgramacoes(TBaseMainForm &janela);
// Saves every editor, then the playout adapter's export of the current editor's day (today
// when the current tab is no editor).
void Exportar(TBaseMainForm &janela);
} // namespace ProgMusJanela

void RegistrarTelasProgramacaoMusical();

class TDmModelo;

// "Abrir Modelo": the company's models by name, created, renamed, copied or deleted here; on OK
// the focused one ("&Novo" closes with the new model).
class TFormAbrirModelo : public QDialog
{
    Q_OBJECT
public:
    explicit TFormAbrirModelo(QWidget *parent = nullptr);
    ~TFormAbrirModelo() override;
    QListWidget *Lista = nullptr;
    QPushButton *ButtonOK = nullptr, *ButtonNovo = nullptr, *ButtonEditar = nullptr, *ButtonExcluir = nullptr,
                *ButtonCopiar = nullptr;
    static bool SelecionarModelo(QString &codigoModelo, QString &nomeModelo);
    void Novo();
    void Editar();
    void Excluir();
    void Copiar();
    // The name question until a valid name ("Você precisa digitar um nome!", "Já existe um
    // modelo com esse nome!", letter case aside and the model renamed included); false on cancel.
    bool PerguntarNome(QString &nome);
    void Carregar(const QString &focar = {});

private:
    QString focado() const;
    std::unique_ptr<TDmModelo> m_dm;
};

// "Excluir Programação": the whole day, or its automatic songs in an hour range.
class TFormExcluirProgMusical : public TFormBaseDialog
{
    Q_OBJECT
public:
    explicit TFormExcluirProgMusical(TBaseMainForm *janela, QWidget *owner = nullptr);
    QDateEdit *EditData = nullptr;
    QRadioButton *RadioToda = nullptr;
    QRadioButton *RadioAutomatica = nullptr;
    QComboBox *ComboHoraInicio = nullptr;
    QComboBox *ComboHoraFim = nullptr;
    // The checks, the questions and the deletion; false when nothing was deleted.
    bool Excluir();

protected:
    void accept() override;

private:
    TBaseMainForm *m_janela;
};

class TDmMusicalGradeDias : public TCustomDM
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TDmMusicalGradeDias(QObject *owner = nullptr);
    TQueryDataSet *cdsMusicalGradeDias = nullptr;
    void Abrir(const QDate &inicio, const QDate &fim);
};

// The panel: one row per day from today to a month ahead, one column per hour with the count
// of open slots ("-" when none is open, empty when the day has no schedule).
class TFormMusicalGradeDias : public TFormBase, public IEvents
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFormMusicalGradeDias(QWidget *owner = nullptr);
    ~TFormMusicalGradeDias() override;
    QTableWidget *Grid = nullptr;
    QTimer *TimerAtualizar = nullptr;
    void Carregar();
    bool PrecisaAtualizar() const { return m_precisaAtualizar; }
    QDate DataInicio() const { return m_inicio; }
    // The editor of a cell (row: the day; column 0: no hour).
    void AbrirCelula(int linha, int coluna);
    void RefreshDataTable(const QString &ProviderName, const QString &SenderID) override;

protected:
    void DoAfterShow() override;

private:
    void ativar(QObject *);
    void desativar(QObject *);
    TDmMusicalGradeDias *m_dm = nullptr;
    QDate m_inicio, m_fim;
    bool m_precisaAtualizar = false;
    bool m_registrado = false;
};

// Whether a schedule event concerns the company's days in [inicio, fim] (a bad "Data" is no day).
bool GradeDiasAceitarEvento(const QString &texto, const QString &empresa, const QDate &inicio, const QDate &fim);

// The copy form's hour rules: the target end follows the ranges' length (none past 23), the
// target start follows the origin start while it was equal to it, and the block copy is
// possible only while both starts are equal (it is unticked when it stops being possible).
struct TProgMusCopiaHoras
{
    int inicioOrigem = 0, fimOrigem = 23, inicioDestino = 0;
    int fimDestino = 23; // -1: past hour 23
    bool blocoHabilitado = true;
    bool bloco = true;
    void MudarInicioOrigem(int hora);
    void MudarFimOrigem(int hora);
    void MudarInicioDestino(int hora);

private:
    void recalcular();
};

class QCheckBox;
class EProgMusCopiar : public EError
{
public:
    using EError::EError;
    QString className() const override { return QStringLiteral("EProgMusCopiar"); }
    [[noreturn]] void raise() const override { throw *this; }
    EProgMusCopiar *clone() const override { return new EProgMusCopiar(*this); }
};

// "Copiar Programação Musical": hours of one day into another, possibly of another company, as
// a block or song by song into the target's slots. The server does the copy in one
// transaction ("CopiarProgramacao", right 86).
class TFormProgMusCopiar : public QDialog
{
    Q_OBJECT
public:
    explicit TFormProgMusCopiar(TBaseMainForm *janela, QWidget *parent = nullptr);
    QComboBox *ComboEmpresaOrigem = nullptr;
    QComboBox *ComboEmpresaDestino = nullptr;
    QDateEdit *DateEditOrigem = nullptr;
    QDateEdit *DateEditDestino = nullptr;
    QComboBox *EditHoraIniOrigem = nullptr;
    QComboBox *EditHoraFimOrigem = nullptr;
    QComboBox *EditHoraIniDestino = nullptr;
    QComboBox *EditHoraFimDestino = nullptr;
    QCheckBox *cbSobrescreverModelo = nullptr;
    QPushButton *ButtonCopiar = nullptr;
    // The checks, the question and the copy; false when the user declined.
    bool Copiar();

private:
    void mostrarHoras();
    TBaseMainForm *m_janela;
    TProgMusCopiaHoras m_horas;
    bool m_mostrando = false;
};
