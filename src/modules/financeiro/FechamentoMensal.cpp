/*
 * Shows and prints the monthly closing: a data module runs two queries for a year and month, a
 * form turns their rows into amount boxes, balances and account totals, and a report lays the same
 * figures out on paper. Recalcular is the hub: it reopens both datasets through Abrir, fills the
 * Valores map and rewrites the totals label. It runs at the end of the form's constructor and
 * again when the year or month changes. The report runs no query of its own: it reads the boxes in
 * Valores and the open accounts dataset, so it prints what the form last loaded.
 */
#include "FechamentoMensal.h"

#include "core/Analytics.h"
#include "core/Autorizacao.h"
#include "core/ParamManager.h"
#include "data/CamposDataSet.h"
#include "ui/CursorEspera.h"
#include "ui/forms/TratamentoExcecao.h"
#include "ui/grid/GridView.h"
#include "ui/main/BaseMain.h"

#include "base/Currency.h"
#include "report/NevraReport.h"

#include <QComboBox>
#include <QDate>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// campo is both the dataset field name and the key into Valores; hint is the tooltip, read as
// UTF-8 because of its accents.
struct TCampoFechamento
{
    const char *campo;
    const char *hint;
};

// Drives both the creation of the boxes in the constructor and their filling in Recalcular, so an
// entry added here needs a field of the same name in cdsFechamentoMensal. SALDOFINAL is a field
// there but has no entry, hence no box. SALDO1 to SALDO4 are computed on the form and stay out
// too.
const TCampoFechamento fmCampos[] = {
    {"SALDOINICIAL", "Soma de todos os lançamentos liquidados até o período com movimento 'crédito e débito'"},
    {"RECEITAMES", "Soma de todos os lançamentos liquidados no período com movimento 'crédito' e categoria tipo "
                   "'receita'"},
    {"DESPESASMES", "Soma de todos os lançamentos liquidados no período com movimento 'débito' e categoria tipo "
                    "'despesa'"},
    {"RECEITACUMULADA", "Soma de todos os lançamentos liquidados no ano com movimento 'crédito' e categoria tipo "
                        "'receita'"},
    {"DESPESACUMULADA", "Soma de todos os lançamentos liquidados no ano com movimento 'débito' e categoria tipo "
                        "'despesa'"},
    {"METAMES", "Soma de todas as metas dos contatos no período"},
    {"FATOPERACIONALMES", "Soma de todos os lançamentos com vencimento no período com movimento 'crédito' e "
                          "categoria 'receita de veículação'"},
    {"FATGERALMES", "Soma de todos os lançamentos com vencimento no período com movimento 'crédito' e categoria "
                    "tipo 'receita'"},
    {"ARECEBER", "Soma de todos os lançamentos em aberto com movimento 'crédito'"},
};

// Builds a display-only amount box owned by pai; the caller still has to put it into a layout and
// into Valores.
QDoubleSpinBox *fmValor(QWidget *pai, const QString &nome)
{
    auto *e = new QDoubleSpinBox(pai);
    e->setObjectName(QStringLiteral("Edit") + nome);
    // A QDoubleSpinBox starts with the range 0 to 99.99 and clamps what it is given, so without
    // this a negative balance would show as zero and a large sum as 99.99.
    e->setRange(-1e12, 1e12);
    e->setDecimals(2);
    e->setReadOnly(true);
    e->setButtonSymbols(QAbstractSpinBox::NoButtons);
    // Money as the grids show it: thousands grouped, two decimals.
    e->setLocale(QLocale(QLocale::Portuguese, QLocale::Brazil));
    // Together with the Brazilian locale this shows 1234567.5 as 1.234.567,50.
    e->setGroupSeparatorShown(true);
    e->setAlignment(Qt::AlignRight);
    e->setMinimumWidth(140);
    return e;
}

