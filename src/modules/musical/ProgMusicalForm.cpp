/*
 * Runs the editor of one day's music schedule: the grid of rows, an hour ruler, a grid of a song's
 * plays, and the actions on them. A typical edit copies the day's rows, changes the copy through
 * the shared rules, hands it back with FProgMusData->Escrever and reloads the grid by row id. Some
 * actions save at once; others leave the change for the next save, which the 30 second timer also
 * brings. Options such as FSubstituir, or a song code given from outside, travel in members that
 * inserir and escolherMusica consume.
 */
#include "ProgMusicalForm.h"

#include "MusicalParametros.h"
#include "BuscaMusicaForm.h"
#include "ConfirmaChoqueForm.h"
#include "DmCadastrosMusica.h"
#include "ItemProgramaArquivoCon.h"
#include "MusicaDM.h"
#include "MusicaForms.h"
#include "MusicaRegras.h"
#include "ProgMusChoques.h"
#include "ProgMusData.h"
#include "ProgMusDialogos.h"
#include "ProgMusFonte.h"
#include "ProgMusInsercao.h"
#include "ProgMusStyles.h"

#include "comercial/DmItemPrograma.h"
#include "comercial/ProgMus.h"

#include "core/ClientConnection.h"
#include "rpc/RpcChannel.h"
#include "core/LookupData.h"
#include "core/Logging.h"
#include "core/ParamManager.h"
#include "core/TimeFormat.h"
#include "ui/CursorEspera.h"
#include "ui/MessageBoxes.h"
#include "ui/forms/InputForm.h"
#include "ui/forms/TratamentoExcecao.h"
#include "ui/grid/GridUtils.h"
#include "ui/grid/GridView.h"
#include "ui/grid/PrintControl.h"
#include "ui/main/IntegracaoFactory.h"

#include "base/Exceptions.h"

#include <QAction>
#include <QColorDialog>
#include <QFontDialog>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QSplitter>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include <QScopeGuard>

namespace {

using namespace ProgMusCodigo;

} // namespace

// ---- the editor -------------------------------------------------------------------------------

TFormProgMusical::TFormProgMusical(QWidget *owner) : TFormBase(owner)
{
    setObjectName(QStringLiteral("TFormProgMusical"));
    FProgMusData = new TProgMusData(this);
    // The neighbouring days serve the conflict rules in escolherMusica and trocarMusicaPerfil.
    // They are opened and refreshed but not edited, and their calculations are turned off.
    FProgOntem = new TProgMusData(this);
    FProgOntem->DesativarCalculos();
    FProgAmanha = new TProgMusData(this);
    FProgAmanha->DesativarCalculos();
    FDmMusica = new TMusicaDM(this);
    FDmMusica->FAtualizarAutomacao = false;
    FPerfilMusical = GetLookup().Clonar<TDMPerfilMusical>(this);
    FItemDeProgramaArquivoLookup = new TDmItemDeProgramaArquivo(this);
    FProgMusItemPrograma = std::make_unique<TProgMusItensDeProgramas>();

    auto *box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    ToolBar = new QToolBar(this);
    box->addWidget(ToolBar);
    auto *centro = new QWidget(this);
    auto *linha = new QHBoxLayout(centro);
    linha->setContentsMargins(0, 0, 0, 0);
    GridHoras = new QTableWidget(centro);
    GridHoras->setObjectName(QStringLiteral("GridHoras"));
    ProgMusPrepararRegua(GridHoras, 45, 18, false);
    linha->addWidget(GridHoras);

    Splitter = new QSplitter(Qt::Vertical, centro);
    tvProg = new QTableView(Splitter);
    tvProg->setObjectName(QStringLiteral("tvProg"));
    // The model is set before the column widths, the hidden columns and the currentRowChanged
    // connection below: the view gets its sections and its selection model from setModel, and a
    // later call would leave that connection on the old selection model.
    m_modelo = new TProgMusGradeModelo(this);
    m_modelo->OnSoltar = [this](int origem, int destino) { ExecutarNaTela([&] { Soltar(origem, destino); }); };
    tvProg->setModel(m_modelo);
    tvProg->setSelectionBehavior(QAbstractItemView::SelectRows);
    tvProg->setSelectionMode(QAbstractItemView::SingleSelection);
    tvProg->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tvProg->setSortingEnabled(false);
    tvProg->setDragEnabled(true);
    tvProg->setAcceptDrops(true);
    tvProg->setDropIndicatorShown(true);
    tvProg->setDragDropMode(QAbstractItemView::DragDrop);
    tvProg->setDefaultDropAction(Qt::MoveAction);
    tvProg->verticalHeader()->hide();
    tvProg->horizontalHeader()->setStretchLastSection(true);
    tvProg->setColumnWidth(TProgMusGradeModelo::cPrevisao, 75);
    tvProg->setColumnWidth(TProgMusGradeModelo::cInterprete, 260);
    tvProg->setColumnWidth(TProgMusGradeModelo::cNome, 260);
    tvProg->setColumnWidth(TProgMusGradeModelo::cTempo, 70);
    // Columns from cHora up start hidden and are the ones offered to the user; lerLayout later
    // shows those chosen before.
    for (int c = TProgMusGradeModelo::cHora; c < TProgMusGradeModelo::cColunas; ++c)
        tvProg->setColumnHidden(c, true);
    {
        QList<int> oferecidas;
        for (int c = TProgMusGradeModelo::cHora; c < TProgMusGradeModelo::cColunas; ++c)
            oferecidas << c;
        ProgMusPersonalizarColunas(*tvProg, oferecidas);
    }
    tvProg->setContextMenuPolicy(Qt::CustomContextMenu);
    GradeExecucao = new TFrameGradeExecucao(Splitter);
    Splitter->addWidget(tvProg);
    Splitter->addWidget(GradeExecucao);
    linha->addWidget(Splitter, 1);
    box->addWidget(centro, 1);

    TimerGrade = new QTimer(this);
    TimerGrade->setInterval(500);
    connect(TimerGrade, &QTimer::timeout, this, &TFormProgMusical::tickGrade);
    TimerSalvar = new QTimer(this);
    TimerSalvar->setInterval(30000);
    connect(TimerSalvar, &QTimer::timeout, this, [this] { ExecutarNaTela([this] { tickSalvar(); }); });

    // The actions come before the layout, because lerLayout uses ActionGradeExecucao.
    criarAcoes();
    lerLayout();
    connect(tvProg->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { linhaMudou(); });
    connect(tvProg, &QTableView::doubleClicked, this, [this] { ActionEditar->trigger(); });
    connect(tvProg, &QWidget::customContextMenuRequested, this, [this](const QPoint &p) {
        atualizarAcoes();
        MenuGrid->popup(tvProg->viewport()->mapToGlobal(p));
    });
    connect(GridHoras, &QTableWidget::cellClicked, this, [this](int hora, int) {
        IrParaHora(hora);
        tvProg->setFocus();
    });
    TimerGrade->start();
    // m_registrado records that the handler was added, so the destructor removes it only if it was
    // put in.
    if (TClientConnection *conn = TClientConnection::Current()) {
        conn->Channel().events().registerHandler(TEvents_Invoker::EventName, this);
        m_registrado = true;
    }
}

