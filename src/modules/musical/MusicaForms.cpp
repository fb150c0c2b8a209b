#include "MusicaForms.h"

#include "CDForms.h"
#include "DmCadastrosMusica.h"
#include "MusicaDM.h"
#include "MusicaNovaOuvintes.h"
#include "PedidoMusicalMaisPedidas.h"
#include "PedidosMusicaFrame.h"
#include "MusicaFiltros.h"
#include "MusicaRegras.h"
#include "MusicalModulos.h"

#include "core/Analytics.h"
#include "core/Autorizacao.h"
#include "core/LookupData.h"
#include "core/ModuleManager.h"
#include "core/ParamManager.h"
#include "data/CamposDataSet.h"
#include "data/DataSetModel.h"
#include "ui/MessageBoxes.h"
#include "ui/CursorEspera.h"
#include "ui/ShellUtils.h"
#include "ui/controles/LookupComboBox.h"
#include "ui/controles/LookupFrameV2.h"
#include "ui/forms/AutoEdit.h"
#include "ui/forms/DataBinding.h"
#include "ui/forms/DataSource.h"
#include "ui/forms/ParametrosDialogo.h"
#include "ui/forms/TratamentoExcecao.h"
#include "ui/grid/GridUtils.h"
#include "ui/grid/GridView.h"
#include "ui/grid/PrintControl.h"
#include "ui/main/IntegracaoFactory.h"

#include "base/Exceptions.h"

#include <QAbstractItemView>
#include <QItemSelectionModel>
#include <QAction>
#include <QBrush>
#include <QToolBar>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace {

QLineEdit *musicaEdit(QWidget *parent, const char *name, int largura = 280)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setMinimumWidth(largura);
    return edit;
}

QString musicaTextoParam(const char *nome)
{
    const TParamManager &p = GetParamManager();
    const QString chave = QString::fromLatin1(nome);
    return p.HasParam(chave) ? p.GetParamValue(chave).toString() : QString();
}

bool musicaParamLigado(const char *nome)
{
    const QString v = musicaTextoParam(nome).toLower();
    return v == u"1" || v == u"true";
}

TFrameLookupV2 *musicaLookup(QWidget *parent, const char *name, const QMetaObject &modulo)
{
    auto *frame = new TFrameLookupV2(parent);
    frame->setObjectName(QString::fromLatin1(name));
    frame->SetEntityModuleClass(modulo);
    return frame;
}

TLookupComboBox *musicaFiltroLookup(QWidget *parent, const char *name, TQueryDataSet &lista)
{
    auto *combo = new TLookupComboBox(parent);
    combo->setObjectName(QString::fromLatin1(name));
    TConfiguradorLookupComboBox::Executar(*combo, lista, {ocComboListaFixa});
    combo->setMinimumWidth(140);
    return combo;
}

// Years from the current one down to 1950, under "[ Todos ]" when asked.
void musicaAnos(QComboBox *combo, bool todos)
{
    if (todos)
        combo->addItem(QStringLiteral("[ Todos ]"));
    for (int ano = QDate::currentDate().year(); ano >= 1950; --ano)
        combo->addItem(QString::number(ano));
}

void musicaRitmos(QComboBox *combo, bool todos)
{
    if (todos)
        combo->addItem(QStringLiteral("[ Todos ]"));
    for (int r = 1; r <= 9; ++r)
        combo->addItem(QString::number(r));
}

QComboBox *musicaCombo(QWidget *parent, const char *name)
{
    auto *combo = new QComboBox(parent);
    combo->setObjectName(QString::fromLatin1(name));
    return combo;
}

QString musicaComboValor(const QComboBox *combo)
{
    return combo->currentIndex() <= 0 && combo->itemText(0).startsWith(u'[') ? QString() : combo->currentText();
}

QString musicaChave(const TLookupComboBox *combo)
{
    const TVariant v = combo->Valor();
    return v.isNullOrUnassigned() ? QString() : v.toString();
}

} // namespace

// ---- interval frame ----

