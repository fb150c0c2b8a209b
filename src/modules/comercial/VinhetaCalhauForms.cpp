/*
 * Implements the consult and edit screens of vignettes and fillers and registers them with the
 * program. Each consult creates its own data module and passes it to the edit form it opens, so
 * both work on the same module; the edit form's SetDataModule then ties the controls to fields by
 * name. A filler's material is picked through a second module that the edit form creates on first
 * use, and its theme list comes from the shared filler module in the lookup.
 * RegistrarVinhetasCalhaus has to run before the main window can open these screens.
 */
#include "VinhetaCalhauForms.h"

#include "CalhauData.h"
#include "ComercialEdicao.h"
#include "MaterialData.h"
#include "MaterialForms.h"
#include "VinhetaData.h"
#include "VinhetaTelas.h"

#include "core/LookupData.h"
#include "core/ModuleManager.h"
#include "ui/controles/EditData.h"
#include "ui/controles/PeriodoFrame.h"
#include "ui/forms/DataBinding.h"
#include "ui/grid/GridView.h"
#include "ui/forms/DataSource.h"
#include "ui/main/BaseMain.h"
#include "ui/main/IntegracaoFactory.h"
#include "ui/main/PrincModulos.h"

#include "base/DateTime.h"
#include "base/Exceptions.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>

namespace {

// The two arrays and CheckDias share one index, Sunday first. An entry here is both the field name
// for the binding and the ending of the check box's object name, so the order must change in all
// of them together.
const char *const vinhetaManDias[7] = {"DOM", "SEG", "TER", "QUA", "QUI", "SEX", "SAB"};
const char *const vinhetaManDiasCaption[7] = {"Dom", "Seg", "Ter", "Qua", "Qui", "Sex", "Sáb"};

TEditData *vinhetaCalhauData(QWidget *parent, const char *nome)
{
    auto *e = new TEditData(parent);
    e->setObjectName(QString::fromLatin1(nome));
    return e;
}

QCheckBox *vinhetaCheck(QWidget *parent, const QString &texto, const char *nome)
{
    auto *c = new QCheckBox(texto, parent);
    c->setObjectName(QString::fromLatin1(nome));
    return c;
}

// The line edit of a combo written into the field when an entry is picked from its list (the
// edit binding hears typing only).
void calhauGravarEscolha(QComboBox *combo, TFormBaseEdit *form, const QString &campo)
{
    // The activated signal comes only from a choice by the user, so refilling the list in
    // preencherTemas does not write to the row. The form is the connection's context object, which
    // ends the connection when the form is destroyed.
    QObject::connect(combo, &QComboBox::activated, form, [combo, form, campo](int index) {
        TDataSet *ds = form->DataSet();
        // A closed dataset or a read-only form must not be written to by a mere pick from the
        // list.
        if (!ds || !ds->Active() || form->SomenteLeitura() || index < 0)
            return;
        // A row being inserted or edited keeps its state; only a browsed row has to be put into
        // edit before the field is written.
        if (ds->State() != TDataSetState::dsEdit && ds->State() != TDataSetState::dsInsert)
            ds->Edit();
        ds->FieldByName(campo).SetAsString(combo->itemText(index));
    });
}

// The time-code columns ("00:00:05.00") made wide enough for their text; a wider layout the
// user stored stays.
void alargarColunasTempo(TGridView &grid, std::initializer_list<const char *> campos)
{
    TGridDataController &c = grid.Controller();
    // The sample text has 11 characters; 12 digits' width of the grid's own font leaves one to
    // spare.
    const int largura = TGridDataController::LarguraColuna(12, grid.fontMetrics().horizontalAdvance(u'0'));
    for (const char *campo : campos)
        if (const int i = c.IndexOfField(QString::fromLatin1(campo)); i >= 0)
            c.Column(i).width = std::max(c.Column(i).width, largura);
    grid.AplicarColunas();
}

} // namespace

// ---- the vignette's edit form ----