// Both datasets get the same two parameters, which lets Abrir set them in a single loop.
void fmParametros(TQueryDataSet &ds)
{
    ds.Params().CreateParam(TFieldType::ftInteger, QStringLiteral("PANO"));
    ds.Params().CreateParam(TFieldType::ftInteger, QStringLiteral("PMES"));
}

} // namespace

// Declares fields and parameters in code and opens nothing; the first query runs when Abrir is
// called. The field names must match those in fmCampos and those the form and the report look up
// by name.
TDmFechamentoMensal::TDmFechamentoMensal(QObject *owner) : TCustomDM(owner)
{
    setObjectName(QStringLiteral("DmFechamentoMensal"));
    using T = TFieldType;
    cdsFechamentoMensal = &AddDataSet(QStringLiteral("cdsFechamentoMensal"), QStringLiteral("dspFechamentoMensal"));
    TQueryDataSet &s = *cdsFechamentoMensal;
    NovoCampo(s, "LINHA", T::ftInteger, 0, "Linha").SetVisible(false);
    for (const char *c : {"SALDOINICIAL", "SALDOFINAL", "RECEITAMES", "DESPESASMES", "RECEITACUMULADA",
                          "DESPESACUMULADA", "METAMES", "FATOPERACIONALMES", "FATGERALMES", "ARECEBER"})
        NovoCampo(s, c, T::ftFloat, 0, c);
    fmParametros(s);
    cdsFechamentoMensalContas =
        &AddDataSet(QStringLiteral("cdsFechamentoMensalContas"), QStringLiteral("dspFechamentoMensalContas"));
    TQueryDataSet &c = *cdsFechamentoMensalContas;
    NovoCampo(c, "CODIGO", T::ftFixedChar, 38, "Código").SetVisible(false);
    NovoCampo(c, "CONTA", T::ftString, 30, "Conta");
    NovoCampo(c, "SALDOINICIAL", T::ftFloat, 0, "Saldo Inicial");
    NovoCampo(c, "SALDOFINAL", T::ftFloat, 0, "Saldo Final");
    fmParametros(c);
    SetDataSet(cdsFechamentoMensal);
}

// Loads both datasets for the same period. AMes counts from 1, so March 2026 is Abrir(2026, 3).
// Closing first matters: the new parameters take effect with the Open that follows.
void TDmFechamentoMensal::Abrir(int AAno, int AMes)
{
    for (TQueryDataSet *ds : {cdsFechamentoMensal, cdsFechamentoMensalContas}) {
        ds->Close();
        ds->Params().ParamByName(QStringLiteral("PANO")).SetValue(TVariant(std::int64_t(AAno)));
        ds->Params().ParamByName(QStringLiteral("PMES")).SetValue(TVariant(std::int64_t(AMes)));
        ds->Open();
    }
}

