/*
 * Builds a dashboard of panels laid out two to a row, each pairing a data grid with bar chart tabs
 * drawn from the same dataset. A filter change or a timer tick goes through aoMudarFiltro to
 * AbrirDados, which opens the datasets for the chosen companies and period and then lets
 * carregarGraficos redraw the charts from their rows. Panels, grids, tab widgets, chart lists and
 * category fields are kept in parallel lists, so one index finds everything about a panel. The
 * constructor only prepares the screen; the filter signals, the subscriptions, the first load and
 * the timer start wait for DoAfterShow.
 */
#include "PainelFinanceiro.h"

#include "ContratoData.h"
#include "DmClientes.h"

#include "core/Autorizacao.h"
#include "core/ModuloAtual.h"
#include "core/NotificationService.h"
#include "core/ParamManager.h"
#include "data/CamposDataSet.h"
#include "financeiro/FinanceiroData.h"
#include "financeiro/VendasConsultas.h"
#include "ui/controles/CheckComboBox.h"
#include "ui/controles/PeriodoFrame.h"
#include "ui/forms/TratamentoExcecao.h"
#include "ui/grid/GridView.h"
#include "ui/grid/PrintControl.h"
#include "ui/main/BaseMain.h"

#include "base/Exceptions.h"

#include <QAction>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QTabWidget>
#include <QTimer>
#include <QValueAxis>
#include <QVBoxLayout>

#include <functional>

namespace {

// In milliseconds, so the timer asks for fresh data once a minute.
constexpr int PainelIntervalo = 60000;

// The named condition of the dashboard's period: "NAME('id,id', 'yyyy-MM-dd', 'yyyy-MM-dd')".
QString pnlCondicao(const char *nome, const QStringList &empresas, const QDate &inicio, const QDate &fim)
{
    // Each id is trimmed and its quotes doubled, because the whole list travels inside one quoted
    // argument. Companies "1" and " 2 " with January 2024 give NAME('1,2', '2024-01-01',
    // '2024-01-31').
    QStringList ids;
    for (QString id : empresas)
        ids << id.trimmed().replace(u'\'', QStringLiteral("''"));
    // The four values go into a single arg call, which replaces the markers in one pass; chained
    // calls would also replace a "%2" that happened to stand inside an id.
    return QStringLiteral("%1('%2', '%3', '%4')")
        .arg(QString::fromLatin1(nome), ids.join(u','), inicio.toString(Qt::ISODate), fim.toString(Qt::ISODate));
}

// Describes one panel of the dashboard; the constructor turns each entry into a group box with its
// tabs.
struct TPainelDef
{
    // Read as UTF-8 because the captions carry accents, while categoria is a plain field name read
    // as Latin-1.
    const char *titulo;
    const char *categoria; // the charts' category field
    // Each chart tab: its caption and the fields it draws.
    QList<QPair<const char *, QStringList>> graficos;
};

} // namespace

// ---- data modules ----------------------------------------------------------------------------

TDmVendasPorContato::TDmVendasPorContato(QObject *owner) : TCustomDM(owner)
{
    setObjectName(QStringLiteral("DmVendasPorContato"));
    cdsVendasPorContato = &AddDataSet(QStringLiteral("cdsVendasPorContato"), QStringLiteral("dspVendasPorContato"));
    TQueryDataSet &ds = *cdsVendasPorContato;
    using T = TFieldType;
    NovoCampo(ds, "NOME", T::ftString, 50, "Contato");
    NovoCampo(ds, "VALOR_VENDIDO", T::ftFloat, 0, "Valor Vendido");
    NovoCampo(ds, "QUANTIDADE_VENDIDA", T::ftInteger, 0, "Quant. Vendida");
    NovoCampo(ds, "VALOR_BONIFICADO", T::ftFloat, 0, "Valor Bonificado");
    NovoCampo(ds, "QUANTIDADE_BONIFICADA", T::ftInteger, 0, "Quant. Bonificada");
    // The stored value is already a percentage and is not multiplied: 12.5 is shown with two
    // decimals and a "%". Null gives an empty cell, which keeps "no discount known" apart from a
    // discount of zero.
    NovoCampo(ds, "DESCONTO_MEDIO", T::ftFloat, 0, "Desconto Médio").OnGetValueText = [](const TVariant &v) {
        return v.isNullOrUnassigned() ? QString() : QLocale().toString(v.toDouble(), 'f', 2) + QLatin1Char('%');
    };
    // The average discount is shown but left out of the sums, since adding percentages of
    // different contacts gives no meaningful total.
    ds.CreateView(QStringLiteral("Padrão"),
                  {&CampoDe(ds, "NOME"), &CampoDe(ds, "VALOR_VENDIDO"), &CampoDe(ds, "QUANTIDADE_VENDIDA"),
                   &CampoDe(ds, "VALOR_BONIFICADO"), &CampoDe(ds, "QUANTIDADE_BONIFICADA"),
                   &CampoDe(ds, "DESCONTO_MEDIO")},
                  true)
        .AddSummaries({&CampoDe(ds, "VALOR_VENDIDO"), &CampoDe(ds, "QUANTIDADE_VENDIDA"),
                       &CampoDe(ds, "VALOR_BONIFICADO"), &CampoDe(ds, "QUANTIDADE_BONIFICADA")},
                      TSummaryKind::skSum);
    SetDataSet(cdsVendasPorContato);
}

