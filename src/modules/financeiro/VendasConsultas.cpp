/*
 * Builds two sales consults, a monthly summary per contact and the instalments of one contact,
 * each a form over its own data module. A search reaches the form's AbrirDataSet, which hands the
 * filter values to the module; the module replaces the dataset's conditions and parameters and
 * opens it again. The summary leads into the detailed form through its static Abrir, which fills
 * the filters and passes the form to a replaceable callback. That callback and the contract opener
 * are shared by the whole program, so setting one affects every later form.
 */
#include "VendasConsultas.h"

#include "core/Analytics.h"
#include "core/Autorizacao.h"
#include "core/ParamManager.h"
#include "core/SeamRegistry.h"
#include "data/CamposDataSet.h"
#include "ui/controles/PeriodoFrame.h"
#include "ui/main/BaseMain.h"

#include "base/Exceptions.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>

#include <memory>

namespace {

// Both form constructors call this first, so a check that throws stops the form before its module
// and filters are created.
void venExigir(int direito)
{
    GetAutorizacao().CheckPermission(QString::number(direito), GetParamManager().CompanyID());
}

// Hands back two things: the layout to fill, as the result, and the panel that owns it, through
// the reference. The caller still has to insert the panel into the form.
QHBoxLayout *venFiltros(QWidget *pai, const char *nome, QWidget *&painel)
{
    painel = new QWidget(pai);
    painel->setObjectName(QString::fromLatin1(nome));
    auto *l = new QHBoxLayout(painel);
    l->setContentsMargins(0, 0, 0, 0);
    return l;
}

QWidget *venRotulado(QHBoxLayout *l, QWidget *pai, const char *rotulo, QWidget *editor)
{
    auto *r = new QLabel(QString::fromUtf8(rotulo), pai);
    // The buddy makes the mnemonic work: Alt+M on "&Mês:" moves the focus to the month combo.
    r->setBuddy(editor);
    l->addWidget(r);
    l->addWidget(editor);
    return editor;
}

// Both "Data:" lists name the due date first and the contract date second.
const char *const venDatas[] = {"Vencimento da parcela", "Emissão do contrato"};
// Runs parallel to venDatas: the detailed form stores these names as item data and filters on the
// chosen one. The order also matters to the summary, which tests index 0 and 1 and passes the
// index on to the detailed form, so both arrays must change together.
const char *const venCamposData[] = {"VENCIMENTO", "CONTRATO_EMISSAO"};

std::vector<TVariant> venLista(const QStringList &codigos)
{
    std::vector<TVariant> r;
    for (const QString &c : codigos)
        r.emplace_back(c);
    return r;
}

// A static inside a function is created on first use, so it does not depend on the initialization
// order of other files. The reference lets SetExibir replace the callback in place.
TFormVendasDetalhada::TExibir &venExibir()
{
    static TFormVendasDetalhada::TExibir exibir = [](TFormVendasDetalhada &form) { form.ExecutarModal(); };
    return exibir;
}

// Empty until SetAbrirContrato is called; AbrirContratoDaLinha tests for that before calling it.
TFormVendasDetalhada::TAbrirContrato &venAbrirContrato()
{
    static TFormVendasDetalhada::TAbrirContrato abrir;
    return abrir;
}

// The lambda looks at the callback when it is called, not when this object is built, so it
// reflects an opener set later.
const TSeamDeclaration seamVendasAbrirContrato(QStringLiteral("TFormVendasDetalhada::SetAbrirContrato"),
                                               [] { return bool(venAbrirContrato()); }, {2, 7});

} // namespace

// ---- companies -----------------------------------------------------------------------------

namespace {

// The companies the user may access, read again for each consult (the program's shared list
// keeps the current company's position).
class TDmEmpresasVendas : public TCustomDM
{
public:
    TDmEmpresasVendas()
    {
        cds = &AddDataSet(QStringLiteral("cdsEmpresas"), QStringLiteral("dspEmpresas"));
        NovoCampo(*cds, "CODIGO", TFieldType::ftFixedChar, 38, "Código");
        NovoCampo(*cds, "NOME", TFieldType::ftString, 50, "Nome");
        SetDataSet(cds);
    }
    TQueryDataSet *cds = nullptr;
};

} // namespace

