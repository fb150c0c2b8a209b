// The sales consults over the real server: a contact's month by the instalments' due date or by
// the contracts' date with the target, what is left and the shares; no "Data:" choice leaves
// the list closed; the drill-down opens the detailed consult of the row's contact and month,
// by the same date and companies, already searched; the detailed consult wants a contact; the
// companies where the user lacks the right are left out by the server.

#include "FinanceiroFixture.h"

#include "financeiro/CentroCustoRelatorio.h"
#include "financeiro/VendasConsultas.h"

#include "ui/controles/PeriodoFrame.h"
#include "ui/grid/GridModel.h"
#include "ui/grid/GridView.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QSpinBox>

namespace {

// The seed makes the two date choices disagree: each contract is dated one month and its
// instalment falls due in a later one. For March 2026, the due date picks the 600 of contract 101
// and the contract date picks the 400 of contract 102, so a consult that used the wrong date would
// show the wrong amount.
class VendasConsultasTest : public FinanceiroFixture
{
protected:
    void SetUp() override
    {
        // The base set-up goes first, because the inserts below already use servidor and its
        // Empresa.
        FinanceiroFixture::SetUp();
        // The keys '{P1}' and '{V1}' are written into the SQL of the helpers below, so these
        // people and the contact must exist before any contract or instalment refers to them.
        servidor->Executar(QStringLiteral(
            "INSERT INTO CLIENTES (CODIGO, CODIGO2, NOMEFANTASIA, RAZAOSOCIAL, CLIENTE, CADASTRADO_EM) VALUES"
            " ('{P1}', 901, 'Padaria', 'Padaria', '1', CURRENT_TIMESTAMP),"
            " ('{PV}', 902, 'Vendedor Um', 'Vendedor Um', '0', CURRENT_TIMESTAMP)"));
        servidor->Executar(
            QStringLiteral("INSERT INTO CONTATOS (CODIGO, PESSOA_ID, COMISSAO) VALUES ('{V1}', '{PV}', 5)"));
        // The target of 1000 is for March 2026 only. The summary's META, what is left to sell and
        // the percentage reached are all worked out against it, so changing it changes the
        // expected rows.
        servidor->Executar(QStringLiteral("INSERT INTO METASCONTATOS (CODIGO, CONTATO, EMPRESA, MES, ANO, VALOR)"
                                          " VALUES ('{M1}', '{V1}', ?, 3, 2026, 1000)"),
                           {servidor->Empresa});
        // Only the first contract has an agency commission, 20 %; the second one's 0 lets the
        // drill-down test expect a net value equal to the gross.
        contrato("{C1}", "101", QDate(2026, 2, 20), 20);
        contrato("{C2}", "102", QDate(2026, 3, 10), 0);
        parcela("{F1}", "{C1}", "600", QDate(2026, 3, 15));
        parcela("{F2}", "{C2}", "400", QDate(2026, 4, 10));
    }
    // Adds a contract of the fixed customer and seller in the server's company, running for two
    // months from its own date.
    void contrato(const char *id, const char *numero, const QDate &data, double comissaoAgencia)
    {
        // A QDateTime made from a valid date and a null QTime is midnight of that day, so the
        // dates carry no time of day.
        servidor->Executar(
            QStringLiteral(
                "INSERT INTO CONTRATOS (ID, NUMERO, CLIENTE, VENDEDOR, DATA, DATAI, DATAF, EMPRESA, COMAGPERC,"
                " CADASTRADO_EM) VALUES (?, ?, '{P1}', '{V1}', ?, ?, ?, ?, ?, CURRENT_TIMESTAMP)"),
            {QString::fromLatin1(id), QString::fromLatin1(numero), QDateTime(data, QTime()), QDateTime(data, QTime()),
             QDateTime(data.addMonths(2), QTime()), servidor->Empresa, comissaoAgencia});
    }
    // Adds an instalment of a contract already inserted. The three value columns get the same
    // amount, with no discount or addition, so the gross value a test expects is simply the one
    // passed here. The issue date equals the due date, so neither tells the contract's own date.
    void parcela(const char *codigo, const char *contrato, const char *valor, const QDate &vence)
    {
        servidor->Executar(
            QStringLiteral(
                "INSERT INTO FINANCEIRO (CODIGO, EMISSAO, VENCIMENTO, EMPRESA, VALOR, VALORFINAL, VALORBRUTO,"
                " DESCONTO, ACRESCIMO, MOVIMENTO, DESCRICAO, CONTRATO, CLIENTE, EXCLUIDO)"
                " VALUES (?, ?, ?, ?, ?, ?, ?, 0, 0, 'C', 'x', ?, '{P1}', '0')"),
            {QString::fromLatin1(codigo), QDateTime(vence, QTime()), QDateTime(vence, QTime()), servidor->Empresa,
             QString::fromLatin1(valor), QString::fromLatin1(valor), QString::fromLatin1(valor),
             QString::fromLatin1(contrato)});
    }
    // Joins the named fields of the current row with blanks, so that one comparison covers several
    // columns. It reads the row the dataset stands on and does not move it.
    static QString linha(TDataSet &ds, std::initializer_list<const char *> campos)
    {
        QStringList l;
        for (const char *c : campos) {
            TField &campo = f(ds, c);
            // Text is trimmed because fixed-length columns can come padded. Any other type is read
            // as a number with two decimals, so a commission of 5 is expected as "5.00".
            l << (campo.DataType() == TFieldType::ftString || campo.DataType() == TFieldType::ftFixedChar
                      ? campo.AsString().trimmed()
                      : QString::number(campo.AsFloat(), 'f', 2));
        }
        return l.join(u' ');
    }
};

} // namespace

