/*
 * Shows one company's received instalments by product in a searchable grid and lets the user open
 * the contract behind a row. The data module declares the columns and turns a period into query
 * conditions. The form owns that module, supplies the period from its filter frame and feeds the
 * grid from the module's data set. A contract is opened through a callback kept in one static
 * slot, so the screen does not depend on the contract form, and the slot has to be filled before
 * the action can do anything. Registration ties the screen's name to a factory for the main
 * window.
 */
#include "RecebimentoPorProduto.h"

#include "core/ParamManager.h"
#include "core/SeamRegistry.h"
#include "data/CamposDataSet.h"
#include "ui/controles/PeriodoFrame.h"
#include "ui/forms/TratamentoExcecao.h"
#include "ui/grid/GridView.h"
#include "ui/main/BaseMain.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolBar>

namespace {

// The slot is a static inside the function, so it is built on first use. The seam declaration
// below and SetAbrirContrato can both reach it during start-up, whatever order the globals are
// initialised in.
TFormRecebimentoPorProdutoCon::TAbrirContrato &rppAbrirContrato()
{
    static TFormRecebimentoPorProdutoCon::TAbrirContrato abrir;
    return abrir;
}

// The lambda asks for the slot's state each time it is called, so the answer turns true once
// SetAbrirContrato has stored a handler.
const TSeamDeclaration seamRecebimentoAbrirContrato(QStringLiteral("TFormRecebimentoPorProdutoCon::SetAbrirContrato"),
                                                    [] { return bool(rppAbrirContrato()); }, {7});

} // namespace

TDmRecebimentoPorProduto::TDmRecebimentoPorProduto(QObject *owner) : TCustomDM(owner)
{
    setObjectName(QStringLiteral("DmRecebimentoPorProduto"));
    cds = &AddDataSet(QStringLiteral("cds"), QStringLiteral("dspRecebimentoPorProduto"));
    TQueryDataSet &ds = *cds;
    using T = TFieldType;
    // The id columns are hidden but still needed: Abrir filters on EMPRESA_ID and the form reads
    // CONTRATO_ID to open the row's contract.
    NovoCampo(ds, "CONTRATOS_PRODUTOS_ID", T::ftFixedChar, 38, "CONTRATOS_PRODUTOS_ID").SetVisible(false);
    NovoCampo(ds, "FINANCEIRO_ID", T::ftFixedChar, 38, "FINANCEIRO_ID").SetVisible(false);
    NovoCampo(ds, "EMPRESA", T::ftString, 50, "Empresa");
    NovoCampo(ds, "EMPRESA_ID", T::ftFixedChar, 38, "EMPRESA_ID").SetVisible(false);
    NovoCampo(ds, "RAZAOSOCIAL", T::ftString, 100, "Cliente Razão Social");
    NovoCampo(ds, "NOMEFANTASIA", T::ftString, 50, "Cliente Nome Fantasia");
    NovoCampo(ds, "CONTRATO_ID", T::ftFixedChar, 38, "CONTRATO_ID").SetVisible(false);
    NovoCampo(ds, "CONTRATO_NUMERO", T::ftString, 20, "Contrato");
    NovoCampo(ds, "CONTRATO_PI", T::ftString, 30, "PI");
    NovoCampo(ds, "TABELA_PRECO", T::ftString, 50, "Tabela Preço");
    NovoCampo(ds, "PRODUTO", T::ftString, 50, "Produto");
    NovoCampo(ds, "QUANTIDADE_VENDIDA", T::ftInteger, 0, "Qtde Vendida");
    NovoCampo(ds, "QUANTIDADE_BONIFICADA", T::ftInteger, 0, "Qtde Bonificada");
    NovoCampo(ds, "PRODUTO_TOTAL", T::ftFloat, 0, "Total do Produto");
    NovoCampo(ds, "PARCELA_VALOR", T::ftFloat, 0, "Parcela Valor");
    NovoCampo(ds, "PARCELA_VENCIMENTO", T::ftTimeStamp, 0, "Vencimento");
    NovoCampo(ds, "PARCELA_LIQUIDADO", T::ftTimeStamp, 0, "Liquidação");
    NovoCampo(ds, "PARCELA_NUMERO", T::ftInteger, 0, "Lançamento");
    NovoCampo(ds, "PARCELA_BOLETO", T::ftInteger, 0, "Boleto");
    NovoCampo(ds, "NOTA_FISCAL", T::ftInteger, 0, "Nota Fiscal");
    NovoCampo(ds, "CONTRATO_TOTAL", T::ftFloat, 0, "Total do Contrato");
    NovoCampo(ds, "VALOR_RECEBIDO_PRODUTO", T::ftFloat, 0, "Valor Recebido");
    // The view names its columns by field, so a field renamed above has to be renamed here too.
    // The footer sums only the received share, the amount that belongs to the row itself.
    ds.CreateView(QStringLiteral("Padrão"),
                  {&CampoDe(ds, "NOMEFANTASIA"), &CampoDe(ds, "CONTRATO_NUMERO"), &CampoDe(ds, "PRODUTO"),
                   &CampoDe(ds, "PRODUTO_TOTAL"), &CampoDe(ds, "PARCELA_NUMERO"), &CampoDe(ds, "PARCELA_BOLETO"),
                   &CampoDe(ds, "NOTA_FISCAL"), &CampoDe(ds, "PARCELA_LIQUIDADO"),
                   &CampoDe(ds, "VALOR_RECEBIDO_PRODUTO")},
                  true)
        .AddSummaries({&CampoDe(ds, "VALOR_RECEBIDO_PRODUTO")}, TSummaryKind::skSum);
    SetDataSet(cds);
}

