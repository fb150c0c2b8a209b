/*
 * Builds the song edit form and ties it to one song module, whose data sets hold the song, its
 * groups and its play history. The constructor lays out the pages without data, then SetDataModule
 * binds the controls, so it must run before the form is shown. Bound edits exchange values with
 * the song record through DataSource, while duration, disc, track and interval are filled by
 * FormShow and written back by Validar. AplicarAtualizacoes stores the song first and its group
 * links second. The groups and history pages get their data when the user enters them, and flags
 * stop page changes and audio reads from triggering themselves again.
 */
#include "MusicaForms.h"

#include "CDForms.h"
#include "DmCadastrosMusica.h"
#include "MusicaDM.h"
#include "MusicaRegras.h"
#include "MusicalModulos.h"
#include "PedidosMusicaFrame.h"

#include "core/Analytics.h"
#include "core/LookupData.h"
#include "data/DataSetModel.h"
#include "ui/ShellUtils.h"
#include "ui/controles/LookupFrameV2.h"
#include "ui/forms/DataBinding.h"
#include "ui/forms/TratamentoExcecao.h"
#include "ui/grid/GridView.h"
#include "ui/grid/PrintControl.h"
#include "ui/main/IntegracaoFactory.h"

#include "base/Exceptions.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// The object name is more than a label: SetDataModule finds the ECAD, ISWC and ISRC edits by it,
// so a renamed edit must be renamed there too.
QLineEdit *musicaManEdit(QWidget *parent, const char *name, int largura = 280)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setMinimumWidth(largura);
    return edit;
}

// The module class tells the frame which register it looks up; the song field it edits is attached
// later, by SetDataModule.
TFrameLookupV2 *musicaManLookup(QWidget *parent, const char *name, const QMetaObject &modulo)
{
    auto *frame = new TFrameLookupV2(parent);
    frame->setObjectName(QString::fromLatin1(name));
    frame->SetEntityModuleClass(modulo);
    return frame;
}

QComboBox *musicaManCombo(QWidget *parent, const char *name)
{
    auto *combo = new QComboBox(parent);
    combo->setObjectName(QString::fromLatin1(name));
    return combo;
}

} // namespace

