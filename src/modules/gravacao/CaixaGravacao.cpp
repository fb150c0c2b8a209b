/*
 * Runs the recording box of materials and songs, which shows one of three lists at a time: to
 * record, recorded or rejected. Opening a box goes through carregar, which sets the mode, loads
 * the data sets and subscribes to the messages that mode needs. Actions change the current record,
 * apply the update, reload the grid and then notify other open boxes. A one-minute timer also
 * reloads, and most actions pause it while they run. Recording a material goes through a
 * confirmation form that shares the box's data module, composes the file name and then
 * redistributes the material in the rotation.
 */
#include "CaixaGravacao.h"

#include "GravacaoNome.h"

#include "comercial/ComercialModulos.h"
#include "comercial/MaterialData.h"
#include "comercial/RodizioMateriais.h"
#include "musical/MusicaDM.h"

#include "core/DataSetRoutines.h"
#include "core/ModuleManager.h"
#include "core/NotificationService.h"
#include "data/CamposDataSet.h"
#include "report/RichEditFrame.h"
#include "report/TextoReport.h"
#include "ui/CursorEspera.h"
#include "ui/MessageBoxes.h"
#include "ui/ProgressoDX.h"
#include "ui/controles/LookupFrameV2.h"
#include "ui/forms/DataBinding.h"
#include "ui/forms/InputForm.h"
#include "ui/forms/TratamentoExcecao.h"
#include "ui/grid/GridUtils.h"
#include "ui/grid/GridView.h"
#include "ui/main/IntegracaoFactory.h"

#include "base/Exceptions.h"
#include "base/IniFile.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLocale>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <QScopeGuard>
#include <QSet>

namespace {

// Milliseconds, as QTimer expects, so both lists reload once a minute.
constexpr int IntervaloRecarga = 60000;

// The columns are built from the fields of the data set, so the data set must be attached first.
// The object name is also passed to the column builder, so it is more than a label for the widget.
TGridView *caixaGrade(QWidget *parent, const char *nome, TDataSet *ds, const QString &chave)
{
    auto *grid = new TGridView(parent);
    grid->setObjectName(QString::fromLatin1(nome));
    grid->SetDataSet(ds);
    grid->Controller().SetKeyFieldNames(chave);
    grid->Controller().CriarColunasDosCampos(grid->objectName());
    return grid;
}

// Shows only the columns named, in the order named (after the row number), the others hidden
// after them.
void caixaColunas(TGridView &grid, const QStringList &visiveis)
{
    TGridDataController &c = grid.Controller();
    int posicao = 0;
    // Columns without a field take the first positions, and the named ones start right after them.
    // With one such column and six names, the fieldless column gets 0, the names get 1 to 6 and
    // the hidden columns start at 7.
    for (int i : c.ColumnsInOrder(false))
        if (!c.Column(i).field)
            c.Column(i).position = posicao++;
    const int primeira = posicao;
    // The whole block is reserved even if a name matches no column, which leaves a gap in the
    // positions but never a clash with the hidden columns.
    posicao += int(visiveis.size());
    for (int i : c.ColumnsInOrder(false)) {
        TGridColumn &col = c.Column(i);
        if (!col.field)
            continue;
        // The index in the list serves both as the visibility test and as the offset from
        // primeira; -1 means the field was not asked for.
        const qsizetype ordem = visiveis.indexOf(col.field->FieldName());
        col.visible = ordem >= 0;
        col.position = ordem >= 0 ? primeira + int(ordem) : posicao++;
    }
    grid.AplicarColunas();
}

// Replaces any earlier sort with a single column. If the grid has no column for that field, it
// ends up with no sort at all. The change is not applied to the view here, so a caller that needs
// it shown must call AplicarColunas afterwards.
void caixaOrdenar(TGridView &grid, const char *campo, Qt::SortOrder ordem)
{
    TGridDataController &c = grid.Controller();
    c.LimparOrdenacao();
    const int coluna = c.IndexOfField(QString::fromLatin1(campo));
    if (coluna >= 0)
        c.OrdenarPor(coluna, ordem);
}

QAction *caixaAcao(QWidget *owner, QToolBar *barra, const char *nome, const QString &caption,
                   const QKeySequence &atalho, const QString &hint = {})
{
    auto *a = new QAction(caption, owner);
    a->setObjectName(QString::fromLatin1(nome));
    a->setShortcut(atalho);
    // With this context the shortcut works only while focus is within a widget that holds the
    // action, which is why the action is added to the owner as well as to the toolbar. A shortcut
    // added to the toolbar alone would not respond while focus is in the grids.
    a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    if (!hint.isEmpty())
        a->setToolTip(hint);
    owner->addAction(a);
    if (barra)
        barra->addAction(a);
    return a;
}

} // namespace

// ---- summary ----------------------------------------------------------------------------------

TDmResumoGravacoesData::TDmResumoGravacoesData(QObject *owner) : TCustomDM(owner)
{
    setObjectName(QStringLiteral("DmResumoGravacoesData"));
    using F = TFieldType;
    cds = &AddDataSet(QStringLiteral("cds"), QStringLiteral("dspResumoGravacoes"));
    NovoCampo(*cds, "LOCUTOR", F::ftString, 50, "Locutor");
    NovoCampo(*cds, "QUANTIDADE", F::ftInteger, 0, "Inserções");
    TField &percentual = NovoCampo(*cds, "PERCENTUAL", F::ftFloat, 0, "Margem");
    // Null shows as blank instead of zero. Other values get two decimals and a percent sign, so
    // 12.5 reads 12.50%.
    percentual.OnGetValueText = [](const TVariant &v) {
        return v.isNullOrUnassigned() ? QString() : QString::asprintf("%.2f%%", v.toDouble());
    };
    cds->SetPKField(QStringLiteral("LOCUTOR"));
    // The parameter is only declared here; no value is given to it in this constructor.
    cds->Params().CreateParam(F::ftString, QStringLiteral("PEMPRESA_ID"));
    cds->setProperty("ReadOnly", true);
    SetDataSet(cds);
}