// Closes the set before changing its conditions and clears the old ones, otherwise each search
// would add its period to the previous one.
void TDmRecebimentoPorProduto::Abrir(const QDate &DataInicio, const QDate &DataFim)
{
    TQueryDataSet &ds = *cds;
    ds.DisableControls();
    try {
        ds.Close();
        ds.ClearConditions();
        ds.AddCondition(QStringLiteral("EMPRESA_ID"), qcEqual, TVariant(GetParamManager().CompanyID()), false);
        ds.AddCondition(QStringLiteral("PARCELA_LIQUIDADO"), qcMajorOrEqual, TVariant(TDateTime::fromDate(DataInicio)),
                        false);
        // The upper bound is the day after DataFim, exclusive, because the settlement field can
        // carry a time. With DataFim on 31 March the condition is "before 1 April 00:00", so a
        // settlement at 31 March 18:30 is still listed.
        ds.AddCondition(QStringLiteral("PARCELA_LIQUIDADO"), qcLess, TVariant(TDateTime::fromDate(DataFim.addDays(1))),
                        false);
        ds.Open();
    } catch (...) {
        // A failed open must also undo DisableControls, or the grid would stay frozen; the
        // exception then goes on to the caller.
        ds.EnableControls();
        throw;
    }
    ds.EnableControls();
}