// Only creates widgets and connections. No song module is needed yet, and values arrive with
// SetDataModule and FormShow.
TFormMusicaMan::TFormMusicaMan(QWidget *owner, bool destruirAoFechar) : TFormBaseEditDx(owner, destruirAoFechar)
{
    setObjectName(QStringLiteral("TFormMusicaMan"));
    setWindowTitle(QStringLiteral("Música "));
    // Opened on a song's key alone (the schedule editor's "Abrir Cadastro da Música"), the form
    // makes its own song module.
    DataModuleClass = &TMusicaDM::staticMetaObject;
    QWidget *d = cxTabSheetDetalhes;
    auto *grupoMusica = new QGroupBox(QStringLiteral("Música"), d);
    auto *fm = new QFormLayout(grupoMusica);
    EditInterprete = musicaManCombo(grupoMusica, "EditInterprete");
    EditInterprete->setEditable(true);
    // Text typed here is never added to the list as a new item; it reaches the song through the
    // binding on the combo's line edit.
    EditInterprete->setInsertPolicy(QComboBox::NoInsert);
    EditInterprete->setMinimumWidth(300);
    EditNome = musicaManEdit(grupoMusica, "EditNome", 300);
    FrameEstilo = musicaManLookup(grupoMusica, "FrameEstilo", TEstiloModule::staticMetaObject);
    FrameOrigem = musicaManLookup(grupoMusica, "FrameOrigem", TOrigemModule::staticMetaObject);
    FrameGravadora = musicaManLookup(grupoMusica, "FrameGravadora", TGravadoraModule::staticMetaObject);
    FrameHorasExecucao = musicaManLookup(grupoMusica, "FrameHorasExecucao", THorasExecModule::staticMetaObject);
    EditCadastradoEm = musicaManEdit(grupoMusica, "EditCadastradoEm", 140);
    EditCadastradoEm->setReadOnly(true);
    EditTempo = musicaManEdit(grupoMusica, "EditTempo", 100);
    EditTempo->setPlaceholderText(QStringLiteral("hh:mm:ss"));
    EditIntroducao = musicaManEdit(grupoMusica, "EditIntroducao", 100);
    ComboRitmo = musicaManCombo(grupoMusica, "ComboRitmo");
    EditAno = musicaManEdit(grupoMusica, "EditAno", 60);
    // Each 0 in the mask accepts a digit but does not demand one, and empty positions show as an
    // underscore, so the year can be left incomplete or blank.
    EditAno->setInputMask(QStringLiteral("0000;_"));
    ComboVocal = musicaManCombo(grupoMusica, "ComboVocal");
    FrameIntervalo = new TFrameIntervaloMusica(grupoMusica);
    fm->addRow(QStringLiteral("Intérprete:"), EditInterprete);
    fm->addRow(QStringLiteral("Nome:"), EditNome);
    fm->addRow(QStringLiteral("Estilo:"), FrameEstilo);
    fm->addRow(QStringLiteral("Origem:"), FrameOrigem);
    fm->addRow(QStringLiteral("Gravadora:"), FrameGravadora);
    fm->addRow(QStringLiteral("Horas de Execução:"), FrameHorasExecucao);
    fm->addRow(QStringLiteral("Cadastrado em:"), EditCadastradoEm);
    fm->addRow(QStringLiteral("Tempo:"), EditTempo);
    fm->addRow(QStringLiteral("Introdução:"), EditIntroducao);
    fm->addRow(QStringLiteral("Ritmo:"), ComboRitmo);
    fm->addRow(QStringLiteral("Ano:"), EditAno);
    fm->addRow(QStringLiteral("Vocal:"), ComboVocal);
    fm->addRow(QStringLiteral("Intervalo Mínimo de Execução"), FrameIntervalo);

    GroupCD = new QGroupBox(QStringLiteral("CD"), d);
    GroupCD->setObjectName(QStringLiteral("GroupCD"));
    auto *fc = new QFormLayout(GroupCD);
    EditCodigoCD = musicaManEdit(GroupCD, "EditCodigoCD", 100);
    EditDisco = musicaManEdit(GroupCD, "EditDisco", 50);
    EditFaixa = musicaManEdit(GroupCD, "EditFaixa", 50);
    EditCDInterprete = musicaManEdit(GroupCD, "EditCDInterprete");
    EditCDTitulo = musicaManEdit(GroupCD, "EditCDTitulo");
    // These three are read from the song's CD fields and change only through the CD form. Disc and
    // track stay editable because Validar joins them into FAIXACD.
    for (QLineEdit *e : {EditCodigoCD, EditCDInterprete, EditCDTitulo})
        e->setReadOnly(true);
    ButtonAbrirCD = new QPushButton(QStringLiteral("Abrir CD"), GroupCD);
    ButtonAbrirCD->setObjectName(QStringLiteral("ButtonAbrirCD"));
    fc->addRow(QStringLiteral("Código:"), EditCodigoCD);
    fc->addRow(QStringLiteral("Disco:"), EditDisco);
    fc->addRow(QStringLiteral("Faixa:"), EditFaixa);
    fc->addRow(QStringLiteral("Intérprete:"), EditCDInterprete);
    fc->addRow(QStringLiteral("Título:"), EditCDTitulo);
    fc->addRow(ButtonAbrirCD);
    connect(ButtonAbrirCD, &QPushButton::clicked, this, [this] { ExecutarNaTela([this] { abrirCD(); }); });
    LayoutDetalhes->addRow(grupoMusica);
    LayoutDetalhes->addRow(GroupCD);

    // Groups.
    TabGrupos = new QWidget(PageControl);
    TabGrupos->setObjectName(QStringLiteral("TabGrupos"));
    auto *lg = new QHBoxLayout(TabGrupos);
    // Builds one titled grid for the groups page. Whole-row, single selection matters:
    // AdicionarGrupo and RemoverGrupo act on the first selected row only.
    const auto lista = [this](const char *name, const QString &titulo, QHBoxLayout *layout) {
        auto *box = new QGroupBox(titulo, TabGrupos);
        auto *v = new QVBoxLayout(box);
        auto *grid = new QTableView(box);
        grid->setObjectName(QString::fromLatin1(name));
        grid->setSelectionBehavior(QAbstractItemView::SelectRows);
        grid->setSelectionMode(QAbstractItemView::SingleSelection);
        grid->verticalHeader()->hide();
        grid->horizontalHeader()->setStretchLastSection(true);
        v->addWidget(grid);
        layout->addWidget(box, 1);
        return grid;
    };
    GridDisponiveis = lista("GridDisponiveis", QStringLiteral("Disponíveis"), lg);
    auto *botoes = new QVBoxLayout;
    ButtonAdicionarGrupo = new QPushButton(QStringLiteral(">"), TabGrupos);
    ButtonAdicionarGrupo->setObjectName(QStringLiteral("ButtonAdicionarGrupo"));
    ButtonRemoverGrupo = new QPushButton(QStringLiteral("<"), TabGrupos);
    ButtonRemoverGrupo->setObjectName(QStringLiteral("ButtonRemoverGrupo"));
    botoes->addStretch();
    botoes->addWidget(ButtonAdicionarGrupo);
    botoes->addWidget(ButtonRemoverGrupo);
    botoes->addStretch();
    lg->addLayout(botoes);
    GridSelecionados = lista("GridSelecionados", QStringLiteral("Selecionados"), lg);
    connect(ButtonAdicionarGrupo, &QPushButton::clicked, this,
            [this] { ExecutarNaTela([this] { AdicionarGrupo(); }); });
    connect(ButtonRemoverGrupo, &QPushButton::clicked, this, [this] { ExecutarNaTela([this] { RemoverGrupo(); }); });
    connect(GridDisponiveis, &QTableView::doubleClicked, this,
            [this] { ExecutarNaTela([this] { AdicionarGrupo(); }); });
    connect(GridSelecionados, &QTableView::doubleClicked, this, [this] { ExecutarNaTela([this] { RemoverGrupo(); }); });
    PageControl->insertTab(1, TabGrupos, QStringLiteral("Grupos"));

    // Additional information.
    TabInformacoes = new QWidget(PageControl);
    TabInformacoes->setObjectName(QStringLiteral("TabInformacoes"));
    auto *fi = new QFormLayout(TabInformacoes);
    EditAutor = musicaManEdit(TabInformacoes, "EditAutor", 300);
    MemoComentarios = new QPlainTextEdit(TabInformacoes);
    MemoComentarios->setObjectName(QStringLiteral("MemoComentarios"));
    fi->addRow(QStringLiteral("Autor(es):"), EditAutor);
    fi->addRow(QStringLiteral("Comentários:"), MemoComentarios);
    // Builds one box with an ECAD code and an ISWC or ISRC code beside an example. The edits get
    // no member of their own, so the names passed here are the only way SetDataModule reaches
    // them.
    const auto codigos = [this, fi](const QString &titulo, const char *ecad, const char *iso, const QString &rotuloIso,
                                    const QString &exemplo) {
        auto *box = new QGroupBox(titulo, TabInformacoes);
        auto *f = new QFormLayout(box);
        f->addRow(QStringLiteral("Código ECAD:"), musicaManEdit(box, ecad, 120));
        auto *linha = new QHBoxLayout;
        linha->addWidget(musicaManEdit(box, iso, 140));
        linha->addWidget(new QLabel(exemplo, box));
        f->addRow(rotuloIso, linha);
        fi->addRow(box);
    };
    codigos(QStringLiteral("Obra Musical"), "EditEcadObra", "EditIswc", QStringLiteral("Código ISWC:"),
            QStringLiteral("Ex: T0390000733"));
    codigos(QStringLiteral("Fonograma"), "EditEcadFonograma", "EditIsrc", QStringLiteral("Código ISRC:"),
            QStringLiteral("Ex: BRMCA0200595"));
    LabelConsultaEcad = new QLabel(
        QStringLiteral("<a href=\"ecad\">Consultar repertório ECAD para mais informações</a>"), TabInformacoes);
    LabelConsultaEcad->setObjectName(QStringLiteral("LabelConsultaEcad"));
    connect(LabelConsultaEcad, &QLabel::linkActivated, this, [this] { ExecutarNaTela([this] { ConsultarEcad(); }); });
    fi->addRow(LabelConsultaEcad);
    PageControl->insertTab(2, TabInformacoes, QStringLiteral("Informações Adicionais"));

    // The playout system's audio page.
    const TIntegracaoFactory &adaptador = GetIntegracaoFactory();
    // The adapter may have no audio page and return null. TabAudio then stays null, which
    // SetDataModule checks before using it.
    if (QWidget *audio = adaptador.CriarFrameAudioMan(PageControl)) {
        TabAudio = audio;
        PageControl->insertTab(3, TabAudio, adaptador.NomeSistema());
    }

    // The play history.
    TabHistoricoMusica = new QWidget(PageControl);
    TabHistoricoMusica->setObjectName(QStringLiteral("TabHistoricoMusica"));
    auto *lh = new QVBoxLayout(TabHistoricoMusica);
    auto *barraHistorico = new QToolBar(TabHistoricoMusica);
    barraHistorico->setToolButtonStyle(Qt::ToolButtonTextOnly);
    ActionImprimirHistorico = barraHistorico->addAction(QStringLiteral("Imprimir"));
    ActionImprimirHistorico->setObjectName(QStringLiteral("ActionImprimirHistorico"));
    connect(ActionImprimirHistorico, &QAction::triggered, this,
            [this] { ExecutarNaTela([this] { ImprimirHistorico(); }); });
    lh->addWidget(barraHistorico);
    auto *gridHistorico = new TGridView(TabHistoricoMusica);
    gridHistorico->setObjectName(QStringLiteral("GridHistorico"));
    lh->addWidget(gridHistorico);
    // Goes in front of the base form's TabHistorico when there is one, otherwise at the end. With
    // five pages and TabHistorico set the index is 4, just before the last page; without it the
    // index is 5, which appends.
    PageControl->insertTab(PageControl->count() - (TabHistorico ? 1 : 0), TabHistoricoMusica,
                           QStringLiteral("Histórico"));
    // The listener requests, before the history.
    TabPedidos = new TFramePedidosMusica(PageControl);
    PageControl->insertTab(PageControl->indexOf(TabHistoricoMusica), TabPedidos, QStringLiteral("Pedidos"));
    // Connected after the pages are inserted, so building the form does not run paginaMudou.
    connect(PageControl, &QTabWidget::currentChanged, this, &TFormMusicaMan::paginaMudou);
    resize(640, 640);
}