TFormVinhetaMan::TFormVinhetaMan(QWidget *owner, bool destruirAoFechar) : TFormBaseEditDx(owner, destruirAoFechar)
{
    setObjectName(QStringLiteral("TFormVinhetaMan"));
    setWindowTitle(QStringLiteral("Vinheta"));
    // The controls are only built and laid out here; they get their fields in SetDataModule.
    QWidget *d = cxTabSheetDetalhes;
    EditDescricao = ComercialLineEdit(d, "EditDescricao");
    EditArquivo = ComercialLineEdit(d, "EditArquivo", 200);
    ButtonReproduzir = new QToolButton(d);
    ButtonReproduzir->setObjectName(QStringLiteral("ButtonReproduzir"));
    ButtonReproduzir->setText(QStringLiteral("Reproduzir"));
    auto *arquivo = new QHBoxLayout;
    arquivo->addWidget(EditArquivo, 1);
    arquivo->addWidget(ButtonReproduzir);
    EditDataInicio = vinhetaCalhauData(d, "EditDataInicio");
    EditDataFim = vinhetaCalhauData(d, "EditDataFim");
    EditHoraInicio = ComercialLineEdit(d, "EditHoraInicio", 80);
    EditHoraFim = ComercialLineEdit(d, "EditHoraFim", 80);
    EditTempo = ComercialLineEdit(d, "EditTempo", 120);
    EditTempo->setPlaceholderText(QStringLiteral("hh:mm:ss.ff"));
    LayoutDetalhes->addRow(QStringLiteral("Descrição:"), EditDescricao);
    LayoutDetalhes->addRow(QStringLiteral("Arquivo:"), arquivo);
    LayoutDetalhes->addRow(QStringLiteral("Data Início:"), EditDataInicio);
    LayoutDetalhes->addRow(QStringLiteral("Data Fim:"), EditDataFim);
    LayoutDetalhes->addRow(QStringLiteral("Hora Início:"), EditHoraInicio);
    LayoutDetalhes->addRow(QStringLiteral("Hora Fim:"), EditHoraFim);
    LayoutDetalhes->addRow(QStringLiteral("Tempo:"), EditTempo);

    GroupPosicionamento = new QGroupBox(QStringLiteral("Tipo de Posicionamento"), d);
    GroupPosicionamento->setObjectName(QStringLiteral("GroupPosicionamento"));
    auto *p = new QHBoxLayout(GroupPosicionamento);
    CheckAbre = vinhetaCheck(GroupPosicionamento, QStringLiteral("Abre Break"), "CheckAbre");
    CheckIntra = vinhetaCheck(GroupPosicionamento, QStringLiteral("Intra Break"), "CheckIntra");
    CheckFecha = vinhetaCheck(GroupPosicionamento, QStringLiteral("Fecha Break"), "CheckFecha");
    for (QCheckBox *c : {CheckAbre, CheckIntra, CheckFecha})
        p->addWidget(c);
    p->addStretch();
    LayoutDetalhes->addRow(GroupPosicionamento);

    GroupDiasSemana = new QGroupBox(QStringLiteral("Dia da Semana"), d);
    GroupDiasSemana->setObjectName(QStringLiteral("GroupDiasSemana"));
    auto *dias = new QHBoxLayout(GroupDiasSemana);
    for (std::size_t i = 0; i < CheckDias.size(); ++i) {
        // The name, such as "CheckDOM", is a temporary that lives until the call returns. That is
        // enough because vinhetaCheck copies it into a QString. The captions are read as UTF-8 for
        // the accent in "Sáb".
        CheckDias[i] =
            vinhetaCheck(GroupDiasSemana, QString::fromUtf8(vinhetaManDiasCaption[i]),
                         QStringLiteral("Check%1").arg(QString::fromLatin1(vinhetaManDias[i])).toLatin1().constData());
        dias->addWidget(CheckDias[i]);
    }
    dias->addStretch();
    LayoutDetalhes->addRow(GroupDiasSemana);

    GroupEOM = new QGroupBox(QStringLiteral("Introdução / EOM"), d);
    GroupEOM->setObjectName(QStringLiteral("GroupEOM"));
    auto *eom = new QFormLayout(GroupEOM);
    EditIntroducao = ComercialLineEdit(GroupEOM, "EditIntroducao", 120);
    EditEOM = ComercialLineEdit(GroupEOM, "EditEOM", 120);
    eom->addRow(QStringLiteral("Introdução:"), EditIntroducao);
    eom->addRow(QStringLiteral("EOM:"), EditEOM);
    LayoutDetalhes->addRow(GroupEOM);

    connect(ButtonReproduzir, &QToolButton::clicked, this, [this] { ExecutarNaTela([this] { Reproduzir(); }); });
    resize(520, 520);
}

