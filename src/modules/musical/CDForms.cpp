/*
 * Holds three screens: the CD edit form with its songs tab, the CD list with filters, and the
 * printing of CD number labels. In the edit form the songs live in a data set of their own, loaded
 * on demand and sent after the CD itself by AplicarAtualizacoes. Methods that tie songs to the CD
 * call GravarEContinuar before they read cdId(), and clear m_musicasCarregadas when the songs must
 * be read again. The list opens the edit form on its own data module, so both work on the same
 * rows. The label form uses one formatting function for its example and its print.
 */
#include "CDForms.h"

#include "CDDrive.h"
#include "DmCadastrosMusica.h"
#include "FreeDBForm.h"
#include "MusicaDM.h"
#include "MusicaForms.h"
#include "MusicaRegras.h"
#include "MusicalModulos.h"

#include "core/Abort.h"
#include "core/DmEmpresa.h"
#include "core/LookupData.h"
#include "report/CDReport.h"
#include "report/ReportDataSource.h"
#include "report/ReportLayout.h"
#include "ui/CursorEspera.h"
#include "ui/MessageBoxes.h"
#include "ui/controles/LookupComboBox.h"
#include "ui/controles/LookupFrameV2.h"
#include "ui/forms/DataBinding.h"
#include "ui/forms/DataSource.h"
#include "ui/forms/TratamentoExcecao.h"
#include "ui/grid/GridLayout.h"
#include "ui/grid/GridView.h"

#include "base/Exceptions.h"
#include "base/IniFile.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

QLineEdit *cdEdit(QWidget *parent, const char *nome)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(nome));
    return edit;
}

TFrameLookupV2 *cdLookup(QWidget *parent, const char *nome, const QMetaObject &modulo)
{
    auto *frame = new TFrameLookupV2(parent);
    frame->setObjectName(QString::fromLatin1(nome));
    frame->SetEntityModuleClass(modulo);
    return frame;
}

QString cdTexto(const TDataSet &ds, const char *campo)
{
    return ds.FieldByName(QString::fromLatin1(campo)).AsString();
}

// Copies the value itself and not its text form. Both data sets must have a field of this name.
void cdCopiar(TDataSet &destino, const TDataSet &origem, const char *campo)
{
    const TField &f = origem.FieldByName(QString::fromLatin1(campo));
    destino.FieldByName(QString::fromLatin1(campo)).SetValue(f.Value());
}

} // namespace

// ---- CD edit form ----

TFormCDEdit::TFabricaDrive &TFormCDEdit::FabricaDrive()
{
    // Returned by reference so that the factory can be replaced. The constructor calls it once, so
    // a replacement affects forms created afterwards and not those already open.
    static TFabricaDrive fabrica = [] { return std::make_shared<TCDDriveCdio>(); };
    return fabrica;
}

TFormCDEdit::TConsultaFreeDB &TFormCDEdit::ConsultaFreeDB()
{
    // Looked up at each query, so unlike the drive factory a replacement also affects forms
    // already open.
    static TConsultaFreeDB consulta = [](TCDDBEntry &entry, ICDDrive &drive) {
        return TFormFreeDB::Executar(entry, drive);
    };
    return consulta;
}