// Unregisters first, so that no event reaches the editor while it closes, then saves the pending
// changes and the layout. An exception leaving a destructor would end the program, so
// salvarAoFechar handles its own errors and the layout is written inside a try. An editor that
// never got a date has nothing to save.
TFormProgMusical::~TFormProgMusical()
{
    if (m_registrado)
        if (TClientConnection *conn = TClientConnection::Current())
            conn->Channel().events().unregisterHandler(TEvents_Invoker::EventName, this);
    if (!m_somenteLeitura && m_data.isValid())
        salvarAoFechar();
    try {
        gravarLayout();
    } catch (const std::exception &) {
        // The layout file is a convenience; a folder that cannot be written loses nothing else.
    }
}

// Answers true when nothing was pending or Salvar() returned 0, and false after telling the user
// why the save failed. An EError gives its own message, another std::exception its what() text.
bool TFormProgMusical::salvarAoFechar()
{
    if (!FProgMusData->TemAlteracoes())
        return true;
    try {
        if (FProgMusData->Salvar() == 0)
            return true;
        MostrarErro(FProgMusData->Erros().join(u'\n'));
    } catch (const std::exception &e) {
        // The link is gone: say so, rather than let the changes vanish with the tab.
        const auto *err = dynamic_cast<const EError *>(&e);
        MostrarAlerta(
            QStringLiteral("As alterações da programação musical de %1 não puderam ser gravadas e foram perdidas: %2")
                .arg(m_data.toString(QStringLiteral("dd/MM/yyyy")),
                     err ? err->message() : QString::fromLocal8Bit(e.what())));
    }
    return false;
}