// Builds the screen from top to bottom, then loads the current month. The boxes must exist in
// Valores before the blocks are laid out, and the whole form must exist before Recalcular runs, as
// it writes to the boxes and the totals label.
TFormFechamentoMensal::TFormFechamentoMensal(QWidget *owner) : TFormOvbExec(owner)
{
    // The right is checked before the data module is created and before a query runs.
    GetAutorizacao().CheckPermission(QStringLiteral("76"), GetParamManager().CompanyID());
    setObjectName(QStringLiteral("TFormFechamentoMensal"));
    setWindowTitle(QStringLiteral("Fechamento Mensal"));
    m_dm = new TDmFechamentoMensal(this);
    auto *raiz = new QVBoxLayout(this);

    auto *topo = new QHBoxLayout;
    topo->addWidget(new QLabel(QStringLiteral("Ano:"), this));
    EditAno = new QSpinBox(this);
    EditAno->setObjectName(QStringLiteral("EditAno"));
    EditAno->setRange(1900, 9999);
    topo->addWidget(EditAno);
    auto *rotuloMes = new QLabel(QStringLiteral("&Mês:"), this);
    topo->addWidget(rotuloMes);
    ComboMes = new QComboBox(this);
    ComboMes->setObjectName(QStringLiteral("ComboMes"));
    ComboMes->addItems({QStringLiteral("Janeiro"), QStringLiteral("Fevereiro"), QStringLiteral("Março"),
                        QStringLiteral("Abril"), QStringLiteral("Maio"), QStringLiteral("Junho"),
                        QStringLiteral("Julho"), QStringLiteral("Agosto"), QStringLiteral("Setembro"),
                        QStringLiteral("Outubro"), QStringLiteral("Novembro"), QStringLiteral("Dezembro")});
    rotuloMes->setBuddy(ComboMes);
    topo->addWidget(ComboMes);
    topo->addStretch(1);
    ButtonImprimir = new QPushButton(QStringLiteral("Imprimir"), this);
    ButtonImprimir->setObjectName(QStringLiteral("ActionImprimir"));
    // A push button in a dialog is autoDefault unless told otherwise, and Enter in the year box
    // could then start a printout.
    ButtonImprimir->setAutoDefault(false);
    connect(ButtonImprimir, &QPushButton::clicked, this,
            [this] { ExecutarNaTela([this] { ActionImprimirExecute(); }); });
    topo->addWidget(ButtonImprimir);
    raiz->addLayout(topo);

    // The boxes start as children of the form and are moved into their group further down.
    // ARECEBER belongs to no block and gets a row of its own below them.
    for (const TCampoFechamento &c : fmCampos) {
        const QString nome = QString::fromLatin1(c.campo);
        Valores[nome] = fmValor(this, nome);
        Valores[nome]->setToolTip(QString::fromUtf8(c.hint));
    }
    for (int i = 1; i <= 4; ++i) {
        const QString nome = QStringLiteral("SALDO%1").arg(i);
        Valores[nome] = fmValor(this, nome);
    }
    // Four blocks, each closed by its balance; the signs stand between the boxes.
    const QList<QList<QPair<QString, QString>>> blocos = {
        {{"Saldo Inicial:", "SALDOINICIAL"},
         {"+ Receita Mês:", "RECEITAMES"},
         {"- Despesas Mês:", "DESPESASMES"},
         {"= Saldo:", "SALDO1"}},
        {{"Receita Acumulada Ano:", "RECEITACUMULADA"},
         {"- Despesa Acumulada Ano:", "DESPESACUMULADA"},
         {"= Saldo:", "SALDO2"}},
        {{"Fat. Operacional Mês:", "FATOPERACIONALMES"}, {"- Meta do Mês:", "METAMES"}, {"= Saldo:", "SALDO3"}},
        {{"Faturamento Mês:", "FATGERALMES"}, {"- Despesas Mês:", "DESPESASMES"}, {"= Saldo:", "SALDO4"}},
    };
    auto *grade = new QGridLayout;
    // Lays the blocks out two by two: b / 2 is the row and b % 2 the column, so block 3 lands in
    // row 1, column 1.
    for (int b = 0; b < blocos.size(); ++b) {
        auto *grupo = new QGroupBox(this);
        auto *lg = new QGridLayout(grupo);
        int linha = 0;
        for (const auto &[rotulo, campo] : blocos[b]) {
            lg->addWidget(new QLabel(rotulo, grupo), linha, 0);
            // "Despesas Mês" shows in two blocks: the second is a box of its own.
            QDoubleSpinBox *caixa = Valores[campo];
            // A widget can sit in one layout only, so reusing the first box would pull it out of
            // block 0. The copy is stored under its own key, DESPESASMES2, because Recalcular has
            // to fill it separately.
            if (b == 3 && campo == QLatin1String("DESPESASMES")) {
                caixa = fmValor(grupo, QStringLiteral("DESPESASMES2"));
                Valores[QStringLiteral("DESPESASMES2")] = caixa;
                caixa->setToolTip(Valores[campo]->toolTip());
            }
            caixa->setParent(grupo);
            lg->addWidget(caixa, linha++, 1);
        }
        grade->addWidget(grupo, b / 2, b % 2);
    }
    raiz->addLayout(grade);
    auto *areceber = new QHBoxLayout;
    areceber->addWidget(new QLabel(QStringLiteral("Total Geral a Receber (Vencido ou Não):"), this));
    areceber->addWidget(Valores[QStringLiteral("ARECEBER")]);
    areceber->addStretch(1);
    raiz->addLayout(areceber);

    auto *contas = new QGroupBox(QStringLiteral("Contas"), this);
    auto *lc = new QVBoxLayout(contas);
    GridContas = new TGridView(contas);
    GridContas->setObjectName(QStringLiteral("GridContas"));
    GridContas->SetSortingAllowed(false);
    GridContas->SetDataSet(m_dm->cdsFechamentoMensalContas);
    GridContas->Controller().CriarColunasDosCampos(QStringLiteral("GridContas"));
    GridContas->AplicarColunas();
    lc->addWidget(GridContas, 1);
    LabelTotalContas = new QLabel(contas);
    LabelTotalContas->setObjectName(QStringLiteral("LabelTotalContas"));
    LabelTotalContas->setAlignment(Qt::AlignRight);
    lc->addWidget(LabelTotalContas);
    raiz->addWidget(contas, 1);

    // The starting period is set before the two signals are connected; otherwise each setter could
    // trigger a query of its own ahead of the explicit Recalcular at the end.
    const QDate hoje = QDate::currentDate();
    EditAno->setValue(hoje.year());
    ComboMes->setCurrentIndex(hoje.month() - 1);
    connect(EditAno, &QSpinBox::valueChanged, this, [this] { ExecutarNaTela([this] { Recalcular(); }); });
    connect(ComboMes, &QComboBox::currentIndexChanged, this, [this] { ExecutarNaTela([this] { Recalcular(); }); });
    resize(760, 640);
    Recalcular();
}