TFrameIntervaloMusica::TFrameIntervaloMusica(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("FrameIntervalo"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    EditDias = new QSpinBox(this);
    EditDias->setObjectName(QStringLiteral("EditDias"));
    EditDias->setRange(0, 9999);
    EditHoras = new QSpinBox(this);
    EditHoras->setObjectName(QStringLiteral("EditHoras"));
    EditHoras->setRange(0, 23);
    layout->addWidget(new QLabel(QStringLiteral("Dias"), this));
    layout->addWidget(EditDias);
    layout->addWidget(new QLabel(QStringLiteral("Horas"), this));
    layout->addWidget(EditHoras);
    layout->addStretch();
}

int TFrameIntervaloMusica::Intervalo() const
{
    return MusicaRegras::Intervalo(EditDias->value(), EditHoras->value());
}

void TFrameIntervaloMusica::SetIntervalo(int horas)
{
    EditDias->setValue(MusicaRegras::IntervaloDias(horas));
    EditHoras->setValue(MusicaRegras::IntervaloHoras(horas));
}

// ---- colours ----

TMusicaGridViewStyles::TMusicaGridViewStyles(QString arquivo, QString disponivel, QObject *parent)
    : QStyledItemDelegate(parent), m_arquivo(std::move(arquivo)), m_disponivel(std::move(disponivel))
{}

namespace {

// The colour of a recorded or schedulable song's row; invalid for any other song.
QColor corDaMusica(const TDataSet *ds, int record, const QString &campoArquivo, const QString &campoDisponivel)
{
    if (!ds || record < 0 || !ds->FindField(campoArquivo) || !ds->FindField(campoDisponivel))
        return {};
    const QString arquivo = ds->ValueAt(record, ds->FieldByName(campoArquivo)).toString();
    const TVariant disponivel = ds->ValueAt(record, ds->FieldByName(campoDisponivel));
    const MusicaRegras::TEstiloMusica estilo = MusicaRegras::EstiloMusica(
        arquivo, disponivel.isNullOrUnassigned() ? QStringLiteral("0") : disponivel.toString());
    if (estilo == MusicaRegras::emNormal)
        return {};
    const char *cor = estilo == MusicaRegras::emGravada ? "COR_MUSICA_GRAVADA" : "COR_MUSICA_PROGRAMAVEL";
    const TParamManager &p = GetParamManager();
    const int numero = p.HasParam(QString::fromLatin1(cor)) ? p.GetParamValue(QString::fromLatin1(cor)).toInt() : 0;
    // An unset colour (black) still tells recorded songs apart: they get the default accent.
    return numero != 0 ? TBotaoCor::DeNumero(numero)
                       : (estilo == MusicaRegras::emGravada ? QColor(0, 0, 160) : QColor(0, 120, 0));
}

} // namespace

void TMusicaGridViewStyles::Aplicar(TGridView &grid, const QString &arquivo, const QString &disponivel)
{
    // The colour is the cell's style: the grid's own painting (masks, readable colours on any
    // skin, selection) stays, where a delegate of its own replaced it.
    TGridView *g = &grid;
    grid.Model().EstiloCelula = [g, arquivo, disponivel](int record, int, int role) -> QVariant {
        if (role != Qt::ForegroundRole)
            return {};
        const QColor cor = corDaMusica(g->DataSet(), record, arquivo, disponivel);
        return cor.isValid() ? QVariant(QBrush(cor)) : QVariant();
    };
}

void TMusicaGridViewStyles::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    const auto *model = qobject_cast<const TGridModel *>(index.model());
    TDataSet *ds = model && model->Controller() ? model->Controller()->DataSet() : nullptr;
    const QColor cor = corDaMusica(ds, model ? model->RecordOf(index) : -1, m_arquivo, m_disponivel);
    if (cor.isValid())
        option->palette.setColor(QPalette::Text, cor);
}

// ---- song edit form ----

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
    EditInterprete = musicaCombo(grupoMusica, "EditInterprete");
    EditInterprete->setEditable(true);
    EditInterprete->setInsertPolicy(QComboBox::NoInsert);
    EditInterprete->setMinimumWidth(300);
    EditNome = musicaEdit(grupoMusica, "EditNome", 300);
    FrameEstilo = musicaLookup(grupoMusica, "FrameEstilo", TEstiloModule::staticMetaObject);
    FrameOrigem = musicaLookup(grupoMusica, "FrameOrigem", TOrigemModule::staticMetaObject);
    FrameGravadora = musicaLookup(grupoMusica, "FrameGravadora", TGravadoraModule::staticMetaObject);
    FrameHorasExecucao = musicaLookup(grupoMusica, "FrameHorasExecucao", THorasExecModule::staticMetaObject);
    EditCadastradoEm = musicaEdit(grupoMusica, "EditCadastradoEm", 140);
    EditCadastradoEm->setReadOnly(true);
    EditTempo = musicaEdit(grupoMusica, "EditTempo", 100);
    EditTempo->setPlaceholderText(QStringLiteral("hh:mm:ss"));
    EditIntroducao = musicaEdit(grupoMusica, "EditIntroducao", 100);
    ComboRitmo = musicaCombo(grupoMusica, "ComboRitmo");
    EditAno = musicaEdit(grupoMusica, "EditAno", 60);
    EditAno->setInputMask(QStringLiteral("0000;_"));
    ComboVocal = musicaCombo(grupoMusica, "ComboVocal");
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
    EditCodigoCD = musicaEdit(GroupCD, "EditCodigoCD", 100);
    EditDisco = musicaEdit(GroupCD, "EditDisco", 50);
    EditFaixa = musicaEdit(GroupCD, "EditFaixa", 50);
    EditCDInterprete = musicaEdit(GroupCD, "EditCDInterprete");
    EditCDTitulo = musicaEdit(GroupCD, "EditCDTitulo");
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
    EditAutor = musicaEdit(TabInformacoes, "EditAutor", 300);
    MemoComentarios = new QPlainTextEdit(TabInformacoes);
    MemoComentarios->setObjectName(QStringLiteral("MemoComentarios"));
    fi->addRow(QStringLiteral("Autor(es):"), EditAutor);
    fi->addRow(QStringLiteral("Comentários:"), MemoComentarios);
    const auto codigos = [this, fi](const QString &titulo, const char *ecad, const char *iso, const QString &rotuloIso,
                                    const QString &exemplo) {
        auto *box = new QGroupBox(titulo, TabInformacoes);
        auto *f = new QFormLayout(box);
        f->addRow(QStringLiteral("Código ECAD:"), musicaEdit(box, ecad, 120));
        auto *linha = new QHBoxLayout;
        linha->addWidget(musicaEdit(box, iso, 140));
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
    PageControl->insertTab(PageControl->count() - (TabHistorico ? 1 : 0), TabHistoricoMusica,
                           QStringLiteral("Histórico"));
    // The listener requests, before the history.
    TabPedidos = new TFramePedidosMusica(PageControl);
    PageControl->insertTab(PageControl->indexOf(TabHistoricoMusica), TabPedidos, QStringLiteral("Pedidos"));
    connect(PageControl, &QTabWidget::currentChanged, this, &TFormMusicaMan::paginaMudou);
    resize(640, 640);
}

