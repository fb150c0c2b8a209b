/*
 * Implements three period searches: cash flow by day, totals by category and the ranking of
 * clients by value. Each pairs a data module, which declares fields and parameters and reopens its
 * dataset in an Abrir method, with a grid form that gathers the filters, validates the period and
 * calls that method. The category module goes further: after each opening it computes totals from
 * the rows received and appends them as extra rows, which the form recognises by their null
 * sub-group. Colours and fonts are decided cell by cell from the dataset's values. The
 * registration function at the end makes the screens available to the main window.
 */
#include "ConsultasPeriodo.h"

#include "ContaData.h"
#include "DemonstrativoResultado.h"
#include "RecebimentoPorProduto.h"
#include "LancCon.h"

#include "core/Analytics.h"
#include "core/Autorizacao.h"
#include "core/ParamManager.h"
#include "data/CamposDataSet.h"
#include "ui/controles/PeriodoFrame.h"
#include "ui/grid/GridModel.h"
#include "ui/main/BaseMain.h"

#include "base/Exceptions.h"

#include <QAction>
#include <QBrush>
#include <QColor>
#include <QComboBox>
#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QRadioButton>
#include <QToolBar>

namespace {

// Checks a numbered right for the current company; each form constructor here calls it before
// building anything.
void pcnExigir(int direito)
{
    GetAutorizacao().CheckPermission(QString::number(direito), GetParamManager().CompanyID());
}

// Gives an empty name for a column out of range or without a field. Style callbacks can then
// compare the name directly, because an empty one matches no field.
QString pcnCampoDaColuna(const TGridDataController &c, int coluna)
{
    return coluna >= 0 && coluna < c.ColumnCount() && c.Column(coluna).field ? c.Column(coluna).field->FieldName()
                                                                             : QString();
}

// A date parameter; no date is a null the server refuses.
TVariant pcnData(const QDate &data)
{
    return data.isValid() ? TVariant(TDateTime::fromDate(data)) : TVariant::null();
}

// A QFont made without arguments starts from the application's default font, so only the weight is
// changed.
QFont pcnNegrito()
{
    QFont f;
    f.setBold(true);
    return f;
}

// A label, then its editor, in the filter row.
QWidget *pcnFiltros(QWidget *pai, const char *nome)
{
    // Callers static_cast this widget's layout to QHBoxLayout, so the layout created here must
    // stay of that type.
    auto *w = new QWidget(pai);
    w->setObjectName(QString::fromLatin1(nome));
    auto *l = new QHBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    return w;
}

// Holds the function that opens the entries of a day. The reference lets SetAbrirLancamentos
// replace the default, and the replacement then serves every cash flow form.
TFormFluxoCaixa::TAbrirLancamentos &pcnAbrirLancamentos()
{
    static TFormFluxoCaixa::TAbrirLancamentos abrir = [](bool porVencimento, const QString &conta, const QDate &dia) {
        if (porVencimento)
            TFormLancamentosCon::AbrirPorVencimento(conta, dia);
        else
            TFormLancamentosCon::AbrirPorMovimentacao(conta, dia);
    };
    return abrir;
}

} // namespace

// ---- cash flow ------------------------------------------------------------------------------

TDmFluxoCaixa::TDmFluxoCaixa(QObject *owner) : TCustomDM(owner)
{
    setObjectName(QStringLiteral("DmFluxoCaixa"));
    cdsFluxo = &AddDataSet(QStringLiteral("cdsFluxo"), QStringLiteral("dspFluxoCaixa"));
    TQueryDataSet &ds = *cdsFluxo;
    using T = TFieldType;
    NovoCampo(ds, "DATA", T::ftTimeStamp, 0, "Data").SetTag(15);
    // The four amounts differ only in name and label, so they are declared in one loop, in the
    // order listed.
    for (const auto &[campo, rotulo] :
         {std::pair{"DESPESAS", "Despesas"}, {"RECEITAS", "Receitas"}, {"RESULTADO", "Resultado"}, {"SALDO", "Saldo"}})
        NovoCampo(ds, campo, T::ftCurrency, 0, rotulo);
    // Only expenses and income are summed. SALDO carries over from day to day, so adding its rows
    // would count the same money repeatedly.
    ds.CreateView(QStringLiteral("Padrão"),
                  {&CampoDe(ds, "DATA"), &CampoDe(ds, "DESPESAS"), &CampoDe(ds, "RECEITAS"), &CampoDe(ds, "RESULTADO"),
                   &CampoDe(ds, "SALDO")},
                  true)
        .AddSummaries({&CampoDe(ds, "DESPESAS"), &CampoDe(ds, "RECEITAS")}, TSummaryKind::skSum);
    // Abrir looks these parameters up by name, so a name changed here must be changed there too.
    ds.Params().CreateParam(T::ftString, QStringLiteral("LIQUIDADO"));
    ds.Params().CreateParam(T::ftFixedChar, QStringLiteral("PCONTA"));
    ds.Params().CreateParam(T::ftTimeStamp, QStringLiteral("DATA_INICIO"));
    ds.Params().CreateParam(T::ftTimeStamp, QStringLiteral("DATA_FIM"));
    SetDataSet(cdsFluxo);
}