void TFormVinhetaMan::SetDataModule(TCustomDM *value)
{
    // The base class goes first because the bindings below hang on DataSource. A module of another
    // type leaves m_dm null and the controls unbound, and Reproduzir then does nothing.
    TFormBaseEditDx::SetDataModule(value);
    m_dm = qobject_cast<TDmVinheta *>(value);
    if (!m_dm)
        return;
    const auto texto = [this](QLineEdit *e, const char *campo) {
        new TEditBinding(e, DataSource, QString::fromLatin1(campo));
    };
    texto(EditDescricao, "DESCRICAO");
    texto(EditArquivo, "ARQUIVO");
    texto(EditHoraInicio, "HORAINICIO");
    texto(EditHoraFim, "HORAFIM");
    texto(EditTempo, "TEMPO");
    texto(EditIntroducao, "INTRODUCAO");
    texto(EditEOM, "EOM");
    new TDateBinding(EditDataInicio, DataSource, QStringLiteral("DATAINICIO"));
    new TDateBinding(EditDataFim, DataSource, QStringLiteral("DATAFIM"));
    new TCheckBinding(CheckAbre, DataSource, QStringLiteral("ABRE"));
    new TCheckBinding(CheckIntra, DataSource, QStringLiteral("INTRA"));
    new TCheckBinding(CheckFecha, DataSource, QStringLiteral("FECHA"));
    // The check box and the field name are paired by index alone.
    for (std::size_t i = 0; i < CheckDias.size(); ++i)
        new TCheckBinding(CheckDias[i], DataSource, QString::fromLatin1(vinhetaManDias[i]));
}

void TFormVinhetaMan::FormShow()
{
    TFormBaseEditDx::FormShow();
    const TIntegracaoFactory &adaptador = GetIntegracaoFactory();
    adaptador.ConfigurarFormVinhetaMan(*this);
    // Set after the adapter has configured the form, so PermiteDefinirEOM has the last word on
    // whether the group shows.
    GroupEOM->setVisible(adaptador.PermiteDefinirEOM());
}

void TFormVinhetaMan::Reproduzir()
{
    if (m_dm)
        m_dm->Reproduzir();
}

// ---- the vignettes' consult ----

TFormVinhetaCon::TFormVinhetaCon(QWidget *parent) : TFormBaseConsultaCadastro(parent)
{
    setObjectName(QStringLiteral("TFormVinhetaCon"));
    setWindowTitle(QStringLiteral("Vinhetas"));
    // The class inherits IEditorCadastro privately, so Novo and Editar are reached through this
    // pointer and not by outside callers.
    Editor = this;
    PesquisarOnShow = true;
    ManFormClass = &TFormVinhetaMan::staticMetaObject;
    // Called in the constructor, this runs the override of this very class, which sets m_dm. The
    // form is the module's QObject parent and destroys it.
    SetDataModule(new TDmVinheta(this));
    ActionConfiguracoes = new QAction(QStringLiteral("Configurações"), this);
    ActionConfiguracoes->setObjectName(QStringLiteral("ActionConfiguracoes"));
    ActionConfiguracoes->setToolTip(QStringLiteral("Configurações"));
    BarraFerramentas->addAction(ActionConfiguracoes);
    connect(ActionConfiguracoes, &QAction::triggered, this,
            [this] { executar([] { TFormVinhetaConfig::Executar(); }); });
}