// The module lives only for this call, so ids and names are copied out of it. Both containers are
// cleared first, otherwise a second load would double the codes. Ids are stored trimmed because
// CODIGO is a fixed-width field.
void TComboEmpresasVendas::CarregarCodigos()
{
    TDmEmpresasVendas empresas;
    TQueryDataSet &ds = *empresas.cds;
    ds.Open();
    m_codigos.clear();
    m_nomes.clear();
    for (int r = 0; r < ds.RecordCount(); ++r) {
        const QString id = ds.ValueAt(r, ds.FieldByName(QStringLiteral("CODIGO"))).toString().trimmed();
        m_codigos << id;
        m_nomes.insert(id, ds.ValueAt(r, ds.FieldByName(QStringLiteral("NOME"))).toString());
    }
}

// The code must come in the trimmed form CarregarCodigos stored; a padded one is not found and
// throws.
void TComboEmpresasVendas::DescricaoDoCodigo(const QString &codigo, QString &descricao)
{
    if (!m_nomes.contains(codigo))
        throw EError(QStringLiteral("Registro não encontrado."));
    descricao = m_nomes.value(codigo);
}

// When the current company is not among the loaded ones, nothing is selected after the clearing.
void TComboEmpresasVendas::PreencherFiltroPadrao()
{
    Limpar();
    if (m_codigos.contains(GetParamManager().CompanyID().trimmed()))
        Selecionar(GetParamManager().CompanyID().trimmed());
}

// ---- data modules ----------------------------------------------------------------------------

TDmVendasResumida::TDmVendasResumida(QObject *owner) : TCustomDM(owner)
{
    setObjectName(QStringLiteral("DmVendasResumida"));
    cdsVendasResumida = &AddDataSet(QStringLiteral("cdsVendasResumida"), QStringLiteral("DSPVendasResumidas"));
    TQueryDataSet &ds = *cdsVendasResumida;
    using T = TFieldType;
    // The id columns are hidden but needed: EMPRESA_ID carries the company condition and
    // CONTATO_ID feeds the detailed consult.
    NovoCampo(ds, "EMPRESA_ID", T::ftFixedChar, 38, "Empresa").SetVisible(false);
    NovoCampo(ds, "EMPRESA_NOME", T::ftString, 50, "Empresa");
    NovoCampo(ds, "CONTATO_ID", T::ftFixedChar, 38, "Contato").SetVisible(false);
    NovoCampo(ds, "CONTATO_NOME", T::ftString, 50, "Contato");
    NovoCampo(ds, "META", T::ftCurrency, 0, "Meta");
    NovoCampo(ds, "VENDIDO", T::ftFloat, 0, "Vendido");
    NovoCampo(ds, "VENDER", T::ftFloat, 0, "Vender");
    NovoCampo(ds, "PERC_META_ATINGIDA", T::ftFloat, 0, "% Meta Atingida");
    NovoCampo(ds, "PERC_TOTAL_ATINGIDO", T::ftFloat, 0, "% Total Atingida");
    NovoCampo(ds, "PERC_COMISSAO", T::ftFloat, 0, "% Comissão");
    // Only the amounts get a sum in the footer; adding up percentages of different contacts would
    // mean nothing.
    ds.CreateView(QStringLiteral("Padrão"),
                  {&CampoDe(ds, "EMPRESA_NOME"), &CampoDe(ds, "CONTATO_NOME"), &CampoDe(ds, "META"),
                   &CampoDe(ds, "VENDIDO"), &CampoDe(ds, "VENDER"), &CampoDe(ds, "PERC_META_ATINGIDA"),
                   &CampoDe(ds, "PERC_TOTAL_ATINGIDO"), &CampoDe(ds, "PERC_COMISSAO")},
                  true)
        .AddSummaries({&CampoDe(ds, "META"), &CampoDe(ds, "VENDIDO"), &CampoDe(ds, "VENDER")}, TSummaryKind::skSum);
    // Created once here and looked up by name in abrir, so the names must match there.
    ds.Params().CreateParam(T::ftInteger, QStringLiteral("PANO"));
    ds.Params().CreateParam(T::ftInteger, QStringLiteral("PMES"));
    ds.Params().CreateParam(T::ftString, QStringLiteral("PCAMPO"));
    SetDataSet(cdsVendasResumida);
}