// Closing first means the rows are fetched again even if the data set was already open. It also
// loses the current row, so RecarregarResumo wraps this call to keep the grid position.
void TDmResumoGravacoesData::Carregar()
{
    cds->Close();
    cds->Open();
}

// ---- the box ----------------------------------------------------------------------------------

TFormCaixaGravacao::TDialogos &TFormCaixaGravacao::Dialogos()
{
    static TDialogos d{[](TFormCaixaGravacao &caixa) {
                           auto *form = new TFormConfirGrav(&caixa);
                           // SetDataModule has to come before Editar, because it works out the
                           // name suffix that the form relies on when it is shown. The form edits
                           // the box's own data module, so it works on the row that is current in
                           // the grid.
                           form->SetDataModule(caixa.DmMaterial());
                           return form->Editar(true);
                       },
                       [](const QString &titulo, const QString &prompt, QString &valor) {
                           return TFormInput::Text(titulo, prompt, valor);
                       },
                       [](const QString &texto) { return Confirmar(texto); },
                       [](const QString &materialId, QWidget *owner) {
                           TFormProgressoDX::ExecutarComProgresso(
                               [&](TFormProgressoDX &p) {
                                   p.setWindowTitle(QStringLiteral("Rodízio de Materiais"));
                                   p.MostrarMensagem(
                                       QStringLiteral("Aguarde. O sistema está distribuindo o material nos horários "
                                                      "programados."),
                                       true);
                                   // A range of 0 to 0 turns the progress bar into a busy
                                   // indicator, since the length of the wait is not known
                                   // beforehand.
                                   p.Barra()->setRange(0, 0);
                                   AguardarRodizio(RodizioMaterialDoPrograma(), materialId);
                               },
                               owner);
                       }};
    return d;
}

TFormCaixaGravacao::TFormCaixaGravacao(QWidget *owner) : TFormBase(owner)
{
    setObjectName(QStringLiteral("TFormCaixaGravacao"));
    setWindowTitle(QStringLiteral("Caixa de Entrada"));
    // The data modules must exist before criarMateriais and criarMusicas, which attach their data
    // sets to the grids. Those two in turn create the actions and grids used further down in this
    // constructor.
    FDmMaterial = new TDmMaterial(this);
    FDmMusica = new TMusicaDM(this);
    FResumoGravacoes = new TDmResumoGravacoesData(this);
    auto *raiz = new QVBoxLayout(this);
    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    raiz->addWidget(PageControl);
    criarMateriais();
    criarMusicas();

    TNotificationService &n = TNotificationService::Instance();
    // These two subscriptions last as long as the box does. The ones made in carregar change with
    // the mode, so it removes its handlers one by one instead of calling UnSubscribeAll.
    n.Subscribe(MsgRequisicoesRemotasAtivadas, this, &TFormCaixaGravacao::requisicoesAtivadas);
    n.Subscribe(MsgRequisicoesRemotasDesativadas, this, &TFormCaixaGravacao::requisicoesDesativadas);
    Timer = new QTimer(this);
    Timer->setObjectName(QStringLiteral("Timer"));
    Timer->setInterval(IntervaloRecarga);
    // A tick may arrive before a box is loaded or in the middle of an edit; both reload methods
    // return at once in those cases.
    connect(Timer, &QTimer::timeout, this, [this] {
        ExecutarNaTela([this] {
            RecarregarMateriais();
            RecarregarMusicas();
        });
    });
    Timer->start();
    const bool exibir = GetIni().readBool(QStringLiteral("ResumoGravacoes"), QStringLiteral("Exibir"), true);
    // setChecked does not emit triggered, so restoring the stored choice does not run ExibirResumo
    // and write it back.
    ActionExibirResumo->setChecked(exibir);
    GridResumo->setVisible(exibir);
    // Titles and buttons depend on the row count, so they follow every change to either data set,
    // including changes that do not come from the reload methods.
    for (TDataSet *ds :
         {static_cast<TDataSet *>(FDmMaterial->cdsTextos), static_cast<TDataSet *>(FDmMusica->cdsMusica)})
        connect(ds, &TDataSet::dataSetChanged, this, [this] {
            atualizarTitulos();
            atualizarAcoes();
        });
    connect(FDmMaterial->cdsTextos, &TDataSet::scrolled, this, [this] { atualizarAcoes(); });
    // The song's notes follow the current song, and are empty with none.
    const auto notas = [this] {
        MemoObsGravacao->setPlainText(FDmMusica->cdsMusica->Active() && !FDmMusica->cdsMusica->IsEmpty()
                                          ? CampoDe(*FDmMusica->cdsMusica, "OBS_GRAVACAO").AsString()
                                          : QString());
    };
    // The lambda is copied into each connection and captures only this, so it stays valid after
    // the constructor returns.
    connect(FDmMusica->cdsMusica, &TDataSet::scrolled, this, [this, notas] {
        atualizarAcoes();
        notas();
    });
    connect(FDmMusica->cdsMusica, &TDataSet::dataSetChanged, this, notas);
    connect(FDmMusica->cdsMusica, &TDataSet::stateChanged, this, notas);
    atualizarAcoes();
    resize(900, 600);
}