// Reopens the cash flow for a period. Liquidado chooses between settled entries only and all
// entries, and an empty Conta means that no account is given.
void TDmFluxoCaixa::Abrir(const QDate &DataInicio, const QDate &DataFinal, bool Liquidado, const QString &Conta)
{
    TQueryDataSet &ds = *cdsFluxo;
    ds.DisableControls();
    try {
        // The dataset is closed before its parameters change, so that Open runs the query with the
        // new values.
        ds.Close();
        TParams &p = ds.Params();
        // The flag travels as text, "1" for settled and "0" otherwise, to suit the string
        // parameter declared in the constructor.
        p.ParamByName(QStringLiteral("LIQUIDADO"))
            .SetValue(TVariant(Liquidado ? QStringLiteral("1") : QStringLiteral("0")));
        // No account is sent as null, not as an empty string, which would be a value to compare
        // with.
        p.ParamByName(QStringLiteral("PCONTA")).SetValue(Conta.isEmpty() ? TVariant::null() : TVariant(Conta));
        p.ParamByName(QStringLiteral("DATA_INICIO")).SetValue(pcnData(DataInicio));
        p.ParamByName(QStringLiteral("DATA_FIM")).SetValue(pcnData(DataFinal));
        ds.Open();
    } catch (...) {
        // Controls are enabled again before the error goes on to the caller, which balances
        // DisableControls on this path too.
        ds.EnableControls();
        throw;
    }
    ds.EnableControls();
}

// Replaces the opener for the whole process; it is read at each use, so forms already open follow
// it.
void TFormFluxoCaixa::SetAbrirLancamentos(TAbrirLancamentos abrir)
{
    pcnAbrirLancamentos() = std::move(abrir);
}

TFormFluxoCaixa::TFormFluxoCaixa(QWidget *parent) : TFormBaseConsultaGrid(parent)
{
    pcnExigir(78);
    setObjectName(QStringLiteral("TFormFluxoCaixa"));
    setWindowTitle(QStringLiteral("Fluxo de Caixa"));
    m_dm = new TDmFluxoCaixa(this);
    m_contas = new TDmContaEmpresa(this);
    GrupoPesquisarEm->hide();

    QWidget *filtros = pcnFiltros(LayoutControlFiltros, "PanelFiltrosFluxo");
    auto *lf = static_cast<QHBoxLayout *>(filtros->layout());
    auto *rotuloPeriodo = new QLabel(QStringLiteral("&Período:"), filtros);
    lf->addWidget(rotuloPeriodo);
    PeriodoFrame = new TPeriodoFrame(filtros);
    PeriodoFrame->setObjectName(QStringLiteral("PeriodoFrame"));
    rotuloPeriodo->setBuddy(PeriodoFrame);
    lf->addWidget(PeriodoFrame);
    RadioPrevisto = new QRadioButton(QStringLiteral("Pr&evisto"), filtros);
    RadioPrevisto->setObjectName(QStringLiteral("RadioPrevisto"));
    RadioPrevisto->setToolTip(QStringLiteral("Todos os lançamentos, incluindo não liquidados"));
    RadioRealizado = new QRadioButton(QStringLiteral("&Realizado"), filtros);
    RadioRealizado->setObjectName(QStringLiteral("RadioRealizado"));
    RadioRealizado->setToolTip(QStringLiteral("Apenas lançamentos liquidados"));
    // Radio buttons under the same parent exclude each other, so with one checked from the start
    // there is always a choice, and AbrirDataSet needs to ask only about RadioRealizado.
    RadioPrevisto->setChecked(true);
    lf->addWidget(RadioPrevisto);
    lf->addWidget(RadioRealizado);
    auto *rotuloConta = new QLabel(QStringLiteral("&Conta:"), filtros);
    lf->addWidget(rotuloConta);
    ComboConta = new QComboBox(filtros);
    ComboConta->setObjectName(QStringLiteral("ComboConta"));
    ComboConta->setMinimumWidth(200);
    rotuloConta->setBuddy(ComboConta);
    lf->addWidget(ComboConta);
    lf->addStretch(1);
    LayoutFiltros->insertWidget(0, filtros);

    ActionAbrirPorVencimento = new QAction(QStringLiteral("Abrir Lançamentos (Vencimento)"), this);
    ActionAbrirPorVencimento->setObjectName(QStringLiteral("ActionAbrirPorVencimento"));
    ActionAbrirPorMovimentacao = new QAction(QStringLiteral("Abrir Lançamentos (Movimentação)"), this);
    ActionAbrirPorMovimentacao->setObjectName(QStringLiteral("ActionAbrirPorMovimentacao"));
    for (QAction *a : {ActionAbrirPorVencimento, ActionAbrirPorMovimentacao}) {
        Grid->View().addAction(a);
        // Worked out once for each action and captured by value, so both actions share one handler
        // and differ only in this flag.
        const bool porVencimento = a == ActionAbrirPorVencimento;
        connect(a, &QAction::triggered, this,
                [this, porVencimento] { executar([this, porVencimento] { abrirLancamentos(porVencimento); }); });
    }
    Grid->View().setContextMenuPolicy(Qt::ActionsContextMenu);
    // Moving to another row rechecks whether the two actions can be used.
    connect(Grid, &TGridView::focusedRecordChanged, this, [this](int) { atualizarAcoes(); });

    SetDataSet(m_dm->cdsFluxo);
    // A negative result or balance in red.
    Grid->Model().EstiloCelula = [this](int record, int column, int role) -> QVariant {
        const TQueryDataSet &ds = *m_dm->cdsFluxo;
        const QString campo = pcnCampoDaColuna(Grid->Controller(), column);
        // Only the text colour of the result and balance columns is decided here; an empty
        // QVariant leaves everything else to the grid's defaults.
        if (role != Qt::ForegroundRole || record < 0 || record >= ds.RecordCount()
            || (campo != QLatin1String("RESULTADO") && campo != QLatin1String("SALDO")))
            return {};
        return ds.ValueAt(record, ds.FieldByName(campo)).toCurrency() < TCurrency() ? QVariant(QBrush(Qt::red))
                                                                                    : QVariant();
    };
    // Sets the first state of the actions: they stay disabled until the dataset is open and has
    // rows.
    atualizarAcoes();
}