// The two public openers differ only in PCAMPO: "0" selects the due date, "1" the contract date.
void TDmVendasResumida::AbrirPorVencimento(int Ano, int Mes, const QStringList &Empresas)
{
    abrir(Ano, Mes, Empresas, QStringLiteral("0"));
}

void TDmVendasResumida::AbrirPorEmissao(int Ano, int Mes, const QStringList &Empresas)
{
    abrir(Ano, Mes, Empresas, QStringLiteral("1"));
}

// Month is 1 to 12 here; the form has already added one to its combo index. Every path out of this
// method has to balance DisableControls.
void TDmVendasResumida::abrir(int Ano, int Mes, const QStringList &Empresas, const QString &campo)
{
    TQueryDataSet &ds = *cdsVendasResumida;
    ds.DisableControls();
    try {
        ds.Close();
        // Without this the company condition of the previous search would still be there beside
        // the new one.
        ds.ClearConditions();
        ds.AddCondition(CampoDe(ds, "EMPRESA_ID"), qcIn, venLista(Empresas), false);
        ds.Params().ParamByName(QStringLiteral("PANO")).SetValue(TVariant(std::int64_t(Ano)));
        ds.Params().ParamByName(QStringLiteral("PMES")).SetValue(TVariant(std::int64_t(Mes)));
        ds.Params().ParamByName(QStringLiteral("PCAMPO")).SetValue(TVariant(campo));
        ds.Open();
    } catch (...) {
        // A failed Open must also switch the controls back on, or the grid would stay detached
        // from the dataset.
        ds.EnableControls();
        throw;
    }
    ds.EnableControls();
}

TDmVendasDetalhado::TDmVendasDetalhado(QObject *owner) : TCustomDM(owner)
{
    setObjectName(QStringLiteral("DmVendasDetalhado"));
    cdsVendasDetalhadas = &AddDataSet(QStringLiteral("cdsVendasDetalhadas"), QStringLiteral("DSPVendasDetalhadas"));
    TQueryDataSet &ds = *cdsVendasDetalhadas;
    using T = TFieldType;
    NovoCampo(ds, "EMPRESA_ID", T::ftFixedChar, 38, "Empresa").SetVisible(false);
    NovoCampo(ds, "EMPRESA_NOME", T::ftString, 50, "Empresa");
    NovoCampo(ds, "NOMEFANTASIA", T::ftString, 50, "Cliente");
    NovoCampo(ds, "TIPO", T::ftString, 50, "Tipo");
    NovoCampo(ds, "CONTRATO_ID", T::ftFixedChar, 41, "Contrato").SetVisible(false);
    NovoCampo(ds, "NUMERO", T::ftString, 20, "Contrato");
    NovoCampo(ds, "CONTRATO_EMISSAO", T::ftTimeStamp, 0, "Emissão do contrato").SetTag(15);
    NovoCampo(ds, "VENCIMENTO", T::ftTimeStamp, 0, "Vencimento da parcela").SetTag(15);
    NovoCampo(ds, "LIQUIDADO", T::ftTimeStamp, 0, "Liquidado").SetTag(15);
    // The first element is spelled out as a std::pair so that the type of the whole list can be
    // deduced; the others may then be plain braces.
    for (const auto &[campo, rotulo] : {std::pair{"VALORBRUTO", "Valor Bruto"},
                                        {"VR_COMISSAO_AGENCIA", "Agência"},
                                        {"VR_COMISSAO_REPRESENTANTE", "Representante"},
                                        {"OUTROS_DESCONTOS", "Descontos"},
                                        {"VR_LIQUIDO", "Valor Líquido"}})
        NovoCampo(ds, campo, T::ftFloat, 0, rotulo);
    // Collected after all the fields exist and the hidden ones are marked, so the view gets every
    // column except the ids. A field declared below this loop would be missing from the view.
    std::vector<TField *> visiveis;
    for (int i = 0; i < ds.FieldCount(); ++i)
        if (ds.Fields(i).Visible())
            visiveis.push_back(&ds.Fields(i));
    TQueryDataSetView &v = ds.CreateView(QStringLiteral("Padrão"), visiveis, true);
    // The footer counts rows under the client's name and sums the net value only; the gross value
    // and the deductions get no total.
    v.AddSummaries({&CampoDe(ds, "NOMEFANTASIA")}, TSummaryKind::skCount);
    v.SetSummaryFormat(&CampoDe(ds, "NOMEFANTASIA"), QStringLiteral("%1 registro(s)"));
    v.AddSummaries({&CampoDe(ds, "VR_LIQUIDO")}, TSummaryKind::skSum);
    ds.Params().CreateParam(T::ftString, QStringLiteral("PCONTATO"));
    // A second dataset, used by the form to fill its contact combo; the search does not touch it.
    cdsContatos = &AddDataSet(QStringLiteral("cdsContatos"), QStringLiteral("dspcontatos"));
    NovoCampo(*cdsContatos, "CODIGO", T::ftString, 38, "Código").SetVisible(false);
    NovoCampo(*cdsContatos, "NOME", T::ftString, 50, "Nome");
    SetDataSet(cdsVendasDetalhadas);
}

