#pragma once

// The editor of one day's commercial schedule at a station without breaks: the day break's
// insertions in one grid (sortable; rows keep pointing at the insertion they show), the alert
// tree with the day's clashes and the titles still missing insertions, the day's totals and the
// re-timing log. Insertions are reordered by dragging, missing ones dragged from the tree into
// the grid; every edit saves at once, the autosave runs every minute while the server link is
// up, and a reload always saves first.
//
//   auto *f = new TFormProgComercialSemBreak(TAmbienteEditorSemBreak::DoPrograma());
//   f->SetData(QDate(2027, 1, 11));
//
// The clash rules run on the main thread when the worker delivers; the worker (its own request
// message) only asks the server for the day's titles not yet programmed.

#include "GeracaoSemBreak.h"
#include "ProgComAmbiente.h"
#include "ProgComSemBreakDados.h"
#include "ProgComercialBase.h"

#include "core/BaseThread.h"
#include "core/ObserverClass.h"

#include <QPointer>

#include <functional>
#include <memory>

class QAction;
class QGroupBox;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QSortFilterProxyModel;
class QTabWidget;
class QTableView;
class QTreeWidget;
class QTreeWidgetItem;
class TBreakCom;
class TFormAdicionarMaterialCon;
class TFormProgComercialSemBreak;
class TGradeProgCom;
class TPrintControlWrapper;
class TProgCom;

struct TAmbienteEditorSemBreak
{
    TProgComAmbiente ProgCom;
    std::function<void(TProgCom &)> Carregar;
    std::function<void(TProgCom &)> Salvar;
    // Runs on the worker thread: the day's titles not yet programmed.
    using TConsultaNaoProgramados = std::function<std::vector<TLinhaNaoProgramado>(const QDate &)>;
    TConsultaNaoProgramados NaoProgramados;
    // Called on the main thread for each worker: a query of its own (its own copy of the
    // session's message), so no worker shares what it reads. Empty: NaoProgramados is used.
    std::function<TConsultaNaoProgramados()> NovaConsultaNaoProgramados;
    // The registry the re-timing reads.
    TFontesGeracao Geracao;

    static TAmbienteEditorSemBreak DoPrograma();
};

// The schedule's observer: every notification of the day refreshes totals and alerts.
class TFormProgComSemBreakObsvr : public TObserver
{
public:
    explicit TFormProgComSemBreakObsvr(TFormProgComercialSemBreak *form) : m_form(form) {}
    void Update(TObservavel *subject) override;

private:
    TFormProgComercialSemBreak *m_form;
};

// The worker of this editor: the not-programmed query for the date read when it started.
class TChoquesThreadSemBreak : public TBaseThread
{
    Q_OBJECT

public:
    TChoquesThreadSemBreak(TFormProgComercialSemBreak *form,
                           std::function<std::vector<TLinhaNaoProgramado>(const QDate &)> consulta, const QDate &data);

protected:
    void DoExecute() override;

private:
    QPointer<TFormProgComercialSemBreak> m_form;
    std::function<std::vector<TLinhaNaoProgramado>(const QDate &)> m_consulta;
    QDate m_data;
};

// Makes the commercial main window open this editor when "ProgramacaoComercialSemBreaks" is on
// and registers "Gerar Programação" (TFormProgComGerar) under the name its action looks for.
void RegistrarProgComercialSemBreak();

class TFormProgComercialSemBreak : public TFormProgComercialBase
{
    Q_OBJECT

public:
    // The program's: what the commercial main window creates for a station without breaks.
    Q_INVOKABLE explicit TFormProgComercialSemBreak(QWidget *owner = nullptr);
    explicit TFormProgComercialSemBreak(TAmbienteEditorSemBreak ambiente, QWidget *owner = nullptr);
    ~TFormProgComercialSemBreak() override;

    QTableView *Grid = nullptr;
    TInsercoesSemBreakModel *Modelo = nullptr;
    QSortFilterProxyModel *Ordenacao = nullptr;
    QGroupBox *PanelAlerta = nullptr;
    QTreeWidget *tvChoques = nullptr;
    QTabWidget *Paginas = nullptr;
    QLabel *lblDiaTodoTempoTotal = nullptr;
    QLabel *lblDiaTodoTempoCalhau = nullptr;
    QLabel *lblTexto = nullptr;
    QLabel *lblArquivo = nullptr;
    QLabel *lblContrato = nullptr;
    QPlainTextEdit *MemoLog = nullptr;
    QTreeWidgetItem *TreeNodeNaoProgramados = nullptr;
    // The hidden breaks panel: the day break is its one row, and the form reads the current
    // break from it.
    QWidget *PanelBreaks = nullptr;
    TGradeProgCom *sgBreaks = nullptr;
    // The grid header's menu: "Expandir Todos", "Recolher Todos" and the columns to show.
    QMenu *PopupMenuExpabdirRecolher = nullptr;
    TPrintControlWrapper *FPrintControl = nullptr;

