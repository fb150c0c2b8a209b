#pragma once

// TFormProgComercial is the editor of one day's commercial schedule at a station that airs its
// commercials in fixed breaks: the breaks of the day, the insertions of the selected break, the
// day's other insertions of the same title or client, and the clashes of a background check.
// Every change goes through the day's TProgCom (whose rules refuse edits of past breaks) and
// is written back by TProgComData, every minute and before every action that leaves the editor.
//
//   auto *editor = new TFormProgComercial;
//   editor->SetData(QDate(2026, 12, 18));       // loads the day
//   principal.AdicionarForm(editor);             // one tab per date
//
// The clash check works on a snapshot (TInstantaneoChoques) in a TChoquesThread; its results
// name insertions by serial and are resolved into tree entries on the main thread. The
// editor's actions on insertions are in ProgComercialFormAcoes.cpp, the rest in
// ProgComercialForm.cpp.

#include "ProgComChoquesInstantaneo.h"
#include "ProgComercialBase.h"

#include "core/BaseThread.h"
#include "core/ObserverClass.h"

#include <functional>
#include <memory>
#include <optional>

class QAction;
class QGroupBox;
class QLabel;
class QTabWidget;
class QTableWidget;
class QTreeWidget;
class TArquivoPlayer;
class TBreakCom;
class TDmVinheta;
class TFormAdicionarMaterialCon;
class TFormVinhetaSelecionar;
class TFormProgComercial;
class TGradeProgCom;
class TInsercao;
class TProgCom;
class TProgComData;
class TProgComVinhetas;

class TFormProgComObsvr : public TObserver
{
public:
    explicit TFormProgComObsvr(TFormProgComercial *form) : m_form(form) {}
    void Update(TObservavel *subject) override;

private:
    TFormProgComercial *m_form;
};

// The clash check of the editor with breaks over a snapshot it owns; hands its results to the
// editor on the main thread, unless it was asked to stop or the editor is gone.
class TChoquesThread : public TBaseThread
{
    Q_OBJECT

public:
    TChoquesThread(TFormProgComercial *progForm, TInstantaneoChoques instantaneo,
                   std::unique_ptr<TProgComChoques> checker);
    ~TChoquesThread() override;

protected:
    void DoExecute() override;

private:
    QPointer<TFormProgComercial> m_progForm;
    TInstantaneoChoques m_instantaneo;
    std::unique_ptr<TProgComChoques> m_checker;
};