void TDmVendasPorContato::Abrir(const QDate &DataInicio, const QDate &DataFim, const QStringList &Empresas)
{
    // The company list must not be empty. The assertion is checked in debug builds only, so the
    // caller has to ensure it; AbrirDados closes the datasets instead of calling here when nothing
    // is ticked.
    Q_ASSERT(!Empresas.isEmpty());
    TQueryDataSet &ds = *cdsVendasPorContato;
    // Controls stay disabled while the dataset is closed and reopened, and both the normal and the
    // failing path enable them again; a path that skipped this would leave the pair unbalanced.
    ds.DisableControls();
    try {
        ds.Close();
        // Without this the condition of the previous period would still be there when the new one
        // is added.
        ds.ClearConditions();
        ds.AddCondition(pnlCondicao("VENDAS_DO_PERIODO", Empresas, DataInicio, DataFim));
        ds.Open();
    } catch (...) {
        ds.EnableControls();
        throw;
    }
    ds.EnableControls();
}

// ---- the form --------------------------------------------------------------------------------

TFormPainelFinanceiro::TFormPainelFinanceiro(QWidget *owner) : TFormBase(owner)
{
    setObjectName(QStringLiteral("TFormPainelFinanceiro"));
    setWindowTitle(QStringLiteral("Painel Financeiro"));
    m_contratos = new TContratoDM(this);
    m_produtos = new TProdutoDM(this);
    m_vendasPorContato = new TDmVendasPorContato(this);
    m_resultado = new TDmFinanceiro(this);
    {
        // The finance module's result per month, shown here with its margin in per cent and
        // the sums of its money.
        TQueryDataSet &ds = *m_resultado->cdsDespesasReceitasPorMes;
        CampoDe(ds, "MARGEM").OnGetValueText = [](const TVariant &v) {
            return v.isNullOrUnassigned() ? QString() : QLocale().toString(v.toDouble(), 'f', 2) + QLatin1Char('%');
        };
        // ANO_MES is not among the columns, yet the charts of this dataset take their categories
        // from it, so the field must remain in the dataset.
        ds.CreateView(QStringLiteral("Padrão"),
                      {&CampoDe(ds, "MES_ANO"), &CampoDe(ds, "DESPESAS"), &CampoDe(ds, "RECEITAS"),
                       &CampoDe(ds, "RESULTADO"), &CampoDe(ds, "MARGEM")},
                      true)
            .AddSummaries({&CampoDe(ds, "DESPESAS"), &CampoDe(ds, "RECEITAS"), &CampoDe(ds, "RESULTADO")},
                          TSummaryKind::skSum);
    }
    {
        // The contracts per month: the month and the year by their names, the month first,
        // the year-month key for the charts only; the footer sums the contracts and their
        // value and averages the mean values.
        TQueryDataSet &ds = *m_contratos->cdsContratosPorMes;
        CampoDe(ds, "MES").SetDisplayLabel(QStringLiteral("Mês"));
        CampoDe(ds, "ANO").SetDisplayLabel(QStringLiteral("Ano"));
        CampoDe(ds, "MES_ANO").SetDisplayLabel(QStringLiteral("Mês/Ano"));
        CampoDe(ds, "ANO_MES").SetDisplayLabel(QStringLiteral("Ano/Mês"));
        CampoDe(ds, "PRECO_MEDIO_CALCULADO").SetDisplayLabel(QStringLiteral("Preço Médio"));
        CampoDe(ds, "DESCONTO_MEDIO").OnGetValueText = [](const TVariant &v) {
            return v.isNullOrUnassigned() ? QString() : QLocale().toString(v.toDouble(), 'f', 2) + QLatin1Char('%');
        };
        TQueryDataSetView &vista =
            ds.CreateView(QStringLiteral("Padrão"),
                          {&CampoDe(ds, "MES"), &CampoDe(ds, "ANO"), &CampoDe(ds, "MES_ANO"), &CampoDe(ds, "CONTRATOS"),
                           &CampoDe(ds, "VALOR_TOTAL"), &CampoDe(ds, "VALOR_MEDIO"),
                           &CampoDe(ds, "PRECO_MEDIO_CALCULADO"), &CampoDe(ds, "DESCONTO_MEDIO")},
                          true);
        // The average discount belongs to the view but to neither of the two summaries, so its
        // footer stays without a figure.
        vista.AddSummaries({&CampoDe(ds, "CONTRATOS"), &CampoDe(ds, "VALOR_TOTAL")}, TSummaryKind::skSum);
        vista.AddSummaries({&CampoDe(ds, "VALOR_MEDIO"), &CampoDe(ds, "PRECO_MEDIO_CALCULADO")},
                           TSummaryKind::skAverage);
    }
    {
        // The sales per product with the sums of both quantities and of the value.
        TQueryDataSet &ds = *m_produtos->cdsVendasPorProduto;
        ds.CreateView(QStringLiteral("Padrão"),
                      {&CampoDe(ds, "NOME"), &CampoDe(ds, "QUANTIDADE_VENDIDA"), &CampoDe(ds, "QUANTIDADE_BONIFICADA"),
                       &CampoDe(ds, "PRECO_MEDIO"), &CampoDe(ds, "PRECO_MEDIO_POR_SEGUNDO"),
                       &CampoDe(ds, "VALOR_TOTAL")},
                      true)
            .AddSummaries({&CampoDe(ds, "QUANTIDADE_VENDIDA"), &CampoDe(ds, "QUANTIDADE_BONIFICADA"),
                           &CampoDe(ds, "VALOR_TOTAL")},
                          TSummaryKind::skSum);
    }
    // The result is the finance module's own; elsewhere it needs the entries' right.
    m_direitoResultado =
        ModuloAtual() == 7 || GetAutorizacao().HasPermission(QStringLiteral("82"), GetParamManager().CompanyID());

    auto *raiz = new QVBoxLayout(this);
    auto *filtros = new QHBoxLayout;
    filtros->addWidget(new QLabel(QStringLiteral("Período:"), this));
    PeriodoFrame = new TPeriodoFrame(this);
    PeriodoFrame->setObjectName(QStringLiteral("PeriodoFrame"));
    filtros->addWidget(PeriodoFrame);
    filtros->addWidget(new QLabel(QStringLiteral("Empresas:"), this));
    ComboEmpresas = new TCheckComboBox(this);
    ComboEmpresas->setObjectName(QStringLiteral("ComboEmpresas"));
    ComboEmpresas->setMinimumWidth(200);
    filtros->addWidget(ComboEmpresas);
    // The helper fills the combo and later answers which companies are ticked; AbrirDados reads
    // the choice from it and not from the combo.
    Empresas = TCheckComboHelper::Criar<TComboEmpresasVendas>(ComboEmpresas);
    filtros->addStretch(1);
    raiz->addLayout(filtros);

    // Fields listed under one caption share a chart as neighbouring bars, and both they and the
    // category must exist in the dataset at the same position of the list below. The result has to
    // stay the last entry, because its visibility is controlled through Paineis.last().
    const QList<TPainelDef> defs = {
        {"Vendas por Contrato",
         "ANO_MES",
         {{"Gráfico - Quant. Contratos", {"CONTRATOS"}},
          {"Gráfico - Valor Total", {"VALOR_TOTAL"}},
          {"Gráfico - Valor Médio por Contrato", {"VALOR_MEDIO"}},
          {"Gráfico - Preço Médio", {"PRECO_MEDIO_CALCULADO"}},
          {"Gráfico - Desconto Médio", {"DESCONTO_MEDIO"}}}},
        {"Vendas por Contato", "NOME", {{"Gráficos", {"VALOR_VENDIDO", "VALOR_BONIFICADO", "DESCONTO_MEDIO"}}}},
        {"Vendas por Produto", "NOME", {{"Gráficos", {"QUANTIDADE_VENDIDA", "QUANTIDADE_BONIFICADA", "VALOR_TOTAL"}}}},
        {"Resultado",
         "ANO_MES",
         {{"Gráfico - Despesas/Receitas", {"DESPESAS", "RECEITAS"}}, {"Gráfico - Margem", {"MARGEM"}}}},
    };
    // Same order and length as defs: the loop pairs dados[i] with defs[i] by index alone.
    const QList<TQueryDataSet *> dados = {m_contratos->cdsContratosPorMes, m_vendasPorContato->cdsVendasPorContato,
                                          m_produtos->cdsVendasPorProduto, m_resultado->cdsDespesasReceitasPorMes};
    auto *grade = new QGridLayout;
    for (int i = 0; i < defs.size(); ++i) {
        auto *painel = new QGroupBox(QString::fromUtf8(defs[i].titulo), this);
        painel->setObjectName(QStringLiteral("Painel%1").arg(i + 1));
        auto *lp = new QVBoxLayout(painel);
        auto *abas = new QTabWidget(painel);
        auto *grid = new TGridView(abas);
        grid->setObjectName(QStringLiteral("Grid%1").arg(i + 1));
        // The dataset comes first because the columns are created from its fields.
        grid->SetDataSet(dados[i]);
        grid->Controller().CriarColunasDosCampos(grid->objectName());
        grid->AplicarColunas();
        abas->addTab(grid, QStringLiteral("Dados"));
        QList<QPair<QChartView *, QStringList>> graficos;
        for (const auto &[caption, campos] : defs[i].graficos) {
            // Starts with an empty chart that only holds the place; carregarGraficos replaces it
            // on each load.
            auto *vista = new QChartView(new QChart, abas);
            vista->setRenderHint(QPainter::Antialiasing);
            abas->addTab(vista, QString::fromUtf8(caption));
            graficos.append({vista, campos});
        }
        lp->addWidget(abas);
        // Fills the layout row by row: panel 0 goes to row 0, column 0, and panel 3 to row 1,
        // column 1.
        grade->addWidget(painel, i / 2, i % 2);
        // These appends must stay together in the loop, since printing, zooming and chart drawing
        // rely on equal positions in the lists.
        Paineis << painel;
        Grades << grid;
        Abas << abas;
        m_graficos << graficos;
        m_categorias << QString::fromLatin1(defs[i].categoria);
        connect(grid, &TGridView::recordDoubleClicked, this, [this, painel](int) { AlternarZoom(painel); });
        // Changing tabs also marks the panel as the one to print, so the title can follow a chart
        // tab even if the grid itself was not clicked again.
        connect(abas, &QTabWidget::currentChanged, this, [this, grid] { m_gridComFoco = grid; });
        connect(&grid->View(), &QAbstractItemView::clicked, this, [this, grid] {
            m_gridComFoco = grid;
            ActionImprimir->setEnabled(true);
        });
    }
    Paineis.last()->setVisible(m_direitoResultado);
    raiz->addLayout(grade, 1);

    ActionImprimir = new QAction(QStringLiteral("Imprimir"), this);
    ActionImprimir->setObjectName(QStringLiteral("ActionImprimir"));
    // Disabled until a grid cell is clicked, as before that there may be no grid to print.
    ActionImprimir->setEnabled(false);
    addAction(ActionImprimir);
    setContextMenuPolicy(Qt::ActionsContextMenu);
    connect(ActionImprimir, &QAction::triggered, this, [this] { ExecutarNaTela([this] { ActionImprimirExecute(); }); });

    Timer = new QTimer(this);
    Timer->setObjectName(QStringLiteral("Timer"));
    Timer->setInterval(PainelIntervalo);
    // A failing reload shows its message once: the next ones wait while it is shown.
    connect(Timer, &QTimer::timeout, this, [this] { aoMudarFiltro(); });

    // The default period runs from 1 January of the current year to today. It is set before
    // DoAfterShow connects the filter signals, so filling in the defaults does not trigger loads.
    const QDate hoje = QDate::currentDate();
    PeriodoFrame->SetDataInicio(QDate(hoje.year(), 1, 1));
    PeriodoFrame->SetDataFim(hoje);
    Empresas->PreencherFiltroPadrao();
}