TFormCDEdit::TFormCDEdit(QWidget *owner, bool destruirAoFechar) : TFormBaseEditDx(owner, destruirAoFechar)
{
    setObjectName(QStringLiteral("TFormCDEdit"));
    setWindowTitle(QStringLiteral("CD"));
    QWidget *d = cxTabSheetDetalhes;
    PageControl->setTabText(PageControl->indexOf(d), QStringLiteral("CD"));
    EditCodigo = cdEdit(d, "EditCodigo");
    EditInterprete = cdEdit(d, "EditInterprete");
    EditTitulo = cdEdit(d, "EditTitulo");
    ButtonFreeDB = new QPushButton(QStringLiteral("Consultar &FreeDB"), d);
    ButtonFreeDB->setObjectName(QStringLiteral("ButtonFreeDB"));
    FrameEstilo = cdLookup(d, "FrameEstilo", TEstiloModule::staticMetaObject);
    FrameOrigem = cdLookup(d, "FrameOrigem", TOrigemModule::staticMetaObject);
    FrameCategoria = cdLookup(d, "FrameCategoria", TCategCDsModule::staticMetaObject);
    FrameGravadora = cdLookup(d, "FrameGravadora", TGravadoraModule::staticMetaObject);
    auto *linhaTitulo = new QHBoxLayout;
    linhaTitulo->addWidget(EditTitulo, 1);
    linhaTitulo->addWidget(ButtonFreeDB);
    LayoutDetalhes->addRow(QStringLiteral("Código:"), EditCodigo);
    LayoutDetalhes->addRow(QStringLiteral("Intérprete:"), EditInterprete);
    LayoutDetalhes->addRow(QStringLiteral("Título:"), linhaTitulo);
    LayoutDetalhes->addRow(QStringLiteral("Estilo:"), FrameEstilo);
    LayoutDetalhes->addRow(QStringLiteral("Origem:"), FrameOrigem);
    LayoutDetalhes->addRow(QStringLiteral("Categoria:"), FrameCategoria);
    LayoutDetalhes->addRow(QStringLiteral("Gravadora:"), FrameGravadora);

    TabMusicas = new QWidget(PageControl);
    TabMusicas->setObjectName(QStringLiteral("TabMusicas"));
    auto *lm = new QVBoxLayout(TabMusicas);
    BarraMusicas = new QToolBar(TabMusicas);
    BarraMusicas->setObjectName(QStringLiteral("BarraMusicas"));
    BarraMusicas->setToolButtonStyle(Qt::ToolButtonTextOnly);
    lm->addWidget(BarraMusicas);
    GridMusicas = new TGridView(TabMusicas);
    GridMusicas->setObjectName(QStringLiteral("GridMusicas"));
    lm->addWidget(GridMusicas, 1);
    PageControl->insertTab(1, TabMusicas, QStringLiteral("Músicas"));

    // Every toolbar action is built here so that its method runs inside ExecutarNaTela. The method
    // pointer is captured by value because the action fires long after the constructor has
    // returned.
    const auto acao = [this](const QString &texto, const char *nome, const QString &dica,
                             void (TFormCDEdit::*metodo)()) {
        auto *a = new QAction(texto, this);
        a->setObjectName(QString::fromLatin1(nome));
        if (!dica.isEmpty())
            a->setToolTip(dica);
        connect(a, &QAction::triggered, this,
                [this, metodo] { ExecutarNaTela([this, metodo] { (this->*metodo)(); }); });
        return a;
    };
    ActionNova =
        acao(QStringLiteral("Nova"), "ActionNova", QStringLiteral("Cadastra nova música"), &TFormCDEdit::NovaMusica);
    ActionEditar = acao(QStringLiteral("Editar"), "ActionEditar", {}, &TFormCDEdit::EditarMusica);
    ActionExcluir = acao(QStringLiteral("Excluir"), "ActionExcluir", {}, &TFormCDEdit::ExcluirMusica);
    ActionIncluirNoCD = acao(QStringLiteral("&Incluir no CD"), "ActionIncluirNoCD", {}, &TFormCDEdit::IncluirNoCD);
    ActionRemoverDoCD =
        acao(QStringLiteral("&Remover do CD"), "ActionRemoverDoCD",
             QStringLiteral("Remove a música deste CD sem excluir do cadastro de músicas"), &TFormCDEdit::RemoverDoCD);
    ActionConsultarFreeDB =
        acao(QStringLiteral("Consultar &FreeDB"), "ActionConsultarFreeDB", {}, &TFormCDEdit::ConsultarFreeDB);
    ActionImprimir = acao(QStringLiteral("I&mprimir"), "ActionImprimir", {}, &TFormCDEdit::Imprimir);
    for (QAction *a : {ActionNova, ActionEditar, ActionExcluir, ActionIncluirNoCD, ActionRemoverDoCD,
                       ActionConsultarFreeDB, ActionImprimir})
        BarraMusicas->addAction(a);
    // The button and the double click below go through the actions, and triggering a disabled
    // action does nothing. A double click therefore cannot start an edit while AtualizarAcoes has
    // Editar switched off.
    connect(ButtonFreeDB, &QPushButton::clicked, ActionConsultarFreeDB, &QAction::trigger);
    connect(GridMusicas, &TGridView::recordDoubleClicked, this, [this](int) { ActionEditar->trigger(); });
    // The songs are read when their tab is first shown, so opening a CD just to see its details
    // costs no second query.
    connect(PageControl, &QTabWidget::currentChanged, this, [this](int index) {
        if (PageControl->widget(index) == TabMusicas)
            ExecutarNaTela([this] { CarregarMusicas(); });
    });

    // Each form has its own song module, owned by the form, so two open CDs do not share rows or
    // pending changes.
    m_musicas = new TMusicaDM(this);
    TQueryDataSet &ms = *m_musicas->cdsMusica;
    ms.CreateView(QStringLiteral("CD"), ms.FieldList(QStringLiteral("INTERPRETE;NOME;FAIXACD")));
    GridMusicas->SetDataSet(&ms);
    // The order matters from here: the columns have to exist before a stored layout can be laid
    // over them, and AplicarColunas then brings the result to the grid.
    GridMusicas->Controller().CriarColunasDosCampos(GridMusicas->objectName());
    GridMusicas->Controller().AplicarVisualizacao();
    // The user's own layout of the songs grid, kept in the settings folder.
    const QString layout = GridLayout::NomeArquivoIniGrid(GridMusicas, GridMusicas->Controller());
    GridLayout::RestoreFromIniFile(GridMusicas->Controller(), layout);
    GridMusicas->AplicarColunas();
    GridMusicas->SetStoreLayoutFile(layout);
    connect(&ms, &TDataSet::dataSetChanged, this, &TFormCDEdit::AtualizarAcoes);

    // A disc already in the drive raises no OnInsert, so the buttons get their first state from
    // AtualizarAcoes in FormShow. The monitor takes its first reading here, on this thread, and a
    // slow drive can delay the opening of the form.
    m_monitor = new TCDMonitor(FabricaDrive()(), this);
    connect(m_monitor, &TCDMonitor::OnInsert, this, &TFormCDEdit::AtualizarAcoes);
    connect(m_monitor, &TCDMonitor::OnEject, this, &TFormCDEdit::AtualizarAcoes);
    resize(640, 480);
}