// Gives null when no module is set or when it is of another class. Validar, AplicarAtualizacoes,
// TituloHistorico, ConsultarEcad and abrirCD use the result directly, so they need a song module
// in place.
TMusicaDM *TFormMusicaMan::Musica() const
{
    return qobject_cast<TMusicaDM *>(DataModule());
}

// Binds the controls to the module's data sets; a value that is not a TMusicaDM only reaches the
// base class. Meant to run once per form, since performers, bindings and the recordChanged
// connection are added here without removing earlier ones.
void TFormMusicaMan::SetDataModule(TCustomDM *value)
{
    TFormBaseEditDx::SetDataModule(value);
    TMusicaDM *dm = Musica();
    if (!dm)
        return;
    auto *interpretes = GetLookup().Obter<TDmInterprete>();
    // The lookup has to be open before its records are counted and copied into the combo.
    interpretes->OpenLookups();
    for (int i = 0; i < interpretes->cds->RecordCount(); ++i)
        EditInterprete->addItem(
            interpretes->cds->ValueAt(i, interpretes->cds->FieldByName(QStringLiteral("INTERPRETE"))).toString());
    // The list's first performer is no choice: the edit shows the song's own performer (none
    // for a new song), bound once the list is filled.
    EditInterprete->setCurrentIndex(-1);
    // The binding is on the line edit, not on the combo's index, so a performer missing from the
    // list can still be typed and shown.
    new TEditBinding(EditInterprete->lineEdit(), DataSource, QStringLiteral("INTERPRETE"));
    new TEditBinding(EditNome, DataSource, QStringLiteral("NOME"));
    TQueryDataSet &m = *dm->cdsMusica;
    FrameEstilo->SetDataBinding(&m.FieldByName(QStringLiteral("ESTILO")));
    FrameOrigem->SetDataBinding(&m.FieldByName(QStringLiteral("ORIGEM")));
    FrameGravadora->SetDataBinding(&m.FieldByName(QStringLiteral("GRAVADORA")));
    FrameHorasExecucao->SetDataBinding(&m.FieldByName(QStringLiteral("HORASEXEC")));
    new TEditBinding(EditCadastradoEm, DataSource, QStringLiteral("CADASTRADO_EM"));
    // TEMPO is typed as a time code: shown when the form opens, written back by Validar.
    new TEditBinding(EditIntroducao, DataSource, QStringLiteral("INTRODUCAO"));
    std::vector<TImageComboBinding::TItem> ritmos;
    // Rhythm runs from 1 to 9, with the same text as value and caption.
    for (int r = 1; r <= 9; ++r)
        ritmos.push_back({QString::number(r), QString::number(r), QString()});
    new TImageComboBinding(ComboRitmo, DataSource, QStringLiteral("RITMO"), ritmos);
    new TEditBinding(EditAno, DataSource, QStringLiteral("ANO"));
    new TImageComboBinding(ComboVocal, DataSource, QStringLiteral("SEXO"),
                           {{QStringLiteral("F"), QStringLiteral("Feminino"), QString()},
                            {QStringLiteral("M"), QStringLiteral("Masculino"), QString()}});
    new TEditBinding(EditCodigoCD, DataSource, QStringLiteral("CODIGOCD"));
    new TEditBinding(EditCDInterprete, DataSource, QStringLiteral("CD_INTERPRETE"));
    new TEditBinding(EditCDTitulo, DataSource, QStringLiteral("CD_TITULO"));
    new TEditBinding(EditAutor, DataSource, QStringLiteral("AUTOR"));
    new TMemoBinding(MemoComentarios, DataSource, QStringLiteral("INFORMACOES"));
    // The four code edits are found by the object names given in the constructor; the strings must
    // match exactly.
    new TEditBinding(findChild<QLineEdit *>(QStringLiteral("EditEcadObra")), DataSource,
                     QStringLiteral("CODIGO_ECAD_OBRA_MUSICAL"));
    new TEditBinding(findChild<QLineEdit *>(QStringLiteral("EditIswc")), DataSource,
                     QStringLiteral("CODIGO_ISWC_OBRA_MUSICAL"));
    new TEditBinding(findChild<QLineEdit *>(QStringLiteral("EditEcadFonograma")), DataSource,
                     QStringLiteral("CODIGO_ECAD_FONOGRAMA"));
    new TEditBinding(findChild<QLineEdit *>(QStringLiteral("EditIsrc")), DataSource,
                     QStringLiteral("CODIGO_ISRC_FONOGRAMA"));
    // Each model belongs to its grid. The group data sets may still be closed here; paginaMudou
    // opens them when the groups page is entered.
    GridDisponiveis->setModel(new TDataSetModel(dm->cdsGruposDisponiveis, GridDisponiveis));
    GridSelecionados->setModel(new TDataSetModel(dm->cdsGruposMusica, GridSelecionados));
    // The history grid has no member, so it is found as the TGridView inside its page, as
    // ImprimirHistorico does too.
    if (auto *historico = TabHistoricoMusica->findChild<TGridView *>()) {
        historico->SetDataSet(dm->cdsHistoricoMusica);
        historico->Controller().CriarColunasDosCampos(historico->objectName());
    }
    TabPedidos->SetDataSource(DataSource);
    // The adapter's audio page plays, names and requests the recording of this song.
    if (TabAudio)
        TabAudio->setProperty("DataModule", QVariant::fromValue<QObject *>(dm));
    // A file chosen on that page (its name and folder are written one after the other) gives the
    // song its duration, and its performer and title when the song has none yet.
    connect(dm->cdsMusica, &TDataSet::recordChanged, this, [this](TField *campo) {
        // Skips changes made by the reading itself, changes while a reading is queued, changes
        // without a field, and those made while the form is not on screen. When ARQUIVO and then
        // CAMINHO change, the first queues a reading and the second is ignored here.
        if (m_lendoArquivo || m_leituraPendente || !campo || !isVisible()
            || (campo->FieldName() != u"ARQUIVO" && campo->FieldName() != u"CAMINHO"))
            return;
        m_leituraPendente = true;
        // A zero timer waits for the event loop, so the reading runs once the code writing both
        // fields has finished and sees the complete path.
        QTimer::singleShot(0, this, [this] {
            // Cleared before the reading starts, so a failure there cannot block the reading of a
            // file chosen later.
            m_leituraPendente = false;
            ExecutarNaTela([this] { LerArquivoAudio(); });
        });
    });
}

