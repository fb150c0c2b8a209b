/*
 * Searches the shares of financial entries by cost centre and shows them in a grouped grid from
 * which an entry can be opened. The form collects a date field, a period and companies, validates
 * them in AntesDePesquisar and hands them to the data module's Abrir, which turns them into query
 * conditions. AposAbrir then expands the groups that AbrirDataSet made. The entry editor is
 * reached through a replaceable function shared by all instances of the form, and a search is run
 * again after it reports a save.
 */
#include "CentroCustoRelatorio.h"

#include "FinanceiroData.h"
#include "LancMan.h"
#include "VendasConsultas.h"

#include "core/Autorizacao.h"
#include "core/ParamManager.h"
#include "data/CamposDataSet.h"
#include "ui/controles/CheckComboBox.h"
#include "ui/controles/PeriodoFrame.h"
#include "ui/grid/GridModel.h"
#include "ui/main/BaseMain.h"

#include "base/Exceptions.h"

#include <QAction>
#include <QBrush>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolBar>

#include <memory>

namespace {

// Returns a reference to a function-local static, so SetEditarLancamento can assign over the
// default editor. The default is created on the first call.
TFormCentroCustoRelatorioCon::TEditarLancamento &ccrEditarLancamento()
{
    static TFormCentroCustoRelatorioCon::TEditarLancamento editar = [](QWidget *parent, const QString &codigo) {
        // Declared before the form, so it is destroyed after it: the form holds a pointer to this
        // module for as long as it lives.
        TDmFinanceiro dm;
        dm.cdsLanc->GetRecordByPK(TVariant(codigo));
        // An id without a matching record leaves the dataset empty; the error stops here, before a
        // form is built with nothing to edit.
        if (dm.cdsLanc->IsEmpty())
            throw EValidationError(QStringLiteral("Lançamento não encontrado."));
        auto form = std::make_unique<TFormLancMan>(parent, false);
        form->SetDataModule(&dm);
        return form->Editar(true);
    };
    return editar;
}

} // namespace