TFormCDEdit::~TFormCDEdit() = default;

TDMCD *TFormCDEdit::CD() const
{
    // Null when the data module is absent or of another class.
    return qobject_cast<TDMCD *>(DataModule());
}

void TFormCDEdit::SetDataModule(TCustomDM *value)
{
    // The base call comes first because DataSet() and the bindings below depend on the module it
    // sets. The data set is used without a test, so `value` must bring one that has all the fields
    // named here.
    TFormBaseEditDx::SetDataModule(value);
    TDataSet *ds = DataSet();
    new TEditBinding(EditCodigo, DataSource, QStringLiteral("CODIGO"));
    new TEditBinding(EditInterprete, DataSource, QStringLiteral("INTERPRETE"));
    new TEditBinding(EditTitulo, DataSource, QStringLiteral("TITULO"));
    FrameEstilo->SetDataBinding(&ds->FieldByName(QStringLiteral("ESTILO")));
    FrameOrigem->SetDataBinding(&ds->FieldByName(QStringLiteral("ORIGEM")));
    FrameCategoria->SetDataBinding(&ds->FieldByName(QStringLiteral("CATEGORIA")));
    FrameGravadora->SetDataBinding(&ds->FieldByName(QStringLiteral("GRAVADORA")));
    // Whether the FreeDB query is offered depends on the insert state, which changes when the CD
    // is saved without the form closing.
    connect(ds, &TDataSet::stateChanged, this, &TFormCDEdit::AtualizarAcoes);
}

void TFormCDEdit::FormShow()
{
    TFormBaseEditDx::FormShow();
    AtualizarAcoes();
}

QString TFormCDEdit::cdId() const
{
    // Empty before a data module is set. For a new CD, ask after GravarEContinuar.
    return DataSet() ? cdTexto(*DataSet(), "ID") : QString();
}