TEST_F(VendasConsultasTest, SummaryByDueDateOrContractDate)
{
    TFormVendasResumida form;
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Vendas Resumidas"));
    // The default filter leaves the date choice empty and takes the current year, so the year and
    // the month must be set by hand to reach the seeded rows.
    form.FiltroPadrao();
    EXPECT_EQ(form.ComboData->currentIndex(), -1);
    EXPECT_EQ(form.EditAno->value(), QDate::currentDate().year());
    form.EditAno->setValue(2026);
    // The index counts from zero, so 2 is March, the "MARÇO" of the report title below.
    form.ComboMes->setCurrentIndex(2);
    form.AbrirDataSet(); // no "Data:" choice: nothing opened
    TQueryDataSet &ds = *form.Dm()->cdsVendasResumida;
    EXPECT_FALSE(ds.Active());

    // By due date only {F1} falls in March: 600 sold of 1000 leaves 400 and reaches 60 %. Vendedor
    // Um is the only row, hence 100 % of the total.
    form.ComboData->setCurrentIndex(0);
    form.AbrirDataSet();
    ASSERT_EQ(ds.RecordCount(), 1);
    EXPECT_EQ(linha(ds, {"CONTATO_NOME", "META", "VENDIDO", "VENDER", "PERC_META_ATINGIDA", "PERC_TOTAL_ATINGIDO",
                         "PERC_COMISSAO"}),
              QStringLiteral("Vendedor Um 1000.00 600.00 400.00 60.00 100.00 5.00"));
    EXPECT_TRUE(form.GetTituloRelatorio().startsWith(
        QStringLiteral("Vendas Resumidas - Vencimento da parcela - MARÇO de 2026 - ")));
    // By contract date March has only contract 102. Its instalment of 400 counts although it falls
    // due in April, and 1000 - 400 leaves 600.
    form.ComboData->setCurrentIndex(1);
    form.AbrirDataSet();
    EXPECT_EQ(linha(ds, {"CONTATO_NOME", "VENDIDO", "VENDER"}), QStringLiteral("Vendedor Um 400.00 600.00"));
}

