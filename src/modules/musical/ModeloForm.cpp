/*
 * Shows one music model as a grid with an hour ruler and turns toolbar, menu and keyboard commands
 * into calls on TDmModelo. After a command the grid is refilled through recarregar(), which also
 * restores the focus and the state of the actions. Changes stay pending in the data module until a
 * timer, a notification or the destructor saves them. Two dialogs support the editor: one counts
 * items over a range of hours, the other picks a break list whose times are imported into the
 * model.
 */
#include "ModeloForm.h"

#include "ItemProgramaArquivoCon.h"
#include "ModeloData.h"
#include "MusicaForms.h"
#include "ProgMusDialogos.h"
#include "ProgMusicalForm.h"

#include "comercial/DmItemPrograma.h"
#include "comercial/ItemProgramaForms.h"

#include "core/ClientConnection.h"
#include "core/NotificationService.h"
#include "core/TimeFormat.h"
#include "ui/CursorEspera.h"
#include "ui/MessageBoxes.h"
#include "ui/forms/InputForm.h"
#include "ui/forms/TratamentoExcecao.h"
#include "ui/main/IntegracaoFactory.h"

#include "base/Exceptions.h"

#include <QAction>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QSpinBox>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include <set>

namespace {

// Pads each part to two digits, so 8, 5, 0 becomes "08:05:00", the "HH:mm:ss" form TDmModelo is
// given for breaks as well.
QString modeloFormHorario(int hora, int minuto, int segundo)
{
    return QStringLiteral("%1:%2:%3")
        .arg(hora, 2, 10, QLatin1Char('0'))
        .arg(minuto, 2, 10, QLatin1Char('0'))
        .arg(segundo, 2, 10, QLatin1Char('0'));
}

} // namespace