// Builds the actions, then shares them between toolbar and context menu, so the state set by
// atualizarAcoes shows in both. Two pairs share a key: T for changing the song or the program
// item, Return for opening either register. atualizarAcoes enables at most one of each pair for
// the focused row.
void TFormProgMusical::criarAcoes()
{
    const auto acao = [this](const char *caption, const QKeySequence &atalho, std::function<void()> metodo) {
        return ProgMusCriarAcao(
            this, caption, atalho, [this] { atualizarAcoes(); }, metodo);
    };
    ActionMusica = acao("Música", QKeySequence(Qt::Key_M), [this] { inserir(Musica); });
    ActionEspaco = acao("Espaço", QKeySequence(Qt::CTRL | Qt::Key_M), [this] { inserir(EspacoMusica); });
    ActionComentario = acao("Comentário", QKeySequence(Qt::Key_O), [this] { inserir(Comentario); });
    ActionLocutor = acao("Locutor", QKeySequence(Qt::Key_L), [this] { inserir(Locucao); });
    ActionOuvinte = acao("Ouvinte", QKeySequence(Qt::Key_U), [this] { inserir(PedidoOuvinte); });
    ActionLinha = acao("Linha", QKeySequence(Qt::Key_E), [this] { inserir(Linha); });
    ActionPrograma = acao("Programa", QKeySequence(Qt::Key_I), [this] { inserir(ItemPrograma); });
    ActionBreak = acao("Break", QKeySequence(Qt::Key_B), [this] { inserir(Break); });
    ActionSincronismoAproximado =
        acao("Sincronismo Aproximado", QKeySequence(), [this] { inserir(SincronismoAproximado); });
    ActionSincronismoExato =
        acao("Sincronismo Exato", QKeySequence(Qt::Key_Equal), [this] { inserir(SincronismoExato); });
    ActionExcluir = acao("Excluir", QKeySequence(Qt::Key_Delete), [this] { excluir(); });
    ActionMoverCima = acao("Mover para Cima", QKeySequence(Qt::CTRL | Qt::Key_Up), [this] { mover(true); });
    ActionMoverBaixo = acao("Mover para Baixo", QKeySequence(Qt::CTRL | Qt::Key_Down), [this] { mover(false); });
    ActionTrocarPosicao = acao("Trocar Posição", QKeySequence(Qt::Key_X), [this] { trocarPosicao(); });
    ActionEditar = acao("Editar", QKeySequence(), [this] { editar(); });
    ActionAlterarPerfil = acao("Alterar Perfil Música", QKeySequence(Qt::Key_P), [this] { alterarPerfil(); });
    ActionTrocarMusicaPerfil =
        acao("Trocar Música do Perfil", QKeySequence(Qt::Key_T), [this] { trocarMusicaPerfil(); });
    // The flag makes escolherMusica search with the profile of the focused row; that method also
    // clears it.
    ActionMusicasPerfil = acao("Músicas do Perfil", QKeySequence(Qt::Key_F), [this] {
        FSelecionarMusicaPerfil = true;
        inserir(Musica);
    });
    ActionSubstituirMusica = acao("Substituir Música", QKeySequence(Qt::Key_S), [this] {
        FSubstituir = true;
        inserir(Musica);
    });
    ActionAbrirCadastroMusica = acao("Abrir Cadastro da Música", QKeySequence(Qt::Key_Return), [this] {
        const int i = Focado();
        // The form has the editor as parent, but the unique_ptr frees it at the end of this action
        // and not only when the editor closes. A deleted child leaves its parent's list, so it is
        // not freed twice.
        auto *f = new TFormMusicaMan(this, false);
        std::unique_ptr<TFormMusicaMan> dono(f);
        if (f->Editar(Linhas()[std::size_t(i)].musicaId))
            atualizar(taAtualizacaoImediata);
    });
    ActionTrocarItemPrograma =
        acao("Trocar Item do Programa", QKeySequence(Qt::Key_T), [this] { trocarItemPrograma(); });
    ActionAbrirCadastroItemPrograma = acao("Abrir Cadastro de Item de Programa", QKeySequence(Qt::Key_Return), [this] {
        if (TItemDeProgramaArquivoModule::Instancia().Editar(Linhas()[std::size_t(Focado())].arquivoId))
            atualizar(taAtualizacaoImediata);
    });
    ActionReproduzir = acao("Reproduzir Áudio", QKeySequence(Qt::Key_R), [this] { reproduzir(); });
    ActionTotais = acao("Totais", QKeySequence(Qt::Key_A), [this] { TFormTotais::Executar(this); });
    ActionExportar =
        acao("Exportar", QKeySequence(), [this] { TProgMusGradeEspelho::Exportar(*tvProg, this, windowTitle()); });
    ActionAtualizar = acao("Atualizar", QKeySequence(Qt::Key_F5), [this] { atualizar(taAtualizacaoProgramada); });
    // Ctrl+F drops the running search so that localizarProxima asks for a text; F3 calls the same
    // method and goes on with a search that is still active.
    ActionLocalizar = acao("Localizar...", QKeySequence(Qt::CTRL | Qt::Key_F), [this] {
        m_localizador.Limpar();
        localizarProxima();
    });
    ActionLocalizarProxima = acao("Localizar próxima", QKeySequence(Qt::Key_F3), [this] { localizarProxima(); });
    ActionProximoEspaco = acao("Localizar próximo espaço", QKeySequence(Qt::Key_Space), [this] { proximoEspaco(); });
    ActionBuscaHora = acao("Busca Hora...", QKeySequence(Qt::Key_F4), [this] { buscaHora(); });
    ActionGradeHoras =
        acao("Grade de Horas", QKeySequence(), [this] { GridHoras->setVisible(ActionGradeHoras->isChecked()); });
    ActionGradeHoras->setCheckable(true);
    ActionGradeHoras->setChecked(true);
    // Showing the grid starts the same two-tick wait as a move of the focus; hiding it empties it.
    ActionGradeExecucao = acao("Grade de Execução", QKeySequence(Qt::Key_G), [this] {
        GradeExecucao->setVisible(ActionGradeExecucao->isChecked());
        if (ActionGradeExecucao->isChecked()) {
            FPrimeiraPassadaGrade = true;
            TimerGrade->start();
        } else {
            GradeExecucao->Limpar();
        }
    });
    ActionGradeExecucao->setCheckable(true);
    ActionAlinharPrevisao = acao("Alinhar Previsão por Blocos", QKeySequence(), [this] { alternarPrevisao(true); });
    ActionAlinharPrevisao->setCheckable(true);
    ActionZerarPrevisao = acao("Zerar Previsão por Blocos", QKeySequence(), [this] { alternarPrevisao(false); });
    ActionZerarPrevisao->setCheckable(true);
    ActionAlterarFonte = acao("Alterar Fonte", QKeySequence(), [this] {
        bool ok = false;
        const QFont f = QFontDialog::getFont(&ok, tvProg->font(), this);
        if (ok)
            tvProg->setFont(f);
    });
    ActionCorTexto = acao("Cor do Texto", QKeySequence(), [this] { escolherCor(false); });
    ActionCorFundo = acao("Cor do Fundo", QKeySequence(), [this] { escolherCor(true); });

    const bool aproximado = GetIntegracaoFactory().SincronismoRelogioAproximado();
    const bool exato = GetIntegracaoFactory().SincronismoRelogioExato();
    ActionSincronismoAproximado->setVisible(aproximado);
    ActionSincronismoExato->setVisible(exato);

    for (QAction *a : {ActionMusica, ActionEspaco, ActionComentario, ActionLocutor, ActionOuvinte, ActionLinha,
                       ActionPrograma, ActionBreak})
        ToolBar->addAction(a);
    ToolBar->addSeparator();
    for (QAction *a : {ActionTotais, ActionExcluir, ActionExportar, ActionAlterarFonte})
        ToolBar->addAction(a);

    MenuGrid = new QMenu(this);
    QMenu *exibir = MenuGrid->addMenu(QStringLiteral("Exibir"));
    exibir->addActions({ActionGradeHoras, ActionGradeExecucao});
    exibir->addSeparator();
    exibir->addActions({ActionAlinharPrevisao, ActionZerarPrevisao});
    exibir->addSeparator();
    exibir->addActions({ActionCorTexto, ActionCorFundo});
    MenuGrid->addActions({ActionMoverCima, ActionMoverBaixo});
    MenuInserir = MenuGrid->addMenu(QStringLiteral("Inserir"));
    MenuInserir->addActions({ActionMusica, ActionEspaco, ActionComentario, ActionLocutor, ActionOuvinte, ActionLinha,
                             ActionPrograma, ActionBreak, ActionSincronismoAproximado, ActionSincronismoExato});
    // The submenu and its handler belong to this editor's menu: a command never reaches a
    // closed editor.
    GetIntegracaoFactory().AdicionarComandosEspecificos(
        *MenuInserir, [this](const QString &comando) { InserirComandoEspecifico(comando); });
    MenuGrid->addActions({ActionEditar, ActionExcluir, ActionTrocarPosicao, ActionSubstituirMusica});
    MenuGrid->addSeparator();
    MenuGrid->addActions(
        {ActionAlterarPerfil, ActionTrocarMusicaPerfil, ActionTrocarItemPrograma, ActionMusicasPerfil});
    MenuGrid->addSeparator();
    MenuGrid->addActions({ActionAbrirCadastroMusica, ActionAbrirCadastroItemPrograma, ActionReproduzir, ActionTotais});
    MenuGrid->addSeparator();
    MenuGrid->addActions({ActionLocalizarProxima, ActionLocalizar, ActionProximoEspaco, ActionBuscaHora});
    MenuGrid->addSeparator();
    MenuGrid->addAction(ActionAtualizar);
    ActionAlinharPrevisao->setChecked(MusicalParametros::Ligado("MusicalAlinharPrevisaoBlocos"));
    ActionZerarPrevisao->setChecked(MusicalParametros::Ligado("MusicalZerarPrevisaoBlocos"));
}

// Sets what can be done with the focused row, from its code, its ids and the read-only state of
// the day. It runs after a day is opened, on a change of row and before the context menu shows. An
// empty day leaves the states as they were.
void TFormProgMusical::atualizarAcoes()
{
    const int i = Focado();
    if (i < 0)
        return;
    const TProgMusLinha &l = Linhas()[std::size_t(i)];
    const bool rw = !m_somenteLeitura;
    const char c = l.codigo;
    for (QAction *a :
         {ActionMusica, ActionEspaco, ActionComentario, ActionLocutor, ActionOuvinte, ActionLinha, ActionPrograma,
          ActionBreak, ActionSincronismoAproximado, ActionSincronismoExato, ActionAtualizar})
        a->setEnabled(rw);
    // Hour header rows stay where they are: they cannot be deleted, moved or marked for a swap.
    for (QAction *a : {ActionExcluir, ActionMoverCima, ActionMoverBaixo, ActionTrocarPosicao})
        a->setEnabled(rw && c != ProgMusCodigo::Hora);
    // A song can be opened on a read-only day too, since editar writes nothing back for it;
    // comments and breaks need write access.
    ActionEditar->setEnabled((c == Musica && !l.musicaId.isEmpty()) || (rw && (c == Comentario || c == Break)));
    ActionAlterarPerfil->setEnabled(rw && c == EspacoMusica);
    // Visibility and enabling go together, so the action that does not fit the row leaves the
    // shared key to the one that does.
    ActionTrocarMusicaPerfil->setVisible((c == Musica || c == EspacoMusica) && !l.perfil.isEmpty() && rw);
    ActionTrocarMusicaPerfil->setEnabled(ActionTrocarMusicaPerfil->isVisible());
    ActionMusicasPerfil->setEnabled(rw);
    ActionSubstituirMusica->setEnabled(rw && c == Musica);
    ActionAbrirCadastroMusica->setVisible(c == Musica && !l.musicaId.isEmpty());
    ActionAbrirCadastroMusica->setEnabled(ActionAbrirCadastroMusica->isVisible());
    ActionTrocarItemPrograma->setVisible(c == ItemPrograma && rw);
    ActionTrocarItemPrograma->setEnabled(ActionTrocarItemPrograma->isVisible());
    ActionAbrirCadastroItemPrograma->setVisible(c == ItemPrograma && !l.arquivoId.isEmpty());
    ActionAbrirCadastroItemPrograma->setEnabled(ActionAbrirCadastroItemPrograma->isVisible());
    ActionReproduzir->setEnabled(!l.arquivoNome.isEmpty());
}