void TFormFluxoCaixa::FiltroPadrao()
{
    TFormBaseConsultaGrid::FiltroPadrao();
    // The company filter is set before the account lookup is opened and read, because the combo is
    // filled from those rows.
    m_contas->FiltrarContaPorEmpresa(GetParamManager().CompanyID());
    if (!m_contas->cdsContaLookup->Active())
        m_contas->OpenLookups();
    TDataSet &ds = *m_contas->cdsContaLookup;
    // The combo is rebuilt from nothing, otherwise resetting the filters a second time would list
    // each account twice.
    ComboConta->clear();
    // The first item has empty data. Abrir turns that into a null account, and the report title
    // leaves the account out.
    ComboConta->addItem(QString(), QString());
    for (int i = 0; i < ds.RecordCount(); ++i)
        ComboConta->addItem(ds.ValueAt(i, ds.FieldByName(QStringLiteral("DESCRICAO"))).toString(),
                            ds.ValueAt(i, ds.FieldByName(QStringLiteral("CODIGO"))).toString().trimmed());
    ComboConta->setCurrentIndex(0);
    RadioPrevisto->setChecked(true);
    const QDate hoje = QDate::currentDate();
    PeriodoFrame->SetDataInicio(hoje);
    // The period looks ahead from today. addMonths keeps to valid dates, so from 31 January it
    // ends on the last day of February.
    PeriodoFrame->SetDataFim(hoje.addMonths(1));
}

void TFormFluxoCaixa::OrdenacaoPadrao()
{
    // The server's order: the days ascending, each balance after the one before.
}

// The period is validated after the base class has applied its own filters.
void TFormFluxoCaixa::AplicarFiltros()
{
    TFormBaseConsultaGrid::AplicarFiltros();
    PeriodoFrame->Validar(false);
}

void TFormFluxoCaixa::AbrirDataSet()
{
    m_dm->Abrir(PeriodoFrame->DataInicio(), PeriodoFrame->DataFim(), RadioRealizado->isChecked(),
                ComboConta->currentData().toString());
    // The actions are refreshed here as well, so they match the new result even if the focused row
    // does not change, for example when the search finds nothing.
    atualizarAcoes();
}

// Builds, for example, "Fluxo de Caixa", the period in words, " - Realizado" and, only when an
// account is chosen, " - " with its name.
QString TFormFluxoCaixa::GetTituloRelatorio()
{
    QString titulo = (RadioRealizado->isChecked() ? QStringLiteral("%1 - Realizado") : QStringLiteral("%1 - Previsto"))
                         .arg(windowTitle() + PeriodoFrame->PeriodoPorExtenso());
    if (!ComboConta->currentData().toString().isEmpty())
        titulo += QStringLiteral(" - ") + ComboConta->currentText();
    return titulo;
}