// CampoData must name a field declared in the constructor, since it is looked up to receive the
// period condition.
void TDmVendasDetalhado::Abrir(const QDate &DataInicio, const QDate &DataFim, const QString &ContatoID,
                               const QString &CampoData, const QStringList &Empresas)
{
    TQueryDataSet &ds = *cdsVendasDetalhadas;
    ds.DisableControls();
    try {
        ds.Close();
        ds.ClearConditions();
        // The end is the last millisecond of the day. For 1 to 31 March an instalment stamped 31
        // March 15:00 is kept, which a bound at midnight would leave out.
        ds.AddCondition(
            CampoDe(ds, CampoData.toLatin1().constData()), qcBetween,
            {TVariant(TDateTime::fromDate(DataInicio)), TVariant(TDateTime::compose(DataFim, QTime(23, 59, 59, 999)))},
            false);
        ds.AddCondition(CampoDe(ds, "EMPRESA_ID"), qcIn, venLista(Empresas), false);
        ds.Params().ParamByName(QStringLiteral("PCONTATO")).SetValue(TVariant(ContatoID));
        ds.Open();
    } catch (...) {
        ds.EnableControls();
        throw;
    }
    ds.EnableControls();
}

// ---- summary ---------------------------------------------------------------------------------

TFormVendasResumida::TFormVendasResumida(QWidget *parent) : TFormBaseConsultaGrid(parent)
{
    venExigir(68);
    setObjectName(QStringLiteral("TFormVendasResumida"));
    setWindowTitle(QStringLiteral("Vendas Resumidas"));
    // Owned by the form through the Qt parent, so it needs no explicit delete.
    m_dm = new TDmVendasResumida(this);
    GrupoPesquisarEm->hide();
    QWidget *painel = nullptr;
    QHBoxLayout *lf = venFiltros(LayoutControlFiltros, "PanelFiltrosVendasResumidas", painel);
    ComboMes = new QComboBox(painel);
    ComboMes->setObjectName(QStringLiteral("ComboMes"));
    // The position is the month less one, and the filter code relies on it: MARÇO sits at index 2.
    ComboMes->addItems({QStringLiteral("JANEIRO"), QStringLiteral("FEVEREIRO"), QStringLiteral("MARÇO"),
                        QStringLiteral("ABRIL"), QStringLiteral("MAIO"), QStringLiteral("JUNHO"),
                        QStringLiteral("JULHO"), QStringLiteral("AGOSTO"), QStringLiteral("SETEMBRO"),
                        QStringLiteral("OUTUBRO"), QStringLiteral("NOVEMBRO"), QStringLiteral("DEZEMBRO")});
    venRotulado(lf, painel, "&Mês:", ComboMes);
    EditAno = new QSpinBox(painel);
    EditAno->setObjectName(QStringLiteral("EditAno"));
    EditAno->setRange(1900, 9999);
    lf->addWidget(EditAno);
    ComboData = new QComboBox(painel);
    ComboData->setObjectName(QStringLiteral("ComboData"));
    for (const char *d : venDatas)
        ComboData->addItem(QString::fromUtf8(d));
    venRotulado(lf, painel, "Data:", ComboData);
    ComboEmpresas = new TCheckComboBox(painel);
    ComboEmpresas->setObjectName(QStringLiteral("ComboEmpresas"));
    ComboEmpresas->setMinimumWidth(200);
    venRotulado(lf, painel, "Empresas:", ComboEmpresas);
    Empresas = TCheckComboHelper::Criar<TComboEmpresasVendas>(ComboEmpresas);
    lf->addStretch(1);
    LayoutFiltros->insertWidget(0, painel);

    ActionExibirDetalhes = new QAction(QStringLiteral("Exibir Detalhes"), this);
    ActionExibirDetalhes->setObjectName(QStringLiteral("ActionExibirDetalhes"));
    BarraDireita->addAction(ActionExibirDetalhes);
    // With ActionsContextMenu, Qt builds the grid's right-click menu from the actions added to it,
    // so the toolbar and the menu share one action and its enabled state.
    Grid->View().addAction(ActionExibirDetalhes);
    Grid->View().setContextMenuPolicy(Qt::ActionsContextMenu);
    connect(ActionExibirDetalhes, &QAction::triggered, this,
            [this] { executar([this] { ActionExibirDetalhesExecute(); }); });
    // A double click does not pass through the action, so its enabled state is tested here;
    // otherwise an empty grid would still react.
    connect(Grid, &TGridView::recordDoubleClicked, this, [this](int) {
        if (ActionExibirDetalhes->isEnabled())
            executar([this] { ActionExibirDetalhesExecute(); });
    });
    connect(Grid, &TGridView::focusedRecordChanged, this, [this](int) { atualizarAcoes(); });
    SetDataSet(m_dm->cdsVendasResumida);
    // Sets the starting state of the action; later changes come from the focused row and from each
    // search.
    atualizarAcoes();
}