// The notification service is a singleton that does not belong to the box, so without this it
// would keep handlers pointing at a destroyed object.
TFormCaixaGravacao::~TFormCaixaGravacao()
{
    TNotificationService::Instance().UnSubscribeAll(this);
}

// Builds the materials tab: the toolbar, then a splitter with the grid above its text on the left
// and the announcer summary on the right. Which columns the materials grid shows is not decided
// here, because it depends on the mode and is set by mostrarColunas.
void TFormCaixaGravacao::criarMateriais()
{
    TabMateriais = new QWidget(PageControl);
    TabMateriais->setObjectName(QStringLiteral("TabMateriais"));
    auto *l = new QVBoxLayout(TabMateriais);
    auto *barra = new QToolBar(TabMateriais);
    barra->setObjectName(QStringLiteral("BarraMateriais"));
    barra->setToolButtonStyle(Qt::ToolButtonTextOnly);
    ActionGravar = caixaAcao(this, barra, "ActionGravar", QStringLiteral("Gravar"), QKeySequence(Qt::CTRL | Qt::Key_G));
    ActionRejeitar =
        caixaAcao(this, barra, "ActionRejeitar", QStringLiteral("Rejeitar"), QKeySequence(Qt::CTRL | Qt::Key_R));
    ActionCancelarGravacao = caixaAcao(this, barra, "ActionCancelarGravacao", QStringLiteral("Cancelar Gravação"),
                                       QKeySequence(Qt::CTRL | Qt::Key_D));
    barra->addSeparator();
    ActionImprimir =
        caixaAcao(this, barra, "ActionImprimir", QStringLiteral("Imprimir"), QKeySequence(Qt::CTRL | Qt::Key_P));
    // Hidden until carregar opens the outbox, the one mode where a recording can be cancelled.
    ActionCancelarGravacao->setVisible(false);
    l->addWidget(barra);
    auto *divisor = new QSplitter(Qt::Horizontal, TabMateriais);
    auto *esquerda = new QSplitter(Qt::Vertical, divisor);
    GridMateriais = caixaGrade(esquerda, "GridMateriais", FDmMaterial->cdsTextos, QStringLiteral("CODIGO"));
    FrameTexto = new TDBRichEditFrame(esquerda);
    FrameTexto->setObjectName(QStringLiteral("FrameTexto"));
    FrameTexto->MemoTexto()->setReadOnly(true);
    FrameTexto->setCampo(FDmMaterial->cdsTextos, QStringLiteral("TEXTO"));
    GridResumo = caixaGrade(divisor, "GridResumo", FResumoGravacoes->cds, QStringLiteral("LOCUTOR"));
    caixaOrdenar(*GridResumo, "PERCENTUAL", Qt::DescendingOrder);
    {
        // The footer: how many announcers, their insertions and their margins.
        TGridDataController &c = GridResumo->Controller();
        // The indexes are used without a test for -1, so these three field names must stay equal
        // to the ones created in TDmResumoGravacoesData.
        const int locutor = c.IndexOfField(QStringLiteral("LOCUTOR"));
        const int quantidade = c.IndexOfField(QStringLiteral("QUANTIDADE"));
        const int percentual = c.IndexOfField(QStringLiteral("PERCENTUAL"));
        c.Column(locutor).summary = TSummaryKind::skCount;
        c.Column(quantidade).summary = TSummaryKind::skSum;
        c.Column(percentual).summary = TSummaryKind::skSum;
        // Only the margin total gets its own text; returning nullopt leaves the other footers to
        // the grid. The total is rounded to a whole number, so three margins of 33.33 add up to
        // 99.99 and show as 100. A null total shows as 0.
        c.TextoSumarioTela = [percentual](int column, const TVariant &v) -> std::optional<QString> {
            if (column != percentual)
                return std::nullopt;
            return v.isNullOrUnassigned() ? QStringLiteral("0") : QLocale().toString(qlonglong(qRound64(v.toDouble())));
        };
    }
    GridResumo->AplicarColunas();
    divisor->addWidget(esquerda);
    divisor->addWidget(GridResumo);
    // Extra width is shared three to one in favour of the materials side.
    divisor->setStretchFactor(0, 3);
    divisor->setStretchFactor(1, 1);
    l->addWidget(divisor, 1);
    PageControl->addTab(TabMateriais, QStringLiteral("Materiais"));

    ActionExibirResumo = new QAction(QStringLiteral("Exibir Gravações dos Locutores"), this);
    ActionExibirResumo->setObjectName(QStringLiteral("ActionExibirResumo"));
    ActionExibirResumo->setCheckable(true);
    // Both grids offer the same menu. The summary can be hidden from its own grid, but once it is
    // gone the materials grid is where it can be brought back.
    for (TGridView *g : {GridMateriais, GridResumo}) {
        g->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(g, &TGridView::rowsContextMenu, this, [this](const QPoint &pos) {
            QMenu menu(this);
            menu.addAction(ActionExibirResumo);
            menu.exec(pos);
        });
    }
    // A checkable action toggles before it emits triggered, so marcado is already the new state.
    connect(ActionExibirResumo, &QAction::triggered, this,
            [this](bool marcado) { ExecutarNaTela([this, marcado] { ExibirResumo(marcado); }); });
    connect(ActionGravar, &QAction::triggered, this, [this] { ExecutarNaTela([this] { Gravar(); }); });
    connect(ActionRejeitar, &QAction::triggered, this, [this] { ExecutarNaTela([this] { Rejeitar(); }); });
    connect(ActionCancelarGravacao, &QAction::triggered, this,
            [this] { ExecutarNaTela([this] { CancelarGravacao(); }); });
    connect(ActionImprimir, &QAction::triggered, this, [this] { ExecutarNaTela([this] { Imprimir(); }); });
}