    QAction *ActionEditarTitulo = nullptr;
    QAction *ActionHorariosTitulo = nullptr;
    QAction *ActionAbrirContrato = nullptr;
    QAction *ActionMaterial = nullptr;
    QAction *ActionDelIns = nullptr;
    QAction *ActionAdicionarMaterial = nullptr;
    QAction *ActionReajustarHorarios = nullptr;
    QAction *ActionImprimir = nullptr;
    QAction *ActionLocalizarInsercao = nullptr;
    QAction *ActionExpandirTodos = nullptr;
    QAction *ActionRecolherTodos = nullptr;
    QAction *ActionMostrarTempoDisponivelBreak = nullptr;
    QAction *ActionMostrarTempoOcupadoBreak = nullptr;

    // "Adicionar Material": the material dialog on the day break, the focused insertion and its
    // time (made on first use and kept; tests replace it).
    std::function<bool(TBreakCom &, TInsercao *, std::int64_t)> SelecionarMaterial; // true: added
    // The title form on the focused insertion's title (`horarios`: on its "Horários" page) and
    // the contract form on its contract; each saves the day first and reloads it after.
    std::function<bool(const QString &contratoID, const QString &tituloID, bool horarios)>
        AbrirTitulo; // true: confirmed
    std::function<void(const QString &contratoID)> AbrirContrato;
    // The title form on its "Materiais" page.
    std::function<bool(const QString &contratoID, const QString &tituloID)> AbrirMateriaisTitulo;

    TProgCom &Programacao() { return *m_prog; }
    TInsercaoList &InsercoesNaoProgramadas() { return *m_naoProgramados; }

    void MostrarInsercoesBreak(bool forcar);
    // Refills the hidden breaks grid, keeping its current row.
    void PreencherBreaks();
    TBreakCom *BreakAtual() const;
    // Print preview of the grid as shown, titled after the form's caption.
    void Imprimir();
    // Every row at its whole height (wrapped texts shown whole), or back to one line a row.
    void ExpandirTodos();
    void RecolherTodos();
    TInsercao *ObterInsercaoFocada() const;
    TInsercao *InsercaoDaLinha(int linhaDaVista) const;
    void ProgramacaoAlterada();
    // Drops, by rows of the view as the user sees them (sorted or not).
    void MoverInsercaoNaGrade(int linhaOrigem, int linhaDestino);
    void ProgramarNaoProgramado(QTreeWidgetItem *no, int linhaDestino);
    // Deletes the selected rows (after the confirmation when `confirmar`).
    void ExcluirSelecionadas(bool confirmar = true);
    void ReajustarHorarios();
    void AdicionarMaterial();
    void EditarTitulo();
    void HorariosTitulo();
    void MateriaisTitulo();
    void AbrirContratoDaInsercao();
    bool LocalizarInsercao(const QString &trecho);
    void SelecionarInsercao(const TInsercao *ins);
    // Always writes the day (every edit of this editor saves at once).
    void Salvar();
    // Saves first, then loads the day again.
    void RecarregarDia();

    // The worker's delivery, on the main thread.
    void MostrarAlertas(const std::vector<TLinhaNaoProgramado> &linhas, const QPointer<TBaseThread> &origem);
    void MostrarTitulosNaoProgramados(const std::vector<TLinhaNaoProgramado> &linhas,
                                      const QPointer<TBaseThread> &origem);

protected:
    TBaseThread *CriarThreadChoques() override;
    void CarregarProgramacao() override;
    void GravarProgramacao() override;
    void FormShow() override;

private:
    void ExcluirSelecionadas_();
    void Localizar_();
    void emLote(const std::function<void()> &f);
    void montarTela();
    void atualizarAcoes();
    void mostrarDetalhe();
    bool soltar(const QMimeData *dados, int linhaDestinoModelo);
    int linhaDoModelo(int linhaDaVista) const;
    void focarLinhaDoModelo(int linhaModelo);
    // Saves, hands the focused insertion's contract and title ids to `abrir`, reloads the day.
    void abrirFora(const std::function<void(const QString &contratoID, const QString &tituloID)> &abrir);
    void montarBreaksEImpressao();
    void montarMenuColunas();
    void lerLayout();
    void gravarLayout();
    void ajustarAlturas();

    TAmbienteEditorSemBreak m_ambiente;
    std::unique_ptr<TProgCom> m_prog;
    std::unique_ptr<TFormProgComSemBreakObsvr> m_observer;
    std::unique_ptr<TInsercaoList> m_naoProgramados;
    TBreakCom *m_breakCarregado = nullptr;
    bool m_programacaoSemBreak = false;
    std::unique_ptr<TFormAdicionarMaterialCon> m_formMaterialCon;
    bool m_layoutLido = false;
    bool m_expandido = false;
};