void TFormFluxoCaixa::atualizarAcoes()
{
    const TQueryDataSet &ds = *m_dm->cdsFluxo;
    const bool linha = ds.Active() && !ds.IsEmpty();
    ActionAbrirPorVencimento->setEnabled(linha);
    ActionAbrirPorMovimentacao->setEnabled(linha);
}

// Opens the entries behind the current row's day, by due date or by movement date, for the account
// chosen in the combo.
void TFormFluxoCaixa::abrirLancamentos(bool porVencimento)
{
    TQueryDataSet &ds = *m_dm->cdsFluxo;
    if (!ds.Active() || ds.IsEmpty())
        return;
    // The time part of DATA is dropped, since the opener takes a calendar day. The account is read
    // from the combo at this moment, not from the last search.
    pcnAbrirLancamentos()(porVencimento, ComboConta->currentData().toString(),
                          CampoDe(ds, "DATA").AsDateTime().toDateTime().date());
}

// ---- synthetic by category ------------------------------------------------------------------

TDmSinteticoPorCategoria::TDmSinteticoPorCategoria(QObject *owner) : TCustomDM(owner)
{
    setObjectName(QStringLiteral("DmSinteticoPorCategoria"));
    cds = &AddDataSet(QStringLiteral("cds"), QStringLiteral("dspSinteticaPorCategoria"));
    TQueryDataSet &ds = *cds;
    using T = TFieldType;
    // This text depends on two fields, so it is taken from the field's own dataset, at its current
    // record. The grid needs the text of any row and goes through TextoCelulaTela instead.
    NovoCampo(ds, "GRUPO", T::ftInteger, 0, "Grupo").OnGetText = [](const TField &f) {
        const TDataSet &d = *f.DataSet();
        return TextoGrupo(f.Value(), d.FieldByName(QStringLiteral("SUBGRUPO")).Value());
    };
    NovoCampo(ds, "SUBGRUPO", T::ftInteger, 0, "Sub-Grupo").SetVisible(false);
    NovoCampo(ds, "DESCRICAO", T::ftString, 50, "Descrição");
    NovoCampo(ds, "VALOR", T::ftFloat, 0, "Valor");
    // A null share shows as blank, not as zero. Otherwise two decimals are used with the separator
    // of the default locale, so 12.5 reads "12.50%" or "12,50%".
    NovoCampo(ds, "PERC", T::ftFloat, 0, "%").OnGetValueText = [](const TVariant &v) {
        return v.isNullOrUnassigned() ? QString() : QLocale().toString(v.toDouble(), 'f', 2) + QLatin1Char('%');
    };
    NovoCampo(ds, "TIPO", T::ftFixedChar, 1, "Tipo").SetVisible(false);
    ds.Params().CreateParam(T::ftTimeStamp, QStringLiteral("PINICIO"));
    ds.Params().CreateParam(T::ftTimeStamp, QStringLiteral("PFIM"));
    // The order matters: AdicionarTotais writes the sums that CalcularResumo has just left in the
    // members.
    ds.AfterOpen = [this](TDataSet &) {
        CalcularResumo();
        AdicionarTotais();
    };
    SetDataSet(cds);
}

// Reopens the dataset for a period. The totals are not requested here: they come from the
// AfterOpen handler, so each opening has them.
void TDmSinteticoPorCategoria::Abrir(const QDate &DataInicio, const QDate &DataFim)
{
    TQueryDataSet &ds = *cds;
    ds.DisableControls();
    try {
        ds.Close();
        ds.Params().ParamByName(QStringLiteral("PINICIO")).SetValue(pcnData(DataInicio));
        ds.Params().ParamByName(QStringLiteral("PFIM")).SetValue(pcnData(DataFim));
        ds.Open();
    } catch (...) {
        ds.EnableControls();
        throw;
    }
    ds.EnableControls();
}

// Formats the group code: 3 with sub-group 2 gives "3.2", 3 with sub-group 0 or null gives "3",
// and a null group gives an empty text, as in the total rows.
QString TDmSinteticoPorCategoria::TextoGrupo(const TVariant &grupo, const TVariant &subgrupo)
{
    if (grupo.isNullOrUnassigned())
        return QString();
    if (subgrupo.isNullOrUnassigned() || subgrupo.toInt() == 0)
        return QString::number(grupo.toInt());
    return QStringLiteral("%1.%2").arg(grupo.toInt()).arg(subgrupo.toInt());
}