TMusicaDM *TFormMusicaMan::Musica() const
{
    return qobject_cast<TMusicaDM *>(DataModule());
}

void TFormMusicaMan::SetDataModule(TCustomDM *value)
{
    TFormBaseEditDx::SetDataModule(value);
    TMusicaDM *dm = Musica();
    if (!dm)
        return;
    auto *interpretes = GetLookup().Obter<TDmInterprete>();
    interpretes->OpenLookups();
    for (int i = 0; i < interpretes->cds->RecordCount(); ++i)
        EditInterprete->addItem(
            interpretes->cds->ValueAt(i, interpretes->cds->FieldByName(QStringLiteral("INTERPRETE"))).toString());
    // The list's first performer is no choice: the edit shows the song's own performer (none
    // for a new song), bound once the list is filled.
    EditInterprete->setCurrentIndex(-1);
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
    new TEditBinding(findChild<QLineEdit *>(QStringLiteral("EditEcadObra")), DataSource,
                     QStringLiteral("CODIGO_ECAD_OBRA_MUSICAL"));
    new TEditBinding(findChild<QLineEdit *>(QStringLiteral("EditIswc")), DataSource,
                     QStringLiteral("CODIGO_ISWC_OBRA_MUSICAL"));
    new TEditBinding(findChild<QLineEdit *>(QStringLiteral("EditEcadFonograma")), DataSource,
                     QStringLiteral("CODIGO_ECAD_FONOGRAMA"));
    new TEditBinding(findChild<QLineEdit *>(QStringLiteral("EditIsrc")), DataSource,
                     QStringLiteral("CODIGO_ISRC_FONOGRAMA"));
    GridDisponiveis->setModel(new TDataSetModel(dm->cdsGruposDisponiveis, GridDisponiveis));
    GridSelecionados->setModel(new TDataSetModel(dm->cdsGruposMusica, GridSelecionados));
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
        if (m_lendoArquivo || m_leituraPendente || !campo || !isVisible()
            || (campo->FieldName() != u"ARQUIVO" && campo->FieldName() != u"CAMINHO"))
            return;
        m_leituraPendente = true;
        QTimer::singleShot(0, this, [this] {
            m_leituraPendente = false;
            ExecutarNaTela([this] { LerArquivoAudio(); });
        });
    });
}

bool TFormMusicaMan::LerArquivoAudio()
{
    TMusicaDM *dm = Musica();
    if (!dm || SomenteLeitura())
        return false;
    m_lendoArquivo = true;
    const auto fim = qScopeGuard([this] { m_lendoArquivo = false; });
    if (!dm->LerArquivoAudio())
        return false;
    EditTempo->setText(dm->cdsMusica->FieldByName(QStringLiteral("TEMPO")).DisplayText());
    return true;
}

QString TFormMusicaMan::TituloHistorico() const
{
    const TQueryDataSet &m = *Musica()->cdsMusica;
    return QStringLiteral("Histórico de Programação: %1 - %2")
        .arg(m.FieldByName(QStringLiteral("INTERPRETE")).AsString(), m.FieldByName(QStringLiteral("NOME")).AsString());
}

void TFormMusicaMan::ImprimirHistorico()
{
    auto *historico = TabHistoricoMusica->findChild<TGridView *>();
    IPrintControl *impressao = historico ? PrintControl::CriarParaGrid(this, *historico, false) : nullptr;
    if (!impressao)
        throw EValidationError(QStringLiteral("A impressão não está disponível."));
    impressao->PrintPreview(TituloHistorico());
}

void TFormMusicaMan::FormShow()
{
    TFormBaseEditDx::FormShow();
    TMusicaDM *dm = Musica();
    if (!dm)
        return;
    TQueryDataSet &m = *dm->cdsMusica;
    GroupCD->setVisible(!m.FieldByName(QStringLiteral("CDS_ID")).IsNull());
    const auto faixa = MusicaRegras::LerFaixaCD(m.FieldByName(QStringLiteral("FAIXACD")).AsString());
    EditDisco->setText(faixa ? QString::number(faixa->disco) : QString());
    EditFaixa->setText(faixa ? QString::number(faixa->faixa) : QString());
    FrameIntervalo->SetIntervalo(int(m.FieldByName(QStringLiteral("INTERVALO")).AsInteger()));
    EditTempo->setText(m.FieldByName(QStringLiteral("TEMPO")).DisplayText());
    atualizarBotoesGrupo();
    GetIntegracaoFactory().ConfigurarFormMusicaMan(*this);
}