// Builds the widgets first, then the actions, then the menus that hold them, and starts the
// automatic saving last, when the objects it uses exist.
TFormModeloMan::TFormModeloMan(QWidget *owner) : QWidget(owner)
{
    setObjectName(QStringLiteral("TFormModeloMan"));
    FModeloDM = new TDmModelo(this);
    auto *box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    ToolBar = new QToolBar(this);
    box->addWidget(ToolBar);
    auto *linha = new QHBoxLayout;
    GridHoras = new QTableWidget(this);
    ProgMusPrepararRegua(GridHoras, 40, 16, true);
    // Row 0 of the ruler is not an hour, so row 9 jumps to hour 8. The focus returns to the item
    // grid so that the keyboard keeps working there.
    connect(GridHoras, &QTableWidget::cellClicked, this, [this](int r, int) {
        if (r > 0)
            irParaHora(r - 1);
        tvItens->setFocus();
    });
    linha->addWidget(GridHoras);
    tvItens = new QTableView(this);
    tvItens->setObjectName(QStringLiteral("tvItens"));
    m_grade = new TProgMusGradeModelo(this);
    tvItens->setModel(m_grade);
    tvItens->setSelectionBehavior(QAbstractItemView::SelectRows);
    tvItens->setSelectionMode(QAbstractItemView::ExtendedSelection);
    tvItens->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tvItens->verticalHeader()->hide();
    tvItens->horizontalHeader()->setStretchLastSection(false);
    // The grid model has more columns than this editor needs; the performer column, which
    // stretches, and the length column stay visible.
    for (int c = 0; c < TProgMusGradeModelo::cColunas; ++c)
        tvItens->setColumnHidden(c, c != TProgMusGradeModelo::cInterprete && c != TProgMusGradeModelo::cTempo);
    tvItens->horizontalHeader()->setSectionResizeMode(TProgMusGradeModelo::cInterprete, QHeaderView::Stretch);
    ProgMusPersonalizarColunas(*tvItens, {TProgMusGradeModelo::cHora, TProgMusGradeModelo::cPosicao});
    tvItens->setContextMenuPolicy(Qt::ActionsContextMenu);
    linha->addWidget(tvItens, 1);
    box->addLayout(linha, 1);

    // Hands atualizarAcoes() to the helper along with the command, so the actions can follow the
    // focused row.
    const auto acao = [this](const char *caption, const QKeySequence &atalho, std::function<void()> metodo) {
        return ProgMusCriarAcao(
            this, caption, atalho, [this] { atualizarAcoes(); }, metodo);
    };
    ActionMusicaFixa = acao("Música Fixa", QKeySequence(Qt::CTRL | Qt::Key_Insert), [this] {
        // The search form may be unavailable, hence the null test before it is used.
        TFormPesquisaMusica *p = TFormPesquisaMusica::Instancia();
        if (p && p->Selecionar())
            recarregar(FModeloDM->InserirMusica(Focado(), p->Codigo, p->Interprete, p->Nome));
    });
    ActionEspacoMusica = acao("Espaço Música", QKeySequence(Qt::Key_M), [this] {
        // Created on first use and kept for later calls; as a child of the editor it is destroyed
        // with it.
        if (!FPerfilSelecionarView)
            FPerfilSelecionarView = new TPerfilSelecionarView(this);
        QString id, descricao;
        if (!FPerfilSelecionarView->Executar(id, descricao))
            return;
        // quantidade() returns 0 for a cancelled or unusable answer, and nothing is inserted then.
        if (const int n = quantidade(); n > 0)
            recarregar(FModeloDM->InserirEspacoMusica(Focado(), id, descricao, n));
    });
    ActionBreakManual = acao("Inserir Break Manual", QKeySequence(), [this] {
        // Proposes the start of the hour the new break would fall in, on TDateTime's day zero
        // because a model has no date.
        TDateTime horario = TDateTime::compose(QDate(1899, 12, 30), QTime(horaInsercao(), 0));
        std::int64_t tempo = 0;
        if (TFormBreakMusMan::Executar(horario, tempo))
            recarregar(FModeloDM->InserirBreak(Focado(), horario.time().toString(QStringLiteral("HH:mm:ss")), tempo));
    });
    ActionBreaksAutomatico = acao("Inserir Breaks Automático", QKeySequence(), [this] {
        TFormListaBreakSelecao f(this);
        if (f.exec() == QDialog::Accepted)
            ImportarBreaks(f.ListaID());
    });
    ActionComentario = acao("Comentário", QKeySequence(Qt::Key_O), [this] {
        QString t;
        if (TFormInput::Text(QStringLiteral("Comentário"), QStringLiteral("Digite o comentário:"), t))
            recarregar(FModeloDM->InserirComentario(Focado(), t));
    });
    ActionLocucao = acao("Locução", QKeySequence(Qt::Key_L), [this] {
        QString t;
        if (TFormInput::Text(QStringLiteral("Locução"), QStringLiteral("Entre com a descrição:"), t))
            recarregar(FModeloDM->InserirLocucao(Focado(), t));
    });
    ActionOuvinte = acao("Ouvinte", QKeySequence(Qt::Key_U), [this] {
        if (const int n = quantidade(); n > 0)
            recarregar(FModeloDM->InserirPedidoOuvinte(Focado(), n));
    });
    ActionLinha = acao("Linha", QKeySequence(Qt::Key_E), [this] { recarregar(FModeloDM->InserirLinha(Focado())); });
    ActionPrograma = acao("Programa", QKeySequence(Qt::Key_I), [this] {
        // Created and opened on the first use of the command, then shared by later selections.
        if (!FItemDeProgramaItem) {
            FItemDeProgramaItem = new TDmItemDeProgramaItem(this);
            FItemDeProgramaItem->OpenLookups();
        }
        // Called before the module is looked up, so that the program item support is registered by
        // the time the selection opens.
        RegistrarItemDeProgramaArquivo();
        TModule *modulo = GetModuleManager().FindModule(ItemProgramaModuloIDs::Item);
        // The cast gives null both when no module was found and when it is of another type, so one
        // test covers the two cases.
        auto *itens = dynamic_cast<TEntityModule *>(modulo);
        if (!itens || !itens->Selecionar(FItemDeProgramaItem))
            return;
        const TQueryDataSet &ds = *FItemDeProgramaItem->cdsItem;
        // The selection may end without a record, and the fields below can be read only from an
        // open, non-empty dataset.
        if (!ds.Active() || ds.IsEmpty())
            return;
        const QString id = ds.FieldByName(QStringLiteral("ITENS_ID")).AsString().trimmed();
        const QString programa = ds.FieldByName(QStringLiteral("PROGRAMA_DESCRICAO")).AsString().trimmed();
        const QString descricao = ds.FieldByName(QStringLiteral("DESCRICAO")).AsString().trimmed();
        if (const int n = quantidade(); n > 0 && !id.isEmpty())
            recarregar(FModeloDM->InserirItemPrograma(Focado(), id, programa, n, descricao));
    });
    // The two actions below capture this lambda by value, so it goes on working after the
    // constructor's local variable is gone.
    const auto sincronismo = [this](bool exato) {
        int h = horaInsercao(), m = 0, s = 0;
        if (!TFormHorario::Executa(h, m, s))
            return;
        const QString t = modeloFormHorario(h, m, s);
        recarregar(exato ? FModeloDM->InserirSincronismoExato(Focado(), t)
                         : FModeloDM->InserirSincronismoAproximado(Focado(), t));
    };
    ActionSincronismoAproximado =
        acao("Sincronismo Aproximado", QKeySequence(Qt::Key_A), [sincronismo] { sincronismo(false); });
    ActionSincronismoExato =
        acao("Sincronismo Exato", QKeySequence(Qt::Key_Equal), [sincronismo] { sincronismo(true); });
    // The playout integration decides which kinds of clock synchronism are offered; a hidden
    // action also disappears from the insert menu.
    ActionSincronismoAproximado->setVisible(GetIntegracaoFactory().SincronismoRelogioAproximado());
    ActionSincronismoExato->setVisible(GetIntegracaoFactory().SincronismoRelogioExato());
    ActionMoverCima = acao("Mover para Cima", QKeySequence(Qt::CTRL | Qt::Key_Up), [this] {
        // `i` is a local copy that the move takes by reference; the reload then focuses the row it
        // holds, so the command can be repeated on the same item. A refused move skips the reload.
        int i = Focado();
        if (FModeloDM->MoverItemParaCima(i))
            recarregar(i);
    });
    ActionMoverBaixo = acao("Mover para Baixo", QKeySequence(Qt::CTRL | Qt::Key_Down), [this] {
        int i = Focado();
        if (FModeloDM->MoverItemParaBaixo(i))
            recarregar(i);
    });
    ActionEditar = acao("Editar", QKeySequence(), [this] {
        const int i = Focado();
        const TProgMusLinha &l = m_grade->Linhas()[std::size_t(i)];
        if (l.codigo == 'B') {
            // A break without a time starts the dialog at its own hour, for example 08:00:00 for a
            // row of hour 8.
            TDateTime horario = l.horario.value_or(TDateTime::compose(QDate(1899, 12, 30), QTime(l.hora, 0)));
            std::int64_t tempo = l.tempo;
            if (TFormBreakMusMan::Executar(horario, tempo))
                FModeloDM->EditarBreak(i, horario.time().toString(QStringLiteral("HH:mm:ss")), tempo);
        } else if (l.codigo == 'C') {
            QString t = l.descricao;
            if (TFormInput::Text(QStringLiteral("Comentário"), QStringLiteral("Digite o comentário:"), t))
                FModeloDM->EditarComentario(i, t);
        }
        // `l` refers into the grid's rows, which the reload replaces, so nothing may use it after
        // this point.
        recarregar(i);
    });
    ActionExcluir = acao("Excluir", QKeySequence(Qt::CTRL | Qt::Key_Delete), [this] {
        const std::vector<int> s = selecionados();
        // Nothing is deleted without a selection or without the user's confirmation.
        if (s.empty() || !Confirmar(QStringLiteral("Confirma exclusão dos itens selecionados?")))
            return;
        const int i = Focado();
        FModeloDM->Excluir(s);
        recarregar(std::min(i, Linhas() - 1));
    });
    ActionCopiar = acao("Copiar", QKeySequence(Qt::CTRL | Qt::Key_C), [this] { FModeloDM->Copiar(selecionados()); });
    ActionColar = acao("Colar", QKeySequence(Qt::CTRL | Qt::Key_V), [this] { recarregar(FModeloDM->Colar(Focado())); });
    ActionBuscaHora = acao("Busca Hora...", QKeySequence(Qt::Key_F4), [this] {
        QString t;
        if (!TFormInput::Text(QStringLiteral("Busca Hora"), QStringLiteral("Entre com a hora desejada"), t))
            return;
        bool ok = false;
        const int h = t.trimmed().toInt(&ok);
        // Rejects text that is not a number, and -1. Another number with no matching hour passes
        // here, and irParaHora() then does nothing.
        if (!ok || h == -1) {
            MostrarAlerta(QStringLiteral("Hora inválida!"));
            return;
        }
        irParaHora(h);
    });
    ActionInformacoes =
        acao("Informações...", QKeySequence(Qt::Key_F12), [this] { TFormInfoModelo::Executar(m_grade->Linhas()); });
    ActionImprimir = acao("Imprimir", QKeySequence(), [this] {
        TProgMusGradeEspelho::Imprimir(*tvItens, this, QStringLiteral("Modelo: ") + m_nome);
    });
    connect(tvItens, &QTableView::doubleClicked, ActionEditar, &QAction::trigger);

    ToolBar->addActions({ActionMusicaFixa, ActionEspacoMusica});
    // The two break commands share a submenu on the toolbar.
    auto *breaks = new QMenu(QStringLiteral("Breaks"), this);
    breaks->addActions({ActionBreakManual, ActionBreaksAutomatico});
    ToolBar->addAction(breaks->menuAction());
    ToolBar->addActions({ActionComentario, ActionLocucao, ActionOuvinte, ActionLinha, ActionPrograma});
    ToolBar->addSeparator();
    ToolBar->addAction(ActionImprimir);
    MenuInserir = new QMenu(QStringLiteral("Inserir"), this);
    MenuInserir->addActions({ActionMusicaFixa, ActionEspacoMusica, ActionComentario, ActionLocucao, ActionOuvinte,
                             ActionLinha, ActionPrograma, ActionSincronismoAproximado, ActionSincronismoExato});
    // The adapter's commands; the submenu goes with this editor's menu.
    GetIntegracaoFactory().AdicionarComandosEspecificos(*MenuInserir, [this](const QString &comando) {
        ExecutarNaTela([this, comando] { InserirComandoEspecifico(comando); });
    });
    tvItens->addAction(MenuInserir->menuAction());
    // The grid uses its own actions as context menu, so the order of these calls is the order the
    // user sees.
    tvItens->addActions({ActionBuscaHora, ActionInformacoes, ActionMoverCima, ActionMoverBaixo, ActionEditar,
                         ActionCopiar, ActionColar, ActionExcluir});

    TimerSalvar = new QTimer(this);
    // 30000 ms, so pending changes are tried twice a minute. The timer is a child of the editor
    // and ends with it.
    TimerSalvar->setInterval(30000);
    connect(TimerSalvar, &QTimer::timeout, this, [this] { ExecutarNaTela([this] { salvarSePossivel(); }); });
    TimerSalvar->start();
    // Pending changes are also saved when this message arrives. The destructor has to remove the
    // subscription, because it holds a pointer to this object.
    TNotificationService::Instance().Subscribe(MsgProgramacaoMusicalCriada, this, &TFormModeloMan::salvarSePossivel);
}