void TFormCDEdit::AtualizarAcoes()
{
    TQueryDataSet &ms = *m_musicas->cdsMusica;
    const bool temMusicas = ms.Active() && !ms.IsEmpty();
    ActionEditar->setEnabled(temMusicas);
    ActionExcluir->setEnabled(temMusicas);
    ActionRemoverDoCD->setEnabled(temMusicas);
    // The drive's disc is looked up for a CD being registered only.
    const bool inserindo = DataSet() && DataSet()->State() == TDataSetState::dsInsert;
    // The monitor is asked last, so outside an insert its state plays no part. A query needs both
    // a CD being registered and a disc in the drive.
    const bool habilitar = inserindo && m_monitor->Pronto();
    ActionConsultarFreeDB->setEnabled(habilitar);
    ButtonFreeDB->setEnabled(habilitar);
}

void TFormCDEdit::CarregarMusicas()
{
    // Makes the call cheap to repeat, so the methods below call it freely before touching the
    // songs. To force a new read, clear the flag first.
    if (m_musicasCarregadas)
        return;
    ExecutarComCursorEspera([this] {
        // FAIXACD is text such as "01-03", so the songs come in disc and track order as long as
        // the numbers keep their leading zeros.
        m_musicas->cdsMusica->SetIndexFieldNames(QStringLiteral("FAIXACD"));
        m_musicas->AbrirMusicasCD(cdId());
    });
    // Set after the load: if an exception leaves the call above, the flag stays false and the next
    // call tries again.
    m_musicasCarregadas = true;
    AtualizarAcoes();
}

bool TFormCDEdit::AplicarAtualizacoes()
{
    // The CD goes first, as the songs refer to its ID. If it is refused, the songs are not sent
    // and stay pending.
    if (!TFormBaseEditDx::AplicarAtualizacoes())
        return false;
    TQueryDataSet &ms = *m_musicas->cdsMusica;
    // The songs data set is inactive when the tab was never opened, and then there is nothing to
    // send. The 0 allows no errors, and a result above 0 is the number of rows refused.
    if (ms.Active() && ms.ChangeCount() > 0 && ms.ApplyUpdates(0) > 0)
        return false; // the refusal was shown by the data module; the form stays open
    return true;
}

void TFormCDEdit::PreencherDaConsulta(const TCDDBEntry &entry)
{
    TDataSet &cd = *DataSet();
    // A CD in insert state already accepts values; one that is only being browsed has to be put
    // into edit first.
    if (cd.State() == TDataSetState::dsBrowse)
        cd.Edit();
    cd.FieldByName(QStringLiteral("INTERPRETE")).SetAsString(entry.ArtistTitle);
    cd.FieldByName(QStringLiteral("TITULO")).SetAsString(entry.CDTitle);
    GravarEContinuar();
    // The songs may have been loaded before the CD was saved. Clearing the flag makes
    // CarregarMusicas read them for the ID that cdId() gives now.
    m_musicasCarregadas = false;
    CarregarMusicas();
    TQueryDataSet &ms = *m_musicas->cdsMusica;
    for (int i = 0; i < entry.Tracks.size(); ++i) {
        ms.Append();
        ms.FieldByName(QStringLiteral("CDS_ID")).SetAsString(cdId());
        ms.FieldByName(QStringLiteral("NOME")).SetAsString(entry.Tracks[i]);
        // Artists may be shorter than Tracks: FillFromCDInfo leaves it empty, and then every song
        // takes the CD's artist.
        ms.FieldByName(QStringLiteral("INTERPRETE"))
            .SetAsString(i < entry.Artists.size() ? entry.Artists[i] : entry.ArtistTitle);
        ms.FieldByName(QStringLiteral("CODIGOCD")).SetAsString(cdTexto(cd, "CODIGO"));
        // Tracks count from 1 and are padded to two digits: i = 0 gives "01-01" and i = 9 gives
        // "01-10". Without the padding, track 10 would sort before track 2. The disc part is fixed
        // at 01.
        ms.FieldByName(QStringLiteral("FAIXACD"))
            .SetAsString(QStringLiteral("01-%1").arg(i + 1, 2, 10, QLatin1Char('0')));
        // A song starts with the CD's own style, origin and label. The category is not copied.
        for (const char *campo : {"ESTILO", "ORIGEM", "GRAVADORA"})
            cdCopiar(ms, cd, campo);
        // Posted rows wait in the data set until AplicarAtualizacoes sends them.
        ms.Post();
    }
    AtualizarAcoes();
}

void TFormCDEdit::ConsultarFreeDB()
{
    TCDDBEntry entry;
    // A false answer leaves the CD and its songs untouched, whatever the query wrote into `entry`.
    // The drive is the one the monitor watches.
    if (ConsultaFreeDB()(entry, m_monitor->Drive()))
        PreencherDaConsulta(entry);
}

