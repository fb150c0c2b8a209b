#pragma once

// The music module's consults and the pieces around them: "Totais" (what a period and hour
// range programmed, per song, work list, label, style, origin, rhythm and year; it can insert
// a song into the schedule editor that opened it), "Músicas sem Áudio", the conflicts table
// `TFrameChoques`. RegistrarConsultasMusicais registers these and the features beside them: the
// print of a day's schedule (ProgMusImpressaoForm.h, its report ProgMusRelatorio.h) and the
// work-list screens (ListaTrabalhoForms.h), included here for the module's users.
//
//   TFormTotais::Executar(editor);              // the editor's "Totais"
//   TFormImpressaoProgramacaoMusical::Executar(parent);

#include "ListaTrabalhoForms.h"
#include "ProgMusChoques.h"
#include "ProgMusDia.h"
#include "ProgMusImpressaoForm.h"
#include "ProgMusRelatorio.h"

#include "report/NevraReport.h"
#include "ui/consulta/BaseConsultaGrid.h"
#include "ui/forms/BaseEditDx.h"
#include "ui/forms/BaseForm.h"

#include "core/CustomDM.h"

#include <QPointer>

#include <memory>

class QCheckBox;
class QComboBox;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTableWidget;
class QTabWidget;
class TEditData;
class THorarioFrame;
class TMusicaDM;
class TFrameGradeExecucao;
class TListaTrabalhoDM;
class TLookupComboBox;
class TPeriodoFrame;
class TProgMusData;

// ---- totals -------------------------------------------------------------------------------

// The eight totals of a period and hour range, each one read of its own provider.
class TDmTotais : public TCustomDM
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TDmTotais(QObject *owner = nullptr);
    TQueryDataSet *cdsLista = nullptr;
    TQueryDataSet *cdsForaLista = nullptr;
    TQueryDataSet *cdsMusicas = nullptr;
    TQueryDataSet *cdsGravadoras = nullptr;
    TQueryDataSet *cdsEstilos = nullptr;
    TQueryDataSet *cdsOrigens = nullptr;
    TQueryDataSet *cdsRitmo = nullptr;
    TQueryDataSet *cdsAnos = nullptr;
    // The eight in the order of the form's tabs.
    std::vector<TQueryDataSet *> Todos() const;
    // Reloads one set; the list sets need the list.
    void Abrir(TQueryDataSet &ds, const QDate &inicio, const QDate &fim, int horaInicio, int horaFim,
               const QString &lista);
};

// What the totals need of the schedule editor that opens them.
class IEditorProgramacaoMusical
{
public:
    virtual ~IEditorProgramacaoMusical() = default;
    virtual QWidget *Janela() = 0;
    virtual QDate Data() const = 0;
    virtual int Hora() const = 0;
    virtual bool SomenteLeitura() const = 0;
    // Inserts the song at the editor's focused position.
    virtual void InserirMusica(const QString &musicaId) = 0;
};

class TFormTotais : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormTotais(QWidget *owner, const QDate &dia);
    ~TFormTotais() override;

    // Shows the single totals form modally for the editor (required): made hidden on first use,
    // owned by the editor's window that first asked, reused afterwards.
    static void Executar(IEditorProgramacaoMusical *editor);
    // The form of the moment (none before the first Executar or after its owner went).
    static TFormTotais *Instancia();

    TEditData *DataInicio = nullptr;
    TEditData *DataFim = nullptr;
    TLookupComboBox *ComboListas = nullptr;
    QComboBox *ComboHoraInicio = nullptr;
    QComboBox *ComboHoraFim = nullptr;
    QCheckBox *CheckFaixaLista = nullptr;
    QPushButton *BotaoRecalcular = nullptr;
    QTabWidget *Abas = nullptr;
    std::vector<TGridView *> Grids;
    QAction *ActionInserirNaProgramacao = nullptr;
    TFrameGradeExecucao *GradeExecucao = nullptr;
    TDmTotais *Totais() const { return m_totais; }
    IEditorProgramacaoMusical *Editor() const { return m_editor; }

    // Loads the active tab ("&Recalcular").
    void CarregarAbaAtiva();
    void FaixaDaListaClicada();
    void InserirNaProgramacao();

protected:
    void FormShow() override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void atualizarAcoes();
    TDmTotais *m_totais = nullptr;
    TListaTrabalhoDM *m_listas = nullptr;
    IEditorProgramacaoMusical *m_editor = nullptr;
};

// ---- songs without audio -------------------------------------------------------------------

class TDmMusicasSemAudio : public TCustomDM
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TDmMusicasSemAudio(QObject *owner = nullptr);
    TQueryDataSet *cdsMusicasSemAudio = nullptr;
};

class TFormNaoGravadas : public TFormBaseConsultaGrid
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFormNaoGravadas(QWidget *parent = nullptr);
    TPeriodoFrame *Periodo = nullptr;
    QAction *ActionAbrirCadastro = nullptr;
    TDmMusicasSemAudio *Dm() const { return m_dm; }
    void FiltroPadrao() override;
    void AplicarFiltros() override;
    void AbrirDataSet() override;
    void AposAbrir() override;
    QString GetTituloRelatorio() override;
    void AbrirRegistro() override;

private:
    TDmMusicasSemAudio *m_dm = nullptr;
};

// "Músicas Rejeitadas": the songs listeners rejected between (start day + start time) and
// (end day + end time), with the number of rejections.
class TFormMusicasRejeitadas : public TFormBaseConsultaGrid
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFormMusicasRejeitadas(QWidget *parent = nullptr);
    TPeriodoFrame *Periodo = nullptr;
    THorarioFrame *Horario = nullptr;
    TMusicaDM *Dm() const { return m_dm; }
    void FiltroPadrao() override;
    void AplicarFiltros() override;
    void AbrirDataSet() override;
    QString GetTituloRelatorio() override;

private:
    TMusicaDM *m_dm = nullptr;
};

// ---- conflicts table ----------------------------------------------------------------------

class TFrameChoques : public QWidget
{
    Q_OBJECT
public:
    explicit TFrameChoques(QWidget *parent = nullptr);
    QTableWidget *Tabela = nullptr;
    void MostrarChoques(const std::vector<TChoque> &Choques);
};

namespace MusicaisConsultasIDs {
inline const QString MusicasSemAudio = QStringLiteral("{11D93367-2C63-46F3-AEDC-AAB6D42C28E8}");
inline const QString ImprimirProgramacao = QStringLiteral("{6C9FA738-C1D4-4A08-A375-8EB1526AD3A7}");
inline const QString ListasTrabalho = QStringLiteral("{5DF83897-A34E-46FE-B3D5-DAB0BB9009D8}");
inline const QString MusicasRejeitadas = QStringLiteral("{13224812-47DA-4819-A780-2A764C8759A5}");
} // namespace MusicaisConsultasIDs

void RegistrarConsultasMusicais();