void TFormVinhetaCon::SetDataModule(TCustomDM *value)
{
    TFormBaseConsultaCadastro::SetDataModule(value);
    if (auto *dm = qobject_cast<TDmVinheta *>(value))
        m_dm = dm;
    // Widened after the base class has taken the module, as the columns are looked up by field
    // name.
    alargarColunasTempo(*Grid, {"TEMPO", "INTRODUCAO", "EOM"});
}

// Novo and Editar open the same form over the consult's own module and differ only in the last
// argument, true for a new row. The dataset passed in is not used.
bool TFormVinhetaCon::Novo(TQueryDataSet &)
{
    return AbrirEdicaoCadastro<TFormVinhetaMan>(this, m_dm, true);
}

bool TFormVinhetaCon::Editar(TQueryDataSet &)
{
    return AbrirEdicaoCadastro<TFormVinhetaMan>(this, m_dm, false);
}

// ---- the filler's edit form ----

TFormCalhauMan::TFormCalhauMan(QWidget *owner, bool destruirAoFechar) : TFormBaseEditDx(owner, destruirAoFechar)
{
    setObjectName(QStringLiteral("TFormCalhauMan"));
    setWindowTitle(QStringLiteral("Calhaus"));
    // This form fills only the details sheet, so the tabs are hidden.
    PageControl->tabBar()->hide();
    QWidget *d = cxTabSheetDetalhes;
    EditDataInicio = vinhetaCalhauData(d, "EditDataInicio");
    EditDataFim = vinhetaCalhauData(d, "EditDataFim");
    EditMaterial = ComercialLineEdit(d, "EditMaterial");
    // The description is not typed: SelecionarMaterial writes it together with the material's code
    // and time, so the three stay in step.
    EditMaterial->setReadOnly(true);
    ButtonMaterial = new QPushButton(QStringLiteral("..."), d);
    ButtonMaterial->setObjectName(QStringLiteral("ButtonMaterial"));
    ButtonMaterial->setFixedWidth(32);
    auto *material = new QHBoxLayout;
    material->addWidget(EditMaterial, 1);
    material->addWidget(ButtonMaterial);
    ComboTema = new QComboBox(d);
    ComboTema->setObjectName(QStringLiteral("ComboTema"));
    ComboTema->setEditable(true);
    // With NoInsert a typed theme is not added to the list on Enter; it reaches the field through
    // the binding of the line edit.
    ComboTema->setInsertPolicy(QComboBox::NoInsert);
    ComboTema->setMinimumWidth(280);
    LayoutDetalhes->addRow(QStringLiteral("Início:"), EditDataInicio);
    LayoutDetalhes->addRow(QStringLiteral("Fim:"), EditDataFim);
    LayoutDetalhes->addRow(QStringLiteral("Material:"), material);
    LayoutDetalhes->addRow(QStringLiteral("Tema:"), ComboTema);
    // The default opens the materials consult as a selection. The member is public and may be
    // replaced; if it is emptied, SelecionarMaterial returns without doing anything.
    EscolherMaterial = [](TDmMaterial &dm) { return GetModuleManager().GetModule<TMaterialModule>().Selecionar(&dm); };
    connect(ButtonMaterial, &QPushButton::clicked, this, [this] { ExecutarNaTela([this] { SelecionarMaterial(); }); });
    resize(460, 240);
}

// Defined here because the header only forward-declares TDmMaterial, and the unique_ptr needs the
// complete type to delete it.
TFormCalhauMan::~TFormCalhauMan() = default;