// Edits the song the data set stands on, so the caller must have loaded the songs, checked that
// there is one and moved to it.
bool TFormCDEdit::editarMusicaAtual()
{
    auto *form = new TFormMusicaMan(this);
    form->SetDataModule(m_musicas);
    return form->Editar(true);
}

void TFormCDEdit::NovaMusica()
{
    // Must run before cdId() is read below, because the new song stores that value in CDS_ID.
    GravarEContinuar();
    CarregarMusicas();
    TDataSet &cd = *DataSet();
    TQueryDataSet &ms = *m_musicas->cdsMusica;
    ms.Append();
    ms.FieldByName(QStringLiteral("CDS_ID")).SetAsString(cdId());
    for (const char *campo : {"INTERPRETE", "ESTILO", "ORIGEM", "GRAVADORA"})
        cdCopiar(ms, cd, campo);
    auto *form = new TFormMusicaMan(this);
    form->SetDataModule(m_musicas);
    // When the edit is given up, the row appended above may still be open. Cancelling it keeps a
    // half-filled song out of the list and out of the next save. A data set back in browse state
    // has nothing to cancel.
    if (!form->Editar(true) && ms.State() != TDataSetState::dsBrowse)
        ms.Cancel();
    AtualizarAcoes();
}

void TFormCDEdit::EditarMusica()
{
    // The action can be triggered before the tab has loaded anything, so the songs are read first
    // and an empty list ends the method quietly.
    CarregarMusicas();
    if (m_musicas->cdsMusica->IsEmpty())
        return;
    editarMusicaAtual();
}

void TFormCDEdit::ExcluirMusica()
{
    CarregarMusicas();
    TQueryDataSet &ms = *m_musicas->cdsMusica;
    if (ms.IsEmpty() || !Confirmar(QStringLiteral("Confirma a exclusão deste(s) registro(s)?")))
        return;
    // Sent with the CD's next save. The song module's own delete question is the one above.
    auto antes = ms.BeforeDelete;
    ms.BeforeDelete = nullptr;
    try {
        ms.Delete();
    } catch (...) {
        ms.BeforeDelete = antes;
        throw;
    }
    ms.BeforeDelete = antes;
    AtualizarAcoes();
}

void TFormCDEdit::IncluirNoCD()
{
    GravarEContinuar();
    TFormPesquisaMusica *pesquisa = TFormPesquisaMusica::Instancia();
    // Giving up the search adds nothing, but the CD has been through GravarEContinuar by then.
    if (!pesquisa->Selecionar(tpSemCD))
        return;
    // Kept in a local because the search form is a shared instance and the code is needed twice
    // below.
    const QString musica = pesquisa->Codigo;
    m_musicas->IncluirCD(cdId(), musica);
    // IncluirCD is given ids and not a row of this grid, so the songs are read again to bring the
    // new one in. Locate then moves to it for editing; if it is not found, the edit is skipped.
    m_musicasCarregadas = false;
    CarregarMusicas();
    if (m_musicas->cdsMusica->Locate(QStringLiteral("CODIGO"), TVariant(musica)))
        editarMusicaAtual();
    AtualizarAcoes();
}

void TFormCDEdit::RemoverDoCD()
{
    CarregarMusicas();
    if (m_musicas->cdsMusica->IsEmpty()
        || !Confirmar(QStringLiteral("Esta música continuará no cadastro mas não associada com um CD. Confirma?")))
        return;
    // Takes no argument and works on the module's current song, so nothing may move the data set
    // between the question and this call. The reload that follows also updates the actions.
    m_musicas->RemoverCD();
    m_musicasCarregadas = false;
    CarregarMusicas();
}

void TFormCDEdit::Imprimir()
{
    GravarEContinuar();
    // The report takes the songs from this data set, which is still closed if the tab was never
    // shown.
    CarregarMusicas();
    TDmCDReport report;
    report.Visualizar(DataSet(), m_musicas->cdsMusica, this);
}

// ---- CDs consult ----

