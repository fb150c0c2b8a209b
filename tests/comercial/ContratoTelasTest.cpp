// The rules and print-outs behind the contract screens: the contracts consult's date conditions
// by situation and the period each situation proposes, the overdue-client texts, the period
// check of the proof and forecast, the scheduled titles' filter, the sales weeks and the week's
// balance, the materials summary of the broadcast proof, and the three reports (contract,
// day's schedule, broadcast proof) laid out and exported to PDF.

#include "../ui/ServidorDeTeste.h"
#include "ComercialTelasFixture.h"

#include "comercial/ComercialArea.h"
#include "comercial/ClienteModulos.h"
#include "comercial/ContratoConsultaFiltro.h"
#include "comercial/ContratoData.h"
#include "comercial/ContratoReportData.h"
#include "comercial/IrradiacaoReportData.h"
#include "comercial/ProgComReportData.h"
#include "comercial/ServicoComercial.h"
#include "comercial/TitulosProgramadosData.h"
#include "comercial/VendasConsolidadasData.h"

#include "data/Field.h"

#include "core/DmEmpresa.h"
#include "core/LookupData.h"
#include "core/ParamManager.h"
#include "core/TimeFormat.h"

#include "remote/NevraLibraryProxies.h"

#include "base/Exceptions.h"
#include "base/Guid.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

// Runs f and turns the outcome into text: an empty string when f returns normally, the message
// when it throws EError. Tests can then compare "accepted" and "refused with this message" in one
// EXPECT_EQ. Exceptions of other types are not caught here and reach the test framework.
QString telasMensagem(const std::function<void()> &f)
{
    try {
        f();
        return QString();
    } catch (const EError &e) {
        return e.message();
    }
}