void TFormCaixaGravacao::criarMusicas()
{
    TabMusicas = new QWidget(PageControl);
    TabMusicas->setObjectName(QStringLiteral("TabMusicas"));
    auto *l = new QVBoxLayout(TabMusicas);
    auto *barra = new QToolBar(TabMusicas);
    barra->setObjectName(QStringLiteral("BarraMusicas"));
    barra->setToolButtonStyle(Qt::ToolButtonTextOnly);
    ActionGravarMusica = caixaAcao(this, barra, "ActionGravarMusica", QStringLiteral("Gravar"), {},
                                   QStringLiteral("Marcar música como gravada"));
    l->addWidget(barra);
    GridMusicas = caixaGrade(TabMusicas, "GridMusicas", FDmMusica->cdsMusica, QStringLiteral("CODIGO"));
    // The song columns are the same in every mode, so they are set once here, unlike those of the
    // materials grid.
    caixaColunas(*GridMusicas, {QStringLiteral("CODIGO"), QStringLiteral("NOME"), QStringLiteral("INTERPRETE"),
                                QStringLiteral("CODIGOCD"), QStringLiteral("FAIXACD"), QStringLiteral("CD_TITULO"),
                                QStringLiteral("CD_INTERPRETE")});
    l->addWidget(GridMusicas, 1);
    MemoObsGravacao = new QPlainTextEdit(TabMusicas);
    MemoObsGravacao->setObjectName(QStringLiteral("MemoObsGravacao"));
    MemoObsGravacao->setReadOnly(true);
    MemoObsGravacao->setMaximumHeight(90);
    l->addWidget(MemoObsGravacao);
    PageControl->addTab(TabMusicas, QStringLiteral("Músicas"));
    connect(ActionGravarMusica, &QAction::triggered, this, [this] { ExecutarNaTela([this] { GravarMusica(); }); });
}

// Each time the box is shown it returns to the materials tab, which is the one tab visible in all
// three modes.
void TFormCaixaGravacao::FormShow()
{
    TFormBase::FormShow();
    PageControl->setCurrentWidget(TabMateriais);
}

// Reads m_tipo, so carregar has to store the new mode before calling this. Six columns are common
// to all modes; the outbox adds file and date-time, and the rejected box adds the reason.
void TFormCaixaGravacao::mostrarColunas()
{
    QStringList visiveis{QStringLiteral("DATA_INICIO"),  QStringLiteral("CLIENTE"),
                         QStringLiteral("DESCRICAO"),    QStringLiteral("FORMATO_DESCRICAO"),
                         QStringLiteral("LOCUTOR_NOME"), QStringLiteral("TEMPO")};
    if (m_tipo == tcSaida)
        visiveis << QStringLiteral("ARQUIVO") << QStringLiteral("DATAHORA");
    if (m_tipo == tcRejeitados)
        visiveis << QStringLiteral("MOTIVO");
    caixaColunas(*GridMateriais, visiveis);
    // The outbox puts the latest recording first, while the other boxes put the earliest start
    // date first.
    if (m_tipo == tcSaida)
        caixaOrdenar(*GridMateriais, "DATAHORA", Qt::DescendingOrder);
    else
        caixaOrdenar(*GridMateriais, "DATA_INICIO", Qt::AscendingOrder);
    // caixaColunas has already applied the columns, but the sort was set after that, so they are
    // applied once more.
    GridMateriais->AplicarColunas();
}

// Switches the box to another mode and can be called repeatedly on the same object. The order
// matters: the mode comes first because the column and summary code read it, and the old
// subscriptions go before new ones are made.
void TFormCaixaGravacao::carregar(int tipo)
{
    ExecutarComCursorEspera([&] {
        m_tipo = tipo;
        TNotificationService &n = TNotificationService::Instance();
        // Without this, a box that changed mode would still react to the message of its former
        // mode, or be subscribed twice if the same mode were opened again.
        n.UnSubscribe(this, &TFormCaixaGravacao::materiaisAlterados);
        n.UnSubscribe(this, &TFormCaixaGravacao::resumoAlterado);
        // tipo indexes this table directly, so tcEntrada, tcSaida and tcRejeitados must keep the
        // values 0, 1 and 2.
        static const char *const titulos[] = {"Caixa de Entrada", "Caixa de Saída", "Rejeitados"};
        setWindowTitle(QString::fromUtf8(titulos[tipo]));
        ActionCancelarGravacao->setVisible(tipo == tcSaida);
        ActionRejeitar->setVisible(tipo != tcSaida);
        mostrarColunas();
        switch (tipo) {
        case tcEntrada:
            FDmMaterial->CarregarGravar();
            FDmMusica->CarregarMusicasGravar();
            // Each mode listens for the event that brings materials into it: the inbox for
            // cancelled recordings, the outbox for recorded materials and the rejected box for
            // rejections. Materials leaving a box are handled by the action that moved them, which
            // reloads its own grid.
            n.Subscribe(MsgGravacaoCancelada, this, &TFormCaixaGravacao::materiaisAlterados);
            break;
        case tcSaida:
            FDmMaterial->CarregarGravados();
            FDmMusica->CarregarMusicasGravadas();
            n.Subscribe(MsgMaterialGravado, this, &TFormCaixaGravacao::materiaisAlterados);
            break;
        default:
            FDmMaterial->CarregarRejeitados();
            n.Subscribe(MsgMaterialRejeitado, this, &TFormCaixaGravacao::materiaisAlterados);
            break;
        }
        const bool comResumo = tipo != tcRejeitados;
        // The rejected box has no songs and no summary, whatever the stored setting.
        PageControl->setTabVisible(PageControl->indexOf(TabMusicas), comResumo);
        ActionExibirResumo->setVisible(comResumo);
        // The stored choice stays in the checked state of the action even while the rejected box
        // hides the grid, so returning to another mode shows the summary again if it was on.
        GridResumo->setVisible(comResumo && ActionExibirResumo->isChecked());
        if (comResumo) {
            n.Subscribe(MsgCaixaGravacaoAlterada, this, &TFormCaixaGravacao::resumoAlterado);
            RecarregarResumo();
        }
        atualizarTitulos();
        atualizarAcoes();
    });
}