TDmCentroCustoRelatorioData::TDmCentroCustoRelatorioData(QObject *owner) : TCustomDM(owner)
{
    setObjectName(QStringLiteral("DmCentroCustoRelatorioData"));
    cds = &AddDataSet(QStringLiteral("cds"), QStringLiteral("dspCentroCustoRelatorio"));
    TQueryDataSet &ds = *cds;
    using T = TFieldType;
    NovoCampo(ds, "EMPRESA_ID", T::ftFixedChar, 38, "Empresa").SetVisible(false);
    NovoCampo(ds, "EMPRESA_NOME", T::ftString, 50, "Empresa");
    NovoCampo(ds, "CONTRATO_ID", T::ftFixedChar, 38, "Contrato").SetVisible(false);
    NovoCampo(ds, "FINANCEIRO_CENTRO_CUSTO_ID", T::ftFixedChar, 38, "Código").SetVisible(false);
    NovoCampo(ds, "FINANCEIRO_ID", T::ftFixedChar, 38, "Lançamento").SetVisible(false);
    NovoCampo(ds, "CENTRO_CUSTO", T::ftString, 50, "Centro de Custo");
    NovoCampo(ds, "EMPRESA_FATURAMENTO", T::ftString, 50, "Empresa Faturamento");
    NovoCampo(ds, "AGENCIA_RAZAOSOCIAL", T::ftString, 100, "Agência Razão Social");
    NovoCampo(ds, "AGENCIA_NOMEFANTASIA", T::ftString, 50, "Agência Nome Fantasia");
    NovoCampo(ds, "CONTRATO_NUMERO", T::ftString, 20, "Contrato Número");
    NovoCampo(ds, "CONTRATO_PI", T::ftString, 30, "Contrato PI");
    NovoCampo(ds, "CONTATO1", T::ftString, 50, "Contato 1");
    NovoCampo(ds, "CONTATO2", T::ftString, 50, "Contato 2");
    NovoCampo(ds, "NOTAFISCAL_NUMERO", T::ftInteger, 0, "NF Número");
    NovoCampo(ds, "NOMEFANTASIA", T::ftString, 50, "Pessoa Nome Fantasia");
    NovoCampo(ds, "RAZAOSOCIAL", T::ftString, 100, "Pessoa Razão Social");
    NovoCampo(ds, "DESCRICAO", T::ftString, 50, "Descrição");
    NovoCampo(ds, "OBSERVACOES", T::ftMemo, 0, "Observações");
    // The code is trimmed before it is compared: "D" reads "Débito", "C" reads "Crédito", and any
    // other code is shown as it is, without being hidden.
    NovoCampo(ds, "MOVIMENTO", T::ftFixedChar, 1, "Movimento").OnGetValueText = [](const TVariant &v) {
        const QString m = v.toString().trimmed();
        return m == QLatin1String("D") ? QStringLiteral("Débito")
                                       : (m == QLatin1String("C") ? QStringLiteral("Crédito") : m);
    };
    NovoCampo(ds, "CENTRO_CUSTO_VALOR", T::ftFloat, 0, "Centro de Custo Valor");
    NovoCampo(ds, "VENCIMENTO", T::ftTimeStamp, 0, "Vencimento").SetTag(15);
    NovoCampo(ds, "LIQUIDADO", T::ftTimeStamp, 0, "Liquidação").SetTag(15);
    NovoCampo(ds, "FINANCEIRO_VALOR", T::ftFloat, 0, "Lançamento Valor");
    TQueryDataSetView &v =
        ds.CreateView(QStringLiteral("Padrão"),
                      {&CampoDe(ds, "EMPRESA_NOME"), &CampoDe(ds, "CENTRO_CUSTO"), &CampoDe(ds, "CONTRATO_NUMERO"),
                       &CampoDe(ds, "NOMEFANTASIA"), &CampoDe(ds, "CENTRO_CUSTO_VALOR"), &CampoDe(ds, "VENCIMENTO"),
                       &CampoDe(ds, "LIQUIDADO")},
                      true);
    // Shares are summed, while FINANCEIRO_VALOR is left out: an entry shared among three cost
    // centres has three rows, and adding its full value in each would count it three times.
    v.AddSummaries({&CampoDe(ds, "CENTRO_CUSTO_VALOR")}, TSummaryKind::skSum);
    v.AddSummaries({&CampoDe(ds, "EMPRESA_NOME")}, TSummaryKind::skCount);
    // The bare "%1" shows the count as a number alone, so twelve rows read "12".
    v.SetSummaryFormat(&CampoDe(ds, "EMPRESA_NOME"), QStringLiteral("%1"));
    SetDataSet(cds);
}

// Runs the search with both filters as query conditions. CampoData must name a field of this
// dataset, since the period condition is placed on that field. At least one company is required,
// and the assertion checks it only in debug builds, so callers must ensure it themselves.
void TDmCentroCustoRelatorioData::Abrir(const QString &CampoData, const QDate &DataInicio, const QDate &DataFim,
                                        const QStringList &Empresas)
{
    Q_ASSERT(!Empresas.isEmpty());
    TQueryDataSet &ds = *cds;
    // Controls stay disabled while the dataset is closed and reopened. They are enabled again on
    // both the normal and the error path, otherwise a failed search would leave the grid detached.
    ds.DisableControls();
    try {
        ds.Close();
        // Conditions of the previous search must go first, or the old period and companies would
        // still restrict the new one.
        ds.ClearConditions();
        // Both ends are included. The last day is extended to 23:59:59.999, so a period of 1 to 31
        // March also finds a date stored as 31 March 15:30, which a plain midnight limit would
        // miss.
        ds.AddCondition(
            CampoDe(ds, CampoData.toLatin1().constData()), qcBetween,
            {TVariant(TDateTime::fromDate(DataInicio)), TVariant(TDateTime::compose(DataFim, QTime(23, 59, 59, 999)))},
            false);
        std::vector<TVariant> empresas;
        for (const QString &e : Empresas)
            empresas.emplace_back(e);
        // The ticked companies go into one "in" condition, so a row needs to match just one of
        // them, in addition to the period.
        ds.AddCondition(CampoDe(ds, "EMPRESA_ID"), qcIn, empresas, false);
        ds.Open();
    } catch (...) {
        ds.EnableControls();
        throw;
    }
    ds.EnableControls();
}