void TFormVendasResumida::FiltroPadrao()
{
    TFormBaseConsultaGrid::FiltroPadrao();
    // No date is preselected. While the index is -1, AbrirDataSet runs neither of its two queries.
    ComboData->setCurrentIndex(-1);
    Empresas->Limpar();
    ComboEmpresas->SetMarcado(0, true);
    const QDate hoje = QDate::currentDate();
    EditAno->setValue(hoje.year());
    // QDate counts months from 1 and the combo from 0, so March, 3, becomes index 2.
    ComboMes->setCurrentIndex(hoje.month() - 1);
}

// The date combo chooses the query and the month index is turned back into 1 to 12. The actions
// are refreshed last, because the new result may be empty.
void TFormVendasResumida::AbrirDataSet()
{
    const QStringList empresas = Empresas->Selecionadas();
    if (ComboData->currentIndex() == 0)
        m_dm->AbrirPorVencimento(EditAno->value(), ComboMes->currentIndex() + 1, empresas);
    else if (ComboData->currentIndex() == 1)
        m_dm->AbrirPorEmissao(EditAno->value(), ComboMes->currentIndex() + 1, empresas);
    GetAnalytics().TrackEvent(QStringLiteral("Financeiro"), QStringLiteral("Vendas Resumida"));
    atualizarAcoes();
}

QString TFormVendasResumida::GetTituloRelatorio()
{
    // All texts go into a single arg call, which replaces the markers in one pass, so a percent
    // sign inside a company name is not taken for a marker.
    return QStringLiteral("%1 - %2 - %3 de %4 - %5")
        .arg(windowTitle(), ComboData->currentText(), ComboMes->currentText(), QString::number(EditAno->value()),
             ComboEmpresas->TextoMarcados());
}

void TFormVendasResumida::atualizarAcoes()
{
    const TQueryDataSet &ds = *m_dm->cdsVendasResumida;
    ActionExibirDetalhes->setEnabled(ds.Active() && !ds.IsEmpty());
}

void TFormVendasResumida::ActionExibirDetalhesExecute()
{
    TQueryDataSet &ds = *m_dm->cdsVendasResumida;
    // Checked again because the method is public and can be called without the action.
    if (!ds.Active() || ds.IsEmpty())
        return;
    // The contact comes from the current row, the rest from the filters. All the selected
    // companies go along, not just the row's own, so the detailed consult may show more than that
    // row added up.
    TFormVendasDetalhada::Abrir(CampoDe(ds, "CONTATO_ID").AsString().trimmed(), ComboMes->currentIndex() + 1,
                                EditAno->value(), ComboData->currentIndex(), Empresas->Selecionadas());
}