TEST_F(VendasConsultasTest, DrillDownOpensTheDetailedConsultAlreadySearched)
{
    TFormVendasResumida resumo;
    resumo.FiltroPadrao();
    resumo.EditAno->setValue(2026);
    resumo.ComboMes->setCurrentIndex(2);
    resumo.ComboData->setCurrentIndex(1);
    resumo.AbrirDataSet();
    ASSERT_TRUE(resumo.ActionExibirDetalhes->isEnabled());
    // Filled inside the callback and compared outside it: if the detailed consult were never
    // opened, the list would stay empty and the last comparison would fail.
    QStringList visto;
    // The callback receives the detailed form already filled from the summary's row but not yet
    // shown, which lets the test read the filters before the search runs.
    TFormVendasDetalhada::SetExibir([&](TFormVendasDetalhada &d) {
        visto << d.ComboContato->currentText() << d.PeriodoFrame->DataInicio().toString(Qt::ISODate)
              << d.PeriodoFrame->DataFim().toString(Qt::ISODate) << d.ComboData->currentText()
              << d.Empresas->Selecionadas().join(u',');
        // The two flags leave the search to the moment of showing and keep the default filter from
        // being applied then, so the contact, period and companies handed over are the ones
        // searched.
        EXPECT_TRUE(d.PesquisarOnShow);
        EXPECT_FALSE(d.FiltroPadraoOnShow);
        d.show();
        // Lets the work queued by show() run before the dataset is looked at.
        QApplication::processEvents();
        TQueryDataSet &det = *d.Dm()->cdsVendasDetalhadas;
        // An ASSERT in a lambda leaves only the lambda. The row is then missing from visto, and
        // the comparison at the end fails as well.
        ASSERT_TRUE(det.Active());
        ASSERT_EQ(det.RecordCount(), 1);
        visto << linha(det, {"NUMERO", "VALORBRUTO", "VR_COMISSAO_AGENCIA", "VR_LIQUIDO"});
        EXPECT_TRUE(d.GetTituloRelatorio().startsWith(
            QStringLiteral("Vendas Detalhadas - Emissão do contrato - 01/03/2026 a 31/03/2026 - Vendedor Um - ")));
    });
    resumo.ActionExibirDetalhes->trigger();
    // The hook is static and its lambda holds references to locals of this test, so it must be
    // cleared before they go out of scope.
    TFormVendasDetalhada::SetExibir(nullptr);
    // The month and year of the summary became the whole month, from the 1st to the 31st. The row
    // is contract 102, as the contract date was the choice, with no agency commission, so net
    // equals gross.
    EXPECT_EQ(visto, (QStringList{"Vendedor Um", "2026-03-01", "2026-03-31", "Emissão do contrato",
                                  servidor->Empresa.trimmed(), "102 400.00 0.00 400.00"}));
}

TEST_F(VendasConsultasTest, DetailedWantsAContactAndTheServerKeepsTheRights)
{
    TFormVendasDetalhada d;
    d.FiltroPadrao();
    // No contact is chosen yet, so the check that precedes a search must refuse with this message.
    EXPECT_EQ(finMensagem([&] { d.AntesDePesquisar(); }), QStringLiteral("Selecione o contato!"));
    // Due in March by the due date: the first contract's instalment, its agency's 20 %.
    d.ComboContato->setCurrentIndex(d.ComboContato->findData(QStringLiteral("{V1}")));
    d.PeriodoFrame->SetDataInicio(QDate(2026, 3, 1));
    d.PeriodoFrame->SetDataFim(QDate(2026, 3, 31));
    d.AntesDePesquisar();
    d.AbrirDataSet();
    TQueryDataSet &ds = *d.Dm()->cdsVendasDetalhadas;
    ASSERT_EQ(ds.RecordCount(), 1);
    // The agency's 20 % of 600 is 120, which leaves 480 net.
    EXPECT_EQ(linha(ds, {"NUMERO", "VALORBRUTO", "VR_COMISSAO_AGENCIA", "VR_LIQUIDO"}),
              QStringLiteral("101 600.00 120.00 480.00"));
    // A double click opens the row's contract.
    QString aberto;
    // The hook gets the contract's ID, "{C1}", not the number 101 shown in the row. It stands in
    // for opening the contract's form and only records what it was asked to open.
    TFormVendasDetalhada::SetAbrirContrato([&](const QString &contrato, QWidget *) {
        aberto = contrato;
        return false;
    });
    d.AbrirContratoDaLinha();
    TFormVendasDetalhada::SetAbrirContrato(nullptr);
    EXPECT_EQ(aberto, QStringLiteral("{C1}"));

    // A user without rights 68 and 69 in the company reads nothing of it.
    servidor->CriarUsuario(QStringLiteral("vendas"), QStringLiteral("s3nha-vendas"), {2, 7, 16});
    // From here the server answers for the new user, so this part has to stay at the end of the
    // test, after everything that needs the full rights.
    servidor->Entrar(QStringLiteral("vendas"), QStringLiteral("s3nha-vendas"));
    // The data module is opened directly, without the form and its checks, so the refusal can't
    // come from the form. The contact and period are those that gave a row above, which leaves the
    // user's rights as the difference.
    TDmVendasDetalhado dm;
    EXPECT_FALSE(finMensagem([&] {
                     dm.Abrir(QDate(2026, 3, 1), QDate(2026, 3, 31), QStringLiteral("{V1}"),
                              QStringLiteral("VENCIMENTO"), {servidor->Empresa});
                 }).isEmpty());
    EXPECT_FALSE(dm.cdsVendasDetalhadas->Active());
}