// Unsubscribes first, so no message can reach an object being destroyed, then makes a last attempt
// to save. The data module and the grid are children and still exist here, as Qt deletes them
// after this body. The error is shown instead of passed on, because an exception leaving a
// destructor ends the program.
TFormModeloMan::~TFormModeloMan()
{
    TNotificationService::Instance().UnSubscribeAll(this);
    try {
        salvarSePossivel();
    } catch (const std::exception &e) {
        MostrarAlerta(QStringLiteral("As alterações do modelo %1 não puderam ser gravadas: %2")
                          .arg(m_nome, QString::fromLocal8Bit(e.what())));
    }
}

// The adapter supplies the command; the user supplies the time, starting from the hour at the
// insertion point. Cancelling the time dialog inserts nothing.
void TFormModeloMan::InserirComandoEspecifico(const QString &comando)
{
    int h = horaInsercao(), m = 0, s = 0;
    if (TFormHorario::Executa(h, m, s))
        recarregar(FModeloDM->InserirComandoEspecifico(Focado(), modeloFormHorario(h, m, s), comando));
}

// Setting the code already shown does nothing, so the focus and the pending changes are kept. A
// different code loads its rows and puts the focus on the first one.
void TFormModeloMan::SetCodigoModelo(const QString &codigo)
{
    if (codigo == m_codigo)
        return;
    m_codigo = codigo;
    ExecutarComCursorEspera([&] { FModeloDM->CarregarItensModelo(codigo); });
    recarregar(0);
}