TFormPainelFinanceiro::~TFormPainelFinanceiro()
{
    // The notification service is a shared instance that does not belong to the form, so its
    // subscriptions must go before the form does, or they would point to a destroyed object.
    TNotificationService::Instance().UnSubscribeAll(this);
}

void TFormPainelFinanceiro::reject()
{
    // Closes the form only when it is a window of its own. Embedded in another widget, the request
    // is ignored, because rejecting would make the panel vanish from its host.
    if (isWindow())
        TFormBase::reject();
}

void TFormPainelFinanceiro::DoAfterShow()
{
    TFormBase::DoAfterShow();
    // The base class runs on every show, the rest only on the first one; repeating it would
    // connect the filter signals twice and load the data twice per change.
    if (m_exibido)
        return;
    m_exibido = true;
    TNotificationService::Instance().Subscribe(MsgRequisicoesRemotasAtivadas, this,
                                               &TFormPainelFinanceiro::AtivarRequisicoes);
    TNotificationService::Instance().Subscribe(MsgRequisicoesRemotasDesativadas, this,
                                               &TFormPainelFinanceiro::DesativarRequisicoes);
    connect(PeriodoFrame, &TPeriodoFrame::dataInicioChanged, this, [this] { aoMudarFiltro(); });
    connect(PeriodoFrame, &TPeriodoFrame::dataFimChanged, this, [this] { aoMudarFiltro(); });
    connect(ComboEmpresas, &TCheckComboBox::itemMarcado, this, [this] { aoMudarFiltro(); });
    aoMudarFiltro();
    Timer->start();
}