// Opens a day in the editor; asking for the day already shown does not reload it. m_data is set
// before abrirDia, which reads it for the day and for its neighbours.
void TFormProgMusical::SetData(const QDate &dia)
{
    if (dia == m_data)
        return;
    m_data = dia;
    // Past days are locked unless the ProgramacaoMusicalRetroativa parameter is on; today can be
    // edited. The answer is kept until another day is set.
    m_somenteLeitura = dia < QDate::currentDate() && !MusicalParametros::Ligado("ProgramacaoMusicalRetroativa");
    if (m_somenteLeitura)
        TimerSalvar->stop();
    else
        TimerSalvar->start();
    QString titulo = QLocale().toString(dia, QStringLiteral("dd/MM/yyyy dddd"));
    if (m_somenteLeitura)
        titulo += QStringLiteral(" (Somente Leitura)");
    setWindowTitle(titulo);
    ExecutarComCursorEspera([this] { abrirDia(); });
    atualizarAcoes();
}

// The order matters: the conflict rules of the previous day are dropped, program items are filled
// in and saved on a writable day, the grid is loaded, and only then can a row be focused. Today
// opens at the current hour, another day at its first row. The neighbours come last, as no earlier
// step needs them.
void TFormProgMusical::abrirDia()
{
    m_choques.reset();
    FProgMusData->Abrir(m_data);
    if (!m_somenteLeitura)
        preencherItensDePrograma();
    if (!m_somenteLeitura && FProgMusData->TemAlteracoes())
        salvar();
    recarregar();
    if (m_data == QDate::currentDate())
        IrParaHora(QTime::currentTime().hour());
    else
        Focar(0);
    FProgOntem->Abrir(m_data.addDays(-1));
    FProgAmanha->Abrir(m_data.addDays(1));
}

// An hour of -1 is stored without moving the focus.
void TFormProgMusical::SetHora(int hora)
{
    m_hora = hora;
    if (hora != -1)
        IrParaHora(hora);
}

// Falls back on the first row when the view has no usable current row, and gives -1 only for an
// empty day. Callers that index Linhas() with it therefore rely on the day having rows.
int TFormProgMusical::Focado() const
{
    const QModelIndex i = tvProg->currentIndex();
    return i.isValid() && i.row() < int(Linhas().size()) ? i.row() : (Linhas().empty() ? -1 : 0);
}

// An index outside the day is ignored, so callers may pass the -1 of a search that found nothing.
void TFormProgMusical::Focar(int indice)
{
    if (indice < 0 || indice >= int(Linhas().size()))
        return;
    tvProg->setCurrentIndex(m_modelo->index(indice, TProgMusGradeModelo::cInterprete));
    tvProg->scrollTo(m_modelo->index(indice, 0));
}

// A negative answer from InicioHora leaves the focus where it is. Focar scrolls just far enough to
// show the row, so the second scroll brings the start of the hour to the top.
void TFormProgMusical::IrParaHora(int hora)
{
    const int i = TProgMusPosicoes::InicioHora(Linhas(), hora);
    if (i < 0)
        return;
    Focar(i);
    tvProg->scrollTo(m_modelo->index(i, 0), QAbstractItemView::PositionAtTop);
}

// Loads the rows into the grid again, keeping focus and scroll position. The row to focus is
// looked up by id, either the given one or the one focused before. If it is gone, the same index
// is used, cut to the last row: with index 9 of ten rows focused and removed, min(9, 8) gives 8.
// An empty day gives -1 and focuses nothing.
void TFormProgMusical::recarregar(const QString &focarId)
{
    QString id = focarId;
    const int atual = Focado();
    if (id.isEmpty() && atual >= 0)
        id = Linhas()[std::size_t(atual)].id;
    const int topo = tvProg->verticalScrollBar()->value();
    m_modelo->Definir(FProgMusData->Linhas());
    m_modelo->SetTroca(m_trocaHora, m_trocaPosicao);
    int indice = -1;
    for (std::size_t i = 0; i < Linhas().size(); ++i)
        if (Linhas()[i].id == id)
            indice = int(i);
    if (indice < 0 && atual >= 0)
        indice = std::min(atual, int(Linhas().size()) - 1);
    if (indice >= 0) {
        // Setting the current index may scroll the view, so the old position is put back after it;
        // the last scrollTo moves the view only if the row is out of sight.
        tvProg->setCurrentIndex(m_modelo->index(indice, TProgMusGradeModelo::cInterprete));
        tvProg->verticalScrollBar()->setValue(topo);
        tvProg->scrollTo(m_modelo->index(indice, 0));
    }
}

void TFormProgMusical::recalcular()
{
    recarregar();
}

// Sends the pending changes. When Salvar() reports errors, the grid is reloaded and an exception
// leaves this method, so the steps callers put after it, such as focusing the new row, run only if
// the save worked.
void TFormProgMusical::salvar()
{
    if (m_somenteLeitura)
        return;
    if (FProgMusData->Salvar() > 0) {
        // The day is back as the server has it; the reasons go to the user.
        recarregar();
        throw EValidationError(FProgMusData->Erros().join(u'\n'));
    }
}

void TFormProgMusical::SalvarProgramacao()
{
    salvar();
}

void TFormProgMusical::AtualizarProgramacao()
{
    atualizar(taAtualizacaoImediata);
}

// Saves before refreshing, so that local changes go out before the server's rows are read; a
// failed save throws and no refresh follows. The neighbours get the scheduled kind of refresh
// whatever type is given.
void TFormProgMusical::atualizar(int tipo)
{
    // The conflict rules read the other days' plays again with the refresh.
    m_choques.reset();
    salvar();
    if (FProgMusData->Refresh(TTipoAtualizacao(tipo)))
        recarregar();
    FProgOntem->Refresh(taAtualizacaoProgramada);
    FProgAmanha->Refresh(taAtualizacaoProgramada);
}