// The replacement applies to the whole process, for forms already open as well, because the
// function is looked up at each use.
void TFormCentroCustoRelatorioCon::SetEditarLancamento(TEditarLancamento editar)
{
    ccrEditarLancamento() = std::move(editar);
}

TFormCentroCustoRelatorioCon::TFormCentroCustoRelatorioCon(QWidget *parent) : TFormBaseConsultaGrid(parent)
{
    // The right is checked for the current company before the data module and the widgets are
    // created.
    GetAutorizacao().CheckPermission(QStringLiteral("85"), GetParamManager().CompanyID());
    setObjectName(QStringLiteral("TFormCentroCustoRelatorioCon"));
    setWindowTitle(QStringLiteral("Lançamentos por Centros de Custo"));
    m_dm = new TDmCentroCustoRelatorioData(this);
    GrupoPesquisarEm->hide();
    auto *painel = new QWidget(LayoutControlFiltros);
    painel->setObjectName(QStringLiteral("PanelFiltrosCentroCusto"));
    auto *lf = new QHBoxLayout(painel);
    lf->setContentsMargins(0, 0, 0, 0);
    lf->addWidget(new QLabel(QStringLiteral("Data:"), painel));
    ComboData = new QComboBox(painel);
    ComboData->setObjectName(QStringLiteral("ComboData"));
    // The item's data is the dataset field name that AbrirDataSet passes to Abrir; the text is
    // only for the user and the report title. A new date option needs both.
    ComboData->addItem(QStringLiteral("Vencimento"), QStringLiteral("VENCIMENTO"));
    ComboData->addItem(QStringLiteral("Liquidação"), QStringLiteral("LIQUIDADO"));
    lf->addWidget(ComboData);
    lf->addWidget(new QLabel(QStringLiteral("Período:"), painel));
    PeriodoFrame = new TPeriodoFrame(painel);
    PeriodoFrame->setObjectName(QStringLiteral("PeriodoFrame"));
    lf->addWidget(PeriodoFrame);
    lf->addWidget(new QLabel(QStringLiteral("Empresas:"), painel));
    ComboEmpresas = new TCheckComboBox(painel);
    ComboEmpresas->setObjectName(QStringLiteral("ComboEmpresas"));
    ComboEmpresas->setMinimumWidth(200);
    lf->addWidget(ComboEmpresas);
    Empresas = TCheckComboHelper::Criar<TComboEmpresasVendas>(ComboEmpresas);
    lf->addStretch(1);
    LayoutFiltros->insertWidget(0, painel);

    ActionAbrirLancamento = new QAction(QStringLiteral("Abrir Lançamento"), this);
    ActionAbrirLancamento->setObjectName(QStringLiteral("ActionAbrirLancamento"));
    BarraDireita->addAction(ActionAbrirLancamento);
    // The same action serves the toolbar and the grid: with ActionsContextMenu, Qt builds the
    // context menu from the actions added to the view.
    Grid->View().addAction(ActionAbrirLancamento);
    Grid->View().setContextMenuPolicy(Qt::ActionsContextMenu);
    connect(ActionAbrirLancamento, &QAction::triggered, this,
            [this] { executar([this] { ActionAbrirLancamentoExecute(); }); });
    // The double-clicked record number is ignored; the execute method reads the dataset's current
    // record.
    connect(Grid, &TGridView::recordDoubleClicked, this,
            [this](int) { executar([this] { ActionAbrirLancamentoExecute(); }); });
    SetDataSet(m_dm->cds);
    // A negative share in red.
    // Each cost centre's row shows the sum of its shares besides its count.
    Grid->Controller().setProperty("sumariosNoGrupo", true);
    Grid->Model().EstiloCelula = [this](int record, int column, int role) -> QVariant {
        const TQueryDataSet &ds = *m_dm->cds;
        const TGridDataController &c = Grid->Controller();
        // An empty result leaves the cell's default look. The column range is tested before Column
        // is called, and the field pointer before its name is read, since a column may have no
        // field.
        if (role != Qt::ForegroundRole || record < 0 || record >= ds.RecordCount() || column >= c.ColumnCount()
            || !c.Column(column).field || c.Column(column).field->FieldName() != QLatin1String("CENTRO_CUSTO_VALOR"))
            return {};
        // Zero keeps the normal colour; only a value below zero turns red.
        return ds.ValueAt(record, ds.FieldByName(QStringLiteral("CENTRO_CUSTO_VALOR"))).toDouble() < 0
                   ? QVariant(QBrush(Qt::red))
                   : QVariant();
    };
}