class TFormProgComercial : public TFormProgComercialBase
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TFormProgComercial(QWidget *owner = nullptr);
    ~TFormProgComercial() override;

    static inline const QString TextoBreakPassado = QStringLiteral("Breaks no passado não podem ser alterados!");

    TProgCom &Prog() const { return *m_prog; }
    TBreakCom *BreakSelecionado() const { return m_breakSelecionado; }
    TInsercao *InsercaoSelecionada() const { return m_insercaoSelecionada; }

    // Screens and questions the actions use; tests replace them.
    std::function<bool(const QString &)> Confirmar;
    std::function<std::optional<QString>(const QString &titulo, const QString &inicial)> PerguntarHorario;
    std::function<std::optional<QString>()> PerguntarTextoInsercao;
    std::function<std::optional<QString>()> SelecionarVinheta; // a vignette's code
    std::function<bool(TBreakCom &, TInsercao *, std::int64_t)> SelecionarMaterial; // true: added
    // The title form (`horarios`: on its "Horários" page) and the contract form of an insertion.
    std::function<bool(const QString &contratoID, const QString &tituloID, bool horarios)>
        AbrirTitulo; // true: confirmed
    std::function<void(const QString &contratoID)> AbrirContrato;
    // The title form on its "Materiais" page; true when confirmed.
    std::function<bool(const QString &contratoID, const QString &tituloID)> AbrirMateriaisTitulo;
    std::function<void(const QString &)> Alertar;
    // Places the titles again on the day (after a removed break was emptied).
    std::function<void(const QStringList &titulos, const QDate &dia)> ReprogramarTitulos;

    // Grids and tree (the first data row is row 0).
    TGradeProgCom *sgBreaks = nullptr;
    TGradeProgCom *sgInsercoes = nullptr;
    TGradeProgCom *sgHorarios = nullptr;
    QTreeWidget *tvChoques = nullptr;
    QTabWidget *PageControlHorarios = nullptr;
    QGroupBox *GroupBreaks = nullptr;
    QGroupBox *GroupInsercoes = nullptr;
    QGroupBox *GroupBreak = nullptr;
    QLabel *lblTempoTotal = nullptr;
    QLabel *lblDiaTodoTempoTotal = nullptr;
    QLabel *lblTexto = nullptr;
    QLabel *lblArquivo = nullptr;
    QLabel *lblContrato = nullptr;

    QAction *ActionDupIns = nullptr;
    QAction *ActionDelIns = nullptr;
    QAction *ActionMoverPraCima = nullptr;
    QAction *ActionMoverPraBaixo = nullptr;
    QAction *ActionLocalizarBreak = nullptr;
    QAction *ActionInserirVinheta = nullptr;
    QAction *ActionProgVinhetas = nullptr;
    QAction *ActionRemoverVinhetas = nullptr;
    QAction *ActionMoverInsercao = nullptr;
    QAction *ActionEditarTitulo = nullptr;
    QAction *ActionHorariosTitulo = nullptr;
    QAction *ActionExcluirInsercoesTitulo = nullptr;
    QAction *ActionAbrirContrato = nullptr;
    QAction *ActionMaterial = nullptr;
    QAction *ActionLocalizarInsercao = nullptr;
    QAction *ActionMostrarTempoOcupadoBreak = nullptr;
    QAction *ActionMostrarTempoDisponivelBreak = nullptr;
    QAction *ActionInserirVinhetaDaLista = nullptr;
    QAction *ActionResolverChoques = nullptr;
    QAction *ActionAdicionarMaterial = nullptr;
    QAction *ActionProximoBreak = nullptr;
    QAction *ActionBreakAnterior = nullptr;
    QAction *ActionReproduzir = nullptr;
    QAction *ActionProgramarCalhaus = nullptr;
    QAction *ActionRemoverCalhaus = nullptr;
    QAction *ActionHorarioFiltrarPorTitulo = nullptr;
    QAction *ActionHorarioFiltrarPorCliente = nullptr;
    QAction *ActionBreakReprogramarInsercoes = nullptr;

    // The screen's steps, public for the actions, the drops and the tests.
    void PreencherBreaks();
    void AtualizarTempoBreak(int linha = -1);
    void MostrarInsercoesBreak(bool forcar);
    void AtualizarTotaisDia();
    void PreencherHorarios();
    void AtualizarEstadoAcoes();
    bool SelecionarBreakPorHorario(const QString &hhnn);
    void SelecionarInsercao(TInsercao *insercao);
    TInsercao *ProcurarInsercao(const QString &trecho) const;
    // Drops of the insertions grid's current insertion: on a breaks row (another break), or
    // on an insertions row (a new place inside the break).
    void SoltarNoBreak(int linhaBreak);
    void SoltarNaInsercao(int linhaInsercao);
    // The selected insertion one place up or down; refused on a past break.
    void MoverInsercaoUmaPosicao(int passo);
    void DuplicarInsercao();
    void ExcluirInsercao();
    void MoverInsercaoPorHorario();
    void InserirVinheta(const QString &codigo);
    void ExecutarEmLote(const std::function<void()> &procedimento);
    void ResolverChoques();
    void AdicionarMaterial();
    // "Editar Título", "Horários do Título", "Abrir Contrato": the day saved first; read again
    // after (after "Horários do Título" only when confirmed).
    void AbrirTituloDaInsercao(bool horarios);
    void AbrirContratoDaInsercao();
    // "Materiais": the day saved first, read again when the title form was confirmed.
    void MateriaisDaInsercao();
    void ReprogramarTitulosBreakExcluido();
    void MostrarChoques(const TResultadoChoques &resultado);
    // The range selection of the breaks grid: summed occupancy, the other grids emptied.
    void MostrarOcupacaoSelecao();
    static QString MostrarOcupacao(std::int64_t maximo, std::int64_t ocupado);
    static QString DescricaoChoque(const TInsercao &a, const TInsercao *b);

    // A change of the schedule's subject: day totals and a clash check.
    void ProgramacaoAlterada();
    void RecarregarDia();

protected:
    TBaseThread *CriarThreadChoques() override;
    void CarregarProgramacao() override;
    void GravarProgramacao() override;
    void FormShow() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void criarTela();
    void criarAcoes();
    void lerLarguras();
    void gravarLarguras();
    void mostrarDadosBreak(TBreakCom &bk);
    void mostrarDetalheInsercao();
    void atualizarInsercaoSelecionada();
    void carregarParametrosVinhetas();
    void limparGrade(TGradeProgCom *grade);
    TBreakCom *breakDaLinha(int linha) const;
    TInsercao *insercaoDaLinha(int linha) const;
    TDmVinheta &dmVinheta();

    std::unique_ptr<TProgCom> m_prog;
    std::unique_ptr<TFormProgComObsvr> m_observer;
    TProgComData *m_progData = nullptr;
    TProgComVinhetas *m_progVinhetas = nullptr;
    TDmVinheta *m_vinheta = nullptr;
    std::unique_ptr<TArquivoPlayer> m_arquivoAutomacao;
    TBreakCom *m_breakSelecionado = nullptr;
    TInsercao *m_insercaoSelecionada = nullptr;
    bool m_preenchendo = false;
    std::unique_ptr<TFormAdicionarMaterialCon> m_formMaterialCon;
    std::unique_ptr<TFormVinhetaSelecionar> m_formSelecionarVinheta;
};