// Runs every 30 seconds on a writable day. While the connection has remote requests turned off,
// the tick is skipped and the changes wait for a later one.
void TFormProgMusical::tickSalvar()
{
    if (m_somenteLeitura)
        return;
    if (TClientConnection *conn = TClientConnection::Current(); conn && !conn->RequisicoesRemotasAtivadas())
        return;
    atualizar(taAtualizacaoProgramada);
}

// The neighbours are told as well, because the conflict rules read their rows.
void TFormProgMusical::RefreshDataTable(const QString &ProviderName, const QString &)
{
    FProgMusData->RefreshDataTable(ProviderName);
    FProgOntem->RefreshDataTable(ProviderName);
    FProgAmanha->RefreshDataTable(ProviderName);
}

// Forgets the row marked by trocarPosicao; -1 in m_trocaHora means none. Insertions and deletions
// call it, as they can shift the positions the mark refers to.
void TFormProgMusical::LimparTroca()
{
    m_trocaHora = m_trocaPosicao = -1;
    m_modelo->SetTroca(-1, -1);
}

// Inserts a song chosen outside the editor. The code waits in a member until escolherMusica takes
// it in place of the search dialog; it is also cleared here, for an insertion that ends before
// that.
void TFormProgMusical::InserirMusica(const QString &musicaCodigo)
{
    if (m_somenteLeitura || musicaCodigo.isEmpty())
        return;
    FInserirMusicaExternaCodigo = musicaCodigo;
    ExecutarNaTela([this] { inserir(Musica); });
    FInserirMusicaExternaCodigo.clear();
}

// InserirMusica returns early on an empty code, without reaching the guard in inserir that clears
// FSubstituir, so the flag is reset here too.
void TFormProgMusical::SubstituirMusica(const QString &musicaCodigo)
{
    const int i = Focado();
    if (m_somenteLeitura || i < 0 || Linhas()[std::size_t(i)].codigo != Musica)
        return;
    FSubstituir = true;
    InserirMusica(musicaCodigo);
    FSubstituir = false;
}

void TFormProgMusical::InserirComandoEspecifico(const QString &comando)
{
    if (m_somenteLeitura)
        return;
    FInserirComandoEspecificoComando = comando;
    ExecutarNaTela([this] { inserir(Comando); });
}

void TFormProgMusical::escolherPerfil(QString &codigo, QString &descricao, bool &ok)
{
    if (!FPerfilSelecionarView)
        FPerfilSelecionarView = new TPerfilSelecionarView(this);
    ok = FPerfilSelecionarView->Executar(codigo, descricao);
}

// Adds a row of the given code at the focus. The user is asked for what the code needs, and a
// cancel ends it with the day unchanged. The new row is then applied to a copy of the day, written
// back, saved and focused. Codes without a case in the switch need no question.
void TFormProgMusical::inserir(char codigo)
{
    LimparTroca();
    const int focado = Focado();
    // PreencheEspaco may still turn the local copy on further down. The member stays set until the
    // method ends, because escolherMusica reads it to find the hour and the place of the song.
    bool substituir = FSubstituir;
    // Consumed by this insertion, whatever its answer.
    const auto consumir = qScopeGuard([this] { FSubstituir = false; });
    TProgMusNovaLinha nova;
    nova.codigo = codigo;
    const int hora = ProgMusEdicao::HoraInsercao(Linhas(), focado);
    TDateTime horario = TDateTime::compose(m_data, QTime(hora, 0, 0));
    bool ok = true;
    switch (codigo) {
    case SincronismoExato:
    case SincronismoAproximado:
    case Comando: {
        int h = hora, m = 0, s = 0;
        ok = TFormHorario::Executa(h, m, s);
        nova.horario = TDateTime::compose(m_data, QTime(h, m, s));
        if (codigo == Comando)
            nova.descricao = FInserirComandoEspecificoComando;
        break;
    }
    case Break: {
        std::int64_t tempo = 0;
        ok = TFormBreakMusMan::Executar(horario, tempo);
        nova.horario = horario;
        nova.tempo = tempo;
        break;
    }
    case Comentario:
    case Locucao:
        ok = TFormInput::Text(QStringLiteral("Descrição"), QStringLiteral("Informe a descrição do item:"),
                              nova.descricao);
        break;
    case Musica: ok = escolherMusica(focado, nova); break;
    case EspacoMusica: escolherPerfil(nova.perfil, nova.perfilDescricao, ok); break;
    case ItemPrograma: ok = escolherItemPrograma(nova); break;
    default: break;
    }
    // Cleared before the answer is looked at, so that a cancelled command does not leave its text
    // behind.
    FInserirComandoEspecificoComando.clear();
    if (!ok)
        return;
    if (!substituir)
        substituir = ProgMusEdicao::PreencheEspaco(Linhas(), focado, codigo);
    // The rules work on a copy: if Aplicar throws, the day itself is untouched. The id is kept for
    // the focus because an index may not hold after the save.
    TProgMusDia linhas = Linhas();
    const int indice = ProgMusEdicao::Aplicar(linhas, focado, nova, substituir, m_data, FProgMusData->Regras());
    const QString id = linhas[std::size_t(indice)].id;
    FProgMusData->Escrever(linhas);
    salvar();
    if (codigo == Break || codigo == ItemPrograma)
        atualizar(taAtualizacaoImediata);
    recarregar(id);
}

// Gets the song for an insertion in one of three ways: a search with the focused row's profile,
// the code given from outside, or the general search. Conflicts are checked at the place the song
// would take. False means that no code came or that the user gave up, at the search or at the
// conflict question; an unknown code throws.
bool TFormProgMusical::escolherMusica(int focado, TProgMusNovaLinha &nova)
{
    // The search shows the hour the song goes to.
    const int hora = ProgMusInsercao::HoraDaBusca(Linhas(), focado, FSubstituir);
    QString codigo;
    if (FSelecionarMusicaPerfil) {
        // Reset before the dialog opens, so that a cancelled search does not affect the next
        // insertion.
        FSelecionarMusicaPerfil = false;
        const QString perfil = focado >= 0 ? Linhas()[std::size_t(focado)].perfil : QString();
        if (!TFormBuscMusicaMusical::Executar(hora, perfil, codigo, m_data))
            return false;
    } else if (!FInserirMusicaExternaCodigo.isEmpty()) {
        codigo = FInserirMusicaExternaCodigo;
        FInserirMusicaExternaCodigo.clear();
    } else if (!TFormBuscMusicaMusical::Executar(hora, codigo, m_data)) {
        return false;
    }
    if (codigo.isEmpty())
        return false;
    // A separate data module, since FDmMusica holds the candidates of the profile last opened by
    // trocarMusicaPerfil, and these conditions would replace them.
    TMusicaDM dm;
    dm.FAtualizarAutomacao = false;
    dm.cdsMusica->Close();
    dm.cdsMusica->ClearConditions();
    dm.cdsMusica->AddCondition(QStringLiteral("CODIGO"), qcEqual, TVariant(codigo), false);
    dm.cdsMusica->Open();
    if (dm.cdsMusica->IsEmpty())
        throw EValidationError(QStringLiteral("Música não encontrada!"));
    ProgMusInsercao::NovaMusica(*dm.cdsMusica, nova);
    // The conflicts are those of the place the song goes to.
    const TProgMusCandidata candidata = ProgMusInsercao::Candidata(*dm.cdsMusica);
    TProgMusDia dia = Linhas();
    const int indice = ProgMusInsercao::LugarDaMusica(dia, focado, FSubstituir);
    dia = ProgMusEdicao::DiaParaChoque(dia, indice);
    // Named copies, because the conflict call receives pointers to the days, which must stay alive
    // during it.
    const TProgMusDia ontem = FProgOntem->Linhas(), amanha = FProgAmanha->Linhas();
    TDmProgMusChoques &c = choques();
    // Chocando has to run before Choques() is read for the question, which the order of the
    // conditions ensures. A negative place skips the check. A conflict does not forbid the
    // insertion: the user may confirm it.
    if (indice >= 0
        && c.Chocando({&dia, m_data}, indice, {&ontem, m_data.addDays(-1)}, {&amanha, m_data.addDays(1)}, candidata,
                      false)
        && !TFormConfirmaChoque::Confirmar(nova.interprete, nova.nome, c.Choques()))
        return false;
    return true;
}