void TFormModeloMan::SetNomeModelo(const QString &nome)
{
    m_nome = nome;
    setWindowTitle(QStringLiteral("Modelo: ") + nome);
}

int TFormModeloMan::Linhas() const
{
    return int(m_grade->Linhas().size());
}

// Without a current cell the first row counts as focused; -1 means the grid is empty. Code that
// indexes the rows with this value has to rule out -1.
int TFormModeloMan::Focado() const
{
    const QModelIndex i = tvItens->currentIndex();
    return i.isValid() ? i.row() : (Linhas() > 0 ? 0 : -1);
}

// Indexes outside the grid are ignored, so callers can pass on a -1 from Focado() or a row that no
// longer exists.
void TFormModeloMan::Focar(int indice)
{
    if (indice >= 0 && indice < Linhas())
        tvItens->setCurrentIndex(m_grade->index(indice, TProgMusGradeModelo::cInterprete));
}

// The order matters: the rows are replaced first, then the focus is set among the new ones, and
// the actions are updated last because they depend on the focused row.
void TFormModeloMan::recarregar(int focar)
{
    m_grade->Definir(FModeloDM->Itens());
    Focar(focar);
    atualizarAcoes();
}

void TFormModeloMan::atualizarAcoes()
{
    const int i = Focado();
    // An empty grid is treated like an hour header, which switches off moving and editing.
    const char c = i >= 0 ? m_grade->Linhas()[std::size_t(i)].codigo : 'H';
    ActionMoverCima->setEnabled(c != 'H');
    ActionMoverBaixo->setEnabled(c != 'H');
    ActionEditar->setEnabled(c == 'B' || c == 'C');
    ActionColar->setEnabled(FModeloDM->PodeColar());
}