// Returns false without a song module, in read-only mode, or when the module reports that it read
// nothing.
bool TFormMusicaMan::LerArquivoAudio()
{
    TMusicaDM *dm = Musica();
    if (!dm || SomenteLeitura())
        return false;
    m_lendoArquivo = true;
    // Resets the flag on each way out, exceptions included; left on, it would make the form ignore
    // later file choices.
    const auto fim = qScopeGuard([this] { m_lendoArquivo = false; });
    if (!dm->LerArquivoAudio())
        return false;
    // EditTempo is not bound, so the new duration is copied by hand. Otherwise the old text would
    // stay on screen and Validar would write it back over the value just read.
    EditTempo->setText(dm->cdsMusica->FieldByName(QStringLiteral("TEMPO")).DisplayText());
    return true;
}

// Both names go into one arg call, so a performer whose name contains "%2" is not taken for a
// placeholder.
QString TFormMusicaMan::TituloHistorico() const
{
    const TQueryDataSet &m = *Musica()->cdsMusica;
    return QStringLiteral("Histórico de Programação: %1 - %2")
        .arg(m.FieldByName(QStringLiteral("INTERPRETE")).AsString(), m.FieldByName(QStringLiteral("NOME")).AsString());
}

// Raises a validation error when the grid or the print control is missing, so the user gets a
// message instead of no reaction.
void TFormMusicaMan::ImprimirHistorico()
{
    auto *historico = TabHistoricoMusica->findChild<TGridView *>();
    IPrintControl *impressao = historico ? PrintControl::CriarParaGrid(this, *historico, false) : nullptr;
    if (!impressao)
        throw EValidationError(QStringLiteral("A impressão não está disponível."));
    impressao->PrintPreview(TituloHistorico());
}