void TFormPainelFinanceiro::aoMudarFiltro()
{
    // Calls that arrive during a load or while its error message is open are dropped, not queued.
    // m_lock cannot do this job: AbrirDados has already released it and restarted the timer when
    // the exception reaches the message, so ticks can arrive behind the open dialog.
    if (m_mostrandoErro)
        return;
    m_mostrandoErro = true;
    ExecutarNaTela([this] { AbrirDados(); });
    m_mostrandoErro = false;
}

void TFormPainelFinanceiro::AtivarRequisicoes(QObject *)
{
    // Restarts the interval without loading at once, so the next timed reload comes a full
    // interval later.
    Timer->start();
}

void TFormPainelFinanceiro::DesativarRequisicoes(QObject *)
{
    Timer->stop();
}

void TFormPainelFinanceiro::AbrirDados()
{
    // A nested call, for instance from events handled while a dataset opens, returns without
    // loading anything.
    if (m_lock)
        return;
    m_lock = true;
    // Read before the timer is stopped, since isActive would be false afterwards. A load before
    // the first show, with the timer idle, leaves it idle.
    const bool ativo = Timer->isActive() || m_exibido;
    // Stopped for the length of the load, so the interval counts from its end and a slow load is
    // not followed at once by another.
    Timer->stop();
    const auto liberar = [this, ativo] {
        if (ativo)
            Timer->start();
        m_lock = false;
    };
    try {
        // Optional hook, called before the filters are checked and therefore also for loads that
        // fail later. Inside the try block, an exception from it still releases the lock.
        if (AoRecarregar)
            AoRecarregar();
        PeriodoFrame->Validar(false);
        const QStringList empresas = Empresas->Selecionadas();
        const QDate inicio = PeriodoFrame->DataInicio();
        const QDate fim = PeriodoFrame->DataFim();
        // With no company ticked there is nothing to query: the datasets are closed, and the
        // charts redrawn below come out empty instead of keeping old bars.
        if (empresas.isEmpty()) {
            for (TGridView *g : std::as_const(Grades))
                if (g->DataSet())
                    g->DataSet()->Close();
        } else {
            m_contratos->AbrirContratosPorMes(empresas, inicio, fim);
            m_produtos->AbrirVendasPorProduto(empresas, inicio, fim);
            m_vendasPorContato->Abrir(inicio, fim, empresas);
            // Without the right the result is not even requested, so hiding its panel is not the
            // only thing that keeps the figures away.
            if (m_direitoResultado)
                m_resultado->AbrirDespesasReceitasPorMes(empresas, inicio, fim);
        }
        // Must follow the opening of the datasets, as the bars are read from their rows. When a
        // load throws, this step is skipped and the previous charts stay.
        carregarGraficos();
    } catch (...) {
        // Releases before rethrowing; otherwise m_lock would stay set and later loads would return
        // at once, with the timer stopped.
        liberar();
        throw;
    }
    liberar();
}