int TFormModeloMan::horaInsercao() const
{
    const int i = Focado();
    if (i < 0)
        return 0;
    const TProgMusLinha &l = m_grade->Linhas()[std::size_t(i)];
    // Inserting on a header puts the item at the end of the hour before: on the header of hour 9
    // this gives 8, on an item within hour 9 it gives 9. The header of hour 0 has no hour before
    // it and stays at 0.
    return l.posicao == 0 && l.hora > 0 ? l.hora - 1 : l.hora;
}

// Suggests 1. Cancelling, text that is not a number and a value above 30 give 0, the last with a
// warning. A negative answer comes back as typed, which is why the callers test n > 0.
int TFormModeloMan::quantidade()
{
    QString t = QStringLiteral("1");
    if (!TFormInput::Text(QStringLiteral("Vezes"), QStringLiteral("Quantas vezes você deseja incluir esse item?"), t))
        return 0;
    bool excedeu = false;
    const int n = QuantidadeModelo(t, &excedeu);
    if (excedeu)
        MostrarAlerta(QStringLiteral("A quantidade máxima é 30!"));
    return n;
}

std::vector<int> TFormModeloMan::selecionados() const
{
    // The selection lists cells, so one row turns up once per selected column. The set removes
    // these repeats and returns the rows in ascending order.
    std::set<int> linhas;
    for (const QModelIndex &i : tvItens->selectionModel()->selectedIndexes())
        linhas.insert(i.row());
    // With nothing selected the focused row stands in, so copying and deleting work on the current
    // item.
    if (linhas.empty() && Focado() >= 0)
        linhas.insert(Focado());
    return {linhas.begin(), linhas.end()};
}