// Fills the controls that have no binding, after the base class has shown the form. Values changed
// in these controls reach the record only through Validar, or through LerArquivoAudio for the
// duration.
void TFormMusicaMan::FormShow()
{
    TFormBaseEditDx::FormShow();
    TMusicaDM *dm = Musica();
    if (!dm)
        return;
    TQueryDataSet &m = *dm->cdsMusica;
    // Only a song with a CDS_ID shows the CD box, and Validar relies on this to decide whether
    // FAIXACD is written.
    GroupCD->setVisible(!m.FieldByName(QStringLiteral("CDS_ID")).IsNull());
    // FAIXACD holds disc and track in one text. When it cannot be split, both edits are left
    // empty.
    const auto faixa = MusicaRegras::LerFaixaCD(m.FieldByName(QStringLiteral("FAIXACD")).AsString());
    EditDisco->setText(faixa ? QString::number(faixa->disco) : QString());
    EditFaixa->setText(faixa ? QString::number(faixa->faixa) : QString());
    FrameIntervalo->SetIntervalo(int(m.FieldByName(QStringLiteral("INTERVALO")).AsInteger()));
    EditTempo->setText(m.FieldByName(QStringLiteral("TEMPO")).DisplayText());
    atualizarBotoesGrupo();
    // Runs last, so the playout adapter adjusts a form that already has its values.
    GetIntegracaoFactory().ConfigurarFormMusicaMan(*this);
}