// ---- detailed --------------------------------------------------------------------------------

void TFormVendasDetalhada::SetExibir(TExibir exibir)
{
    // An empty function brings back the modal default. The callback is therefore not left empty,
    // and Abrir can call it without a test.
    venExibir() = exibir ? std::move(exibir) : [](TFormVendasDetalhada &form) { form.ExecutarModal(); };
}

TFormVendasDetalhada::TFormVendasDetalhada(QWidget *parent) : TFormBaseConsultaGrid(parent)
{
    venExigir(69);
    setObjectName(QStringLiteral("TFormVendasDetalhada"));
    setWindowTitle(QStringLiteral("Vendas Detalhadas"));
    m_dm = new TDmVendasDetalhado(this);
    GrupoPesquisarEm->hide();
    QWidget *painel = nullptr;
    QHBoxLayout *lf = venFiltros(LayoutControlFiltros, "PanelFiltrosVendasDetalhadas", painel);
    ComboData = new QComboBox(painel);
    ComboData->setObjectName(QStringLiteral("ComboData"));
    // The item data is the field name, which AbrirDataSet passes on directly; the caption is for
    // display only.
    for (int i = 0; i < 2; ++i)
        ComboData->addItem(QString::fromUtf8(venDatas[i]), QString::fromLatin1(venCamposData[i]));
    venRotulado(lf, painel, "Data:", ComboData);
    PeriodoFrame = new TPeriodoFrame(painel);
    PeriodoFrame->setObjectName(QStringLiteral("PeriodoFrame"));
    lf->addWidget(PeriodoFrame);
    ComboContato = new QComboBox(painel);
    ComboContato->setObjectName(QStringLiteral("ComboContato"));
    ComboContato->setMinimumWidth(180);
    venRotulado(lf, painel, "&Contato:", ComboContato);
    ComboEmpresas = new TCheckComboBox(painel);
    ComboEmpresas->setObjectName(QStringLiteral("ComboEmpresas"));
    ComboEmpresas->setMinimumWidth(200);
    venRotulado(lf, painel, "Empresas:", ComboEmpresas);
    Empresas = TCheckComboHelper::Criar<TComboEmpresasVendas>(ComboEmpresas);
    lf->addStretch(1);
    LayoutFiltros->insertWidget(0, painel);
    TQueryDataSet &c = *m_dm->cdsContatos;
    // The contacts are read once, when the form is built. The blank first entry stands for no
    // choice, and its empty id is what AntesDePesquisar rejects.
    c.Open();
    ComboContato->addItem(QString(), QString());
    for (int i = 0; i < c.RecordCount(); ++i)
        ComboContato->addItem(c.ValueAt(i, CampoDe(c, "NOME")).toString(),
                              c.ValueAt(i, CampoDe(c, "CODIGO")).toString().trimmed());
    SetDataSet(m_dm->cdsVendasDetalhadas);
    connect(Grid, &TGridView::recordDoubleClicked, this, [this](int) { executar([this] { AbrirContratoDaLinha(); }); });
}

void TFormVendasDetalhada::SetAbrirContrato(TAbrirContrato abrir)
{
    venAbrirContrato() = std::move(abrir);
}

void TFormVendasDetalhada::AbrirContratoDaLinha()
{
    TQueryDataSet &ds = *m_dm->cdsVendasDetalhadas;
    // Nothing happens without a current row, without a contract id in it or while no opener has
    // been set.
    if (!ds.Active() || ds.IsEmpty() || CampoVazio(ds, "CONTRATO_ID") || !venAbrirContrato())
        return;
    // The search is repeated only when the opener answers true, since a saved contract may have
    // changed the values shown.
    if (venAbrirContrato()(CampoDe(ds, "CONTRATO_ID").AsString().trimmed(), this))
        Pesquisar();
}