// Puts the start of the hour at the top of the view, so the items after it are in sight. An hour
// that is not found leaves focus and scrolling alone.
void TFormModeloMan::irParaHora(int hora)
{
    const int i = TProgMusPosicoes::InicioHora(m_grade->Linhas(), hora);
    if (i < 0)
        return;
    Focar(i);
    tvItens->scrollTo(m_grade->index(i, 0), QAbstractItemView::PositionAtTop);
}

void TFormModeloMan::salvarSePossivel(QObject *)
{
    // While remote requests are switched off the attempt is dropped quietly; the changes remain
    // pending for the next tick or message. With no current connection object the save goes ahead.
    if (TClientConnection *conn = TClientConnection::Current(); conn && !conn->RequisicoesRemotasAtivadas())
        return;
    Salvar();
}

// When rows are refused the data module has already cancelled the pending changes. The grid is
// reloaded before the error is raised, so the user does not go on editing rows that were undone.
void TFormModeloMan::Salvar()
{
    if (FModeloDM->Salvar() > 0) {
        recarregar(Focado());
        throw EValidationError(QStringLiteral("As alterações do modelo foram recusadas pelo servidor e desfeitas."));
    }
}

void TFormModeloMan::ImportarBreaks(const QString &listaId)
{
    const QStringList horas = BreaksDaLista(listaId);
    // The import works on a copy, so the dataset sees nothing of it until EscreverItens() is
    // called.
    TProgMusDia itens = FModeloDM->Itens();
    try {
        ImportarBreaksModelo(itens, horas);
    } catch (const EValidationError &) {
        // The breaks written before the missing hour stay.
        FModeloDM->EscreverItens(itens);
        recarregar(Focado());
        // Raised again after the partial result is stored and shown, so the user still learns
        // which hour is missing.
        throw;
    }
    FModeloDM->EscreverItens(itens);
    recarregar(Focado());
}

// ---- counts -----------------------------------------------------------------------------------

TFormInfoModelo::TFormInfoModelo(const TProgMusDia *itens, QWidget *parent)
    : QDialog(parent ? parent : ObterJanelaAtiva()), m_itens(itens)
{
    // The start field keeps its initial 0 and the end field is set to 23, so the dialog opens with
    // the whole day counted.
    setObjectName(QStringLiteral("TFormInfoModelo"));
    setWindowTitle(QStringLiteral("Informações Modelo"));
    auto *form = new QFormLayout(this);
    EditHoraInicio = new QSpinBox(this);
    EditHoraInicio->setRange(0, 23);
    EditHoraFim = new QSpinBox(this);
    EditHoraFim->setRange(0, 23);
    EditHoraFim->setValue(23);
    auto *horas = new QHBoxLayout;
    horas->addWidget(EditHoraInicio);
    horas->addWidget(new QLabel(QStringLiteral("a"), this));
    horas->addWidget(EditHoraFim);
    form->addRow(QStringLiteral("&Hora:"), horas);
    // These codes match the ones ContarItensModelo() counts; a code added here alone would show 0.
    const std::pair<char, const char *> rotulos[] = {{'H', "Horas:"},       {'U', "Músicas:"},
                                                     {'B', "Breaks:"},      {'O', "Ouvintes:"},
                                                     {'C', "Comentários:"}, {'I', "Items de Programas:"},
                                                     {'L', "Locuções:"}};
    for (const auto &[c, r] : rotulos) {
        auto *l = new QLabel(QStringLiteral("0"), this);
        Contagens.insert(c, l);
        form->addRow(QString::fromUtf8(r), l);
    }
    // Connected after the initial values are set, so the first count has to be made explicitly
    // below.
    connect(EditHoraInicio, &QSpinBox::valueChanged, this, &TFormInfoModelo::Contar);
    connect(EditHoraFim, &QSpinBox::valueChanged, this, &TFormInfoModelo::Contar);
    Contar();
}