TFormRecebimentoPorProdutoCon::TFormRecebimentoPorProdutoCon(QWidget *parent) : TFormBaseConsultaGrid(parent)
{
    setObjectName(QStringLiteral("TFormRecebimentoPorProdutoCon"));
    setWindowTitle(QStringLiteral("Recebimento por Produto"));
    // The form is the module's owner, so the module and its data set last as long as the handlers
    // below that refer to them.
    m_dm = new TDmRecebimentoPorProduto(this);
    GrupoPesquisarEm->hide();
    auto *filtros = new QWidget(LayoutControlFiltros);
    filtros->setObjectName(QStringLiteral("PanelFiltrosRecebimento"));
    auto *lf = new QHBoxLayout(filtros);
    lf->setContentsMargins(0, 0, 0, 0);
    lf->addWidget(new QLabel(QStringLiteral("Período:"), filtros));
    PeriodoFrame = new TPeriodoFrame(filtros);
    PeriodoFrame->setObjectName(QStringLiteral("PeriodoFrame"));
    lf->addWidget(PeriodoFrame);
    lf->addStretch(1);
    LayoutFiltros->insertWidget(0, filtros);
    SetDataSet(m_dm->cds);
    ActionAbrirContrato = new QAction(QStringLiteral("Abrir Contrato"), this);
    ActionAbrirContrato->setObjectName(QStringLiteral("ActionAbrirContrato"));
    // Disabled until a search returns rows; the two data set handlers below keep it in step.
    ActionAbrirContrato->setEnabled(false);
    BarraFerramentas->addAction(ActionAbrirContrato);
    // The same action serves the toolbar and the grid's context menu, so enabling or disabling it
    // changes both.
    Grid->addAction(ActionAbrirContrato);
    Grid->setContextMenuPolicy(Qt::ActionsContextMenu);
    connect(ActionAbrirContrato, &QAction::triggered, this,
            [this] { ExecutarNaTela([this] { AbrirContratoDaLinha(); }); });
    TQueryDataSet &ds = *m_dm->cds;
    // Runs after opening and after closing. The Active test comes first, so a closed set is not
    // asked whether it is empty.
    const auto atualizar = [this, &ds](TDataSet &) { ActionAbrirContrato->setEnabled(ds.Active() && !ds.IsEmpty()); };
    ds.AfterOpen = atualizar;
    ds.AfterClose = atualizar;
}

void TFormRecebimentoPorProdutoCon::SetAbrirContrato(TAbrirContrato abrir)
{
    rppAbrirContrato() = std::move(abrir);
}

// Does nothing when there is no row, the row has no contract id or no handler was stored. The
// checks are repeated here because the method is public and can be called without going through
// the action.
void TFormRecebimentoPorProdutoCon::AbrirContratoDaLinha()
{
    TQueryDataSet &ds = *m_dm->cds;
    if (!ds.Active() || ds.IsEmpty() || CampoVazio(ds, "CONTRATO_ID") || !rppAbrirContrato())
        return;
    // The list is searched again whatever the form's outcome.
    rppAbrirContrato()(CampoDe(ds, "CONTRATO_ID").AsString().trimmed(), this);
    Pesquisar();
}

void TFormRecebimentoPorProdutoCon::FiltroPadrao()
{
    // The base defaults go first, then the period is set to the whole current month: in February
    // 2024 it runs from the 1st to the 29th.
    TFormBaseConsultaGrid::FiltroPadrao();
    const QDate hoje = QDate::currentDate();
    PeriodoFrame->SetDataInicio(QDate(hoje.year(), hoje.month(), 1));
    PeriodoFrame->SetDataFim(QDate(hoje.year(), hoje.month(), hoje.daysInMonth()));
}

void TFormRecebimentoPorProdutoCon::AntesDePesquisar()
{
    // The period is checked in this hook, after the base class's own preparation, so that
    // AbrirDataSet can read both dates as they stand.
    TFormBaseConsultaGrid::AntesDePesquisar();
    PeriodoFrame->Validar(false);
}

void TFormRecebimentoPorProdutoCon::AbrirDataSet()
{
    m_dm->Abrir(PeriodoFrame->DataInicio(), PeriodoFrame->DataFim());
}

QString TFormRecebimentoPorProdutoCon::GetTituloRelatorio()
{
    return windowTitle() + PeriodoFrame->PeriodoPorExtenso();
}

void RegistrarRecebimentoPorProduto()
{
    // The lambda only runs when the screen is asked for, so registering it builds no form, and
    // each run makes a new one.
    TBaseMainForm::RegistrarTela(QStringLiteral("TFormRecebimentoPorProdutoCon"), [](TBaseMainForm &principal) {
        principal.AdicionarForm(new TFormRecebimentoPorProdutoCon);
    });
}