void TFormCaixaGravacao::Entrada()
{
    carregar(tcEntrada);
}

void TFormCaixaGravacao::Saida()
{
    carregar(tcSaida);
}

void TFormCaixaGravacao::Rejeitados()
{
    carregar(tcRejeitados);
}

void TFormCaixaGravacao::atualizarTitulos()
{
    // A closed data set counts as 0, so its record count is not asked for.
    const auto contagem = [](TDataSet *ds) { return ds->Active() ? ds->RecordCount() : 0; };
    PageControl->setTabText(PageControl->indexOf(TabMateriais),
                            QStringLiteral("Materiais (%1)").arg(contagem(FDmMaterial->cdsTextos)));
    PageControl->setTabText(PageControl->indexOf(TabMusicas),
                            QStringLiteral("Músicas (%1)").arg(contagem(FDmMusica->cdsMusica)));
}

// Gives all four material actions the same enabled state, by whether there is a current material.
// Whether an action belongs to the current mode is handled separately through visibility in
// carregar.
void TFormCaixaGravacao::atualizarAcoes()
{
    const auto atual = [](TDataSet *ds) { return ds->Active() && !ds->IsEmpty(); };
    const bool material = atual(FDmMaterial->cdsTextos);
    for (QAction *a : {ActionGravar, ActionRejeitar, ActionCancelarGravacao, ActionImprimir})
        a->setEnabled(material);
    ActionGravarMusica->setEnabled(atual(FDmMusica->cdsMusica));
}

void TFormCaixaGravacao::RecarregarMateriais()
{
    TDataSet &ds = *FDmMaterial->cdsTextos;
    // The confirmation form edits this same data set, so a reload outside browse state could
    // discard what is being typed. A data set that was never opened is also left alone, which
    // means this method does not do the first load.
    if (!ds.Active() || ds.State() != TDataSetState::dsBrowse)
        return;
    // Counts only reloads that are really attempted, since skipped calls have already returned.
    ++RecargasMateriais;
    GridUtils::ExecutarMantendoPosicaoGrid(
        *GridMateriais,
        [&] {
            ds.DisableControls();
            // The guard turns the controls back on even if the refresh throws; otherwise the grid
            // would stay detached from its data. It fires at the end of the lambda, before the
            // helper that keeps the position carries on.
            const auto fim = qScopeGuard([&] { ds.EnableControls(); });
            AbrirOuAtualizar(ds);
        },
        QStringLiteral("CODIGO"));
    atualizarTitulos();
    atualizarAcoes();
}

// Follows the same rules as RecarregarMateriais: nothing happens on a closed data set or during an
// edit, and the current song is found again by its code.
void TFormCaixaGravacao::RecarregarMusicas()
{
    TDataSet &ds = *FDmMusica->cdsMusica;
    if (!ds.Active() || ds.State() != TDataSetState::dsBrowse)
        return;
    GridUtils::ExecutarMantendoPosicaoGrid(
        *GridMusicas,
        [&] {
            ds.DisableControls();
            const auto fim = qScopeGuard([&] { ds.EnableControls(); });
            AbrirOuAtualizar(ds);
        },
        QStringLiteral("CODIGO"));
    atualizarTitulos();
}

// Skips the query while the summary is switched off, so its rows may be missing or old by the time
// it is shown again. The test uses the action rather than the visibility of the grid, because a
// grid inside a box not yet shown is not visible either.
void TFormCaixaGravacao::RecarregarResumo()
{
    if (!ActionExibirResumo->isChecked() || m_tipo == tcRejeitados)
        return;
    GridUtils::ExecutarMantendoPosicaoGrid(
        *GridResumo, [this] { FResumoGravacoes->Carregar(); }, QStringLiteral("LOCUTOR"));
}

// Keeps the timed reload from running under a modal dialog, whose event loop would still deliver
// timer ticks and could move or refresh the row being worked on.
void TFormCaixaGravacao::executarSemTimer(const std::function<void()> &acao)
{
    const bool ativo = Timer->isActive();
    Timer->stop();
    // Runs on normal return, early return and exception alike. The timer restarts only if it was
    // running before, so a nested call leaves it stopped for the outer one. A restart begins a
    // full new interval.
    const auto depois = qScopeGuard([&] {
        if (ativo)
            Timer->start();
    });
    acao();
}