void TFormMusicaMan::Validar()
{
    TFormBaseEditDx::Validar();
    TQueryDataSet &m = *Musica()->cdsMusica;
    if (m.State() != TDataSetState::dsEdit && m.State() != TDataSetState::dsInsert)
        m.Edit();
    if (!GroupCD->isHidden()) {
        QString faixa;
        try {
            faixa = MusicaRegras::FormatarFaixaCD(EditDisco->text(), EditFaixa->text());
        } catch (const EValidationError &e) {
            throw EValidationError(e.message(),
                                   e.message().startsWith(QStringLiteral("Disco")) ? EditDisco : EditFaixa);
        }
        m.FieldByName(QStringLiteral("FAIXACD")).SetAsString(faixa);
    }
    if (!EditTempo->text().trimmed().isEmpty())
        m.FieldByName(QStringLiteral("TEMPO")).SetText(EditTempo->text());
    m.FieldByName(QStringLiteral("INTERVALO")).SetAsInteger(FrameIntervalo->Intervalo());
}

bool TFormMusicaMan::AplicarAtualizacoes()
{
    if (!TFormBaseEditDx::AplicarAtualizacoes())
        return false;
    TMusicaDM *dm = Musica();
    // The song is stored; its links follow. A refused link aborts the save (the data layer
    // shows the server's message).
    return !dm->GruposAbertos() || dm->cdsGruposMusica->ApplyUpdates(0) == 0;
}

void TFormMusicaMan::FormClose(bool &liberar)
{
    TFormBaseEditDx::FormClose(liberar);
    if (TMusicaDM *dm = Musica()) {
        dm->cdsGruposMusica->Close();
        dm->cdsGruposDisponiveis->Close();
    }
}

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
                m_mudandoPagina = true;
                const auto fim = qScopeGuard([this] { m_mudandoPagina = false; });
                GravarEContinuar();
            }
            if (!dm->GruposAbertos())
                dm->AbrirGrupos();
            atualizarBotoesGrupo();
        } else if (pagina == TabHistoricoMusica) {
            dm->CarregarHistoricoMusica();
        }
    });
}

void TFormMusicaMan::atualizarBotoesGrupo()
{
    TMusicaDM *dm = Musica();
    const bool abertos = dm && dm->GruposAbertos() && !SomenteLeitura();
    ButtonAdicionarGrupo->setEnabled(abertos && dm->cdsGruposDisponiveis->RecordCount() > 0);
    ButtonRemoverGrupo->setEnabled(abertos && dm->cdsGruposMusica->RecordCount() > 0);
}

void TFormMusicaMan::AdicionarGrupo()
{
    const QModelIndexList linhas =
        GridDisponiveis->selectionModel() ? GridDisponiveis->selectionModel()->selectedRows() : QModelIndexList();
    if (linhas.isEmpty())
        throw EValidationError(QStringLiteral("Você precisa selecionar um grupo!"));
    TMusicaDM *dm = Musica();
    dm->cdsGruposDisponiveis->SetRecNo(linhas.first().row() + 1);
    dm->AdicionarGrupo();
    atualizarBotoesGrupo();
}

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
    TQueryDataSet &m = *Musica()->cdsMusica;
    const QUrl url = MusicaRegras::UrlConsultaEcad(musicaTextoParam("ECAD_URL_CONSULTA"),
                                                   m.FieldByName(QStringLiteral("NOME")).AsString(),
                                                   m.FieldByName(QStringLiteral("INTERPRETE")).AsString());
    TShellUtils::Executar(url.toString(QUrl::FullyEncoded));
    GetAnalytics().TrackEvent(QStringLiteral("Musical"), QStringLiteral("ECAD Consultado"));
}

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
    form->SetDataModule(&cds);
    if (!form->Editar(true))
        return;
    if (m.State() != TDataSetState::dsEdit && m.State() != TDataSetState::dsInsert)
        m.Edit();
    for (const auto &[campo, doCd] :
         {std::pair{"CODIGOCD", "CODIGO"}, std::pair{"CD_INTERPRETE", "INTERPRETE"}, std::pair{"CD_TITULO", "TITULO"}})
        m.FieldByName(QString::fromLatin1(campo))
            .SetAsString(cds.cdsCD->FieldByName(QString::fromLatin1(doCd)).AsString());
}

// ---- multiple edit dialog ----