void TFormPainelFinanceiro::carregarGraficos()
{
    // Each chart is built anew rather than updated. The rows are walked once for the categories
    // and once more per field, in the same order, so that bar r belongs to category r.
    for (int i = 0; i < Grades.size(); ++i) {
        TDataSet *ds = Grades[i]->DataSet();
        for (const auto &[vista, campos] : std::as_const(m_graficos[i])) {
            auto *grafico = new QChart;
            // A single field needs no legend because the tab caption names it: the margin chart
            // has none, the expenses and revenues chart does.
            grafico->legend()->setVisible(campos.size() > 1);
            if (ds && ds->Active()) {
                auto *serie = new QBarSeries(grafico);
                QStringList categorias;
                for (int r = 0; r < ds->RecordCount(); ++r) {
                    // Record numbers start at 1 while the loop starts at 0. This moves the cursor
                    // of the very dataset the grid shows.
                    ds->SetRecNo(r + 1);
                    categorias << ds->FieldByName(m_categorias[i]).AsString();
                }
                for (const QString &campo : campos) {
                    auto *barras = new QBarSet(ds->FieldByName(campo).DisplayLabel());
                    for (int r = 0; r < ds->RecordCount(); ++r) {
                        ds->SetRecNo(r + 1);
                        *barras << ds->FieldByName(campo).AsFloat();
                    }
                    serie->append(barras);
                }
                // Puts the cursor back on the first row after the walk, so a reload does not keep
                // the row the user was on. An empty dataset has no row to go to.
                if (ds->RecordCount() > 0)
                    ds->First();
                // The chart takes ownership of the series here, and the series and each axis must
                // belong to the chart before attachAxis can join them.
                grafico->addSeries(serie);
                auto *eixoX = new QBarCategoryAxis(grafico);
                eixoX->append(categorias);
                grafico->addAxis(eixoX, Qt::AlignBottom);
                serie->attachAxis(eixoX);
                // One value axis serves all the fields of the chart, so they are drawn on the same
                // scale.
                auto *eixoY = new QValueAxis(grafico);
                grafico->addAxis(eixoY, Qt::AlignLeft);
                serie->attachAxis(eixoY);
            }
            // Setting a new chart hands the old one back to the caller, so it is fetched first and
            // deleted after the swap, along with its series and axes. Without the delete each
            // reload would leak one chart per tab.
            QChart *antigo = vista->chart();
            vista->setChart(grafico);
            delete antigo;
        }
    }
}