TDmMaterial &TFormCalhauMan::DmMaterial()
{
    // Created on the first request and kept as long as the form, so repeated selections work on
    // the same module. It has no QObject parent; the unique_ptr alone owns it.
    if (!FDmMaterial)
        FDmMaterial = std::make_unique<TDmMaterial>();
    return *FDmMaterial;
}

void TFormCalhauMan::SetDataModule(TCustomDM *value)
{
    TFormBaseEditDx::SetDataModule(value);
    m_dm = qobject_cast<TDmCalhau *>(value);
    if (!m_dm)
        return;
    new TDateBinding(EditDataInicio, DataSource, QStringLiteral("DATA_INICIO"));
    new TDateBinding(EditDataFim, DataSource, QStringLiteral("DATA_FIM"));
    new TEditBinding(EditMaterial, DataSource, QStringLiteral("DESCRICAO"));
    // The theme has two ways into its field: typing goes through this binding and a pick from the
    // list through calhauGravarEscolha. Dropping either one would lose that kind of input.
    new TEditBinding(ComboTema->lineEdit(), DataSource, QStringLiteral("TEMA"));
    calhauGravarEscolha(ComboTema, this, QStringLiteral("TEMA"));
}

void TFormCalhauMan::preencherTemas()
{
    // The shared filler module's distinct themes, sorted without regard to case.
    auto *comum = GetLookup().Obter<TDmCalhau>();
    QStringList temas;
    // Without a shared module the list simply stays empty, and a theme can still be typed. A
    // dataset that is already open is read as it stands, not queried again.
    if (comum) {
        TQueryDataSet &t = *comum->cdsTemasCalhau;
        if (!t.Active())
            t.Open();
        const TField &tema = t.FieldByName(QStringLiteral("TEMA"));
        for (int r = 0; r < t.RecordCount(); ++r)
            if (const QString s = t.ValueAt(r, tema).toString(); !s.trimmed().isEmpty())
                temas << s;
    }
    std::sort(temas.begin(), temas.end(),
              [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    // Clearing the combo and adding items changes its edit text, and the first theme would appear
    // in place of the row's own. The text is therefore saved and put back, which also keeps a
    // theme that is not in the list.
    const QString atual = ComboTema->currentText();
    ComboTema->clear();
    ComboTema->addItems(temas);
    ComboTema->setEditText(atual);
}

void TFormCalhauMan::FormShow()
{
    TFormBaseEditDx::FormShow();
    preencherTemas();
    // The button follows the read-only state each time the form is shown; SelecionarMaterial
    // checks it again for other callers.
    ButtonMaterial->setEnabled(!SomenteLeitura());
}

void TFormCalhauMan::SelecionarMaterial()
{
    TDataSet *ds = DataSet();
    if (!ds || SomenteLeitura() || !EscolherMaterial)
        return;
    TDmMaterial &materiais = DmMaterial();
    // A cancelled selection ends here, before the row is put into edit, so cancelling leaves no
    // pending change.
    if (!EscolherMaterial(materiais))
        return;
    TQueryDataSet &textos = *materiais.cdsTextos;
    // Even after a confirmed selection there must be a current row to copy from.
    if (!textos.Active() || textos.IsEmpty())
        return;
    if (ds->State() != TDataSetState::dsEdit && ds->State() != TDataSetState::dsInsert)
        ds->Edit();
    // The filler's MATERIAL_ID takes the material's CODIGO; the field names differ between the two
    // datasets.
    ds->FieldByName(QStringLiteral("MATERIAL_ID")).SetAsString(textos.FieldByName(QStringLiteral("CODIGO")).AsString());
    ds->FieldByName(QStringLiteral("DESCRICAO"))
        .SetAsString(textos.FieldByName(QStringLiteral("DESCRICAO")).AsString());
    // The time is copied as a value and not as text, so no display format comes between the two
    // fields.
    ds->FieldByName(QStringLiteral("TEMPO")).SetValue(textos.FieldByName(QStringLiteral("TEMPO")).Value());
}

// ---- the fillers' consult ----

TFormCalhauCon::TFormCalhauCon(QWidget *parent) : TFormBaseConsultaCadastro(parent)
{
    setObjectName(QStringLiteral("TFormCalhauCon"));
    setWindowTitle(QStringLiteral("Calhaus"));
    Editor = this;
    PesquisarOnShow = true;
    ManFormClass = &TFormCalhauMan::staticMetaObject;
    // Has to come before the combo is filled, since its captions are the display labels of fields
    // in m_dm's dataset.
    SetDataModule(new TDmCalhau(this));
    ComboData = new QComboBox(LayoutControlFiltros);
    ComboData->setObjectName(QStringLiteral("ComboData"));
    // The blank entry carries no data, which CampoData returns as an empty string, meaning no date
    // filter.
    ComboData->addItem(QString());
    // The caption is for the user and the item data holds the field name for the filter. Index 1
    // is DATA_INICIO and index 2 is DATA_FIM.
    for (const char *campo : {"DATA_INICIO", "DATA_FIM"})
        ComboData->addItem(m_dm->cdsCalhau->FieldByName(QString::fromLatin1(campo)).DisplayLabel(),
                           QString::fromLatin1(campo));
    // Lets eventFilter catch the Del key on the combo.
    ComboData->installEventFilter(this);
    Periodo = new TPeriodoFrame(LayoutControlFiltros);
    Periodo->setObjectName(QStringLiteral("Periodo"));
    auto *rotuloPeriodo = new QLabel(QStringLiteral("Período:"), LayoutControlFiltros);
    rotuloPeriodo->setBuddy(ComboData);
    // Positions 0 to 3 put the period controls ahead of whatever the base class has already placed
    // in the filter row.
    LayoutFiltros->insertWidget(0, rotuloPeriodo);
    LayoutFiltros->insertWidget(1, ComboData);
    LayoutFiltros->insertWidget(2, new QLabel(QStringLiteral("em:"), LayoutControlFiltros));
    LayoutFiltros->insertWidget(3, Periodo);

    ActionReproduzir = new QAction(QStringLiteral("Reproduzir"), this);
    ActionReproduzir->setObjectName(QStringLiteral("ActionReproduzir"));
    BarraFerramentas->addAction(ActionReproduzir);
    // The same action serves the tool bar and the grid's right-click menu: ActionsContextMenu
    // builds that menu from the actions added to the view.
    Grid->View().addAction(ActionReproduzir);
    Grid->View().setContextMenuPolicy(Qt::ActionsContextMenu);
    connect(ActionReproduzir, &QAction::triggered, this, [this] { executar([this] { m_dm->Reproduzir(); }); });
}

// The constructor calls this before ComboData and Periodo exist, so the filter controls must not
// be touched here.
void TFormCalhauCon::SetDataModule(TCustomDM *value)
{
    TFormBaseConsultaCadastro::SetDataModule(value);
    if (auto *dm = qobject_cast<TDmCalhau *>(value))
        m_dm = dm;
    alargarColunasTempo(*Grid, {"TEMPO"});
}

QString TFormCalhauCon::CampoData() const
{
    return ComboData->currentData().toString();
}

// The date conditions are added on top of the base class's filters. Either end of the period may
// be empty and then sets no limit: with DATA_FIM chosen and only the end date 31/12/2026 given,
// the one condition added is DATA_FIM <= 31/12/2026.
void TFormCalhauCon::AplicarFiltros()
{
    TFormBaseConsultaCadastro::AplicarFiltros();
    const QString campo = CampoData();
    if (campo.isEmpty())
        return;
    TQueryDataSet &ds = *m_dm->cdsCalhau;
    if (!Periodo->InicioVazio())
        ds.AddCondition(campo, qcMajorOrEqual, TVariant(TDateTime::fromDate(Periodo->DataInicio())), false);
    if (!Periodo->FimVazio())
        ds.AddCondition(campo, qcLessOrEqual, TVariant(TDateTime::fromDate(Periodo->DataFim())), false);
}

QString TFormCalhauCon::GetTituloRelatorio()
{
    return windowTitle() + Periodo->PeriodoPorExtenso();
}

void TFormCalhauCon::LimparFiltros()
{
    TFormBaseConsultaCadastro::LimparFiltros();
    // Going back to the blank entry is enough to switch the date filter off, since AplicarFiltros
    // ignores the period while no field is chosen.
    ComboData->setCurrentIndex(0);
}

bool TFormCalhauCon::eventFilter(QObject *watched, QEvent *event)
{
    // The event type is tested before the cast, as only a key event may be read as QKeyEvent.
    // Returning true consumes Del so the combo never sees it; other events go on to the base
    // class.
    if (watched == ComboData && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Delete) {
        ComboData->setCurrentIndex(0);
        return true;
    }
    return TFormBaseConsultaCadastro::eventFilter(watched, event);
}

bool TFormCalhauCon::Novo(TQueryDataSet &)
{
    return AbrirEdicaoCadastro<TFormCalhauMan>(this, m_dm, true);
}

bool TFormCalhauCon::Editar(TQueryDataSet &)
{
    return AbrirEdicaoCadastro<TFormCalhauMan>(this, m_dm, false);
}

// ---- features ----

TVinhetaModule::TVinhetaModule()
{
    ID = VinhetaCalhauModuloIDs::Vinhetas;
    MenuCategory = QStringLiteral("OPEC");
    MenuCaption = QStringLiteral("Vinhetas");
    // The commercial main window's "Vinhetas" (Ctrl+I) opens it.
    InMenu = false;
    // Only the consult's class is given here; TFormVinhetaCon names its edit form and creates its
    // data module itself.
    FormClass = &TFormVinhetaCon::staticMetaObject;
}

// As an entity module this one also names its edit form and data module, beside the consult.
TCalhauModule::TCalhauModule()
{
    ID = VinhetaCalhauModuloIDs::Calhaus;
    MenuCategory = QStringLiteral("&Cadastros");
    MenuCaption = QStringLiteral("Calhau");
    // The commercial main window's "Calhaus" opens it.
    InMenu = false;
    FormClass = &TFormCalhauCon::staticMetaObject;
    ManFormClass = &TFormCalhauMan::staticMetaObject;
    DataModuleClass = &TDmCalhau::staticMetaObject;
}

// Each feature is looked up by its ID before it is created, so a second call does not register it
// twice.
void RegistrarVinhetasCalhaus()
{
    TModuleManager &m = GetModuleManager();
    if (!m.FindModule(VinhetaCalhauModuloIDs::Vinhetas)) {
        auto *vinhetas = new TVinhetaModule;
        DefinirModulosMenu(*vinhetas, {2});
        m.RegisterModule(vinhetas);
    }
    if (!m.FindModule(VinhetaCalhauModuloIDs::Calhaus)) {
        auto *calhaus = new TCalhauModule;
        DefinirModulosMenu(*calhaus, {2});
        m.RegisterModule(calhaus);
    }
    // The filler edit form's theme list reads the shared filler module.
    GetLookup().Registrar(TDmCalhau::staticMetaObject);
    // Vignettes are opened by form class, without going through their module.
    TBaseMainForm::RegistrarTela(TFormPrincipal::TelaVinhetas, [](TBaseMainForm &principal) {
        principal.AbrirForm(&TFormVinhetaCon::staticMetaObject);
    });
    TBaseMainForm::RegistrarTela(TFormPrincipal::TelaCalhaus, [](TBaseMainForm &principal) {
        // Fillers are opened through their module, which is looked up when the user asks for the
        // screen and not at registration. If it is not found, or is not a visual module, nothing
        // opens.
        if (auto *modulo =
                qobject_cast<TVisualModule *>(GetModuleManager().FindModule(VinhetaCalhauModuloIDs::Calhaus)))
            principal.AbrirModulo(*modulo);
    });
}