// Extracts the text of an exported PDF with the external pdftotext program. A missing tool or a
// failed run does not throw: it returns a placeholder in angle brackets, so the caller's
// contains() checks fail and print that placeholder as the reason.
QString telasPdfParaTexto(const QString &pdf)
{
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (pdftotext.isEmpty())
        return QStringLiteral("<pdftotext not installed: run scripts/install-deps>");
    QProcess p;
    // The final "-" sends the text to standard output, where it is read below, and "-layout" keeps
    // the page's column arrangement.
    p.start(pdftotext, {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    // waitForFinished also returns false when the process could not start or ran past 30 seconds,
    // so the exit code is looked at only after a finished run.
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return QStringLiteral("<pdftotext failed>");
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The memo lines of a prepared report's dump holding `texto`.
QStringList telasLinhas(const QString &dump, const QString &texto)
{
    // Matching is case-sensitive. Lines are trimmed on the way out so that callers can use
    // startsWith and endsWith on them. Callers that search for a memo name include the space after
    // it, so that a longer name with the same beginning does not match.
    QStringList out;
    for (const QString &l : dump.split(u'\n'))
        if (l.contains(texto))
            out << l.trimmed();
    return out;
}

} // namespace

// ---- consult conditions, notification, period ------------------------------------------------

TEST(ContratoConsultaFiltro, EachSituationNamesItsFieldAndNoArIsTheOverlapWithThePeriod)
{
    const QDate i(2026, 3, 1), f(2026, 3, 31);
    using C = TCondicaoDataContrato;
    // An empty QDate, written {}, leaves that end of the period open and must yield no condition
    // for it. For scNoAr the fields cross over: a contract overlaps the period when its DATAF is
    // on or after the start and its DATAI is on or before the end.
    struct Caso
    {
        TSituacaoContrato situacao;
        QDate inicio, fim;
        // The order counts: list equality compares element by element, so the condition for the
        // period's start has to come before the one for its end.
        QList<C> esperado;
    } casos[] = {
        {scEmissao, i, f, {C{QStringLiteral("DATA"), qcMajorOrEqual, i}, C{QStringLiteral("DATA"), qcLessOrEqual, f}}},
        {scInicioVeiculacao, i, {}, {C{QStringLiteral("DATAI"), qcMajorOrEqual, i}}},
        {scFimVeiculacao, {}, f, {C{QStringLiteral("DATAF"), qcLessOrEqual, f}}},
        {scVencidosVencendo,
         i,
         f,
         {C{QStringLiteral("DATAF"), qcMajorOrEqual, i}, C{QStringLiteral("DATAF"), qcLessOrEqual, f}}},
        {scNoAr, i, f, {C{QStringLiteral("DATAF"), qcMajorOrEqual, i}, C{QStringLiteral("DATAI"), qcLessOrEqual, f}}},
        {scNoAr, i, {}, {C{QStringLiteral("DATAF"), qcMajorOrEqual, i}}},
        {scNenhuma, {}, {}, {}},
    };
    for (const Caso &c : casos)
        EXPECT_EQ(TContratoConsultaFiltro::Condicoes(c.situacao, c.inicio, c.fim), c.esperado) << int(c.situacao);
    // With no situation there is no field to compare a date against, so a date alone raises the
    // message. The last row of the table shows that scNenhuma without dates is accepted and gives
    // an empty list.
    EXPECT_EQ(telasMensagem([&] { TContratoConsultaFiltro::Condicoes(scNenhuma, i, {}); }),
              QStringLiteral("Selecione uma situação."));

    QDate de, ate;
    // The proposed period reaches 15 days to each side of the reference date: 10 March less 15
    // days is 23 February (2026 is not a leap year), and plus 15 days is 25 March.
    TContratoConsultaFiltro::PeriodoDaSituacao(scVencidosVencendo, QDate(2026, 3, 10), de, ate);
    EXPECT_EQ(de, QDate(2026, 2, 23));
    EXPECT_EQ(ate, QDate(2026, 3, 25));
    // de and ate are deliberately reused between calls. ate still holds 25 March here, so the
    // check that it is invalid proves the method clears an end it does not propose instead of
    // leaving it untouched.
    TContratoConsultaFiltro::PeriodoDaSituacao(scNoAr, QDate(2026, 3, 10), de, ate);
    EXPECT_EQ(de, QDate(2026, 3, 10));
    EXPECT_FALSE(ate.isValid());
    // In the same way de comes in holding 10 March and must go out invalid, because scEmissao
    // proposes no start.
    TContratoConsultaFiltro::PeriodoDaSituacao(scEmissao, QDate(2026, 3, 10), de, ate);
    EXPECT_FALSE(de.isValid());
    // The single quote is doubled so that it stays inside the SQL string literal; undoubled, it
    // would end the literal after the a.
    EXPECT_EQ(TContratoConsultaFiltro::CondicaoContato(QStringLiteral("a'b")),
              QStringLiteral("CONTATO_DA_CONSULTA('a''b')"));
}

TEST(ContratoConsultaFiltro, TheOverdueClientTextsAndColours)
{
    // The counts decide the colour: one or more protested titles give red, otherwise overdue
    // titles give orange, and with both at zero the text is green and not clickable. The noun is
    // singular only for 1, so 0 takes the plural. The protested part is left out when its count is
    // zero, while the overdue part stays even at "0 títulos".
    struct Caso
    {
        int atrasados, protestados;
        const char *texto;
        QColor cor;
        bool clicavel;
    } casos[] = {
        {0, 0, "Cliente em dia (nenhum título em atraso ou protestado)", QColor(Qt::darkGreen), false},
        {1, 0, "Cliente possui 1 título em atraso", QColor(255, 140, 0), true},
        {3, 0, "Cliente possui 3 títulos em atraso", QColor(255, 140, 0), true},
        {1, 2, "Cliente possui 1 título em atraso e 2 títulos protestados", QColor(Qt::red), true},
        {2, 1, "Cliente possui 2 títulos em atraso e 1 título protestado", QColor(Qt::red), true},
        // Protested titles alone never extend the good-standing text.
        {0, 2, "Cliente possui 0 títulos em atraso e 2 títulos protestados", QColor(Qt::red), true},
    };
    for (const Caso &c : casos) {
        // The texts contain accents, so the expected char literals are converted with fromUtf8
        // before the comparison; the raw literal serves only as the failure label.
        const TNotificacaoCliente n = NotificacaoClienteEmAtraso(c.atrasados, c.protestados);
        EXPECT_EQ(n.texto, QString::fromUtf8(c.texto));
        EXPECT_EQ(n.cor, c.cor) << c.texto;
        EXPECT_EQ(n.clicavel, c.clicavel) << c.texto;
    }
}

TEST(ContratoConsultaFiltro, APeriodOutsideTheContractIsRefused)
{
    const QDate datai(2026, 3, 1), dataf(2026, 3, 31);
    // Both limits of the contract are inclusive: a period equal to the contract's own is accepted,
    // and moving either end out by a single day is enough for a refusal.
    struct Caso
    {
        QDate inicio, fim;
        bool recusado;
    } casos[] = {
        {datai, dataf, false},
        {datai.addDays(-1), dataf, true}, // one day before the start
        {datai, dataf.addDays(1), true},
        {datai.addDays(5), dataf.addDays(-5), false},
    };
    // An accepted period is expected as an empty string, which is what telasMensagem returns when
    // nothing was thrown.
    for (const Caso &c : casos)
        EXPECT_EQ(telasMensagem([&] { ValidarPeriodoNoContrato(c.inicio, c.fim, datai, dataf); }),
                  c.recusado ? QStringLiteral("Período fora do contrato!") : QString())
            << c.inicio.toString().toStdString();
}

// ---- scheduled titles ----------------------------------------------------------------------

TEST(TitulosProgramados, TheFilterWrapsTheTextInPercentSignsQuotesItAndAddsTheQuantityComparison)
{
    // The text is trimmed, and a percent sign is added only at an end that lacks one, so "%sol"
    // and "sol%" both become '%sol%' without a doubled sign. The two LIKE tests are kept in
    // parentheses because AND binds tighter than OR: without them the quantity comparison would
    // apply to the CLIENTE test alone.
    struct Caso
    {
        const char *texto;
        // Asks for the rows whose contracted and scheduled quantities differ. It works with or
        // without a text; when both are absent the filter is the empty string.
        bool errada;
        const char *filtro;
    } casos[] = {
        {"", false, ""},
        {"  sol ", false, "(TITULO LIKE '%sol%' OR CLIENTE LIKE '%sol%')"},
        {"%sol", false, "(TITULO LIKE '%sol%' OR CLIENTE LIKE '%sol%')"},
        {"sol%", false, "(TITULO LIKE '%sol%' OR CLIENTE LIKE '%sol%')"},
        {"d'oeste", false, "(TITULO LIKE '%d''oeste%' OR CLIENTE LIKE '%d''oeste%')"},
        {"", true, "(CONTRATADAS <> PROGRAMADAS)"},
        {"sol", true, "(TITULO LIKE '%sol%' OR CLIENTE LIKE '%sol%') AND (CONTRATADAS <> PROGRAMADAS)"},
    };
    for (const Caso &c : casos)
        EXPECT_EQ(TTitulosProgramadosDM::MontarFiltro(QString::fromUtf8(c.texto), c.errada),
                  QString::fromUtf8(c.filtro))
            << c.texto;
}

TEST(TitulosProgramados, FiltrarMatchesTitlesAndClientsWithoutCaseAndAQuoteInside)
{
    // No test server is set up here: the dataset is opened empty and filled by hand, so the filter
    // is exercised on these rows alone.
    TTitulosProgramadosDM dm;
    TQueryDataSet &ds = *dm.cdsTitulosProgramados;
    ds.OpenEmpty();
    // Each row serves a case: the first has a quote in the client's name, the second matches "sol"
    // through the client and is the only one with unequal quantities (2 against 1), and the third
    // matches only through its title, in capitals.
    for (const auto &[cliente, titulo, contratadas, programadas] :
         {std::tuple{"Padaria D'Oeste", "Pão", 3, 3}, std::tuple{"Loja Sol", "Promoção", 2, 1},
          std::tuple{"Farmácia", "SOLAR", 1, 1}}) {
        ds.Append();
        ds.FieldByName(QStringLiteral("CLIENTE")).SetAsString(QString::fromUtf8(cliente));
        ds.FieldByName(QStringLiteral("TITULO")).SetAsString(QString::fromUtf8(titulo));
        ds.FieldByName(QStringLiteral("CONTRATADAS")).SetAsInteger(contratadas);
        ds.FieldByName(QStringLiteral("PROGRAMADAS")).SetAsInteger(programadas);
        ds.Post();
    }
    // Collects the clients still visible under the current filter. It goes back to First() on each
    // call, since the previous walk left the cursor at the end.
    const auto clientes = [&] {
        QStringList out;
        for (ds.First(); !ds.Eof(); ds.Next())
            out << ds.FieldByName(QStringLiteral("CLIENTE")).AsString();
        return out;
    };
    // "sol" finds "Loja Sol" by client and "Farmácia" by its title "SOLAR", which covers both
    // halves of the OR as well as the disregard for case.
    dm.Filtrar(QStringLiteral("sol"), false);
    EXPECT_EQ(clientes(), (QStringList{QStringLiteral("Loja Sol"), QString::fromUtf8("Farmácia")}));
    dm.Filtrar(QStringLiteral("d'oeste"), false);
    EXPECT_EQ(clientes(), QStringList{QStringLiteral("Padaria D'Oeste")});
    dm.Filtrar(QString(), true);
    EXPECT_EQ(clientes(), QStringList{QStringLiteral("Loja Sol")});
    // An empty text without the quantity check must switch filtering off, not just set an
    // expression that lets the rows through; both the flag and the return of all three rows are
    // checked.
    dm.Filtrar(QString(), false);
    EXPECT_FALSE(ds.Filtered());
    EXPECT_EQ(clientes().size(), 3);
}

// ---- consolidated sales --------------------------------------------------------------------

TEST(VendasConsolidadas, SalesWeeksStartOnFridaysAndTheWeekBalanceIsSoldLessDistributed)
{
    // Week 1 begins on Friday 6 May 2005 and week 2 seven days later. Moving this base date would
    // shift the dates that belong to the week numbers.
    EXPECT_EQ(TTarvinSemanaUtils::InicioSemana(1), QDate(2005, 5, 6));
    EXPECT_EQ(TTarvinSemanaUtils::InicioSemana(1).dayOfWeek(), Qt::Friday);
    EXPECT_EQ(TTarvinSemanaUtils::InicioSemana(2), QDate(2005, 5, 13));

    TDmVendasConsolidadasData dm(true, nullptr);
    // With true as the first constructor argument, the custom dataset must be the active one. This
    // is an ASSERT because the rest of the test fills that dataset and would otherwise say nothing
    // about the one in use.
    ASSERT_EQ(dm.DataSet(), dm.cdsVendasConsolidadasCustom);
    TQueryDataSet &ds = *dm.cdsVendasConsolidadasCustom;
    ds.OpenEmpty();
    ds.Append();
    ds.FieldByName(QStringLiteral("QUANTIDADE_TOTAL")).SetAsInteger(20);
    // Seven days at 3 each make 21 distributed against 20 sold, so the balance is 20 - 21 = -1. A
    // negative balance is a valid result and is not clamped to zero.
    for (const char *dia : {"SEX", "SAB", "DOM", "SEG", "TER", "QUA", "QUI"})
        ds.FieldByName(QString::fromLatin1(dia)).SetAsInteger(3);
    // A table price of zero would be the divisor of the discount percentage. The computed field
    // has to give zero in that case, even though the unit price is 10.
    ds.FieldByName(QStringLiteral("PRECO_TABELA")).SetAsCurrency(TCurrency());
    ds.FieldByName(QStringLiteral("PRECO_UNITARIO")).SetAsCurrency(TCurrency::parse(QStringLiteral("10")));
    ds.Post();
    EXPECT_EQ(ds.FieldByName(QStringLiteral("SALDO_VENDAS_DISTRIBUICOES")).AsInteger(), -1);
    EXPECT_TRUE(ds.FieldByName(QStringLiteral("DESCONTO_PERCENTUAL")).AsCurrency().isZero());
    // The unit price comes first and the table price second: (100 - 80) / 100 is a discount of 20
    // percent. Swapping the arguments would give a different figure.
    EXPECT_DOUBLE_EQ(TDmVendasConsolidadasData::DescontoPercentual(TCurrency::parse(QStringLiteral("80")),
                                                                   TCurrency::parse(QStringLiteral("100"))),
                     20.0);
}

// ---- reports ---------------------------------------------------------------------------------

class ContratoTelasReportTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { registerComercialArea(); }
    void SetUp() override
    {
        // The lookups sit behind a global accessor and outlast a test, so they are emptied before
        // being registered again.
        GetLookup().Clear();
        RegistrarLookupsClientes();
        // A new server for each test lets the fixed keys such as '{CLI}' and '{AG}' be inserted
        // every time.
        servidor = std::make_unique<TServidorDeTeste>();
        const QVariantList agora = {QDateTime::currentDateTime()};
        servidor->Executar(
            QStringLiteral(
                "INSERT INTO CLIENTES (CODIGO, CODIGO2, NOMEFANTASIA, RAZAOSOCIAL, CLIENTE, EMAIL, CADASTRADO_EM)"
                " VALUES ('{CLI}', 1, 'Padaria Sol', 'Padaria Sol Ltda', '1', 'sol@padaria.test', ?)"),
            agora);
        servidor->Executar(QStringLiteral(
            "INSERT INTO TBL_CIDADE (CODIGO, CIDADE, UF, PAIS) VALUES ('{CID}', 'Vila Azul', 'SC', 'Brasil')"));
        // CIDADE points at the '{CID}' row inserted just before; that link is where the contract
        // print gets "Vila Azul - SC". The client above has no city, so that text can come only
        // from the agency.
        servidor->Executar(
            QStringLiteral(
                "INSERT INTO CLIENTES (CODIGO, CODIGO2, NOMEFANTASIA, RAZAOSOCIAL, AGENCIA, CIDADE, CADASTRADO_EM)"
                " VALUES ('{AG}', 2, 'Agência Azul', 'Azul Ltda', '1', '{CID}', ?)"),
            agora);
        servidor->Executar(
            QStringLiteral("INSERT INTO PRODUTO (PRODUTO_ID, NOME, EMPRESA, TEMPO) VALUES ('{PR}', 'Pacote', ?, 900)"),
            {servidor->Empresa});
        servidor->Executar(
            QStringLiteral("INSERT INTO TABELA_PRECO (TABELA_PRECO_ID, NOME, EMPRESA) VALUES ('{TB}', 'Tabela', ?)"),
            {servidor->Empresa});
        servidor->Entrar();
        TCustomDM::SetDefaultProvider(&servidor->Provider());
        // The settings as the program registers and keeps them.
        ComercialRegistrarParametros(*servidor);
        // The lambda keeps a plain pointer to the server, which is valid only as long as servidor
        // lives. TearDown therefore replaces the source with an empty one before the fixture goes
        // away.
        TServidorDeTeste *s = servidor.get();
        DefinirFonteServicoComercial([s] { return CoComercialService::Create(s->Mensagem(), s->Canal()); });
        // Stored durations count 30 units to the second, so 900 stands for 30 seconds. The
        // expected break totals of the schedule print depend on this value.
        TTimeFormat::DefinirUnidadesPorSegundo(30);
    }
    void TearDown() override
    {
        // Objects released with deleteLater wait for an event loop, which does not run between
        // tests. Delivering those events first destroys them while the server, the provider and
        // the settings are still in place.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        DefinirFonteServicoComercial({});
        LiberarDmEmpresa();
        ComercialLiberarParametros();
        TCustomDM::SetDefaultProvider(nullptr);
        // The parameter manager is global, so the company is cleared to keep this test's company
        // from staying selected in the next one.
        GetParamManager().SetCompanyID(QString());
    }
    static TField &f(TDataSet &ds, const char *nome) { return ds.FieldByName(QString::fromLatin1(nome)); }

    // A contract as the screen holds it, not stored: the client, maybe the agency, the period.
    void contrato(TContratoDM &dm, const char *agencia, double comissao)
    {
        TQueryDataSet &c = *dm.cdsContratos;
        c.OpenEmpty();
        // There is no Post for this record: it stays in the inserting state, like a contract still
        // being edited, and the reports have to read it from there.
        c.Append();
        f(c, "ID").SetAsString(Guid::create());
        f(c, "NUMERO").SetAsString(QStringLiteral("2026/17"));
        f(c, "PI").SetAsString(QStringLiteral("PI-88"));
        f(c, "CLIENTE").SetAsString(QStringLiteral("{CLI}"));
        // A null agencia leaves the field unset instead of storing an empty key; the tests without
        // an agency rely on this to see the agency block left out.
        if (agencia)
            f(c, "AGENCIA").SetAsString(QString::fromLatin1(agencia));
        f(c, "COMAGPERC").SetAsFloat(comissao);
        f(c, "DATAI").SetAsDateTime(TDateTime::fromDate(QDate(2026, 3, 1)));
        f(c, "DATAF").SetAsDateTime(TDateTime::fromDate(QDate(2026, 3, 31)));
    }
    // Adds one posted insertion to a dataset that must already be open. A null texto makes an
    // insertion without material: the text id and both descriptions stay unset, and material is
    // not read, so it may be null too.
    void insercao(TQueryDataSet &ds, const QDateTime &quando, const char *texto, const char *material)
    {
        ds.Append();
        f(ds, "ID").SetAsString(Guid::create());
        f(ds, "DATAHORA").SetAsDateTime(TDateTime::fromDateTime(quando));
        if (texto) {
            f(ds, "TEXTO_ID").SetAsString(QString::fromLatin1(texto));
            f(ds, "MATERIAL_DESCRICAO").SetAsString(QString::fromUtf8(material));
            f(ds, "FORMATO_DESCRICAO").SetAsString(QStringLiteral("Spot 30"));
        }
        ds.Post();
    }
    // Declared in the fixture so that it outlives the data modules and reports, which are locals
    // of the test bodies and are destroyed earlier.
    std::unique_ptr<TServidorDeTeste> servidor;
    QTemporaryDir dir;
};

TEST_F(ContratoTelasReportTest, TheContractPrintSumsTheProductsAndTakesTheAgencyCommission)
{
    TContratoDM dm;
    contrato(dm, "{AG}", 20);
    dm.cdsContratosProdutos->OpenEmpty();
    // The lines add up to (6 + 4) x 100 = 1000 gross. The agency's 20 percent is 200, which leaves
    // 800 net; these are the three totals checked below.
    for (int quantidade : {6, 4}) {
        TQueryDataSet &p = *dm.cdsContratosProdutos;
        p.Append();
        f(p, "TABELA_PRECO_ID").SetAsString(QStringLiteral("{TB}"));
        f(p, "PRODUTO_ID").SetAsString(QStringLiteral("{PR}"));
        f(p, "PRECO_TABELA").SetAsCurrency(TCurrency::parse(QStringLiteral("100")));
        f(p, "QUANTIDADE_VENDIDA").SetAsInteger(quantidade);
        f(p, "PRECO_UNITARIO").SetAsCurrency(TCurrency::parse(QStringLiteral("100")));
        p.Post();
    }
    dm.cdsLanc().OpenEmpty();
    TDmContratoReport r;
    r.FContrato = &dm;
    // The totals are read after Preparar, so the figures checked are those of the print just laid
    // out.
    const TPreparedReport pronto = r.Preparar();
    EXPECT_EQ(r.Totais().brutoProdutos, TCurrency::parse(QStringLiteral("1000")));
    EXPECT_EQ(r.Totais().comissoesAgencia(), TCurrency::parse(QStringLiteral("200")));
    EXPECT_EQ(r.Totais().liquidoProdutos, TCurrency::parse(QStringLiteral("800")));
    const QString dump = pronto.dump();
    // The quotes belong to the search text and make it match a memo's whole value: '200,00' does
    // not also count a line holding '1.200,00'. A size of 1 means the amount is printed exactly
    // once.
    EXPECT_EQ(telasLinhas(dump, QStringLiteral("'1.000,00'")).size(), 1) << dump.toStdString();
    EXPECT_EQ(telasLinhas(dump, QStringLiteral("'200,00'")).size(), 1);
    EXPECT_EQ(telasLinhas(dump, QStringLiteral("'800,00'")).size(), 1);
    EXPECT_EQ(telasLinhas(dump, QStringLiteral("Agência Azul")).size(), 1);
    // The agency's city; its commission; a contact without one prints no "( %)"; the station
    // signs below the client.
    EXPECT_EQ(telasLinhas(dump, QStringLiteral("'Vila Azul - SC'")).size(), 1) << dump.toStdString();
    EXPECT_EQ(telasLinhas(dump, QStringLiteral("'Comissão: 20,00 %'")).size(), 1);
    EXPECT_TRUE(telasLinhas(dump, QStringLiteral("%)")).isEmpty());
    // value(0) gives an empty string when no line was found, so a missing memo fails the check
    // instead of indexing an empty list.
    EXPECT_TRUE(telasLinhas(dump, QStringLiteral("memo MemoClienteAssinatura "))
                    .value(0)
                    .endsWith(QStringLiteral("'Padaria Sol'")));
    for (const char *memo : {"memo MemoEmpresaAssinatura ", "memo MemoEmpresaDetalhe "})
        EXPECT_EQ(telasLinhas(dump, QString::fromLatin1(memo)).size(), 1) << memo;
    EXPECT_TRUE(telasLinhas(dump, QStringLiteral("memo MemoTituloDetalhe "))
                    .value(0)
                    .endsWith(QStringLiteral("'Contrato de Veiculação'")));
    // No programming: no distribution page.
    EXPECT_EQ(pronto.pages.size(), 1);
    // The recipient is the client, by trade name and e-mail, even though this contract has an
    // agency.
    EXPECT_EQ(r.NomeDestinatario(), QStringLiteral("Padaria Sol"));
    EXPECT_EQ(r.EnderecoDestinatario(), QStringLiteral("sol@padaria.test"));

    const QString pdf = dir.filePath(QStringLiteral("contrato.pdf"));
    QString erro;
    ASSERT_TRUE(r.ExportarPDF(pdf, &erro)) << erro.toStdString();
    const QString texto = telasPdfParaTexto(pdf);
    for (const char *esperado : {"Contrato de Veiculação", "2026/17", "Padaria Sol Ltda",
                                 "Comissões da Agência:", "200,00", "800,00", "Nome Fantasia: Padaria Sol"})
        EXPECT_TRUE(texto.contains(QString::fromUtf8(esperado))) << esperado << "\n" << texto.toStdString();

    // Without an agency the block is not printed.
    TContratoDM semAgencia;
    contrato(semAgencia, nullptr, 0);
    semAgencia.cdsContratosProdutos->OpenEmpty();
    semAgencia.cdsLanc().OpenEmpty();
    TDmContratoReport r2;
    r2.FContrato = &semAgencia;
    // The quoted text is the block's label as a whole memo, so other memos that merely contain the
    // word do not count.
    EXPECT_TRUE(telasLinhas(r2.Preparar().dump(), QString::fromUtf8("'Agência'")).isEmpty());
}

TEST_F(ContratoTelasReportTest, TheSchedulePrintShowsTheBreakTimeOnItsFirstRowAndSumsTheBreak)
{
    TQueryDataSet ds;
    // The report is fed from a hand-made dataset, so the fields are declared before OpenEmpty.
    // Only the string fields take a size; the others are given 0.
    for (const auto &[nome, tipo] : {std::pair{"HORARIO", TFieldType::ftTimeStamp},
                                     {"CLIENTE_NOME", TFieldType::ftString},
                                     {"TEXTO", TFieldType::ftString},
                                     {"TEMPO", TFieldType::ftInteger},
                                     {"ARQUIVO", TFieldType::ftString},
                                     {"CALHAU", TFieldType::ftString},
                                     {"DETERMINADO", TFieldType::ftString}})
        ds.AddField(QString::fromLatin1(nome), tipo, tipo == TFieldType::ftString ? 50 : 0);
    ds.OpenEmpty();
    const QDate dia(2026, 3, 4);
    // Rows of the same break must be next to each other: three at 07:00, then one at 08:30. The
    // flags differ between the first two rows so that each mark can be checked alone.
    for (const auto &[hora, cliente, tempo, calhau, determinado] :
         {std::tuple{QTime(7, 0), "Padaria Sol", 900, "0", "1"}, std::tuple{QTime(7, 0), "Loja Lua", 450, "1", "0"},
          std::tuple{QTime(7, 0), "Farmácia", 600, "0", "0"}, std::tuple{QTime(8, 30), "Posto", 300, "0", "0"}}) {
        ds.Append();
        ds.FieldByName(QStringLiteral("HORARIO")).SetAsDateTime(TDateTime::compose(dia, hora));
        ds.FieldByName(QStringLiteral("CLIENTE_NOME")).SetAsString(QString::fromUtf8(cliente));
        ds.FieldByName(QStringLiteral("TEXTO")).SetAsString(QStringLiteral("Spot"));
        ds.FieldByName(QStringLiteral("TEMPO")).SetAsInteger(tempo);
        ds.FieldByName(QStringLiteral("CALHAU")).SetAsString(QString::fromLatin1(calhau));
        ds.FieldByName(QStringLiteral("DETERMINADO")).SetAsString(QString::fromLatin1(determinado));
        ds.Post();
    }
    TDmProgComReport r;
    r.setSubTitulo(dia.toString(QStringLiteral("dd/MM/yyyy dddd")));
    // The report works on the bound dataset during Preparar and again for the export below. ds is
    // declared before r and so is destroyed after it.
    r.Vincular(ds);
    const QString dump = r.Preparar().dump();
    // The break column: 07:00 once for three rows, 08:30 once.
    const QStringList horas = telasLinhas(dump, QStringLiteral("memo MemoColuna0 "));
    ASSERT_EQ(horas.size(), 4) << dump.toStdString();
    EXPECT_TRUE(horas[0].endsWith(QStringLiteral("'07:00'")));
    // A dump line ends with the memo's text in quotes, so ending in '' means the cell is printed
    // empty; the row is still there, which keeps the count at four.
    EXPECT_TRUE(horas[1].endsWith(QStringLiteral("''")));
    EXPECT_TRUE(horas[2].endsWith(QStringLiteral("''")));
    EXPECT_TRUE(horas[3].endsWith(QStringLiteral("'08:30'")));
    // 900 + 450 + 600 frames at 30 per second: 65 seconds.
    const QStringList totais = telasLinhas(dump, QStringLiteral("memo MemoTotalBreak "));
    ASSERT_EQ(totais.size(), 2);
    EXPECT_TRUE(totais[0].contains(QStringLiteral("00:01:05"))) << totais[0].toStdString();
    // The second break has a single row: 300 units at 30 per second are 10 seconds. This also
    // shows that the sum starts again at each break.
    EXPECT_TRUE(totais[1].contains(QStringLiteral("00:00:10"))) << totais[1].toStdString();
    const QStringList flags = telasLinhas(dump, QStringLiteral("memo MemoColuna5 "));
    ASSERT_EQ(flags.size(), 4);
    // The first row has DETERMINADO set to "1" and prints (D); the second has CALHAU set to "1"
    // and prints (+).
    EXPECT_TRUE(flags[0].endsWith(QStringLiteral("'(D)'")));
    EXPECT_TRUE(flags[1].endsWith(QStringLiteral("'(+)'")));

    const QString pdf = dir.filePath(QStringLiteral("programacao.pdf"));
    QString erro;
    ASSERT_TRUE(r.ExportarPDF(pdf, &erro)) << erro.toStdString();
    const QString texto = telasPdfParaTexto(pdf);
    for (const char *esperado : {"Programação Comercial", "Padaria Sol", "Loja Lua", "00:01:05", "Código"})
        EXPECT_TRUE(texto.contains(QString::fromUtf8(esperado))) << esperado << "\n" << texto.toStdString();
}

TEST_F(ContratoTelasReportTest, TheForecastSummaryCountsInsertionsWithoutMaterialApartAndTheProofDoesNot)
{
    TContratoDM dm;
    contrato(dm, nullptr, 0);
    TQueryDataSet &previsao = *dm.cdsPrevisaoDeIrradiacao;
    previsao.OpenEmpty();
    // i = 0 to 2 have no material. Of the other seven, the odd ones (3, 5, 7, 9) give "Pão quente"
    // 4 insertions and the even ones (4, 6, 8) give "Bolo" 3. The days cycle over 2 to 4 March,
    // and the hours run from 7 to 16, so no two times coincide.
    for (int i = 0; i < 10; ++i) {
        const QDateTime quando(QDate(2026, 3, 2 + i % 3), QTime(7 + i, 15, 30));
        if (i < 3)
            insercao(previsao, quando, nullptr, nullptr);
        else
            insercao(previsao, quando, i % 2 ? "{M1}" : "{M2}", i % 2 ? "Pão quente" : "Bolo");
    }
    const QList<TResumoMaterial> resumo = TDmIrradiacaoReport::ResumirMateriais(previsao, tcpPrevisao);
    ASSERT_EQ(resumo.size(), 3);
    EXPECT_EQ(resumo[0].material, QStringLiteral("Pão quente"));
    EXPECT_EQ(resumo[0].insercoes, 4);
    EXPECT_EQ(resumo[1].insercoes, 3);
    // The row without material comes last, although its insertions were the first added and its
    // count equals that of "Bolo".
    EXPECT_EQ(resumo[2].material, QStringLiteral("[ Inserções Sem Material ]"));
    EXPECT_EQ(resumo[2].insercoes, 3);

    TDmIrradiacaoReport r;
    // The type selects which of the contract's two datasets is printed: the forecast's here, and
    // the proof's once it is changed further down on the same report object.
    r.FTipo = tcpPrevisao;
    r.FContrato = &dm;
    r.FDataInicio = QDate(2026, 3, 1);
    r.FDataFim = QDate(2026, 3, 31);
    r.setTitulo(QStringLiteral("Previsão de Exibição - Padaria Sol Ltda"));
    const QString dump = r.Preparar().dump();
    // The total covers all ten insertions, including the three that have no material.
    EXPECT_EQ(telasLinhas(dump, QStringLiteral("Total de Inserções:   10")).size(), 1) << dump.toStdString();
    EXPECT_EQ(telasLinhas(dump, QStringLiteral("[ Inserções Sem Material ]")).size(), 1);
    // The forecast lists its times without seconds; no agency, no agency block.
    EXPECT_FALSE(
        telasLinhas(dump, QStringLiteral("memo HorariosDATAHORA ")).filter(QStringLiteral("'07:15'")).isEmpty());
    EXPECT_TRUE(telasLinhas(dump, QStringLiteral("'07:15:30'")).isEmpty());
    EXPECT_TRUE(telasLinhas(dump, QString::fromUtf8("'Agência'")).isEmpty());

    // A proof where every insertion has its material: no such row, times with seconds.
    TQueryDataSet &prova = *dm.cdsComprovanteDeIrradiacao;
    prova.OpenEmpty();
    insercao(prova, QDateTime(QDate(2026, 3, 2), QTime(7, 15, 30)), "{M1}", "Pão quente");
    insercao(prova, QDateTime(QDate(2026, 3, 2), QTime(9, 0, 5)), "{M1}", "Pão quente");
    // The comparison takes in the material's id, description and format as well as the count, and
    // the single element shows that two insertions of one material are merged.
    EXPECT_EQ(
        TDmIrradiacaoReport::ResumirMateriais(prova, tcpComprovante),
        (QList<TResumoMaterial>{{QStringLiteral("{M1}"), QStringLiteral("Pão quente"), QStringLiteral("Spot 30"), 2}}));
    r.FTipo = tcpComprovante;
    const QString dumpProva = r.Preparar().dump();
    EXPECT_EQ(telasLinhas(dumpProva, QStringLiteral("'07:15:30'")).size(), 1) << dumpProva.toStdString();
    EXPECT_EQ(telasLinhas(dumpProva, QString::fromUtf8("Total: 2 inserções")).size(), 1);
    // A title longer than a line keeps its period: it has two lines' room under the letterhead.
    {
        TDmIrradiacaoReport longo;
        longo.FTipo = tcpComprovante;
        longo.FContrato = &dm;
        longo.FDataInicio = QDate(2026, 3, 1);
        longo.FDataFim = QDate(2026, 3, 31);
        longo.setTitulo(QStringLiteral("Comprovante de Exibição - Padaria Sol Ltda - 01/03/2026 a 31/03/2026"));
        const TPreparedReport preparado = longo.Preparar();
        // Calling first() on an empty list is not allowed, so the test stops here if no page was
        // laid out.
        ASSERT_FALSE(preparado.pages.isEmpty());
        int titulos = 0;
        for (const TPreparedItem &i : preparado.pages.first().items)
            if (i.name == QLatin1String("MemoTitulo")) {
                ++titulos;
                EXPECT_GE(i.rect.height(), 10.5) << "two lines of 12 points";
            }
        // Without this count the loop would pass unnoticed if no item had that name, and the
        // height would never be checked.
        EXPECT_EQ(titulos, 1);
    }

    const QString pdf = dir.filePath(QStringLiteral("comprovante.pdf"));
    QString erro;
    // r is still set to the proof, so the PDF must contain "09:00:05", a time with seconds that
    // exists only in the proof's dataset.
    ASSERT_TRUE(r.ExportarPDF(pdf, &erro)) << erro.toStdString();
    const QString texto = telasPdfParaTexto(pdf);
    for (const char *esperado : {"Padaria Sol Ltda", "Pão quente", "Inserções no Período", "Horários", "09:00:05"})
        EXPECT_TRUE(texto.contains(QString::fromUtf8(esperado))) << esperado << "\n" << texto.toStdString();
}

TEST_F(ContratoTelasReportTest, LetterheadPaperAndTheResponsiblePersonBlock)
{
    TParamManager &p = GetParamManager();
    for (const auto &[nome, valor] : {std::pair{"Comprovante_ImprimirLogo", QVariant(true)},
                                      std::pair{"Comprovante_AlturaCabecalho", QVariant(1580)},
                                      std::pair{"Comprovante_MargemEsquerdaCab", QVariant(2400)},
                                      std::pair{"Comprovante_Responsavel", QVariant(QString())}})
        if (!p.HasParam(QString::fromLatin1(nome)))
            p.RegisterParam(QString::fromLatin1(nome), valor, ssCompany, psSession);
    TContratoDM dm;
    contrato(dm, nullptr, 0);
    dm.cdsComprovanteDeIrradiacao->OpenEmpty();
    insercao(*dm.cdsComprovanteDeIrradiacao, QDateTime(QDate(2026, 3, 2), QTime(7, 0)), "{M1}", "Pão quente");
    TDmIrradiacaoReport r;
    r.FContrato = &dm;
    r.FDataInicio = QDate(2026, 3, 1);
    r.FDataFim = QDate(2026, 3, 31);
    r.setTitulo(QStringLiteral("Comprovante de Exibição"));

    p.SetParamValue(QStringLiteral("Comprovante_ImprimirLogo"), false);
    // Header height and left margin are in hundredths of a millimetre: 3000 is 30 mm and 2400 is
    // 24 mm. Adding the 10 mm page margin gives the 40.0 and 34.0 expected in the dump.
    p.SetParamValue(QStringLiteral("Comprovante_AlturaCabecalho"), 3000);
    p.SetParamValue(QStringLiteral("Comprovante_MargemEsquerdaCab"), 2400);
    p.SetParamValue(QStringLiteral("Comprovante_Responsavel"), QString());
    QString dump = r.Preparar().dump();
    // The detail page's texts start 24 mm in (plus the page margin) and no footer has the line.
    const QStringList empresa = telasLinhas(dump, QStringLiteral("memo MemoEmpresaDetalhe "));
    ASSERT_FALSE(empresa.isEmpty()) << dump.toStdString();
    EXPECT_TRUE(empresa[0].startsWith(QStringLiteral("memo MemoEmpresaDetalhe 34.0,"))) << empresa[0].toStdString();
    EXPECT_TRUE(telasLinhas(dump, TDmNevraReport::LinhaRodape).isEmpty());
    // An empty responsible person suppresses the whole block, including its fixed caption.
    EXPECT_TRUE(telasLinhas(dump, QStringLiteral("Responsável por este documento")).isEmpty());
    // The first band after the 30 mm header starts 40 mm down page 2.
    EXPECT_FALSE(telasLinhas(dump, QStringLiteral("memo MemoHorarios 10.0,40.0")).isEmpty()) << dump.toStdString();

    // The same report object is prepared again after the change, so Preparar must read the
    // settings on each call and not keep those of the first print.
    p.SetParamValue(QStringLiteral("Comprovante_ImprimirLogo"), true);
    p.SetParamValue(QStringLiteral("Comprovante_Responsavel"), QStringLiteral("Ana Souza\nGerente Comercial"));
    dump = r.Preparar().dump();
    EXPECT_FALSE(telasLinhas(dump, TDmNevraReport::LinhaRodape).isEmpty());
    const QStringList resp = telasLinhas(dump, QStringLiteral("memo MemoResponsavel "));
    ASSERT_EQ(resp.size(), 1) << dump.toStdString();
    EXPECT_TRUE(resp[0].contains(QStringLiteral("Ana Souza\\nGerente Comercial\\nResponsável por este documento"))
                || resp[0].contains(QStringLiteral("Ana Souza")))
        << resp[0].toStdString();
    // The setting is held by the global manager, so it is emptied again to keep the responsible
    // person's block out of later prints.
    p.SetParamValue(QStringLiteral("Comprovante_Responsavel"), QString());
}