// bloco counts from 0 while the keys count from 1: Saldo(0) reads SALDO1. Valid values are 0 to 3,
// since another number finds no box in the map. The result is the displayed balance, rounded to
// two decimals by the box.
double TFormFechamentoMensal::Saldo(int bloco) const
{
    return Valores.value(QStringLiteral("SALDO%1").arg(bloco + 1))->value();
}

void TFormFechamentoMensal::Recalcular()
{
    // The index is -1 when no month is selected, which would ask for month 0. The figures already
    // shown then stay as they are.
    if (ComboMes->currentIndex() < 0)
        return;
    ExecutarComCursorEspera([this] {
        m_dm->Abrir(EditAno->value(), ComboMes->currentIndex() + 1);
        TQueryDataSet &s = *m_dm->cdsFechamentoMensal;
        // Each amount in currency precision before the sums.
        const auto valor = [&s](const char *campo) {
            return s.IsEmpty() ? TCurrency() : TCurrency::fromDouble(CampoDe(s, campo).AsFloat());
        };
        for (const TCampoFechamento &c : fmCampos)
            Valores[QString::fromLatin1(c.campo)]->setValue(valor(c.campo).toDouble());
        // DESPESASMES2 is a box and not a dataset field, so the loop over fmCampos does not reach
        // it.
        Valores[QStringLiteral("DESPESASMES2")]->setValue(valor("DESPESASMES").toDouble());
        // The balances are computed here from the loaded amounts. With an initial balance of 1000,
        // income of 500 and expenses of 300, SALDO1 shows 1200.
        Valores[QStringLiteral("SALDO1")]->setValue(
            (valor("SALDOINICIAL") + valor("RECEITAMES") - valor("DESPESASMES")).toDouble());
        Valores[QStringLiteral("SALDO2")]->setValue((valor("RECEITACUMULADA") - valor("DESPESACUMULADA")).toDouble());
        Valores[QStringLiteral("SALDO3")]->setValue((valor("FATOPERACIONALMES") - valor("METAMES")).toDouble());
        Valores[QStringLiteral("SALDO4")]->setValue((valor("FATGERALMES") - valor("DESPESASMES")).toDouble());
        TQueryDataSet &c = *m_dm->cdsFechamentoMensalContas;
        // Sums both balance columns over the account rows, reading them by row index. With no
        // accounts both totals stay zero and the label shows 0,00.
        TCurrency inicial, final_;
        for (int i = 0; i < c.RecordCount(); ++i) {
            inicial = inicial + TCurrency::fromDouble(c.ValueAt(i, CampoDe(c, "SALDOINICIAL")).toDouble());
            final_ = final_ + TCurrency::fromDouble(c.ValueAt(i, CampoDe(c, "SALDOFINAL")).toDouble());
        }
        LabelTotalContas->setText(
            QStringLiteral("Saldo Inicial: R$ %1    Saldo Final: R$ %2")
                .arg(QLocale(QLocale::Portuguese, QLocale::Brazil).toString(inicial.toDouble(), 'f', 2),
                     QLocale(QLocale::Portuguese, QLocale::Brazil).toString(final_.toDouble(), 'f', 2)));
    });
    // Each completed recalculation is counted, including the one made by the constructor.
    GetAnalytics().TrackEvent(QStringLiteral("Financeiro"), QStringLiteral("Fechamento Mensal"));
}