// The conflict rules of the day, with the performer groups and the songs' plays on the other
// days read once and kept until the next refresh (a button, the 30 s timer, another day), so
// that an insertion asks the server only for its song.
TDmProgMusChoques &TFormProgMusical::choques()
{
    if (!m_choques)
        m_choques = ProgMusInsercao::CriarChoques(*FPerfilMusical->cdsPerfilMusica, m_data);
    return *m_choques;
}

// Draws another song from the profile of the focused row, which must be a song or an empty place.
// Unlike a song picked by hand, one in conflict is passed over without a question; if the draw
// finds none, the row stays as it is.
void TFormProgMusical::trocarMusicaPerfil()
{
    const int focado = Focado();
    const TProgMusLinha linha = Linhas()[std::size_t(focado)];
    if (linha.codigo != Musica && linha.codigo != EspacoMusica)
        return;
    ExecutarComCursorEspera([&] {
        // The candidates of the last profile stay loaded, so another draw for the same profile
        // loads no new list. FPerfilAberto is set after the load, so a load that throws is tried
        // again next time.
        if (linha.perfil != FPerfilAberto) {
            TQueryDataSet &perfis = *FPerfilMusical->cdsPerfilMusica;
            if (!perfis.Active())
                perfis.Open();
            if (!perfis.Locate(QStringLiteral("CODIGO"), TVariant(linha.perfil)))
                throw EValidationError(QStringLiteral("Perfil não encontrado!"));
            FDmMusica->CarregarMusicasPerfil(*FPerfilMusical, QString());
            FPerfilAberto = linha.perfil;
        }
        TQueryDataSet &candidatas = *FDmMusica->cdsMusica;
        const int n = candidatas.RecordCount();
        if (n == 0) {
            MostrarAlerta(QStringLiteral("Perfil vazio. Nenhuma música se enquadra neste perfil!"));
            return;
        }
        const TProgMusDia dia = ProgMusEdicao::DiaParaChoque(Linhas(), focado);
        const TProgMusDia ontem = FProgOntem->Linhas(), amanha = FProgAmanha->Linhas();
        TDmProgMusChoques &c = choques();
        QRandomGenerator aleatorio(QRandomGenerator::global()->generate());
        // After a successful draw the dataset stands on the drawn song, and NovaMusica below reads
        // it from there.
        const bool achou = ProgMusInsercao::SortearSemChoque(
            candidatas,
            [&](const TDataSet &musica) {
                return c.Chocando({&dia, m_data}, focado, {&ontem, m_data.addDays(-1)}, {&amanha, m_data.addDays(1)},
                                  ProgMusInsercao::Candidata(musica), true);
            },
            aleatorio);
        if (!achou) {
            MostrarAlerta(
                QStringLiteral("Todas as músicas disponíveis neste perfil estão em choque com as já programadas!"));
            return;
        }
        TProgMusNovaLinha nova;
        nova.codigo = Musica;
        ProgMusInsercao::NovaMusica(candidatas, nova);
        TProgMusDia linhas = Linhas();
        ProgMusEdicao::Aplicar(linhas, focado, nova, true, m_data, FProgMusData->Regras());
        FProgMusData->Escrever(linhas);
        salvar();
        recarregar(linha.id);
    });
}

// Gives an empty place another profile by replacing it with a new one. The change is not saved
// here; it waits for the timer, an action that saves, or the closing of the editor.
void TFormProgMusical::alterarPerfil()
{
    const int focado = Focado();
    TProgMusNovaLinha nova;
    nova.codigo = EspacoMusica;
    bool ok = false;
    escolherPerfil(nova.perfil, nova.perfilDescricao, ok);
    if (!ok)
        return;
    TProgMusDia linhas = Linhas();
    ProgMusEdicao::Aplicar(linhas, focado, nova, true, m_data, FProgMusData->Regras());
    // The row now comes from nova, so its automatico mark is taken over from the old row, which
    // has to be read before Escrever replaces the day.
    linhas[std::size_t(focado)].automatico = Linhas()[std::size_t(focado)].automatico;
    FProgMusData->Escrever(linhas);
    recarregar();
}

// Deletes the focused row after a confirmation. AntesExcluir is called before the copy is touched,
// and the positions of the hour are recomputed after the erase. The deletion is sent with the next
// save.
void TFormProgMusical::excluir()
{
    if (!Confirmar(QStringLiteral("Confirma exclusão deste item?")))
        return;
    LimparTroca();
    const int focado = Focado();
    TProgMusDia linhas = Linhas();
    const TProgMusLinha l = linhas[std::size_t(focado)];
    TProgMusValidacao::AntesExcluir(l, m_data, FProgMusData->Regras());
    linhas.erase(linhas.begin() + focado);
    TProgMusPosicoes::RecalcularPosicaoHora(linhas, l.hora, 0);
    FProgMusData->Escrever(linhas);
    recarregar();
    // The row that moved up gets the focus. After the last row is deleted it is the new last one,
    // and an empty day gives -1, which Focar ignores.
    Focar(std::min(focado, int(Linhas().size()) - 1));
}

// The grid is reloaded only if the data object reports a move. The row is copied first, because
// its id is needed after the rows have moved.
void TFormProgMusical::mover(bool paraCima)
{
    const TProgMusLinha l = Linhas()[std::size_t(Focado())];
    if (paraCima ? FProgMusData->MoverParaCima(l.hora, l.posicao) : FProgMusData->MoverParaBaixo(l.hora, l.posicao))
        recarregar(l.id);
}