// Runs the base checks first, then moves the unbound controls into the record. A control without a
// binding needs its line here, or its changes are lost on save.
void TFormMusicaMan::Validar()
{
    TFormBaseEditDx::Validar();
    TQueryDataSet &m = *Musica()->cdsMusica;
    // The assignments below need a record in edit or insert state. A change made only in an
    // unbound control may not have put it there.
    if (m.State() != TDataSetState::dsEdit && m.State() != TDataSetState::dsInsert)
        m.Edit();
    // isHidden tells whether FormShow hid the box. isVisible would also be false while another
    // page is in front, and the disc and track would then be skipped.
    if (!GroupCD->isHidden()) {
        QString faixa;
        try {
            faixa = MusicaRegras::FormatarFaixaCD(EditDisco->text(), EditFaixa->text());
        } catch (const EValidationError &e) {
            // Raised again with the control at fault. The choice rests on the message text: one
            // starting with "Disco" points to EditDisco, any other to EditFaixa, so the wording in
            // MusicaRegras matters here.
            throw EValidationError(e.message(),
                                   e.message().startsWith(QStringLiteral("Disco")) ? EditDisco : EditFaixa);
        }
        m.FieldByName(QStringLiteral("FAIXACD")).SetAsString(faixa);
    }
    // An empty or blank edit leaves the stored TEMPO as it is. Other text goes through SetText,
    // the counterpart of the DisplayText used to fill the edit.
    if (!EditTempo->text().trimmed().isEmpty())
        m.FieldByName(QStringLiteral("TEMPO")).SetText(EditTempo->text());
    // Stored as hours: 2 days and 5 hours become 2 x 24 + 5 = 53.
    m.FieldByName(QStringLiteral("INTERVALO")).SetAsInteger(FrameIntervalo->Intervalo());
}