namespace {

// Formats an amount as the screen does: 1234.5 becomes 1.234,50.
QString fmTexto(double v)
{
    return QLocale(QLocale::Portuguese, QLocale::Brazil).toString(v, 'f', 2);
}

// Copies the form's figures as formatted text while being constructed and keeps no reference to
// the form, so a later change of month does not alter a report already built. The two memory
// sources are members because the report engine is given their addresses.
class TDmFechamentoMensalReport : public TDmNevraReport
{
public:
    explicit TDmFechamentoMensalReport(const TFormFechamentoMensal &form)
        : m_contas({QStringLiteral("CONTA"), QStringLiteral("SALDOINICIAL"), QStringLiteral("SALDOFINAL")}),
          m_resumo({QStringLiteral("ROTULO"), QStringLiteral("VALOR")})
    {
        TQueryDataSet &c = *form.Dm()->cdsFechamentoMensalContas;
        double inicial = 0, final_ = 0;
        for (int i = 0; i < c.RecordCount(); ++i) {
            const double si = c.ValueAt(i, CampoDe(c, "SALDOINICIAL")).toDouble();
            const double sf = c.ValueAt(i, CampoDe(c, "SALDOFINAL")).toDouble();
            inicial += si;
            final_ += sf;
            m_contas.append({c.ValueAt(i, CampoDe(c, "CONTA")).toString(), fmTexto(si), fmTexto(sf)});
        }
        m_contas.append({QStringLiteral("Total"), fmTexto(inicial), fmTexto(final_)});
        // Reads amounts and balances from the boxes by key, so the balances are not computed a
        // second time. A key missing from Valores would give a null box here.
        const auto v = [&form](const char *campo) { return form.Valores.value(QString::fromLatin1(campo))->value(); };
        const QList<QList<QPair<QString, double>>> blocos = {
            {{"(+) Saldo Inicial", v("SALDOINICIAL")},
             {"(+) Receita Mês", v("RECEITAMES")},
             {"(-) Despesas Mês", v("DESPESASMES")},
             {"(=) Saldo", v("SALDO1")}},
            {{"(+) Receita Acumulada", v("RECEITACUMULADA")},
             {"(-) Despesa Acumulada", v("DESPESACUMULADA")},
             {"(=) Saldo", v("SALDO2")}},
            {{"(+) Faturamento Operacional do Mês", v("FATOPERACIONALMES")},
             {"(-) Meta do Mês", v("METAMES")},
             {"(=) Saldo", v("SALDO3")}},
            {{"(+) Faturamento Mês", v("FATGERALMES")},
             {"(-) Despesas Mês", v("DESPESASMES")},
             {"(=) Saldo", v("SALDO4")}},
            {{"Total Geral a Receber (Vencido ou Não)", v("ARECEBER")}},
        };
        for (int b = 0; b < blocos.size(); ++b) {
            // An empty row sets each block apart from the one before it.
            if (b > 0)
                m_resumo.append({QString(), QString()});
            for (const auto &[rotulo, valor] : blocos[b])
                m_resumo.append({rotulo, fmTexto(valor)});
        }
        TReportLayout layout = LayoutNevra(roPortrait);
        TReportPage &p = layout.pages.first();
        // Column positions are fractions of the printable width. If that width is 190, the account
        // name takes 95 and each balance 47.5.
        const double largura = p.paperWidth() - p.leftMargin - p.rightMargin;
        // Wrapping is off so that a long account name stays within its row, whose height is fixed
        // at 5.
        const auto memo = [](const char *nome, const QRectF &r, const char *texto, bool direita) {
            TReportObject o = TReportObject::memo(QString::fromLatin1(nome), r, QString::fromUtf8(texto));
            o.font.size = 9;
            o.wordWrap = false;
            if (direita)
                o.alignment = Qt::AlignRight | Qt::AlignTop;
            return o;
        };
        TReportBand contas = TReportBand::make(btMasterData, QStringLiteral("MasterDataContas"), 5);
        contas.dataSet = QStringLiteral("Contas");
        contas.objects << memo("MemoConta", {0, 0, largura * 0.5, 5}, "[Contas.\"CONTA\"]", false)
                       << memo("MemoSaldoInicial", {largura * 0.5, 0, largura * 0.25, 5}, "[Contas.\"SALDOINICIAL\"]",
                               true)
                       << memo("MemoSaldoFinal", {largura * 0.75, 0, largura * 0.25, 5}, "[Contas.\"SALDOFINAL\"]",
                               true);
        TReportBand resumo = TReportBand::make(btMasterData, QStringLiteral("MasterDataResumo"), 5);
        resumo.dataSet = QStringLiteral("Resumo");
        resumo.objects << memo("MemoRotulo", {0, 0, largura * 0.6, 5}, "[Resumo.\"ROTULO\"]", false)
                       << memo("MemoValor", {largura * 0.6, 0, largura * 0.2, 5}, "[Resumo.\"VALOR\"]", true);
        // p refers to the page inside layout, so the bands must be added before the layout is
        // handed over below. Their order is the print order: accounts, then summary.
        p.bands << contas << resumo;
        layout.name = QStringLiteral("Fechamento Mensal");
        DefinirLayoutPadrao(layout);
        // These names must equal the dataSet of each band and the prefix in the memo expressions,
        // such as [Contas."CONTA"].
        setDataSource(QStringLiteral("Contas"), &m_contas);
        setDataSource(QStringLiteral("Resumo"), &m_resumo);
        setTitulo(QStringLiteral("Fechamento Mensal"));
        setSubTitulo(form.ComboMes->currentText() + QLatin1Char('/') + QString::number(form.EditAno->value()));
    }

private:
    TMemoryReportDataSource m_contas;
    TMemoryReportDataSource m_resumo;
};

} // namespace

std::unique_ptr<TDmNevraReport> CriarRelatorioFechamentoMensal(const TFormFechamentoMensal &form)
{
    return std::make_unique<TDmFechamentoMensalReport>(form);
}

// The report is a temporary that lives until Visualizar returns and is then destroyed.
void TFormFechamentoMensal::ActionImprimirExecute()
{
    CriarRelatorioFechamentoMensal(*this)->Visualizar(this);
}

void RegistrarFechamentoMensal()
{
    TBaseMainForm::RegistrarTela(QStringLiteral("TFormFechamentoMensal"), [](TBaseMainForm &principal) {
        auto *dialog = new TFormFechamentoMensal(&principal);
        // The dialog is deleted explicitly after exec returns, so it must not also destroy itself
        // on closing.
        dialog->SetDestruirAoFechar(false);
        dialog->exec();
        delete dialog;
    });
}