// Does the confirmation in a dialog that returns false when nothing was recorded, in which case no
// reload or message follows. Afterwards one message is for the lists of materials and the other
// for the announcer summaries.
void TFormCaixaGravacao::Gravar()
{
    executarSemTimer([this] {
        if (!Dialogos().ConfirmarGravacao(*this))
            return;
        // The recorded material leaves the inbox or the rejected box; the outbox (this one
        // included) refreshes through its subscription.
        if (m_tipo != tcSaida)
            RecarregarMateriais();
        TNotificationService &n = TNotificationService::Instance();
        n.SendMessage(this, MsgMaterialGravado);
        n.SendMessage(this, MsgCaixaGravacaoAlterada);
    });
}

void TFormCaixaGravacao::Rejeitar()
{
    executarSemTimer([this] {
        QString motivo;
        if (!Dialogos().Entrada(QStringLiteral("Rejeitar Material"), QStringLiteral("Motivo:"), motivo))
            return;
        try {
            FDmMaterial->Rejeitar(motivo);
        } catch (...) {
            // A failed rejection can leave the record in edit state. Cancelling drops the partial
            // change and returns to browse; otherwise every later RecarregarMateriais would return
            // without doing anything. The error is then passed on.
            if (FDmMaterial->cdsTextos->State() != TDataSetState::dsBrowse)
                FDmMaterial->cdsTextos->Cancel();
            throw;
        }
        // The change is applied before the reload and the message, so this box and the others read
        // the rejection already in place.
        FDmMaterial->ApplyUpdates(0);
        RecarregarMateriais();
        TNotificationService::Instance().SendMessage(this, MsgMaterialRejeitado);
    });
}

void TFormCaixaGravacao::CancelarGravacao()
{
    // Guards the method itself, since a caller could reach it in a mode where the action is
    // hidden.
    if (m_tipo != tcSaida)
        return;
    executarSemTimer([this] {
        if (!Dialogos().Confirmar(
                QStringLiteral("O material voltará para caixa de entrada e será removido do ar. Confirma?")))
            return;
        ExecutarComCursorEspera([this] {
            // The code is read before anything changes, because after the cancellation and the
            // reload the current row may be another material.
            const QString material = CampoDe(*FDmMaterial->cdsTextos, "CODIGO").AsString();
            FDmMaterial->CancelarGravacao();
            FDmMaterial->ApplyUpdates(0);
            // The rotation runs after the update is applied and before the reload, so it works
            // with the cancelled state.
            Dialogos().Rodizio(material, this);
            RecarregarMateriais();
        });
        TNotificationService &n = TNotificationService::Instance();
        n.SendMessage(this, MsgGravacaoCancelada);
        n.SendMessage(this, MsgCaixaGravacaoAlterada);
    });
}

void TFormCaixaGravacao::Imprimir()
{
    // The report reads the same data set that the timer would refresh, so the timer is paused
    // until the preview returns.
    executarSemTimer([this] {
        TDmTextoReport report;
        report.Visualizar(FDmMaterial->cdsTextos, this);
    });
}

// Marks the current song as recorded under a file name that starts from the suggestion of the data
// module. Cancelling the prompt or leaving only blanks changes nothing. Otherwise the name is
// stored trimmed, so a typed name with spaces around it is saved without them.
void TFormCaixaGravacao::GravarMusica()
{
    TQueryDataSet &m = *FDmMusica->cdsMusica;
    if (!m.Active() || m.IsEmpty())
        return;
    QString arquivo = FDmMusica->NomeSugerido();
    if (!Dialogos().Entrada(QStringLiteral("Gravação de Música"),
                            QStringLiteral("Informe o %1:").arg(GetIntegracaoFactory().DisplayLabelCampoArquivo()),
                            arquivo)
        || arquivo.trimmed().isEmpty())
        return;
    m.Edit();
    CampoDe(m, "GRAVADA").SetAsString(QStringLiteral("1"));
    CampoDe(m, "ARQUIVO").SetAsString(arquivo.trimmed());
    m.Post();
    FDmMusica->ApplyUpdates(0);
    RecarregarMusicas();
}

// Called from the menu with the new state, and also keeps the action in step when called directly.
// The choice is saved for the next box that opens.
void TFormCaixaGravacao::ExibirResumo(bool exibir)
{
    ActionExibirResumo->setChecked(exibir);
    GridResumo->setVisible(exibir && m_tipo != tcRejeitados);
    GetIni().writeBool(QStringLiteral("ResumoGravacoes"), QStringLiteral("Exibir"), exibir);
    // The first load goes through the subscription made in carregar, which ends in
    // RecarregarResumo. That method tests the checked state, so setChecked has to come earlier. If
    // the summary was already loaded, its existing rows are shown until the next change message.
    if (exibir && !FResumoGravacoes->cds->Active())
        TNotificationService::Instance().SendMessage(this, MsgCaixaGravacaoAlterada);
}

void TFormCaixaGravacao::materiaisAlterados(QObject *)
{
    RecarregarMateriais();
}

void TFormCaixaGravacao::resumoAlterado(QObject *)
{
    RecarregarResumo();
}

// Starting a timer that is already running simply begins its interval again.
void TFormCaixaGravacao::requisicoesAtivadas(QObject *)
{
    Timer->start();
}

void TFormCaixaGravacao::requisicoesDesativadas(QObject *)
{
    Timer->stop();
}

// ---- confirmation -----------------------------------------------------------------------------