// Resets the filters to due date and the whole current month: on 10 February 2024 the period is 1
// to 29 February, as daysInMonth follows leap years.
void TFormCentroCustoRelatorioCon::FiltroPadrao()
{
    TFormBaseConsultaGrid::FiltroPadrao();
    ComboData->setCurrentIndex(0);
    const QDate hoje = QDate::currentDate();
    PeriodoFrame->SetDataInicio(QDate(hoje.year(), hoje.month(), 1));
    PeriodoFrame->SetDataFim(QDate(hoje.year(), hoje.month(), hoje.daysInMonth()));
    Empresas->PreencherFiltroPadrao();
}

void TFormCentroCustoRelatorioCon::OrdenacaoPadrao()
{
    // The server's order, by cost centre and due date.
}

// Both filters are validated here, apart from the query itself; Abrir relies on a company list
// that is not empty.
void TFormCentroCustoRelatorioCon::AntesDePesquisar()
{
    TFormBaseConsultaGrid::AntesDePesquisar();
    PeriodoFrame->Validar(false);
    Empresas->Validar();
}

void TFormCentroCustoRelatorioCon::AbrirDataSet()
{
    m_dm->Abrir(ComboData->currentData().toString(), PeriodoFrame->DataInicio(), PeriodoFrame->DataFim(),
                Empresas->Selecionadas());
    // By cost centre.
    const int coluna = Grid->Controller().IndexOfField(QStringLiteral("CENTRO_CUSTO"));
    // Grouping is applied only when the grid has none, so a grouping chosen by the user survives
    // the next search and cost centre is not added twice. A negative index means the grid has no
    // such column.
    if (coluna >= 0 && Grid->Controller().GroupColumns().empty())
        Grid->Controller().Agrupar(coluna);
}

void TFormCentroCustoRelatorioCon::AposAbrir()
{
    TFormBaseConsultaGrid::AposAbrir();
    // Every group open, once the grid has taken the search's rows.
    Grid->ExpandirTodos();
}

// Joins the window title, the date field's label with the period in words, and the ticked
// companies. The three texts are given to a single arg call, so a "%1" inside a company name would
// not be replaced.
QString TFormCentroCustoRelatorioCon::GetTituloRelatorio()
{
    return QStringLiteral("%1 - %2 %3")
        .arg(windowTitle(), ComboData->currentText() + PeriodoFrame->PeriodoPorExtenso(),
             ComboEmpresas->TextoMarcados());
}

void TFormCentroCustoRelatorioCon::ActionAbrirLancamentoExecute()
{
    TQueryDataSet &ds = *m_dm->cds;
    // Nothing happens without a current row or when that row carries no entry id, which covers a
    // double click before the first search.
    if (!ds.Active() || ds.IsEmpty() || CampoVazio(ds, "FINANCEIRO_ID"))
        return;
    // The id is trimmed because it comes from a fixed-length field. The search is repeated only
    // when the editor returns true, so cancelling keeps the grid as it is.
    if (ccrEditarLancamento()(this, CampoDe(ds, "FINANCEIRO_ID").AsString().trimmed()))
        Pesquisar();
}

void RegistrarCentroCustoRelatorio()
{
    // The form is created only when the screen is asked for, without a parent, and handed to the
    // main window through AdicionarForm.
    TBaseMainForm::RegistrarTela(QStringLiteral("TFormCentroCustoRelatorioCon"), [](TBaseMainForm &principal) {
        principal.AdicionarForm(new TFormCentroCustoRelatorioCon);
    });
}