void TFormInfoModelo::Contar()
{
    // Both limits are included. If the start is later than the end, for example 10 to 5, no hour
    // fits and the counts show 0.
    const QMap<char, int> n = ContarItensModelo(*m_itens, EditHoraInicio->value(), EditHoraFim->value());
    for (auto it = Contagens.cbegin(); it != Contagens.cend(); ++it)
        it.value()->setText(QString::number(n.value(it.key())));
}

void TFormInfoModelo::Executar(const TProgMusDia &itens)
{
    // The dialog keeps a pointer to the caller's rows and does not copy them. That works because
    // exec() returns before `itens` can go out of scope.
    TFormInfoModelo f(&itens);
    f.exec();
}

// ---- break lists ------------------------------------------------------------------------------

TFormListaBreakSelecao::TFormListaBreakSelecao(QWidget *owner) : TFormBaseDialog(owner)
{
    // Fills the list from the server while the dialog is being built, so an error in the query
    // comes out of the constructor.
    setObjectName(QStringLiteral("TFormListaBreakSelecao"));
    setWindowTitle(QStringLiteral("Listas de Breaks"));
    Lista = new QListWidget(this);
    LayoutDetalhes->addRow(Lista);
    TQueryDataSet ds;
    ds.SetProvider(TCustomDM::DefaultProvider());
    ds.SetProviderName(QStringLiteral("dspListaBreaks"));
    ds.Open();
    for (ds.First(); !ds.Eof(); ds.Next()) {
        auto *item = new QListWidgetItem(ds.FieldByName(QStringLiteral("DESCRICAO")).AsString(), Lista);
        // The code travels with the entry as user data, so it still belongs to the right
        // description after sorting.
        item->setData(Qt::UserRole, ds.FieldByName(QStringLiteral("CODIGO")).AsString());
    }
    Lista->sortItems();
    // A click notes the list; a double click notes it and confirms at once. The id is stored
    // before ActionOKExecute() because the confirmation checks it.
    connect(Lista, &QListWidget::itemClicked, this,
            [this](QListWidgetItem *i) { FListaID = i->data(Qt::UserRole).toString(); });
    connect(Lista, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem *i) {
        FListaID = i->data(Qt::UserRole).toString();
        ActionOKExecute();
    });
}

// Raises an error while no list has been chosen, which upholds the non-empty id BreaksDaLista()
// requires.
void TFormListaBreakSelecao::Confirmar()
{
    if (FListaID.isEmpty())
        throw EValidationError(QStringLiteral("Informe a lista de break a ser usada no modelo."));
}

// Returns the times as stored, without sorting or removing repeats, since ImportarBreaksModelo()
// sorts them and skips times the model already has. A list without breaks gives an empty result,
// and the import then writes nothing.
QStringList BreaksDaLista(const QString &listaId)
{
    ORBENTA_ASSERT(!listaId.isEmpty());
    TQueryDataSet ds;
    ds.SetProvider(TCustomDM::DefaultProvider());
    ds.SetProviderName(QStringLiteral("dspBreaks"));
    // Added before Open(), so the query fetches the breaks of this list and not those of other
    // lists.
    ds.AddCondition(QStringLiteral("CODIGOLISTA"), qcEqual, TVariant(listaId), false);
    ds.Open();
    QStringList out;
    for (ds.First(); !ds.Eof(); ds.Next())
        out << ds.FieldByName(QStringLiteral("HORA")).AsString();
    return out;
}