// A null SUBGRUPO is what marks a row added by AdicionarTotais. Rows from the server must
// therefore carry a value, 0 for a group itself.
bool TDmSinteticoPorCategoria::LinhaDeTotal(const TDataSet &ds, int record)
{
    return ds.ValueAt(record, ds.FieldByName(QStringLiteral("SUBGRUPO"))).isNullOrUnassigned();
}

// Adds up the group rows into credit, debit, balance and the debit's share of credit. The members
// are cleared first, so a reopening does not add to the previous search's sums.
void TDmSinteticoPorCategoria::CalcularResumo()
{
    FTotalCredito = FTotalDebito = FSaldo = FDebitoSobreCredito = TCurrency();
    const TQueryDataSet &ds = *cds;
    for (int i = 0; i < ds.RecordCount(); ++i) {
        // Sub-group rows are skipped, since the group's row is taken to cover them: with "3" at
        // 100, "3.1" at 60 and "3.2" at 40, the total is 100, not 200. The second test is needed
        // because a null sub-group would not be told apart from 0 by its number alone.
        if (ds.ValueAt(i, CampoDe(ds, "SUBGRUPO")).toInt() != 0 || LinhaDeTotal(ds, i))
            continue;
        const TCurrency valor = TCurrency::fromDouble(ds.ValueAt(i, CampoDe(ds, "VALOR")).toDouble());
        // Only "D" counts as debit; a row with any other type, blank included, is added to credit.
        if (ds.ValueAt(i, CampoDe(ds, "TIPO")).toString().trimmed() == QLatin1String("D"))
            FTotalDebito += valor;
        else
            FTotalCredito += valor;
    }
    FSaldo = FTotalCredito - FTotalDebito;
    // Both raw values have the same scale, so it cancels out: a debit of 500 on a credit of 2000
    // gives 25. Without any credit the share stays at the zero set above, which avoids dividing by
    // zero.
    if (FTotalCredito > TCurrency())
        FDebitoSobreCredito = TCurrency::fromDouble(double(FTotalDebito.raw()) * 100.0 / double(FTotalCredito.raw()));
}

// Appends a blank row and four summary rows after the server's rows, using the sums from
// CalcularResumo.
void TDmSinteticoPorCategoria::AdicionarTotais()
{
    TQueryDataSet &ds = *cds;
    // A search without results stays empty, so the grid does not show a block of zero totals.
    if (ds.IsEmpty())
        return;
    // Rows of the client only: written and merged, so nothing goes to the server.
    ds.DisableControls();
    try {
        // Fills the description and at most one amount. GRUPO, SUBGRUPO and TIPO are not set, and
        // that missing sub-group is what LinhaDeTotal looks for.
        const auto linha = [&ds](const QString &descricao, const char *campo, TCurrency valor) {
            ds.Append();
            CampoDe(ds, "DESCRICAO").SetAsString(descricao);
            if (campo)
                CampoDe(ds, campo).SetAsFloat(valor.toDouble());
            ds.Post();
        };
        // A spacer between the categories and the totals; the null field name means that no amount
        // is written.
        linha(QString(), nullptr, {});
        linha(QStringLiteral("Total de Crédito"), "VALOR", FTotalCredito);
        linha(QStringLiteral("Total de Débitos"), "VALOR", FTotalDebito);
        linha(QStringLiteral("Saldo"), "VALOR", FSaldo);
        // The share goes into PERC, not VALOR, so it is shown with a percent sign and tested
        // against 100 by the form's style.
        linha(QStringLiteral("Débito sobre Crédito"), "PERC", FDebitoSobreCredito);
        ds.MergeChangeLog();
        // Appending moved the current record to the end, so it is put back on the first category.
        ds.First();
    } catch (...) {
        // Drops the rows appended so far, so a failure does not leave half of the totals on
        // screen.
        ds.CancelUpdates();
        ds.EnableControls();
        throw;
    }
    ds.EnableControls();
}