TFormConfirGrav::TFormConfirGrav(QWidget *owner, bool destruirAoFechar) : TFormBaseEditDx(owner, destruirAoFechar)
{
    setObjectName(QStringLiteral("TFormConfirGrav"));
    setWindowTitle(QStringLiteral("Gravação de Material"));
    MostrarExcluirRestaurar = false;
    QWidget *p = cxTabSheetDetalhes;
    EditPrefixo = new QLineEdit(p);
    EditPrefixo->setObjectName(QStringLiteral("EditPrefixo"));
    EditPrefixo->setToolTip(QStringLiteral("Algo que te ajude a identificar o material"));
    LayoutDetalhes->addRow(QStringLiteral("Prefixo:"), EditPrefixo);
    EditExtensao = new QLineEdit(p);
    EditExtensao->setObjectName(QStringLiteral("EditExtensao"));
    EditExtensao->setMaximumWidth(80);
    LabelExtensao = new QLabel(QStringLiteral("Extensão:"), p);
    LayoutDetalhes->addRow(LabelExtensao, EditExtensao);
    auto *linhaNome = new QWidget(p);
    auto *ln = new QHBoxLayout(linhaNome);
    ln->setContentsMargins(0, 0, 0, 0);
    EditNomeArquivo = new QLineEdit(linhaNome);
    EditNomeArquivo->setObjectName(QStringLiteral("EditNomeArquivo"));
    EditNomeArquivo->setReadOnly(true);
    EditNomeArquivo->setToolTip(QStringLiteral("Este é o nome final que você deve usar"));
    ButtonCopiar = new QToolButton(linhaNome);
    ButtonCopiar->setObjectName(QStringLiteral("ButtonCopiar"));
    ButtonCopiar->setText(QStringLiteral("Copiar"));
    ButtonCopiar->setToolTip(QStringLiteral("Copiar nome para área de transferência"));
    ln->addWidget(EditNomeArquivo, 1);
    ln->addWidget(ButtonCopiar);
    LayoutDetalhes->addRow(QStringLiteral("Arquivo:"), linhaNome);
    EditTempo = new QLineEdit(p);
    EditTempo->setObjectName(QStringLiteral("EditTempo"));
    EditTempo->setMaximumWidth(100);
    LayoutDetalhes->addRow(QStringLiteral("Tempo:"), EditTempo);
    FrameLocutor = new TFrameLookupV2(p);
    FrameLocutor->setObjectName(QStringLiteral("FrameLocutor"));
    LayoutDetalhes->addRow(QStringLiteral("Locutor:"), FrameLocutor);
    ButtonReproduzir = new QToolButton(p);
    ButtonReproduzir->setObjectName(QStringLiteral("ButtonReproduzir"));
    ButtonReproduzir->setText(QStringLiteral("Reproduzir"));
    LayoutDetalhes->addRow(QString(), ButtonReproduzir);
    // textChanged also fires when code sets the text, not just when the user types, so FormShow
    // blocks the signals while it fills these two boxes.
    connect(EditPrefixo, &QLineEdit::textChanged, this, [this] { ComporNome(); });
    connect(EditExtensao, &QLineEdit::textChanged, this, [this] { ComporNome(); });
    connect(ButtonCopiar, &QToolButton::clicked, this, [this] { ExecutarNaTela([this] { Copiar(); }); });
    connect(ButtonReproduzir, &QToolButton::clicked, this, [this] {
        ExecutarNaTela([this] {
            if (FTextoDM)
                FTextoDM->Reproduzir();
        });
    });
    resize(480, 300);
}

TFormConfirGrav::~TFormConfirGrav()
{
    // The extension typed is offered next time; a settings file that cannot be written is not
    // worth an error here.
    try {
        GetIni().writeString(QStringLiteral("Lembrar"), QStringLiteral("Extensao"), EditExtensao->text());
    } catch (...) {
    }
}

// Connects the form to the material. A data module of another type leaves FTextoDM null, and the
// methods that test it then do nothing.
void TFormConfirGrav::SetDataModule(TCustomDM *value)
{
    TFormBaseEditDx::SetDataModule(value);
    FTextoDM = qobject_cast<TDmMaterial *>(value);
    if (!FTextoDM)
        return;
    TQueryDataSet &t = *FTextoDM->cdsTextos;
    new TEditBinding(EditTempo, DataSource, QStringLiteral("TEMPO"));
    if (TModule *m = GetModuleManager().FindModule(ComercialModuloIDs::Locutores))
        FrameLocutor->SetEntityModuleClass(*m->metaObject());
    FrameLocutor->SetDataBinding(&CampoDe(t, "LOCUTOR"));
    // Taken once, before ComporNome starts writing to ARQUIVO. Every later name is composed from
    // this fixed suffix, so typing a prefix letter by letter does not pile one prefix on another.
    // A stored name is used trimmed; an empty one is replaced by the suggestion.
    FSufixoArquivo = CampoVazio(t, "ARQUIVO") ? FTextoDM->NomeSugerido() : CampoDe(t, "ARQUIVO").AsString().trimmed();
}