TFormCDCon::TFormCDCon(QWidget *parent) : TFormBaseConsultaCadastro(parent)
{
    setObjectName(QStringLiteral("TFormCDCon"));
    setWindowTitle(QStringLiteral("CDs"));
    m_dm = new TDMCD(this);
    TLookup &l = GetLookup();
    auto *area = new QWidget(LayoutControlFiltros);
    area->setObjectName(QStringLiteral("PanelFiltrosCD"));
    auto *la = new QHBoxLayout(area);
    la->setContentsMargins(0, 0, 0, 0);
    // Creates a label and a combo for one list and adds them to the row from left to right. The
    // label is the combo's buddy, so the letter marked with & moves the focus to it.
    const auto filtro = [area, la](const QString &rotulo, const char *nome, TQueryDataSet &lista) {
        auto *combo = new TLookupComboBox(area);
        combo->setObjectName(QString::fromLatin1(nome));
        TConfiguradorLookupComboBox::Executar(*combo, lista, {ocComboListaFixa});
        combo->setMinimumWidth(140);
        auto *label = new QLabel(rotulo, area);
        label->setBuddy(combo);
        la->addWidget(label);
        la->addWidget(combo);
        return combo;
    };
    // The three lists come from the shared lookup modules, so the form needs no queries of its own
    // for them.
    ComboEstilo = filtro(QStringLiteral("&Estilo:"), "ComboEstilo", *l.Obter<TDmEstilo>()->cdsEstilo);
    ComboOrigem = filtro(QStringLiteral("&Origem:"), "ComboOrigem", *l.Obter<TDmOrigem>()->cdsOrigem);
    ComboCategoria = filtro(QStringLiteral("&Categoria:"), "ComboCategoria", *l.Obter<TDMCategCD>()->cdsCateg);
    LayoutFiltros->insertWidget(0, area);
    // The edit form is named by class and this object is set as Editor; its Novo and Editar create
    // TFormCDEdit on m_dm, the module whose data set the list shows.
    ManFormClass = &TFormCDEdit::staticMetaObject;
    Editor = this;
    PesquisarOnShow = true;
    SetDataSet(m_dm->cdsCD);
}

void TFormCDCon::AplicarFiltros()
{
    // The base filters are applied first and these are added to them. A combo with nothing chosen
    // adds no condition, so with all three empty the base filters stand alone.
    TFormBaseConsultaCadastro::AplicarFiltros();
    TQueryDataSet &ds = *m_dm->cdsCD;
    const auto condicao = [&ds](const char *campo, TLookupComboBox *combo) {
        if (!combo->Valor().isNullOrUnassigned())
            ds.AddCondition(ds.FieldByName(QString::fromLatin1(campo)), qcEqual, combo->Valor());
    };
    condicao("ESTILO", ComboEstilo);
    condicao("ORIGEM", ComboOrigem);
    condicao("CATEGORIA", ComboCategoria);
}

void TFormCDCon::LimparFiltros()
{
    TFormBaseConsultaCadastro::LimparFiltros();
    for (TLookupComboBox *c : {ComboEstilo, ComboOrigem, ComboCategoria})
        c->Limpar();
}

bool TFormCDCon::Novo(TQueryDataSet &)
{
    // A new CD can be asked for before any search has run. The edit form binds to fields of this
    // data set and inserts into it, so it is opened without rows first.
    if (!m_dm->cdsCD->Active())
        m_dm->cdsCD->OpenEmpty();
    auto *form = new TFormCDEdit(this);
    form->SetDataModule(m_dm);
    return form->Novo(true);
}

bool TFormCDCon::Editar(TQueryDataSet &)
{
    // The form edits the row the list stands on, through m_dm and not through the parameter.
    auto *form = new TFormCDEdit(this);
    form->SetDataModule(m_dm);
    return form->Editar(true);
}

// ---- CD number labels ----