TFormSinteticoPorCategoriaCon::TFormSinteticoPorCategoriaCon(QWidget *parent) : TFormBaseConsultaGrid(parent)
{
    // The right is checked before the module and the widgets exist.
    pcnExigir(77);
    setObjectName(QStringLiteral("TFormSinteticoPorCategoriaCon"));
    setWindowTitle(QStringLiteral("Sintética por Categoria"));
    m_dm = new TDmSinteticoPorCategoria(this);
    GrupoPesquisarEm->hide();
    QWidget *filtros = pcnFiltros(LayoutControlFiltros, "PanelFiltrosSintetica");
    auto *lf = static_cast<QHBoxLayout *>(filtros->layout());
    lf->addWidget(new QLabel(QStringLiteral("Período:"), filtros));
    PeriodoFrame = new TPeriodoFrame(filtros);
    PeriodoFrame->setObjectName(QStringLiteral("PeriodoFrame"));
    lf->addWidget(PeriodoFrame);
    lf->addStretch(1);
    LayoutFiltros->insertWidget(0, filtros);
    // The total rows stay last.
    Grid->SetSortingAllowed(false);
    SetDataSet(m_dm->cds);
    // A sub-group reads "3.2" in every row, a group "3".
    Grid->Controller().TextoCelulaTela = [this](int record, int column) -> std::optional<QString> {
        const TGridColumn &c = Grid->Controller().Column(column);
        // No value means that the column keeps its usual text; only GRUPO is composed here.
        if (!c.field || c.field->FieldName() != u"GRUPO")
            return std::nullopt;
        const TQueryDataSet &q = *m_dm->cds;
        // Both values are read at the record being shown. The field's OnGetText would use the
        // dataset's current record and could pair a group with another row's sub-group.
        return TDmSinteticoPorCategoria::TextoGrupo(q.ValueAt(record, *c.field),
                                                    q.ValueAt(record, CampoDe(q, "SUBGRUPO")));
    };
    // Groups bold on money green (an expense's amount bold red); a sub-group's expense amount
    // red; the totals bold, a negative balance and a share above 100 % bold red.
    Grid->Model().EstiloCelula = [this](int record, int column, int role) -> QVariant {
        const TQueryDataSet &ds = *m_dm->cds;
        // The grid may ask about a row outside the dataset, so the range is checked before any
        // value is read.
        if (record < 0 || record >= ds.RecordCount())
            return {};
        const QString campo = pcnCampoDaColuna(Grid->Controller(), column);
        const bool despesa =
            ds.ValueAt(record, ds.FieldByName(QStringLiteral("TIPO"))).toString().trimmed() == QLatin1String("D");
        // Total rows are dealt with first and always return from this block. Their null sub-group
        // would otherwise be read as 0 below, and they would be painted as groups.
        if (TDmSinteticoPorCategoria::LinhaDeTotal(ds, record)) {
            const double valor = ds.ValueAt(record, ds.FieldByName(QStringLiteral("VALOR"))).toDouble();
            const double perc = ds.ValueAt(record, ds.FieldByName(QStringLiteral("PERC"))).toDouble();
            if (role == Qt::FontRole)
                return pcnNegrito();
            // A balance of -50 or a share of 120 turns red; a share of exactly 100 does not.
            if (role == Qt::ForegroundRole
                && ((campo == QLatin1String("VALOR") && valor < 0) || (campo == QLatin1String("PERC") && perc > 100)))
                return QBrush(Qt::red);
            return {};
        }
        const bool grupo = ds.ValueAt(record, ds.FieldByName(QStringLiteral("SUBGRUPO"))).toInt() == 0;
        if (grupo && role == Qt::FontRole)
            return pcnNegrito();
        if (grupo && role == Qt::BackgroundRole)
            return QBrush(QColor(192, 220, 192));
        // Group rows get here too, because the tests above return only for the font and the
        // background. An expense group thus has a bold red amount on green.
        if (role == Qt::ForegroundRole && despesa && campo == QLatin1String("VALOR"))
            return QBrush(Qt::red);
        return {};
    };
}

void TFormSinteticoPorCategoriaCon::FiltroPadrao()
{
    TFormBaseConsultaGrid::FiltroPadrao();
    const QDate hoje = QDate::currentDate();
    PeriodoFrame->SetDataInicio(QDate(hoje.year(), hoje.month(), 1));
    // The last day comes from daysInMonth, so the default period covers the whole current month
    // whatever its length.
    PeriodoFrame->SetDataFim(QDate(hoje.year(), hoje.month(), hoje.daysInMonth()));
}

void TFormSinteticoPorCategoriaCon::OrdenacaoPadrao()
{
    // The server's order, groups and their sub-groups, with the totals last.
}

void TFormSinteticoPorCategoriaCon::AntesDePesquisar()
{
    TFormBaseConsultaGrid::AntesDePesquisar();
    // The period is checked before AbrirDataSet reads its two dates.
    PeriodoFrame->Validar(false);
}

void TFormSinteticoPorCategoriaCon::AbrirDataSet()
{
    m_dm->Abrir(PeriodoFrame->DataInicio(), PeriodoFrame->DataFim());
}

QString TFormSinteticoPorCategoriaCon::GetTituloRelatorio()
{
    return windowTitle() + PeriodoFrame->PeriodoPorExtenso();
}

// ---- clients of greatest value -----------------------------------------------------------------