TFormMusicaEdicaoMultipla::TFormMusicaEdicaoMultipla(QWidget *owner) : TFormBaseDialog(owner)
{
    setObjectName(QStringLiteral("TFormMusicaEdicaoMultipla"));
    setWindowTitle(QStringLiteral("Edição Múltipla de Músicas"));
    TLookup &l = GetLookup();
    ComboEstilo = musicaFiltroLookup(TabDetalhes, "ComboEstilo", *l.Obter<TDmEstilo>()->cdsEstilo);
    ComboOrigem = musicaFiltroLookup(TabDetalhes, "ComboOrigem", *l.Obter<TDmOrigem>()->cdsOrigem);
    ComboGravadora = musicaFiltroLookup(TabDetalhes, "ComboGravadora", *l.Obter<TDmGravadora>()->cdsGravadora);
    ComboHorasExecucao = musicaFiltroLookup(TabDetalhes, "ComboHorasExecucao", *l.Obter<THorasExecDM>()->cdsHorasExec);
    ComboRitmo = musicaCombo(TabDetalhes, "ComboRitmo");
    ComboRitmo->addItem(QString());
    musicaRitmos(ComboRitmo, false);
    ComboAno = musicaCombo(TabDetalhes, "ComboAno");
    ComboAno->addItem(QString());
    musicaAnos(ComboAno, false);
    ComboSexo = musicaCombo(TabDetalhes, "ComboSexo");
    ComboSexo->addItem(QString());
    ComboSexo->addItem(QStringLiteral("Feminino"), QStringLiteral("F"));
    ComboSexo->addItem(QStringLiteral("Masculino"), QStringLiteral("M"));
    FrameIntervalo = new TFrameIntervaloMusica(TabDetalhes);
    CheckProgramavel = new QCheckBox(TabDetalhes);
    CheckProgramavel->setObjectName(QStringLiteral("CheckProgramavel"));
    CheckProgramavel->setTristate(true);
    CheckProgramavel->setCheckState(Qt::PartiallyChecked);
    ListaGrupos = new QListWidget(TabDetalhes);
    ListaGrupos->setObjectName(QStringLiteral("ListaGrupos"));
    auto *grupos = l.Obter<TDMGrupoMusical>();
    grupos->OpenLookups();
    TQueryDataSet &g = *grupos->cdsGrupoMusical;
    for (int i = 0; i < g.RecordCount(); ++i) {
        auto *item =
            new QListWidgetItem(g.ValueAt(i, g.FieldByName(QStringLiteral("DESCRICAO"))).toString(), ListaGrupos);
        item->setData(Qt::UserRole, g.ValueAt(i, g.FieldByName(QStringLiteral("CODIGO"))).toString());
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    ListaGrupos->sortItems();
    CheckRemoverGrupos = new QCheckBox(QStringLiteral("Remover grupos já existentes"), TabDetalhes);
    CheckRemoverGrupos->setObjectName(QStringLiteral("CheckRemoverGrupos"));
    LayoutDetalhes->addRow(QStringLiteral("Estilo:"), ComboEstilo);
    LayoutDetalhes->addRow(QStringLiteral("Origem:"), ComboOrigem);
    LayoutDetalhes->addRow(QStringLiteral("Gravadora:"), ComboGravadora);
    LayoutDetalhes->addRow(QStringLiteral("Horas de Execução:"), ComboHorasExecucao);
    LayoutDetalhes->addRow(QStringLiteral("Ritmo:"), ComboRitmo);
    LayoutDetalhes->addRow(QStringLiteral("Ano:"), ComboAno);
    LayoutDetalhes->addRow(QStringLiteral("Sexo:"), ComboSexo);
    LayoutDetalhes->addRow(QStringLiteral("Intervalo Mínimo de Execução"), FrameIntervalo);
    LayoutDetalhes->addRow(QStringLiteral("Programável:"), CheckProgramavel);
    LayoutDetalhes->addRow(new QLabel(QStringLiteral("Grupos Musicais"), TabDetalhes));
    LayoutDetalhes->addRow(ListaGrupos);
    LayoutDetalhes->addRow(CheckRemoverGrupos);
    resize(460, 560);
}

void TFormMusicaEdicaoMultipla::ObterParamDaMusica(TMusicaParam *Param)
{
    ORBENTA_ASSERT(Param);
    m_param = Param;
}

void TFormMusicaEdicaoMultipla::Confirmar()
{
    ORBENTA_ASSERT(m_param);
    TMusicaParam &p = *m_param;
    p.Estilo = musicaChave(ComboEstilo);
    p.Origem = musicaChave(ComboOrigem);
    p.Gravadora = musicaChave(ComboGravadora);
    p.HoraExecucao = musicaChave(ComboHorasExecucao);
    p.Sexo = ComboSexo->currentData().toString();
    p.Ritmo = ComboRitmo->currentText().toInt();
    p.Ano = ComboAno->currentText().toInt();
    p.IntervaloExecucao = FrameIntervalo->Intervalo();
    p.Programavel = CheckProgramavel->checkState() == Qt::PartiallyChecked
                        ? QString()
                        : (CheckProgramavel->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    QStringList grupos;
    for (int i = 0; i < ListaGrupos->count(); ++i)
        if (ListaGrupos->item(i)->checkState() == Qt::Checked)
            grupos << ListaGrupos->item(i)->data(Qt::UserRole).toString();
    p.GruposMusicais = grupos.join(u',');
    p.RemoverGruposMusicais = CheckRemoverGrupos->isChecked();
    TFormBaseDialog::Confirmar();
}

// ---- songs consult ----

TFormMusicaCon::TFormMusicaCon(QWidget *parent) : TFormBaseConsultaCadastro(parent)
{
    setObjectName(QStringLiteral("TFormMusicaCon"));
    setWindowTitle(QStringLiteral("Músicas"));
    GetAutorizacao().CheckPermission(QString::number(MusicaDireitos::CadastroMusicas), GetParamManager().CompanyID());
    m_dm = new TMusicaDM(this);
    TLookup &l = GetLookup();
    // The filters in two rows beside the search box.
    auto *area = new QWidget(LayoutControlFiltros);
    area->setObjectName(QStringLiteral("PanelFiltrosMusica"));
    auto *grade = new QGridLayout(area);
    grade->setContentsMargins(0, 0, 0, 0);
    int coluna = 0;
    int linha = 0;
    const auto rotulo = [area, grade, &coluna, &linha](const QString &texto, QWidget *buddy,
                                                       QWidget *segundo = nullptr) {
        auto *label = new QLabel(texto, area);
        label->setBuddy(buddy);
        grade->addWidget(label, linha, coluna);
        if (segundo) {
            auto *par = new QHBoxLayout;
            par->addWidget(buddy);
            par->addWidget(segundo);
            grade->addLayout(par, linha, coluna + 1);
        } else {
            grade->addWidget(buddy, linha, coluna + 1);
        }
        coluna += 2;
        if (coluna >= 10) {
            coluna = 0;
            ++linha;
        }
    };
    ComboGravadora = musicaFiltroLookup(area, "ComboGravadora", *l.Obter<TDmGravadora>()->cdsGravadora);
    ComboGrupo = musicaFiltroLookup(area, "ComboGrupo", *l.Obter<TDMGrupoMusical>()->cdsGrupoMusical);
    ComboEstilo = musicaFiltroLookup(area, "ComboEstilo", *l.Obter<TDmEstilo>()->cdsEstilo);
    ComboOrigem = musicaFiltroLookup(area, "ComboOrigem", *l.Obter<TDmOrigem>()->cdsOrigem);
    ComboAnoInicio = musicaCombo(area, "ComboAnoInicio");
    ComboAnoFim = musicaCombo(area, "ComboAnoFim");
    musicaAnos(ComboAnoInicio, true);
    musicaAnos(ComboAnoFim, true);
    ComboRitmoInicio = musicaCombo(area, "ComboRitmoInicio");
    ComboRitmoFim = musicaCombo(area, "ComboRitmoFim");
    musicaRitmos(ComboRitmoInicio, true);
    musicaRitmos(ComboRitmoFim, true);
    ComboProgramaveis = musicaCombo(area, "ComboProgramaveis");
    ComboGravadas = musicaCombo(area, "ComboGravadas");
    for (QComboBox *c : {ComboProgramaveis, ComboGravadas})
        c->addItems({QStringLiteral("[ Todos ]"), QStringLiteral("Sim"), QStringLiteral("Não")});
    CheckOuvintes = new QCheckBox(QStringLiteral("Cadastradas no Pedido Musical"), area);
    CheckOuvintes->setObjectName(QStringLiteral("CheckOuvintes"));
    CheckExcluidas = new QCheckBox(QStringLiteral("Excluídas"), area);
    CheckExcluidas->setObjectName(QStringLiteral("CheckExcluidas"));
    rotulo(QStringLiteral("Gra&vadora:"), ComboGravadora);
    rotulo(QStringLiteral("Gr&upo:"), ComboGrupo);
    rotulo(QStringLiteral("&Estilo:"), ComboEstilo);
    rotulo(QStringLiteral("&Origem:"), ComboOrigem);
    rotulo(QStringLiteral("&Anos:"), ComboAnoInicio, ComboAnoFim);
    rotulo(QStringLiteral("&Ritmo:"), ComboRitmoInicio, ComboRitmoFim);
    rotulo(QStringLiteral("&Programáveis:"), ComboProgramaveis);
    rotulo(QStringLiteral("&Gravadas:"), ComboGravadas);
    grade->addWidget(CheckOuvintes, linha, coluna, 1, 2);
    grade->addWidget(CheckExcluidas, linha, coluna + 2, 1, 2);
    LayoutFiltros->addWidget(area);
    CheckOuvintes->setVisible(musicaParamLigado("MusicasSeparadasOuvintes"));
    Editor = this;
    // A station's catalogue is large: the consult lists songs when the user searches.
    PesquisarOnShow = false;
    SetDataSet(m_dm->cdsMusica);
    TMusicaGridViewStyles::Aplicar(*Grid, QStringLiteral("ARQUIVO"), QStringLiteral("DISPONIVEL"));
    // "Reproduzir" plays the one selected song with the system's player.
    ActionReproduzir = new QAction(QStringLiteral("Reproduzir"), this);
    ActionReproduzir->setObjectName(QStringLiteral("ActionReproduzir"));
    ActionReproduzir->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
    BarraFerramentas->addAction(ActionReproduzir);
    connect(ActionReproduzir, &QAction::triggered, this, [this] { executar([this] { Reproduzir(); }); });
    const auto atualizar = [this] { ActionReproduzir->setEnabled(!MusicaSelecionada().isEmpty()); };
    connect(Grid, &TGridView::focusedRecordChanged, this, atualizar);
    connect(m_dm->cdsMusica, &TDataSet::dataSetChanged, this, atualizar);
    connect(Grid->View().selectionModel(), &QItemSelectionModel::selectionChanged, this, atualizar);
    atualizar();
}

QString TFormMusicaCon::MusicaSelecionada() const
{
    TQueryDataSet &ds = *m_dm->cdsMusica;
    if (!ds.Active())
        return {};
    const std::vector<int> linhas = Grid->SelectedRecords();
    // One song: the one selected, or the focused one when nothing is selected.
    const int linha = linhas.size() == 1 ? linhas.front() : (linhas.empty() ? Grid->FocusedRecord() : -1);
    if (linha < 0 || linha >= ds.RecordCount())
        return {};
    return ds.ValueAt(linha, ds.FieldByName(QStringLiteral("CODIGO"))).toString();
}

void TFormMusicaCon::Reproduzir()
{
    const QString codigo = MusicaSelecionada();
    if (codigo.isEmpty())
        return;
    // As the editor's song search plays: the song read by its key into a module of its own, so
    // the consult's rows stay as they are.
    if (!m_player)
        m_player = new TMusicaDM(this);
    m_player->Reproduzir(codigo);
}

void TFormMusicaCon::FiltroPadrao()
{
    TFormBaseConsultaCadastro::FiltroPadrao();
    for (TLookupComboBox *c : {ComboGravadora, ComboGrupo, ComboEstilo, ComboOrigem})
        c->Limpar();
    for (QComboBox *c :
         {ComboAnoInicio, ComboAnoFim, ComboRitmoInicio, ComboRitmoFim, ComboProgramaveis, ComboGravadas})
        c->setCurrentIndex(0);
    CheckOuvintes->setChecked(false);
    CheckExcluidas->setChecked(false);
}

void TFormMusicaCon::AplicarFiltros()
{
    TFormBaseConsultaCadastro::AplicarFiltros();
    TFiltrosMusica f;
    if (!CheckOuvintes->isHidden())
        f.cadastradasOuvintes = CheckOuvintes->isChecked();
    f.anoInicio = musicaComboValor(ComboAnoInicio);
    f.anoFim = musicaComboValor(ComboAnoFim);
    f.ritmoInicio = musicaComboValor(ComboRitmoInicio).toInt();
    f.ritmoFim = musicaComboValor(ComboRitmoFim).toInt();
    f.gravadora = musicaChave(ComboGravadora);
    f.grupo = musicaChave(ComboGrupo);
    f.estilo = musicaChave(ComboEstilo);
    f.origem = musicaChave(ComboOrigem);
    f.programaveis = TFiltrosMusica::TSimNao(ComboProgramaveis->currentIndex());
    f.gravadas = TFiltrosMusica::TSimNao(ComboGravadas->currentIndex());
    f.excluidas = CheckExcluidas->isChecked();
    AplicarFiltrosMusica(*m_dm, f);
}

void TFormMusicaCon::Editar()
{
    if (Grid->SelectedRecords().size() >= 2) {
        executar([this] { EditarSelecionadas(); });
        return;
    }
    TFormBaseConsultaCadastro::Editar();
}

bool TFormMusicaCon::EditarSelecionadas()
{
    const std::vector<int> linhas = Grid->SelectedRecords();
    if (!::Confirmar(QStringLiteral("Deseja realmente editar todas as músicas selecionadas?")))
        return false;
    TMusicaParam param;
    TFormMusicaEdicaoMultipla dialogo(this);
    dialogo.ObterParamDaMusica(&param);
    if (dialogo.exec() != mrOk)
        return false;
    TQueryDataSet &ds = *m_dm->cdsMusica;
    QStringList codigos;
    for (int linha : linhas)
        codigos << ds.ValueAt(linha, ds.FieldByName(QStringLiteral("CODIGO"))).toString();
    // The list shows the songs as the server keeps them now, not what the grid had drawn, with
    // the place and the selection kept.
    ExecutarComCursorEspera([&] {
        GridUtils::ExecutarMantendoPosicaoGrid(*Grid, [&] {
            EditarMusicas(*m_dm, codigos, param);
            if (ds.Active() && ds.CanRefresh())
                ds.Refresh();
        });
    });
    return true;
}

void TFormMusicaCon::AbrirPerfil(const QString &Grupo, const QString &Estilo, const QString &Origem,
                                 const QString &AnoIni, const QString &AnoFim, int RitmoIni, int RitmoFim,
                                 bool Gravadas)
{
    FiltroPadrao();
    ComboGrupo->SetValor(Grupo.isEmpty() ? TVariant::null() : TVariant(Grupo));
    ComboEstilo->SetValor(Estilo.isEmpty() ? TVariant::null() : TVariant(Estilo));
    ComboOrigem->SetValor(Origem.isEmpty() ? TVariant::null() : TVariant(Origem));
    const auto escolher = [](QComboBox *combo, const QString &texto) {
        const int i = texto.isEmpty() ? 0 : combo->findText(texto);
        combo->setCurrentIndex(i < 0 ? 0 : i);
    };
    escolher(ComboAnoInicio, AnoIni);
    escolher(ComboAnoFim, AnoFim);
    escolher(ComboRitmoInicio, RitmoIni > 0 ? QString::number(RitmoIni) : QString());
    escolher(ComboRitmoFim, RitmoFim > 0 ? QString::number(RitmoFim) : QString());
    ComboGravadas->setCurrentIndex(Gravadas ? 1 : 0);
    ComboProgramaveis->setCurrentIndex(1);
    FiltroPadraoOnShow = false;
    PesquisarOnShow = true;
    ExecutarModal();
}

bool TFormMusicaCon::Novo(TQueryDataSet &)
{
    // A new song before any search: the data set opens empty to take it.
    if (!m_dm->cdsMusica->Active())
        m_dm->cdsMusica->OpenEmpty();
    auto *form = new TFormMusicaMan(this);
    form->SetDataModule(m_dm);
    return form->Novo(true);
}

bool TFormMusicaCon::Editar(TQueryDataSet &)
{
    auto *form = new TFormMusicaMan(this);
    form->SetDataModule(m_dm);
    return form->Editar(true);
}

// ---- song picker ----

TFormPesquisaMusica::TFormPesquisaMusica(QWidget *parent) : TFormBaseConsultaCadastro(parent)
{
    setObjectName(QStringLiteral("TFormPesquisaMusica"));
    setWindowTitle(QStringLiteral("Pesquisa de Música"));
    m_dm = new TMusicaDM(this);
    m_maisPedidas = new TDmPedidoMusicalMaisPedidas(this);
    SetDataSet(m_dm->cdsPesquisaMusica);
    // A picker: only the search and the choice (and a new song where the station allows it).
    for (QAction *a : {ActionEditar, ActionExcluir})
        if (a) {
            a->setVisible(false);
            a->setEnabled(false);
        }
    configurarNovo();
    TMusicaGridViewStyles::Aplicar(*Grid, QStringLiteral("ARQUIVO"), QStringLiteral("DISPONIVEL"));
}

void TFormPesquisaMusica::configurarNovo()
{
    const bool permitido = musicaParamLigado("CADASTRO_MUSICA_OUVINTES");
    ActionNovo->setVisible(permitido);
    ActionNovo->setEnabled(permitido);
}

void TFormPesquisaMusica::Novo()
{
    if (!musicaParamLigado("CADASTRO_MUSICA_OUVINTES"))
        return;
    TQueryDataSet &musica = *m_dm->cdsMusica;
    musica.Close();
    musica.OpenEmpty();
    auto *form = new TFormMusicaNovaOuvintes(this);
    form->SetDataModule(m_dm);
    if (!form->Novo(true))
        return;
    Codigo = CampoDe(musica, "CODIGO").AsString();
    Interprete = CampoDe(musica, "INTERPRETE").AsString();
    Nome = CampoDe(musica, "NOME").AsString();
    m_novaEscolhida = true;
    if (Selecionando())
        Fechar(mrOk);
}

namespace {

QPointer<TFormPesquisaMusica> &pesquisaMusicaInstancia()
{
    static QPointer<TFormPesquisaMusica> instancia;
    return instancia;
}

} // namespace

TFormPesquisaMusica *TFormPesquisaMusica::Instancia()
{
    QPointer<TFormPesquisaMusica> &instancia = pesquisaMusicaInstancia();
    if (!instancia)
        instancia = new TFormPesquisaMusica(nullptr);
    return instancia;
}

void TFormPesquisaMusica::Liberar()
{
    delete pesquisaMusicaInstancia().data();
}

bool TFormPesquisaMusica::Selecionar()
{
    return Selecionar(tpGeral);
}

bool TFormPesquisaMusica::Selecionar(TTipoPesquisa TipoPesquisa)
{
    if (TipoPesquisa != m_tipo)
        m_dm->cdsPesquisaMusica->Close();
    m_tipo = TipoPesquisa;
    Codigo.clear();
    Interprete.clear();
    Nome.clear();
    m_novaEscolhida = false;
    configurarNovo();
    if (m_tipo == tpPedidoMusical) {
        m_maisPedidas->Abrir(500);
        mostrarNaGrade(m_maisPedidas->cdsMaisPedidas);
    }
    const auto voltar = qScopeGuard([this] { AntesDePesquisar(); });
    if (!TFormBaseConsultaCadastro::Selecionar())
        return false;
    // A song just registered here is the choice.
    if (m_novaEscolhida)
        return !Codigo.isEmpty();
    // The chosen row: of the most requested songs while they are shown, else of the results.
    TQueryDataSet &lista = *m_maisPedidas->cdsMaisPedidas;
    TQueryDataSet &ds = lista.Active() && !lista.IsEmpty() ? lista : *m_dm->cdsPesquisaMusica;
    Codigo = ds.FieldByName(QStringLiteral("CODIGO")).AsString();
    Interprete = ds.FieldByName(QStringLiteral("INTERPRETE")).AsString();
    Nome = ds.FieldByName(QStringLiteral("NOME")).AsString();
    return !Codigo.isEmpty();
}

void TFormPesquisaMusica::mostrarNaGrade(TQueryDataSet *ds)
{
    if (Grid->DataSet() == ds)
        return;
    Grid->SetDataSet(ds);
    Grid->Controller().CriarColunasDosCampos(Grid->objectName());
    Grid->AplicarColunas();
    Grid->SetHeaderVisible(true);
    Grid->FocarPrimeiraLinha();
}

void TFormPesquisaMusica::AntesDePesquisar()
{
    TFormBaseConsultaCadastro::AntesDePesquisar();
    // A search shows its own results again.
    if (m_maisPedidas->cdsMaisPedidas->Active()) {
        mostrarNaGrade(m_dm->cdsPesquisaMusica);
        m_maisPedidas->cdsMaisPedidas->Close();
    }
}

void TFormPesquisaMusica::AplicarFiltros()
{
    TFormBaseConsultaCadastro::AplicarFiltros();
    if (m_tipo == tpSemCD)
        m_dm->cdsPesquisaMusica->AddCondition(QStringLiteral("CDS_ID"), qcIsNull);
    else if (m_tipo == tpPedidoMusical)
        m_dm->AdicionarCondicoesPedidoMusical(musicaParamLigado("MusicaGravadaPedidoMusical"));
}