namespace {

const QString etiquetaSecao = QStringLiteral("EtiquetaCD");

// Prints one band for each number, with the same inner text repeated on all of them. The rows sit
// in a memory source that is a member, because the report is given a pointer to it.
class TEtiquetaCDReport : public TCustomDmReport
{
public:
    explicit TEtiquetaCDReport(const QStringList &numeros, const QString &texto)
        : TCustomDmReport(nullptr, nullptr), m_dados({QStringLiteral("Numero"), QStringLiteral("Texto")})
    {
        for (const QString &n : numeros)
            m_dados.append({n, texto});
        TReportLayout layout = TDmNevraReport::LayoutNevra(roPortrait);
        TReportPage &page = layout.pages.first();
        // Both memos span the paper between its margins. In the 14-high band the number takes 1 to
        // 8 and the text 8 to 13, so they do not overlap; enlarge the band if either grows.
        const double largura = page.paperWidth() - page.leftMargin - page.rightMargin;
        TReportBand banda = TReportBand::make(btMasterData, QStringLiteral("MasterDataEtiqueta"), 14);
        // This name has to match the one given to setDataSource and the one inside both memo
        // expressions, and the field names must match those passed to m_dados.
        banda.dataSet = QStringLiteral("Etiquetas");
        TReportObject numero = TReportObject::memo(QStringLiteral("MemoNumero"), {0, 1, largura, 7},
                                                   QStringLiteral("[Etiquetas.\"Numero\"]"));
        numero.font.size = 14;
        numero.font.bold = true;
        banda.objects << numero
                      << TReportObject::memo(QStringLiteral("MemoTexto"), {0, 8, largura, 5},
                                             QStringLiteral("[Etiquetas.\"Texto\"]"));
        page.bands << banda;
        layout.name = QStringLiteral("Impressão de numeração para CDs");
        DefinirLayoutPadrao(layout);
        setDataSource(QStringLiteral("Etiquetas"), &m_dados);
    }

private:
    TMemoryReportDataSource m_dados;
};

} // namespace

TFormEtiquetaCD::TFormEtiquetaCD(QWidget *owner) : TFormBase(owner)
{
    setObjectName(QStringLiteral("TFormEtiquetaCD"));
    setWindowTitle(QStringLiteral("Impressão de numeração para CDs"));
    auto *l = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    SpinEditInicial = new QSpinBox(this);
    SpinEditInicial->setObjectName(QStringLiteral("SpinEditInicial"));
    SpinEditFinal = new QSpinBox(this);
    SpinEditFinal->setObjectName(QStringLiteral("SpinEditFinal"));
    for (QSpinBox *s : {SpinEditInicial, SpinEditFinal})
        s->setRange(0, 99999);
    SpinEditInicial->setValue(1);
    SpinEditFinal->setValue(10);
    EditFormato = cdEdit(this, "EditFormato");
    EditFormato->setToolTip(QStringLiteral("(%n% = número do CD)"));
    EditTexto = cdEdit(this, "EditTexto");
    SpinEditTamanho = cdEdit(this, "SpinEditTamanho");
    const auto rotulo = [this, form](const QString &texto, QWidget *w) {
        auto *label = new QLabel(texto, this);
        label->setBuddy(w);
        form->addRow(label, w);
    };
    rotulo(QStringLiteral("Número &Inicial:"), SpinEditInicial);
    rotulo(QStringLiteral("Número &Final:"), SpinEditFinal);
    rotulo(QStringLiteral("&Formato:"), EditFormato);
    rotulo(QStringLiteral("&Texto interno:"), EditTexto);
    rotulo(QStringLiteral("T&amanho mínimo:"), SpinEditTamanho);
    l->addLayout(form);
    auto *exemplo = new QGroupBox(QStringLiteral("Exemplo"), this);
    auto *le = new QVBoxLayout(exemplo);
    LabelExemploNumero = new QLabel(exemplo);
    LabelExemploNumero->setObjectName(QStringLiteral("LabelExemploNumero"));
    LabelExemploNumero->setStyleSheet(QStringLiteral("font-size: 16pt; font-weight: bold;"));
    LabelExemploTexto = new QLabel(exemplo);
    LabelExemploTexto->setObjectName(QStringLiteral("LabelExemploTexto"));
    le->addWidget(LabelExemploNumero);
    le->addWidget(LabelExemploTexto);
    l->addWidget(exemplo);
    auto *botoes = new QHBoxLayout;
    botoes->addStretch(1);
    ButtonImprimir = new QPushButton(QStringLiteral("Im&primir"), this);
    ButtonImprimir->setObjectName(QStringLiteral("ButtonImprimir"));
    auto *fechar = new QPushButton(QStringLiteral("Fechar"), this);
    fechar->setObjectName(QStringLiteral("ButtonFechar"));
    botoes->addWidget(ButtonImprimir);
    botoes->addWidget(fechar);
    l->addLayout(botoes);
    connect(ButtonImprimir, &QPushButton::clicked, this, [this] { ExecutarNaTela([this] { Imprimir(); }); });
    connect(fechar, &QPushButton::clicked, this, &QWidget::close);

    // The last texts; a fresh settings file gives the defaults.
    TIniFile &ini = GetIni();
    QString texto = ini.readString(etiquetaSecao, QStringLiteral("EditTexto"));
    // Tells a text the user emptied on purpose from one never saved. The first stays empty; the
    // second becomes the company's name, or nothing if that cannot be read.
    if (!ini.valueExists(etiquetaSecao, QStringLiteral("EditTexto"))) {
        try {
            texto = GetDmEmpresa().EmpresaNome();
        } catch (const std::exception &) {
            texto.clear();
        }
    }
    EditTexto->setText(texto);
    // The settings file's values win over the screen's own ("%n%", 4), also on a first start
    // (empty format: the number alone; size 0: no padding).
    EditFormato->setText(ini.readString(etiquetaSecao, QStringLiteral("EditFormato")));
    SpinEditTamanho->setText(QString::number(ini.readInteger(etiquetaSecao, QStringLiteral("SpinEditTamanho"), 0)));
    // Connected after the stored values are set, so filling the fields does not redraw the example
    // each time; the single call below does it once. The final number is not connected because the
    // example shows the first label.
    for (QLineEdit *e : {EditFormato, EditTexto, SpinEditTamanho})
        connect(e, &QLineEdit::textChanged, this, &TFormEtiquetaCD::atualizarExemplo);
    connect(SpinEditInicial, &QSpinBox::valueChanged, this, &TFormEtiquetaCD::atualizarExemplo);
    atualizarExemplo();
    resize(420, 320);
}