TDmClientesMaiorValor::TDmClientesMaiorValor(QObject *owner) : TCustomDM(owner)
{
    setObjectName(QStringLiteral("DmClientesMaiorValor"));
    using T = TFieldType;
    cdsClientesMaiorValor =
        &AddDataSet(QStringLiteral("cdsClientesMaiorValor"), QStringLiteral("dspClientesMaiorValor"));
    TQueryDataSet &ds = *cdsClientesMaiorValor;
    NovoCampo(ds, "CLIENTE", T::ftString, 50, "Cliente");
    NovoCampo(ds, "RAMO_ATIVIDADE", T::ftString, 50, "Ramo de Atividade");
    NovoCampo(ds, "NOME", T::ftString, 50, "Contato");
    NovoCampo(ds, "CIDADE", T::ftString, 50, "Cidade");
    NovoCampo(ds, "VALOR", T::ftCurrency, 0, "Valor");
    // Hidden, but needed: it holds the contact's id, on which the search condition is placed,
    // while NOME above holds the name that is shown.
    NovoCampo(ds, "CONTATO", T::ftFixedChar, 38, "Contato").SetVisible(false);
    TQueryDataSetView &v = ds.CreateView(QStringLiteral("Padrão"),
                                         {&CampoDe(ds, "CLIENTE"), &CampoDe(ds, "RAMO_ATIVIDADE"), &CampoDe(ds, "NOME"),
                                          &CampoDe(ds, "CIDADE"), &CampoDe(ds, "VALOR")},
                                         true);
    v.AddSummaries({&CampoDe(ds, "VALOR")}, TSummaryKind::skSum);
    v.AddSummaries({&CampoDe(ds, "CLIENTE")}, TSummaryKind::skCount);
    // The count appears with its unit, so seven clients read "7 registro(s)".
    v.SetSummaryFormat(&CampoDe(ds, "CLIENTE"), QStringLiteral("%1 registro(s)"));
    ds.Params().CreateParam(T::ftTimeStamp, QStringLiteral("PINICIO"));
    ds.Params().CreateParam(T::ftTimeStamp, QStringLiteral("PFIM"));
    // A separate dataset for the contact filter, so the list of choices does not depend on the
    // ranking's own search.
    cdsContatos = &AddDataSet(QStringLiteral("cdsContatos"), QStringLiteral("dspcontatos"));
    NovoCampo(*cdsContatos, "CODIGO", T::ftString, 38, "Código").SetVisible(false);
    NovoCampo(*cdsContatos, "NOME", T::ftString, 50, "Nome");
    SetDataSet(cdsClientesMaiorValor);
}

// Reopens the ranking for a period, limited to one contact when an id is given. The period goes in
// as parameters and the contact as a condition, so each is reset in its own way.
void TDmClientesMaiorValor::AbrirClientesMaiorValor(const QDate &DataInicio, const QDate &DataFim,
                                                    const QString &Contato)
{
    TQueryDataSet &ds = *cdsClientesMaiorValor;
    ds.DisableControls();
    try {
        ds.Close();
        // Parameters are overwritten at each search, but conditions stay until cleared: without
        // this, a contact chosen earlier would still limit a search for all of them.
        ds.ClearConditions();
        // No contact means no condition at all, since comparing with an empty id would not list
        // every client.
        if (!Contato.isEmpty())
            ds.AddCondition(CampoDe(ds, "CONTATO"), qcEqual, TVariant(Contato));
        ds.Params().ParamByName(QStringLiteral("PINICIO")).SetValue(pcnData(DataInicio));
        ds.Params().ParamByName(QStringLiteral("PFIM")).SetValue(pcnData(DataFim));
        ds.Open();
    } catch (...) {
        ds.EnableControls();
        throw;
    }
    ds.EnableControls();
}

TFormClientesMaiorValor::TFormClientesMaiorValor(QWidget *parent) : TFormBaseConsultaGrid(parent)
{
    // As in the other forms, the right comes before anything is built.
    pcnExigir(70);
    setObjectName(QStringLiteral("TFormClientesMaiorValor"));
    setWindowTitle(QStringLiteral("Clientes de Maior Valor"));
    m_dm = new TDmClientesMaiorValor(this);
    GrupoPesquisarEm->hide();
    QWidget *filtros = pcnFiltros(LayoutControlFiltros, "PanelFiltrosClientesMaiorValor");
    auto *lf = static_cast<QHBoxLayout *>(filtros->layout());
    auto *rotuloPeriodo = new QLabel(QStringLiteral("&Período:"), filtros);
    lf->addWidget(rotuloPeriodo);
    PeriodoFrame = new TPeriodoFrame(filtros);
    PeriodoFrame->setObjectName(QStringLiteral("PeriodoFrame"));
    rotuloPeriodo->setBuddy(PeriodoFrame);
    lf->addWidget(PeriodoFrame);
    auto *rotuloContato = new QLabel(QStringLiteral("&Contato:"), filtros);
    lf->addWidget(rotuloContato);
    ComboContato = new QComboBox(filtros);
    ComboContato->setObjectName(QStringLiteral("ComboContato"));
    ComboContato->setMinimumWidth(200);
    rotuloContato->setBuddy(ComboContato);
    lf->addWidget(ComboContato);
    lf->addStretch(1);
    LayoutFiltros->insertWidget(0, filtros);
    SetDataSet(m_dm->cdsClientesMaiorValor);
    // The row number shows the place in the ranking.
    for (int i = 0; i < Grid->Controller().ColumnCount(); ++i)
        if (Grid->Controller().Column(i).isRowNumber())
            Grid->Controller().Column(i).visible = true;
    // Called once the visible flags are set, as AposAbrir does after changing a column.
    Grid->AplicarColunas();
}