// Works in two steps: the first call marks the focused row, the second swaps it with the row
// focused then. With hour 8, position 3 marked and hour 9, position 1 focused, TrocarPosicao gets
// 8, 3, 9, 1. Escape, an insertion or a deletion drops the mark.
void TFormProgMusical::trocarPosicao()
{
    const TProgMusLinha l = Linhas()[std::size_t(Focado())];
    if (m_trocaHora < 0) {
        m_trocaHora = l.hora;
        m_trocaPosicao = l.posicao;
        m_modelo->SetTroca(m_trocaHora, m_trocaPosicao);
        return;
    }
    FProgMusData->TrocarPosicao(m_trocaHora, m_trocaPosicao, l.hora, l.posicao);
    LimparTroca();
    recarregar(l.id);
}

// Handles a drag inside the grid. The rows are moved in a copy, so a move refused with
// EMoverOutraHora ends in a message and leaves the day unchanged; a drop that PodeArrastar refuses
// is ignored silently.
void TFormProgMusical::Soltar(int origem, int destino)
{
    if (m_somenteLeitura || !ProgMusEdicao::PodeArrastar(Linhas(), origem, destino))
        return;
    TProgMusDia linhas = Linhas();
    const QString id = linhas[std::size_t(origem)].id;
    try {
        ProgMusEdicao::Arrastar(linhas, origem, destino);
    } catch (const EMoverOutraHora &e) {
        MostrarAlerta(e.message());
        return;
    }
    FProgMusData->Escrever(linhas);
    salvar();
    recarregar(id);
}

// A song shows its times and changes nothing; a break or a comment is asked for again with its
// present values. Other codes have no effect.
void TFormProgMusical::editar()
{
    const int focado = Focado();
    const TProgMusLinha l = Linhas()[std::size_t(focado)];
    if (l.codigo == Musica) {
        TFormProgMusHorarios::Executar(Linhas(), l);
        return;
    }
    TProgMusDia linhas = Linhas();
    // A reference into the local copy, so the changes below reach linhas; no row may be inserted
    // or erased while it is in use.
    TProgMusLinha &alvo = linhas[std::size_t(focado)];
    if (l.codigo == Break) {
        // A break without a time starts from the full hour of its row, so hour 8 gives 08:00.
        TDateTime horario = l.horario.value_or(TDateTime::compose(m_data, QTime(l.hora, 0)));
        std::int64_t tempo = l.tempo;
        if (!TFormBreakMusMan::Executar(horario, tempo))
            return;
        alvo.horario = horario;
        alvo.tempo = tempo;
    } else if (l.codigo == Comentario) {
        QString texto = l.descricao;
        if (!TFormInput::Text(QStringLiteral("Comentário"), QStringLiteral("Digite o comentário:"), texto))
            return;
        alvo.descricao = texto;
    } else {
        return;
    }
    alvo.alterada = true;
    TProgMusValidacao::AntesGravar(alvo, false, linhas, m_data, FProgMusData->Regras());
    FProgMusData->Escrever(linhas);
    salvar();
    recarregar(l.id);
}

// With no search active it asks for a text; afterwards each call looks for the next match from the
// focused row. An empty text or a cancel does nothing, and a search without a match leaves the
// focus alone.
void TFormProgMusical::localizarProxima()
{
    if (!m_localizador.Ativo()) {
        QString texto;
        if (!TFormInput::Text(QStringLiteral("Localizar"), QStringLiteral("Digite parte do nome:"), texto)
            || texto.trimmed().isEmpty())
            return;
        const int i = m_localizador.Iniciar(Linhas(), Focado(), texto);
        if (i < 0) {
            MostrarInformacao(QStringLiteral("Registro não localizado!"));
            return;
        }
        TLog::Instance().LogMessage(QStringLiteral("Filtro de Pesquisa: ") + texto);
        Focar(i);
        return;
    }
    const int i = m_localizador.Proxima(Linhas(), Focado());
    if (i < 0) {
        MostrarInformacao(QStringLiteral("Registro não localizado!"));
        return;
    }
    Focar(i);
}

// Looks for the next empty place after the focus. If there is none, the user may start over, with
// -1 standing for the row before the first; if that fails too, Focar ignores the negative index.
void TFormProgMusical::proximoEspaco()
{
    const int inicio = Focado();
    int i = ProgMusEdicao::ProximoEspaco(Linhas(), inicio);
    if (i < 0) {
        if (!Confirmar(QStringLiteral("Nenhum espaço encontrado após esta posição! Deseja recomeçar do início?"))) {
            Focar(inicio);
            return;
        }
        i = ProgMusEdicao::ProximoEspaco(Linhas(), -1);
    }
    Focar(i);
}

void TFormProgMusical::buscaHora()
{
    QString texto;
    if (!TFormInput::Text(QStringLiteral("Busca Hora"), QStringLiteral("Entre com a hora desejada"), texto))
        return;
    bool ok = false;
    // Only a whole number passes: 8 with spaces around it is accepted, 8:00 is not.
    const int hora = texto.trimmed().toInt(&ok);
    if (!ok) {
        MostrarAlerta(QStringLiteral("Hora inválida!"));
        return;
    }
    IrParaHora(hora);
}

// Makes the actions, the hour ruler and the plays grid follow the focus. The ruler's row number is
// the hour itself, which is also how a click on it is read. A song restarts the two-tick wait, so
// moving fast through the rows does not update the plays grid for each of them; another kind of
// row empties it at once.
void TFormProgMusical::linhaMudou()
{
    const int i = Focado();
    if (i < 0)
        return;
    atualizarAcoes();
    const TProgMusLinha &l = Linhas()[std::size_t(i)];
    {
        const QSignalBlocker b(GridHoras);
        GridHoras->selectRow(l.hora);
    }
    if (!GradeExecucao->isVisible())
        return;
    if (l.codigo == Musica && !l.musicaId.isEmpty()) {
        FPrimeiraPassadaGrade = true;
        TimerGrade->start();
    } else {
        GradeExecucao->Limpar();
    }
}

// The first tick after the flag is set only clears it and the second does the work, so with ticks
// of 500 ms the focus has to rest about 1000 ms. The timer then stops until linhaMudou or the
// grid's action starts it again.
void TFormProgMusical::tickGrade()
{
    if (FPrimeiraPassadaGrade) {
        FPrimeiraPassadaGrade = false;
        return;
    }
    TimerGrade->stop();
    const int i = Focado();
    if (i < 0 || !GradeExecucao->isVisible())
        return;
    const TProgMusLinha &l = Linhas()[std::size_t(i)];
    if (l.codigo == Musica)
        GradeExecucao->Atualizar(l.hora, l.musicaId, l.interprete, m_data);
}