// Starts on the due date, with no contact, for the whole current month: in April, the 1st to the
// 30th. The user has to pick a contact before a search can pass AntesDePesquisar.
void TFormVendasDetalhada::FiltroPadrao()
{
    TFormBaseConsultaGrid::FiltroPadrao();
    ComboData->setCurrentIndex(0);
    ComboContato->setCurrentIndex(0);
    Empresas->PreencherFiltroPadrao();
    const QDate hoje = QDate::currentDate();
    PeriodoFrame->SetDataInicio(QDate(hoje.year(), hoje.month(), 1));
    PeriodoFrame->SetDataFim(QDate(hoje.year(), hoje.month(), hoje.daysInMonth()));
}

// The first check that throws ends the search, so AbrirDataSet can count on a chosen contact and a
// valid date field. The contact and date errors carry their control along.
void TFormVendasDetalhada::AntesDePesquisar()
{
    TFormBaseConsultaGrid::AntesDePesquisar();
    PeriodoFrame->Validar(false);
    if (ComboContato->currentData().toString().isEmpty())
        throw EValidationError(QStringLiteral("Selecione o contato!"), ComboContato);
    if (ComboData->currentIndex() < 0)
        throw EValidationError(QStringLiteral("Selecione a data!"), ComboData);
    Empresas->Validar();
}

void TFormVendasDetalhada::AbrirDataSet()
{
    // Contact and date field are taken from the item data, not the captions, so the texts can
    // change without affecting the query.
    m_dm->Abrir(PeriodoFrame->DataInicio(), PeriodoFrame->DataFim(), ComboContato->currentData().toString(),
                ComboData->currentData().toString(), Empresas->Selecionadas());
    GetAnalytics().TrackEvent(QStringLiteral("Financeiro"), QStringLiteral("Vendas Detalhadas"));
}

QString TFormVendasDetalhada::GetTituloRelatorio()
{
    return QStringLiteral("%1 - %2 - %3 - %4")
        .arg(windowTitle(), ComboData->currentText() + PeriodoFrame->PeriodoPorExtenso(), ComboContato->currentText(),
             ComboEmpresas->TextoMarcados());
}

void TFormVendasDetalhada::Abrir(const QString &ContatoID, int Mes, int Ano, int ComboDataIdx,
                                 const QStringList &Empresas)
{
    // The form is destroyed when this method returns, so a callback given to SetExibir must be
    // done with it by then and must not keep the reference.
    auto form = std::make_unique<TFormVendasDetalhada>();
    // The defaults go first; called any later, they would overwrite the values set below.
    form->FiltroPadrao();
    // findData gives -1 for an unknown contact, which becomes the blank entry at 0. A search then
    // asks for a contact instead of running with a wrong one.
    form->ComboContato->setCurrentIndex(std::max(0, form->ComboContato->findData(ContatoID)));
    const QDate inicio(Ano, Mes, 1);
    form->PeriodoFrame->SetDataInicio(inicio);
    // Takes the length from the month itself: February 2024 ends on the 29th.
    form->PeriodoFrame->SetDataFim(QDate(Ano, Mes, inicio.daysInMonth()));
    // The index can be handed over as it is because both forms fill this combo from venDatas in
    // the same order.
    form->ComboData->setCurrentIndex(ComboDataIdx);
    // FiltroPadrao may have ticked the current company; it is cleared so that only the caller's
    // companies remain.
    form->Empresas->Limpar();
    form->ComboEmpresas->SetMarcado(0, false);
    for (const QString &e : Empresas)
        form->Empresas->Selecionar(e);
    // The filters prepared above have to survive the showing of the form, so the defaults on show
    // are turned off and the search on show is turned on.
    form->FiltroPadraoOnShow = false;
    form->PesquisarOnShow = true;
    venExibir()(*form);
}

// Only the factories are registered here. Each form is built when its factory runs, so the
// permission check happens on opening the screen, not at registration.
void RegistrarVendasConsultas()
{
    TBaseMainForm::RegistrarTela(QStringLiteral("TFormVendasResumida"),
                                 [](TBaseMainForm &principal) { principal.AdicionarForm(new TFormVendasResumida); });
    TBaseMainForm::RegistrarTela(QStringLiteral("TFormVendasDetalhada"),
                                 [](TBaseMainForm &principal) { principal.AdicionarForm(new TFormVendasDetalhada); });
}