TEST_F(VendasConsultasTest, CostCentreSharesGroupedAndTheEntryOpened)
{
    // Two cost centres split the 600 of {F1} into 400 and 200, while the 400 of {F2} goes whole to
    // Jornalismo. As {F2} falls due in April, its share must stay out of the March search.
    servidor->Executar(QStringLiteral("INSERT INTO CENTRO_CUSTO (CENTRO_CUSTO_ID, DESCRICAO) VALUES"
                                      " ('{CC1}', 'Jornalismo'), ('{CC2}', 'Esportes')"));
    servidor->Executar(
        QStringLiteral("INSERT INTO FINANCEIRO_CENTRO_CUSTO (FINANCEIRO_CENTRO_CUSTO_ID, CENTRO_CUSTO_ID,"
                       " FINANCEIRO_ID, VALOR) VALUES ('{X1}', '{CC1}', '{F1}', 400),"
                       " ('{X2}', '{CC2}', '{F1}', 200), ('{X3}', '{CC1}', '{F2}', 400)"));
    TFormCentroCustoRelatorioCon form;
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Lançamentos por Centros de Custo"));
    form.FiltroPadrao();
    // The default filter ticks the session's own company. The key is trimmed before comparing, as
    // the one held by the server may be padded.
    EXPECT_EQ(form.Empresas->Selecionadas(), QStringList{servidor->Empresa.trimmed()});
    form.PeriodoFrame->SetDataInicio(QDate(2026, 3, 1));
    form.PeriodoFrame->SetDataFim(QDate(2026, 3, 31));
    form.AntesDePesquisar();
    form.AbrirDataSet();
    // Due in March: the first instalment's two shares.
    TQueryDataSet &ds = *form.Dm()->cds;
    QStringList linhas;
    for (ds.First(); !ds.Eof(); ds.Next())
        linhas << linha(ds, {"CENTRO_CUSTO", "CONTRATO_NUMERO", "CENTRO_CUSTO_VALOR", "FINANCEIRO_VALOR"});
    // The rows come ordered by the cost centre's name. CENTRO_CUSTO_VALOR is the share, and
    // FINANCEIRO_VALOR repeats the whole entry's 600 on each row, so only the share can be added
    // up.
    EXPECT_EQ(linhas, (QStringList{"Esportes 101 200.00 600.00", "Jornalismo 101 400.00 600.00"}));
    EXPECT_EQ(form.Grid->Controller().GroupColumns().size(), 1u);
    // Searched on screen: every cost centre open, its row with the sum of its shares.
    form.show();
    // AbrirDataSet above only loaded the data. Expanding the groups is checked after the full
    // Pesquisar on a visible form, once the queued events have run.
    form.Pesquisar();
    QCoreApplication::processEvents();
    const TGridDataController &grade = form.Grid->Controller();
    // One group for each cost centre with a share in the period: Esportes and Jornalismo.
    ASSERT_EQ(grade.Root().groups.size(), 2u);
    const TGridModel &modelo = form.Grid->Model();
    for (const auto &g : grade.Root().groups) {
        EXPECT_TRUE(form.Grid->GrupoExpandido(*g));
        EXPECT_TRUE(modelo.data(modelo.IndexOfGroup(g.get())).toString().contains(u"Centro de Custo Valor: "))
            << modelo.data(modelo.IndexOfGroup(g.get())).toString().toStdString();
    }
    QString aberto;
    TFormCentroCustoRelatorioCon::SetEditarLancamento([&](QWidget *, const QString &codigo) {
        aberto = codigo;
        return false;
    });
    // The search and the grid may have moved the cursor, so it is put back on a known row. Both
    // rows are shares of {F1}, the entry the hook must receive.
    ds.First();
    form.ActionAbrirLancamentoExecute();
    // Cleared because the static hook holds a reference to the local aberto.
    TFormCentroCustoRelatorioCon::SetEditarLancamento(nullptr);
    EXPECT_EQ(aberto, QStringLiteral("{F1}"));
    // Unticking every company refuses the search.
    form.Empresas->Limpar();
    EXPECT_EQ(finMensagem([&] { form.AntesDePesquisar(); }), QStringLiteral("Selecionar uma ou mais empresas."));
}