void TFormConfirGrav::FormShow()
{
    TFormBaseEditDx::FormShow();
    if (!FTextoDM)
        return;
    TQueryDataSet &t = *FTextoDM->cdsTextos;
    // Tells a material that already had a name from one that got a suggestion in SetDataModule. If
    // ARQUIVO held SPOT12 the suffix is also SPOT12 and the prefix stays blank and locked; if
    // ARQUIVO was empty, the prefix is filled by the data module and can be edited.
    const bool temArquivo = !CampoVazio(t, "ARQUIVO") && CampoDe(t, "ARQUIVO").AsString().trimmed() == FSufixoArquivo;
    {
        // Without the block, setting the prefix would run ComporNome before the extension is ready
        // and write a half-built name to the record.
        const QSignalBlocker bloqueio(EditPrefixo);
        EditPrefixo->setText(temArquivo ? QString() : FTextoDM->MontarPrefixoArquivo());
    }
    // A material that has its name keeps it: only the extension may change it.
    EditPrefixo->setReadOnly(temArquivo);
    EditPrefixo->setFocusPolicy(temArquivo ? Qt::NoFocus : Qt::StrongFocus);
    if (temArquivo) {
        QPalette cinza = EditPrefixo->palette();
        cinza.setColor(QPalette::Base, palette().color(QPalette::Button));
        EditPrefixo->setPalette(cinza);
    }
    const bool extensao = GetIntegracaoFactory().SolicitarExtensaoGravacao();
    // ComporNome asks whether this row is visible to decide if the extension counts, so the row
    // must be set before the call below.
    LayoutDetalhes->setRowVisible(EditExtensao, extensao);
    if (extensao) {
        const QSignalBlocker bloqueio(EditExtensao);
        EditExtensao->setText(GetIni().readString(QStringLiteral("Lembrar"), QStringLiteral("Extensao")));
    }
    // Composes the name once with all parts in place. This also puts the record into edit state,
    // even if the user types nothing.
    ComporNome();
    if (EditPrefixo->focusPolicy() != Qt::NoFocus)
        EditPrefixo->setFocus();
}

// Rebuilds the name from its parts and copies it to the record, so the box on screen and ARQUIVO
// stay equal.
void TFormConfirGrav::ComporNome()
{
    if (!FTextoDM)
        return;
    const QString extensao = LayoutDetalhes->isRowVisible(EditExtensao) ? EditExtensao->text() : QString();
    const QString nome = ComporNomeArquivo(EditPrefixo->text(), FSufixoArquivo, extensao);
    EditNomeArquivo->setText(nome);
    TQueryDataSet &t = *FTextoDM->cdsTextos;
    // Edit is called only from browse, so a record already being edited or inserted keeps its
    // state. The next test checks the state again and writes only a different name, which avoids
    // needless field changes.
    if (t.State() == TDataSetState::dsBrowse)
        t.Edit();
    if (t.State() != TDataSetState::dsBrowse && CampoDe(t, "ARQUIVO").AsString() != nome)
        CampoDe(t, "ARQUIVO").SetAsString(nome);
}

// The limit is the size of the ARQUIVO field, or 50 when there is no data module or the field
// reports no size. A field of size 30 gives a limit of 30, and a size of 0 gives 50.
void TFormConfirGrav::ValidarNome()
{
    const int tamanho = FTextoDM ? CampoDe(*FTextoDM->cdsTextos, "ARQUIVO").Size() : 50;
    ValidarNomeArquivo(EditPrefixo->text(), EditNomeArquivo->text(), tamanho > 0 ? tamanho : 50, EditPrefixo);
}

// The check comes first, so if it throws, the clipboard keeps its former content.
void TFormConfirGrav::Copiar()
{
    ValidarNome();
    EditNomeArquivo->selectAll();
    QApplication::clipboard()->setText(EditNomeArquivo->text());
}

// Checks run in order and the first failure throws, so the user sees one message at a time.
// FTextoDM is used without a null test here and in the two methods below, so saving needs a
// TDmMaterial as data module.
void TFormConfirGrav::Validar()
{
    TFormBaseEditDx::Validar();
    ValidarNome();
    TQueryDataSet &t = *FTextoDM->cdsTextos;
    // The null test comes before the number is read. A time of 0 is refused and 1 is the lowest
    // accepted.
    if (CampoDe(t, "TEMPO").IsNull() || CampoDe(t, "TEMPO").AsInteger() <= 0)
        throw EValidationError(QStringLiteral("O tempo precisa ser maior que zero!"), EditTempo);
    if (CampoVazio(t, "LOCUTOR"))
        throw EValidationError(QStringLiteral("Você precisa selecionar o locutor!"), FrameLocutor->Combo);
}

// Writes the final state just before saving. The name is trimmed here, whereas ComporNome stores
// it as composed. Clearing the rejection flag and the reason matters for a material recorded from
// the rejected box, which would otherwise stay marked as rejected.
void TFormConfirGrav::PrepararGravacao()
{
    TFormBaseEditDx::PrepararGravacao();
    TQueryDataSet &t = *FTextoDM->cdsTextos;
    CampoDe(t, "ARQUIVO").SetAsString(EditNomeArquivo->text().trimmed());
    CampoDe(t, "GRAVADO").SetAsString(QStringLiteral("1"));
    CampoDe(t, "REJEITADO").SetAsString(QStringLiteral("0"));
    CampoDe(t, "MOTIVO").Clear();
}

// The rotation runs only once the base class reports that the update went through, so a failed
// save leaves the programmed schedule untouched. The box sends its messages after this form has
// closed, and so after the rotation.
bool TFormConfirGrav::AplicarAtualizacoes()
{
    if (!TFormBaseEditDx::AplicarAtualizacoes())
        return false;
    TFormCaixaGravacao::Dialogos().Rodizio(CampoDe(*FTextoDM->cdsTextos, "CODIGO").AsString(), this);
    return true;
}