// Turns one of the two forecast options on or off; turning one on turns the other off, and both
// may be off. The new value comes from the stored parameter, not from the action's check mark.
// CarregarParametros runs before the reload so that the rows can follow the new options.
void TFormProgMusical::alternarPrevisao(bool alinhar)
{
    const char *proprio = alinhar ? "MusicalAlinharPrevisaoBlocos" : "MusicalZerarPrevisaoBlocos";
    const char *outro = alinhar ? "MusicalZerarPrevisaoBlocos" : "MusicalAlinharPrevisaoBlocos";
    const bool valor = !MusicalParametros::Ligado(proprio);
    GetParamManager().SetParamValue(QString::fromLatin1(proprio), valor);
    if (valor)
        GetParamManager().SetParamValue(QString::fromLatin1(outro), false);
    ActionAlinharPrevisao->setChecked(MusicalParametros::Ligado("MusicalAlinharPrevisaoBlocos"));
    ActionZerarPrevisao->setChecked(MusicalParametros::Ligado("MusicalZerarPrevisaoBlocos"));
    FProgMusData->CarregarParametros();
    recalcular();
}

// Changes a colour for the focused row's code, and so for all rows of that code. The style
// reference belongs to the shared instance and must not be used after LiberarDmProgMusStyles frees
// it.
void TFormProgMusical::escolherCor(bool fundo)
{
    const int i = Focado();
    if (i < 0)
        return;
    const QChar codigo = QChar::fromLatin1(Linhas()[std::size_t(i)].codigo);
    if (!TDmProgMusStyles::Codigos.contains(codigo))
        return;
    const TEstiloGradeMusical &e = GetDmProgMusStyles().Estilo(codigo);
    const QColor cor = QColorDialog::getColor(fundo ? e.fundo : e.texto, this);
    if (!cor.isValid())
        return;
    // Stored as the settings keep colours: red in the low byte.
    const int valor = cor.red() | (cor.green() << 8) | (cor.blue() << 16);
    // Red 255, green 128 and blue 0 are stored as 255 + 128 * 256 = 33023. The setting is written
    // before the styles are freed, since their next use reads the settings again.
    GetParamManager().SetParamValue(
        QStringLiteral("COR_%1_%2").arg(codigo, fundo ? QStringLiteral("BG") : QStringLiteral("FG")), valor);
    LiberarDmProgMusStyles();
    tvProg->viewport()->update();
}

// Escape is taken only while a swap is pending; otherwise the base form gets it.
void TFormProgMusical::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && m_trocaHora >= 0) {
        LimparTroca();
        return;
    }
    TFormBase::keyPressEvent(event);
}

void TFormProgMusical::lerLayout()
{
    TIniFile &ini = GetIni();
    GradeExecucao->LerLayout(ini, *ActionGradeExecucao, *Splitter);
    QFont f(ini.readString(QStringLiteral("Layout"), QStringLiteral("GridProgFontName"), QStringLiteral("Tahoma")));
    f.setPointSize(ini.readInteger(QStringLiteral("Layout"), QStringLiteral("GridProgFontSize"), 10));
    tvProg->setFont(f);
    // The columns the user showed through the header's menu.
    for (const QString &c : ini.readString(QStringLiteral("Layout"), QStringLiteral("ColunasVisiveis"), QString())
                                .split(u',', Qt::SkipEmptyParts))
        if (const int i = c.toInt(); i >= TProgMusGradeModelo::cHora && i < TProgMusGradeModelo::cColunas)
            tvProg->setColumnHidden(i, false);
}

// The visible optional columns are stored as a comma list of their numbers, so reordering the
// model's columns changes what a stored list means. Only columns from cHora up are listed, the
// same range lerLayout accepts.
void TFormProgMusical::gravarLayout()
{
    TIniFile &ini = GetIni();
    GradeExecucao->GravarLayout(ini, *ActionGradeExecucao);
    ini.writeString(QStringLiteral("Layout"), QStringLiteral("GridProgFontName"), tvProg->font().family());
    ini.writeInteger(QStringLiteral("Layout"), QStringLiteral("GridProgFontSize"), tvProg->font().pointSize());
    QStringList visiveis;
    for (int c = TProgMusGradeModelo::cHora; c < TProgMusGradeModelo::cColunas; ++c)
        if (!tvProg->isColumnHidden(c))
            visiveis << QString::number(c);
    ini.writeString(QStringLiteral("Layout"), QStringLiteral("ColunasVisiveis"), visiveis.join(u','));
}

// ---- program items --------------------------------------------------------------------------

bool TFormProgMusical::escolherItemPrograma(TProgMusNovaLinha &nova)
{
    if (!FItemDeProgramaArquivo)
        FItemDeProgramaArquivo = new TDmItemDeProgramaArquivo(this);
    // The picker's consult keeps to the current company.
    if (!TItemDeProgramaArquivoModule::Instancia().Selecionar(FItemDeProgramaArquivo))
        return false;
    const TQueryDataSet &a = *FItemDeProgramaArquivo->cdsArquivo;
    // An accepted dialog may still leave a closed or empty dataset, which counts as no choice.
    if (!a.Active() || a.IsEmpty())
        return false;
    return ProgMusInsercao::NovoItemPrograma(a, nova);
}

// The day is written back only if something was filled in; abrirDia then finds the change and
// saves it.
void TFormProgMusical::preencherItensDePrograma()
{
    TProgMusDia linhas = FProgMusData->Linhas();
    if (ProgMusInsercao::PreencherItensDePrograma(linhas, *FItemDeProgramaArquivoLookup, *FProgMusItemPrograma))
        FProgMusData->Escrever(linhas);
}

// Gives the focused program item another file. The row is a reference into the copied day, so
// TrocarArquivoItem changes that copy in place; if it answers false, nothing is written.
void TFormProgMusical::trocarItemPrograma()
{
    const int focado = Focado();
    TProgMusDia linhas = Linhas();
    TProgMusLinha &l = linhas[std::size_t(focado)];
    if (l.codigo != ItemPrograma || l.itemId.isEmpty())
        return;
    ExecutarComCursorEspera([&] {
        if (!ProgMusInsercao::TrocarArquivoItem(l, *FItemDeProgramaArquivoLookup, *FProgMusItemPrograma))
            return;
        const QString id = l.id;
        FProgMusData->Escrever(linhas);
        salvar();
        recarregar(id);
    });
}

// Songs and program items play through their own data modules. A program item is loaded by its
// item id before its file is played by the file id, and one without a file does nothing.
void TFormProgMusical::reproduzir()
{
    const TProgMusLinha &l = Linhas()[std::size_t(Focado())];
    if (l.codigo == Musica) {
        TMusicaDM dm;
        dm.Reproduzir(l.musicaId);
    } else if (l.codigo == ItemPrograma && !l.arquivoId.isEmpty()) {
        TDmItemDeProgramaArquivo dm;
        dm.Carregar({l.itemId});
        dm.Reproduzir(l.arquivoId);
    }
}