// Succeeds only when the song is stored and the groups, if they were opened, apply with a result
// of 0. If the groups page was never entered there are no links to send.
bool TFormMusicaMan::AplicarAtualizacoes()
{
    if (!TFormBaseEditDx::AplicarAtualizacoes())
        return false;
    TMusicaDM *dm = Musica();
    // The song is stored; its links follow. A refused link aborts the save (the data layer
    // shows the server's message).
    return !dm->GruposAbertos() || dm->cdsGruposMusica->ApplyUpdates(0) == 0;
}

// Closes both group data sets after the base class has finished. The module is asked for only
// then, and may be null.
void TFormMusicaMan::FormClose(bool &liberar)
{
    TFormBaseEditDx::FormClose(liberar);
    if (TMusicaDM *dm = Musica()) {
        dm->cdsGruposMusica->Close();
        dm->cdsGruposDisponiveis->Close();
    }
}

// Prepares the page just entered. Ignored without a song module, while the form is not visible,
// and during a page change caused by the save below.
void TFormMusicaMan::paginaMudou(int index)
{
    if (m_mudandoPagina || !Musica() || !isVisible())
        return;
    QWidget *pagina = PageControl->widget(index);
    ExecutarNaTela([this, pagina] {
        TMusicaDM *dm = Musica();
        if (pagina == TabGrupos) {
            // The links need the stored song: save and stay in edit.
            if (!SomenteLeitura()
                && (dm->cdsMusica->State() == TDataSetState::dsInsert || dm->cdsMusica->Modificado())) {
                // Saving may switch pages, which would call this method again and start a second
                // save. The flag stops that, and the guard clears it even if the save throws.
                m_mudandoPagina = true;
                const auto fim = qScopeGuard([this] { m_mudandoPagina = false; });
                // An exception here leaves the block, so the groups are not opened for a song that
                // could not be stored.
                GravarEContinuar();
            }
            // Groups already open are left alone, so coming back to the page does not reload them
            // over changes still waiting to be saved.
            if (!dm->GruposAbertos())
                dm->AbrirGrupos();
            atualizarBotoesGrupo();
        } else if (pagina == TabHistoricoMusica) {
            // Loaded on each visit, unlike the groups, as nothing on this page is edited.
            dm->CarregarHistoricoMusica();
        }
    });
}