void TFormPainelFinanceiro::AlternarZoom(QGroupBox *painel)
{
    // m_zoom still holds the state before the toggle: false hides the other panels, true brings
    // them back. A double click on panel 2 hides 1, 3 and 4; a second one restores 1 and 3, and 4
    // only if the user has the right to the result.
    for (QGroupBox *p : std::as_const(Paineis))
        if (p != painel)
            p->setVisible(m_zoom && (p != Paineis.last() || m_direitoResultado));
    m_zoom = !m_zoom;
}

QString TFormPainelFinanceiro::TituloImpressao() const
{
    // With no grid chosen yet indexOf gives -1 and the window title is used. Otherwise the title
    // starts with panel and current tab, such as "Vendas por Contrato - Dados - ", followed by the
    // ticked companies and the period.
    const int i = int(Grades.indexOf(m_gridComFoco));
    if (i < 0)
        return windowTitle();
    return Paineis[i]->title() + QStringLiteral(" - ") + Abas[i]->tabText(Abas[i]->currentIndex())
           + QStringLiteral(" - ") + ComboEmpresas->TextoMarcados() + PeriodoFrame->PeriodoPorExtenso();
}

void TFormPainelFinanceiro::ActionImprimirExecute()
{
    if (!m_gridComFoco)
        return;
    bool ok = false;
    // The composed title is only a suggestion the user may edit; cancelling the dialog ends the
    // printing.
    const QString titulo = QInputDialog::getText(this, QStringLiteral("Título do Relatório"),
                                                 QStringLiteral("Informe o título para este relatório"),
                                                 QLineEdit::Normal, TituloImpressao(), &ok);
    if (!ok)
        return;
    // A null print control means no preview is opened.
    if (IPrintControl *print = PrintControl::CriarParaGrid(this, *m_gridComFoco, true))
        print->PrintPreview(titulo);
}

void RegistrarPainelFinanceiro()
{
    // Registers a factory, not a form: each call creates a new ownerless panel and passes it to
    // the main form.
    TBaseMainForm::RegistrarTela(QStringLiteral("TFormPainelFinanceiro"),
                                 [](TBaseMainForm &principal) { principal.AdicionarForm(new TFormPainelFinanceiro); });
}