void TFormClientesMaiorValor::FiltroPadrao()
{
    TFormBaseConsultaGrid::FiltroPadrao();
    TQueryDataSet &c = *m_dm->cdsContatos;
    // Contacts are fetched once and kept by this form's module; later resets rebuild the combo
    // from the same rows.
    if (!c.Active())
        c.Open();
    ComboContato->clear();
    // The blank item stands for every contact: its empty data adds no condition, keeps the contact
    // column visible and leaves the name out of the title.
    ComboContato->addItem(QString(), QString());
    for (int i = 0; i < c.RecordCount(); ++i)
        ComboContato->addItem(c.ValueAt(i, CampoDe(c, "NOME")).toString(),
                              c.ValueAt(i, CampoDe(c, "CODIGO")).toString().trimmed());
    ComboContato->setCurrentIndex(0);
    const QDate hoje = QDate::currentDate();
    PeriodoFrame->SetDataInicio(QDate(hoje.year(), hoje.month(), 1));
    PeriodoFrame->SetDataFim(QDate(hoje.year(), hoje.month(), hoje.daysInMonth()));
}

void TFormClientesMaiorValor::OrdenacaoPadrao()
{
    // The server's ranking, the greatest value first.
}

void TFormClientesMaiorValor::AplicarFiltros()
{
    TFormBaseConsultaGrid::AplicarFiltros();
    // Validated with the filters, before the dates are passed on to the query.
    PeriodoFrame->Validar(false);
}

void TFormClientesMaiorValor::AbrirDataSet()
{
    m_dm->AbrirClientesMaiorValor(PeriodoFrame->DataInicio(), PeriodoFrame->DataFim(),
                                  ComboContato->currentData().toString());
}

void TFormClientesMaiorValor::AposAbrir()
{
    TFormBaseConsultaGrid::AposAbrir();
    // The contact's column only when every contact is listed.
    const int coluna = Grid->Controller().IndexOfField(QStringLiteral("NOME"));
    // With one contact chosen, each row would repeat the same name, so the column is hidden. It is
    // set in both directions, so a later search without a contact brings it back. A negative index
    // means the grid has no such column.
    if (coluna >= 0) {
        Grid->Controller().Column(coluna).visible = ComboContato->currentData().toString().isEmpty();
        Grid->AplicarColunas();
    }
}

QString TFormClientesMaiorValor::GetTituloRelatorio()
{
    const QString titulo = windowTitle() + PeriodoFrame->PeriodoPorExtenso();
    // Both texts go into one arg call, so a percent sequence in a contact's name is left as it is.
    return ComboContato->currentData().toString().isEmpty()
               ? titulo
               : QStringLiteral("%1 - %2").arg(titulo, ComboContato->currentText());
}

// Registers the three screens built here and also calls the registration of two related ones, so a
// single call makes all of them available.
void RegistrarConsultasPeriodo()
{
    RegistrarDemonstrativoResultado();
    RegistrarRecebimentoPorProduto();
    // The lambda runs when the screen is opened, so registering creates no form and checks no
    // right; each opening builds a new form and hands it to the main window.
    TBaseMainForm::RegistrarTela(QStringLiteral("TFormFluxoCaixa"),
                                 [](TBaseMainForm &principal) { principal.AdicionarForm(new TFormFluxoCaixa); });
    TBaseMainForm::RegistrarTela(QStringLiteral("TFormSinteticoPorCategoriaCon"), [](TBaseMainForm &principal) {
        principal.AdicionarForm(new TFormSinteticoPorCategoriaCon);
    });
    TBaseMainForm::RegistrarTela(QStringLiteral("TFormClientesMaiorValor"), [](TBaseMainForm &principal) {
        principal.AdicionarForm(new TFormClientesMaiorValor);
    });
}