// Each button needs open groups, an editable form and at least one row in the grid it takes from.
// Run it after anything that changes those, as the callers here do. The module is tested first, so
// a null one just disables both buttons.
void TFormMusicaMan::atualizarBotoesGrupo()
{
    TMusicaDM *dm = Musica();
    const bool abertos = dm && dm->GruposAbertos() && !SomenteLeitura();
    ButtonAdicionarGrupo->setEnabled(abertos && dm->cdsGruposDisponiveis->RecordCount() > 0);
    ButtonRemoverGrupo->setEnabled(abertos && dm->cdsGruposMusica->RecordCount() > 0);
}

// Adds the group selected in the available grid, then refreshes the buttons, since the move may
// have emptied that grid. The selection model is checked because a grid has none until it gets a
// model.
void TFormMusicaMan::AdicionarGrupo()
{
    const QModelIndexList linhas =
        GridDisponiveis->selectionModel() ? GridDisponiveis->selectionModel()->selectedRows() : QModelIndexList();
    if (linhas.isEmpty())
        throw EValidationError(QStringLiteral("Você precisa selecionar um grupo!"));
    TMusicaDM *dm = Musica();
    // Grid rows count from 0 and records from 1, so row 0 is record 1. The module's AdicionarGrupo
    // takes no argument, so the cursor must be on the chosen group first.
    dm->cdsGruposDisponiveis->SetRecNo(linhas.first().row() + 1);
    dm->AdicionarGrupo();
    atualizarBotoesGrupo();
}

// The reverse of AdicionarGrupo: the row comes from the selected grid, and the cursor of
// cdsGruposMusica is placed on it before the module removes the link.
void TFormMusicaMan::RemoverGrupo()
{
    const QModelIndexList linhas =
        GridSelecionados->selectionModel() ? GridSelecionados->selectionModel()->selectedRows() : QModelIndexList();
    if (linhas.isEmpty())
        throw EValidationError(QStringLiteral("Você precisa selecionar um grupo!"));
    TMusicaDM *dm = Musica();
    dm->cdsGruposMusica->SetRecNo(linhas.first().row() + 1);
    dm->RemoverGrupo();
    atualizarBotoesGrupo();
}

void TFormMusicaMan::ConsultarEcad()
{
    const QUrl url = Musica()->UrlConsultaEcad();
    // Fully encoded, so spaces and accented letters in the address reach the system as percent
    // escapes. The event below is recorded only if this call does not throw.
    TShellUtils::Executar(url.toString(QUrl::FullyEncoded));
    GetAnalytics().TrackEvent(QStringLiteral("Musical"), QStringLiteral("ECAD Consultado"));
}

// Opens the CD linked to the song. A song without a CD returns quietly, while a CDS_ID that finds
// no record raises an error.
void TFormMusicaMan::abrirCD()
{
    TQueryDataSet &m = *Musica()->cdsMusica;
    const QString cd = m.FieldByName(QStringLiteral("CDS_ID")).AsString();
    if (cd.isEmpty())
        return;
    // The CD's own form, on a CD module of its own; a confirmed CD gives the song its number,
    // performer and title.
    TDMCD cds;
    cds.cdsCD->GetRecordByPK(TVariant(cd));
    if (cds.cdsCD->IsEmpty())
        throw EValidationError(QStringLiteral("CD não encontrado."));
    auto *form = new TFormCDEdit(this);
    // The form works on a module that lives on this method's stack, so Editar must have finished
    // with it before the method returns.
    form->SetDataModule(&cds);
    // The CD data is copied only when the edit is confirmed, and while cds still exists. After a
    // cancel the song keeps what it had.
    if (form->Editar(true))
        Musica()->CopiarCD(*cds.cdsCD);
}