TFormEtiquetaCD::~TFormEtiquetaCD() = default;

int TFormEtiquetaCD::Tamanho() const
{
    // The size is typed as free text: " 4 " gives 4, while "abc", an empty field, 0 and -2 all
    // give 0, which means no padding.
    bool ok = false;
    const int t = SpinEditTamanho->text().trimmed().toInt(&ok);
    return ok && t > 0 ? t : 0;
}

QStringList TFormEtiquetaCD::Etiquetas() const
{
    QStringList out;
    // Both ends are included, so 1 to 10 gives ten labels and equal numbers give one. A start
    // above the end gives an empty list.
    for (int n = SpinEditInicial->value(); n <= SpinEditFinal->value(); ++n)
        out << CDDB::TextoEtiqueta(EditFormato->text(), n, Tamanho());
    return out;
}

void TFormEtiquetaCD::atualizarExemplo()
{
    // Same function and same arguments as the first item of Etiquetas(), so the example matches
    // the first printed label.
    LabelExemploNumero->setText(CDDB::TextoEtiqueta(EditFormato->text(), SpinEditInicial->value(), Tamanho()));
    LabelExemploTexto->setText(EditTexto->text());
}

void TFormEtiquetaCD::Imprimir()
{
    TEtiquetaCDReport report(Etiquetas(), EditTexto->text());
    report.Visualizar(this);
}

void TFormEtiquetaCD::salvarConfiguracao()
{
    // The settings are a convenience: a file that cannot be written is ignored.
    try {
        TIniFile &ini = GetIni();
        ini.writeString(etiquetaSecao, QStringLiteral("EditTexto"), EditTexto->text());
        ini.writeString(etiquetaSecao, QStringLiteral("EditFormato"), EditFormato->text());
        // Stores the number as Tamanho() understands it, so unreadable text comes back as 0 at the
        // next opening.
        ini.writeInteger(etiquetaSecao, QStringLiteral("SpinEditTamanho"), Tamanho());
        // The folder may not exist yet, and saving the file needs it.
        QDir().mkpath(QFileInfo(ini.path()).absolutePath());
        ini.save();
    } catch (const std::exception &) {
    }
}

void TFormEtiquetaCD::FormClose(bool &liberar)
{
    // Saved on closing, whether or not anything was printed. It keeps std::exception to itself, so
    // a failed save does not stop the base class from closing the form.
    salvarConfiguracao();
    TFormBase::FormClose(liberar);
}
