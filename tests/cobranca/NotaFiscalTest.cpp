// Invoices: the tag template's order and "{REMOVER}" rules (the examples of the invoice's tags),
// the emitter against the real server (open entries only, the item lines, the agency-discount
// item, at most "QuantidadeDuplicatas" due dates), the client and value checks with their
// messages, exact totals, "(C) " before a cancelled number, the server's numbers on save, the
// first print date kept, the NFCom document's QR code read back from its PDF by zbarimg, and
// billing by mail, and the consult's total and month checks.

#include "../financeiro/FinanceiroFixture.h"
#include "../mail/FakeSmtpServer.h"
#include "../main/MainTestSupport.h"

#include "cobranca/CobrancaGeradorBoletos.h"
#include "cobranca/FaturamentoPorEmail.h"

#include "cobranca/NotaFiscalData.h"
#include "cobranca/NotaFiscalEmissor.h"
#include "cobranca/NotaFiscalForms.h"
#include "cobranca/NotaFiscalReport.h"
#include "cobranca/TagTemplate.h"

#include "comercial/ClienteModulos.h"
#include "financeiro/FinanceiroModulos.h"

#include "core/DmEmpresa.h"
#include "ui/controles/PeriodoFrame.h"
#include "data/ClientDataSet.h"
#include "data/QueryDataSet.h"
#include "ui/mail/EnviarEmail.h"
#include "remote/NevraLibraryProxies.h"

#include <QAction>
#include <QComboBox>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QTableWidget>
#include <QApplication>
#include <QMenu>
#include <QTimer>
#include <QWidgetAction>
#include <QToolButton>
#include <QToolBar>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

// Parsed from text rather than from a double, so that values such as 424.99 are exact and a
// one-cent difference can be tested.
TCurrency nfValor(const char *v)
{
    return TCurrency::parse(QString::fromLatin1(v));
}

// A template with every tag, and a contract's data.
TNotaFiscalEmissor::TDadosContrato nfDados()
{
    // A complete contract: each tag has a value unless a case clears it. The description holds a
    // line break, which makes it span two item lines once inserted.
    TNotaFiscalEmissor::TDadosContrato d;
    d.numero = QStringLiteral("2026/015");
    d.pi = QStringLiteral("PI-77");
    d.agencia = QStringLiteral("Agência Norte");
    d.descricaoLancamento = QStringLiteral("Parcela 1/2");
    d.descricaoContrato = QStringLiteral("Campanha de inverno\r\nsegunda linha");
    d.empresa = QStringLiteral("Rádio Central");
    d.inicio = QStringLiteral("01/06/2026");
    d.fim = QStringLiteral("30/06/2026");
    return d;
}

} // namespace

TEST(TagTemplateTest, TagsAreReplacedInOrderAndRemovedLinesGo)
{
    // The function in `dados` changes a fresh copy of nfDados before the template is filled, so no
    // case sees the changes of another.
    struct Caso
    {
        const char *nome;
        QString modelo;
        std::function<void(TNotaFiscalEmissor::TDadosContrato &)> dados;
        QStringList itens;
    };
    // The product list is a function that returns text with a line break in front. This break ends
    // the tag's own line, so its label stays alone as the first item and the products follow as
    // separate items.
    const auto comProdutos = [](TNotaFiscalEmissor::TDadosContrato &d) {
        d.produtos = [] { return QStringLiteral("\r\n  6 - Spot 30s\r\n  2 - Vinheta"); };
    };
    // An empty value takes its whole line away, label included. Tags are replaced one after
    // another on the growing text, so a description that contains {EMPRESA} still has it filled
    // in. What is left is split at the line breaks, one item per line.
    const Caso casos[] = {
        {"the agency line goes without an agency",
         QStringLiteral("Contrato: {CONTRATO}\r\nAgência: {AGENCIA}"),
         [](auto &d) { d.agencia.clear(); },
         {QStringLiteral("Contrato: 2026/015")}},
        {"a PI of blanks is empty",
         QStringLiteral("PI: {PI}\r\nEmissora: {EMPRESA}"),
         [](auto &d) { d.pi = QStringLiteral("   "); },
         {QStringLiteral("Emissora: Rádio Central")}},
        {"products: the tag's line keeps its text, each product a line",
         QStringLiteral("Produto(s): {CONTRATO_PRODUTOS}"),
         comProdutos,
         {QStringLiteral("Produto(s): "), QStringLiteral("  6 - Spot 30s"), QStringLiteral("  2 - Vinheta")}},
        {"no products drop the line",
         QStringLiteral("Produto(s): {CONTRATO_PRODUTOS}\r\nFim"),
         [](auto &d) { d.produtos = [] { return QString(); }; },
         {QStringLiteral("Fim")}},
        {"a lower-case tag stays as it is",
         QStringLiteral("Produto(s): {contrato_produtos}"),
         comProdutos,
         {QStringLiteral("Produto(s): {contrato_produtos}")}},
        {"a value holding a later tag gets it replaced",
         QStringLiteral("{DESCRICAO}"),
         [](auto &d) { d.descricaoLancamento = QStringLiteral("Emissora {EMPRESA}"); },
         {QStringLiteral("Emissora Rádio Central")}},
        {"a memo spans lines; blank lines and {REMOVER} lines go, lines stay untrimmed",
         QStringLiteral("  {DESCRICAO_CONTRATO}\r\n\r\n   \r\nlinha {REMOVER}\r\nPeríodo: {CONTRATO_INICIO} - "
                        "{CONTRATO_FIM}"),
         [](auto &) {},
         {QStringLiteral("  Campanha de inverno"), QStringLiteral("segunda linha"),
          QStringLiteral("Período: 01/06/2026 - 30/06/2026")}},
    };
    for (const Caso &c : casos) {
        TNotaFiscalEmissor::TDadosContrato d = nfDados();
        c.dados(d);
        EXPECT_EQ(TNotaFiscalEmissor::ItensDoModelo(c.modelo, d), c.itens) << c.nome;
    }
    // The lists are not asked for when the template does not name them.
    bool perguntado = false;
    // The function sets a flag when called. With no product tag in the template it must not run,
    // so building the items costs no call for a list that would not be used.
    TNotaFiscalEmissor::TDadosContrato d = nfDados();
    d.produtos = [&] {
        perguntado = true;
        return QString();
    };
    TNotaFiscalEmissor::ItensDoModelo(QStringLiteral("Contrato: {CONTRATO}"), d);
    EXPECT_FALSE(perguntado);
    // The receipt's rules: only a zero-length value is empty, and empty lines stay.
    EXPECT_EQ(TTagTemplate::TextoSemRemovidas(TTagTemplate::Preencher(
                  QStringLiteral("Nota Fiscal: {NF}\r\n\r\nContrato: {CONTRATO}"),
                  {{QStringLiteral("{NF}"), QString()}, {QStringLiteral("{CONTRATO}"), QStringLiteral(" ")}},
                  TTagTemplate::tvSemCaracteres)),
              QStringLiteral("\r\nContrato:  "));
}

// Each test starts with a client, an agency, a seller, a fiscal code and one contract that ties
// them together. The tests add entries with lancamento, and prints are recorded in a list instead
// of being carried out.
class NotaFiscalTest : public FinanceiroFixture
{
protected:
    // This hides the base class's function of the same name, so the base one is called by hand.
    // The registrations are made once for the whole suite.
    static void SetUpTestSuite()
    {
        FinanceiroFixture::SetUpTestSuite();
        RegistrarCadastrosClientes();
        RegistrarModulosFinanceiro();
    }
    void SetUp() override
    {
        // The base comes first because everything after it uses `servidor`.
        FinanceiroFixture::SetUp();
        RegistrarParametrosNotaFiscal();
        GetParamManager().SetUserID(servidor->Escalar(QStringLiteral("SELECT MIN(CODIGO) FROM USUARIOS")).toString());
        // The city goes in before the people, whose rows refer to it by {CID}.
        servidor->Executar(QStringLiteral("INSERT INTO TBL_CIDADE (CODIGO, CIDADE, UF, PAIS) VALUES ('{CID}',"
                                          " 'Vila do Teste NF', 'PR', 'Brasil')"));
        pessoa("{CLI}", 1, "Padaria Sol Ltda");
        pessoa("{AGE}", 2, "Agência Norte Ltda");
        pessoa("{VEN}", 3, "Vendedor");
        // The contract names its seller by this contact row, {CTT}, and not by the person {VEN}
        // behind it.
        servidor->Executar(QStringLiteral("INSERT INTO CONTATOS (CODIGO, PESSOA_ID) VALUES ('{CTT}', '{VEN}')"));
        servidor->Executar(QStringLiteral("INSERT INTO CFOP (CFOP_ID, EMPRESA_ID, NUMERO, DESCRICAO) VALUES"
                                          " ('{CFOP}', ?, 5307, 'Prestação de serviço de comunicação')"),
                           {servidor->Empresa});
        servidor->Executar(
            QStringLiteral("INSERT INTO CONTRATOS (ID, NUMERO, PI, CLIENTE, AGENCIA, VENDEDOR, DATA, DATAI, DATAF,"
                           " EMPRESA, CADASTRADO_EM, DESCRICAO) VALUES ('{CON}', '2026/015', 'PI-77', '{CLI}',"
                           " '{AGE}', '{CTT}', ?, ?, ?, ?, ?, 'Campanha de inverno')"),
            {QDateTime(QDate(2026, 6, 1), QTime()), QDateTime(QDate(2026, 6, 1), QTime()),
             QDateTime(QDate(2026, 6, 30), QTime()), servidor->Empresa, QDateTime::currentDateTime()});
        // Baseline settings: the fiscal code new invoices get, no template for the items, and 0
        // for the due dates, which sets no limit. Tests that need other values set them before
        // calling the emitter.
        GetParamManager().SetParamValue(QStringLiteral("NF_CFOP"), QStringLiteral("{CFOP}"));
        GetParamManager().SetParamValue(QStringLiteral("DESCRICAO_NF"), QString());
        GetParamManager().SetParamValue(QStringLiteral("QuantidadeDuplicatas"), 0);
        // The function takes the place of printing and notes the flag it is given. It captures
        // this fixture, so TearDown has to remove it before the object goes away.
        TNotaFiscalDM::SetImpressao([this](TNotaFiscalDM &, bool todas) { impressoes << todas; });
    }
    void TearDown() override
    {
        // The print function and the user are shared by the whole program, so both are cleared
        // here, before the base class takes its own part down.
        TNotaFiscalDM::SetImpressao({});
        GetParamManager().SetUserID(QString());
        FinanceiroFixture::TearDown();
    }
    void pessoa(const char *codigo, int numero, const char *nome)
    {
        // Everyone gets the same address, document, phone and mail, complete enough to pass the
        // client checks. IE/RG is left out, and a test that needs it sets it on the invoice.
        servidor->Executar(
            QStringLiteral("INSERT INTO CLIENTES (CODIGO, CODIGO2, NOMEFANTASIA, RAZAOSOCIAL, CLIENTE, CADASTRADO_EM,"
                           " ENDERECO, ENDERECO_NUMERO, BAIRRO, CIDADE, CEP, CGC_CPF, FONE, EMAIL)"
                           " VALUES (?, ?, ?, ?, '1', ?, 'Rua XV', '100', 'Centro', '{CID}', '80020000',"
                           " '11.222.333/0001-81', '(41) 3333-4444', 'nf@sol.example')"),
            {QString::fromLatin1(codigo), numero, QString::fromUtf8(nome), QString::fromUtf8(nome),
             QDateTime::currentDateTime()});
    }
    // An entry of the contract: due in June on `dia`, gross and net values.
    void lancamento(const char *codigo, int dia, const char *bruto, const char *liquido, const char *extra = "")
    {
        // The net value goes into both VALOR and VALORFINAL and the gross one into VALORBRUTO. The
        // braced list is evaluated from left to right, so the description uses the number just
        // incremented: the first entry is "Parcela 1".
        servidor->Executar(
            QStringLiteral(
                "INSERT INTO FINANCEIRO (CODIGO, NUMERO, EMISSAO, VENCIMENTO, EMPRESA, VALOR, VALORFINAL,"
                " VALORBRUTO, DESCONTO, ACRESCIMO, MOVIMENTO, DESCRICAO, EXCLUIDO, CLIENTE, CONTRATO, FATURAR)"
                " VALUES (?, ?, ?, ?, ?, ?, ?, ?, 0, 0, 'C', ?, '0', '{CLI}', '{CON}', '1')"),
            {QString::fromLatin1(codigo), ++numero, QDateTime(QDate(2026, 6, 1), QTime()),
             QDateTime(QDate(2026, 6, dia), QTime()), servidor->Empresa, QString::fromLatin1(liquido),
             QString::fromLatin1(liquido), QString::fromLatin1(bruto), QStringLiteral("Parcela %1").arg(numero)});
        // `extra` is a piece of SQL placed after SET, such as "FATURAR = '0'", for the few entries
        // that must differ from an ordinary open one.
        if (*extra)
            servidor->Executar(
                QStringLiteral("UPDATE FINANCEIRO SET %1 WHERE CODIGO = ?").arg(QString::fromLatin1(extra)),
                {QString::fromLatin1(codigo)});
    }
    // Gives the items as "description = value" texts in the dataset's order. It walks the cursor,
    // so afterwards the dataset stands at its end and not on the row it was on.
    QStringList itens(TNotaFiscalDM &nf)
    {
        QStringList l;
        TQueryDataSet &i = *nf.cdsItens;
        for (i.First(); !i.Eof(); i.Next())
            l << f(i, "DESCRICAO").AsString() + QStringLiteral(" = ") + f(i, "VALOR").AsCurrency().toString();
        return l;
    }
    // Starts at 0 in each test, since the framework makes a new fixture object for each; entry
    // numbers and descriptions can therefore be predicted.
    int numero = 0;
    // One element per print, holding the flag that came with the call.
    QList<bool> impressoes;
};

TEST_F(NotaFiscalTest, TheEmitterTakesTheOpenEntriesAndAddsTheAgencyDiscount)
{
    // Two open entries, followed by a settled one, one not meant for billing and a deleted one.
    // Only the first two may reach the invoice.
    lancamento("{L1}", 10, "1000", "800");
    lancamento("{L2}", 20, "500", "400");
    lancamento("{PAGO}", 5, "100", "100", "LIQUIDADO = VENCIMENTO");
    lancamento("{SEMFAT}", 6, "100", "100", "FATURAR = '0'");
    lancamento("{EXC}", 7, "100", "100", "EXCLUIDO = '1'");
    TNotaFiscalDM nf;
    TNotaFiscalEmissor().Executar(QStringLiteral("{CON}"), &nf);
    // The first item is the gross sum, 1000 + 500 = 1500. The second brings it down to the net
    // sum: 800 + 400 = 1200, so the discount is -300.
    EXPECT_EQ(itens(nf), (QStringList{QStringLiteral("Veiculação de comerciais = 1500.00"),
                                      QStringLiteral("Desconto da Agência = -300.00")}));
    // One due date for each entry taken; the setting is 0 here and does not cut the list.
    EXPECT_EQ(nf.cdsVencimentos->RecordCount(), 2);
    EXPECT_EQ(f(*nf.cdsNF, "AC_RAZAOSOCIAL").AsString(), QStringLiteral("Agência Norte Ltda"));
    EXPECT_EQ(f(*nf.cdsNF, "RAZAOSOCIAL").AsString(), QStringLiteral("Padaria Sol Ltda"));
    EXPECT_EQ(f(*nf.cdsNF, "CFOP").AsString(), QStringLiteral("5307"));
    EXPECT_EQ(f(*nf.cdsNF, "NUMERO").AsInteger(), 1);
    // Saved: the total is the items' sum, the entries point to the invoice.
    nf.cdsNF->Post();
    // The total is 1500 - 300. ApplyUpdates, next, gets 0 as the number of errors allowed and
    // returns how many there were, so the reconcile message explains a failure.
    EXPECT_EQ(f(*nf.cdsNF, "VALORTOTAL").AsCurrency(), nfValor("1200"));
    ASSERT_EQ(nf.ApplyUpdates(0), 0) << nf.cdsNF->ReconcileMessage.toStdString();
    // The saved entries are tied to the invoice by NF_ID. The three rejected ones stay free, which
    // is why the count is 2 out of 5.
    EXPECT_EQ(servidor->Escalar(QStringLiteral("SELECT COUNT(*) FROM FINANCEIRO WHERE NF_ID IS NOT NULL")).toInt(), 2);
    // A second invoice of the contract finds nothing left.
    TNotaFiscalDM outra;
    // In the message the bar separates the heading from the details. The two billable entries are
    // now taken, so the contract has nothing to offer.
    EXPECT_EQ(finMensagem([&] { TNotaFiscalEmissor().Executar(QStringLiteral("{CON}"), &outra); }),
              QStringLiteral("Não existem lançamentos a faturar neste contrato. Isso acontece quando: |Todos os "
                             "lançamentos do contrato já foram faturados;\r\nLançamentos não faturados usando \"Tipo "
                             "de Conta\" com opção \"Faturar\" desmarcada."));
    // The missing contract is refused with a message of its own, without going on to look for
    // entries.
    EXPECT_EQ(finMensagem([&] { TNotaFiscalEmissor().Executar(QString(), &outra); }),
              QStringLiteral("Não é possível emitir Nota Fiscal para lançamentos sem contrato."));
}

TEST_F(NotaFiscalTest, AtMostTheDuplicatesSettingAndTheTemplateItems)
{
    // Four entries of 100 with the same gross and net value, so no discount item appears. They
    // fall due on the 5th, 10th, 15th and 20th.
    for (int d = 1; d <= 4; ++d)
        lancamento(QStringLiteral("{L%1}").arg(d).toLatin1().constData(), 5 * d, "100", "100");
    GetParamManager().SetParamValue(QStringLiteral("QuantidadeDuplicatas"), 2);
    GetParamManager().SetParamValue(QStringLiteral("DESCRICAO_NF"),
                                    QStringLiteral("Contrato: {CONTRATO}\r\nAgência: {AGENCIA}\r\n{DESCRICAO}"));
    TNotaFiscalDM nf;
    TNotaFiscalEmissor().Executar(QStringLiteral("{CON}"), &nf);
    EXPECT_EQ(nf.cdsVencimentos->RecordCount(), 2);
    // With a limit of 2 the invoice covers two entries, so the total is 200 and not 400. The first
    // template line carries the whole amount and the others zero, which keeps the items' sum
    // right. {DESCRICAO} is filled from the first entry.
    EXPECT_EQ(itens(nf),
              (QStringList{QStringLiteral("Contrato: 2026/015 = 200.00"),
                           QStringLiteral("Agência: Agência Norte Ltda = 0.00"), QStringLiteral("Parcela 1 = 0.00")}));
}

TEST_F(NotaFiscalTest, TheChecksOfASaveWithTheirMessages)
{
    TNotaFiscalDM nf;
    // All three datasets are opened without rows, so the checks run on records built by hand, with
    // no emitter involved.
    nf.cdsNF->OpenEmpty();
    nf.cdsItens->OpenEmpty();
    nf.cdsVencimentos->OpenEmpty();
    nf.cdsNF->Append();
    // Setting the client also brings its name, address and document fields into the invoice, which
    // the client checks below rely on.
    f(*nf.cdsNF, "CLIENTE").SetAsString(QStringLiteral("{CLI}"));
    const auto item = [&](const char *valor) {
        nf.cdsItens->Append();
        f(*nf.cdsItens, "CODIGO").SetAsString(QStringLiteral("{I%1}").arg(nf.cdsItens->RecordCount()));
        f(*nf.cdsItens, "DESCRICAO").SetAsString(QStringLiteral("Serviço"));
        f(*nf.cdsItens, "VALOR").SetAsCurrency(nfValor(valor));
        nf.cdsItens->Post();
    };
    // The key is made from the day, so two due dates in this test must not share one.
    const auto vencimento = [&](const char *valor, int dia) {
        nf.cdsVencimentos->Append();
        f(*nf.cdsVencimentos, "NF_VENCIMENTO_ID").SetAsString(QStringLiteral("{V%1}").arg(dia));
        f(*nf.cdsVencimentos, "VALOR").SetAsCurrency(nfValor(valor));
        f(*nf.cdsVencimentos, "DATA").SetAsDateTime(TDateTime::fromDate(QDate(2026, 6, dia)));
        nf.cdsVencimentos->Post();
    };
    // The checks run in a fixed order: first that there are services, then that there are due
    // dates, then that the two sums agree. The test adds rows step by step to reach each of them.
    EXPECT_EQ(finMensagem([&] { nf.ValidarValores(); }), QStringLiteral("Nota Fiscal sem serviço"));
    item("1000");
    item("-150");
    // The total follows the items as they are posted, before the invoice itself is saved: 1000 -
    // 150 = 850.
    EXPECT_EQ(f(*nf.cdsNF, "VALORTOTAL").AsCurrency(), nfValor("850"));
    EXPECT_EQ(finMensagem([&] { nf.ValidarValores(); }), QStringLiteral("Nota Fiscal sem fatura"));
    vencimento("425", 10);
    // 425 + 424.99 = 849.99, one cent short of 850, which is enough to be refused.
    vencimento("424.99", 20);
    EXPECT_EQ(finMensagem([&] { nf.ValidarValores(); }),
              QStringLiteral("Valor total dos serviços é diferente do total das faturas"));
    // The cursor is still on the due date added last, so this edit corrects the 424.99.
    nf.cdsVencimentos->Edit();
    f(*nf.cdsVencimentos, "VALOR").SetAsCurrency(nfValor("425"));
    nf.cdsVencimentos->Post();
    // finMensagem gives an empty text when nothing was thrown, which is how the accepted cases are
    // expressed here and in the table below.
    EXPECT_EQ(finMensagem([&] { nf.ValidarValores(); }), QString());

    // `nfsc` switches the setting that makes IE/RG compulsory, and an empty message means that the
    // value is accepted.
    struct Caso
    {
        const char *campo;
        QString valor;
        bool nfsc;
        const char *mensagem;
    };
    // Punctuation does not count in the document: 123.456.789-01 has 11 digits and passes, while
    // 13 digits fit neither a CPF nor a CNPJ. The CEP case has 7 digits, S/N is a valid house
    // number, 123456 is one digit too long, and the phone needs its area code.
    const Caso casos[] = {
        {"PAIS", QString(), false, "Informe o País no cadastro do cliente"},
        {"PAIS", QStringLiteral("Argentina"), false, ""},
        {"PAIS", QStringLiteral("BRASIL"), false, ""},
        {"CNPJ_CPF", QStringLiteral("123.456.789-01"), false, ""},
        {"CNPJ_CPF", QStringLiteral("1234567890123"), false, "Informe o CNPJ/CPF no cadastro do cliente"},
        {"IE_RG", QString(), false, ""},
        {"IE_RG", QString(), true, "Informe o IE/RG no cadastro do cliente"},
        {"CEP", QStringLiteral("8002000"), false, "Informe o CEP com 8 dígitos no cadastro do cliente"},
        {"ENDERECO_NUMERO", QString(), false, "Informe o Número do Endereço no cadastro do cliente"},
        {"ENDERECO_NUMERO", QStringLiteral("S/N"), false, ""},
        {"ENDERECO_NUMERO", QStringLiteral("123456"), false, "Informe o Número do Endereço com até 5 dígitos"},
        {"BAIRRO", QString(), false, "Informe o Bairro no cadastro do cliente"},
        {"UF", QString(), false, "Informe a UF no cadastro do cliente"},
        {"FONEFAX", QStringLiteral("3333-4444"), false, "Informe o Telefone com DDD no cadastro do cliente"},
        {"FONEFAX", QStringLiteral("(41) 3333-4444"), false, ""},
    };
    for (const Caso &c : casos) {
        // Clearing the client and setting it again reloads its fields, which undoes the change
        // made by the previous case. IE/RG is then filled by hand because the client record has
        // none.
        f(*nf.cdsNF, "CLIENTE").SetAsString(QString());
        f(*nf.cdsNF, "CLIENTE").SetAsString(QStringLiteral("{CLI}"));
        f(*nf.cdsNF, "IE_RG").SetAsString(QStringLiteral("123"));
        f(*nf.cdsNF, c.campo).SetAsString(c.valor);
        GetParamManager().SetParamValue(QStringLiteral("NFSC"), c.nfsc);
        EXPECT_EQ(finMensagem([&] { nf.ValidarCliente(); }), QString::fromUtf8(c.mensagem))
            << c.campo << " " << c.valor.toStdString();
    }
    // Switched off again because the checks that follow read the client record, where IE/RG is
    // empty.
    GetParamManager().SetParamValue(QStringLiteral("NFSC"), false);
    // The save's checks read the client as it is now: a phone fixed meanwhile in its record passes.
    servidor->Executar(QStringLiteral("UPDATE CLIENTES SET FONE = '3333-4444' WHERE CODIGO = '{CLI}'"));
    // The handler is called directly, so the checks of a save run without saving. The invoice
    // still holds the valid phone of the last case; the refusal shows that the value is taken from
    // the client record.
    EXPECT_EQ(finMensagem([&] { nf.cdsNF->BeforePost(*nf.cdsNF); }),
              QStringLiteral("Informe o Telefone com DDD no cadastro do cliente"));
    servidor->Executar(QStringLiteral("UPDATE CLIENTES SET FONE = '(41) 3333-4444' WHERE CODIGO = '{CLI}'"));
    EXPECT_EQ(finMensagem([&] { nf.cdsNF->BeforePost(*nf.cdsNF); }), QString());
    // A fiscal code made after the form read its list is found.
    f(*nf.cdsNF, "CFOP_ID").SetAsString(QStringLiteral("{CFOP}"));
    servidor->Executar(QStringLiteral("INSERT INTO CFOP (CFOP_ID, EMPRESA_ID, NUMERO, DESCRICAO) VALUES"
                                      " ('{CFOP2}', ?, 6307, 'Prestação a outro estado')"),
                       {servidor->Empresa});
    // The dataset already found {CFOP} a moment ago, before {CFOP2} existed. Choosing the new code
    // must therefore look past what was read then.
    f(*nf.cdsNF, "CFOP_ID").SetAsString(QStringLiteral("{CFOP2}"));
    EXPECT_EQ(f(*nf.cdsNF, "CFOP").AsString(), QStringLiteral("6307"));
    // Items summing to zero or less (the due dates are checked only while both are open).
    nf.cdsVencimentos->Close();
    nf.cdsItens->First();
    nf.cdsItens->Edit();
    // The first item drops from 1000 to 150 and the other is -150, so the sum is exactly zero.
    // Zero is refused just like a negative total.
    f(*nf.cdsItens, "VALOR").SetAsCurrency(nfValor("150"));
    nf.cdsItens->Post();
    EXPECT_EQ(finMensagem([&] { nf.ValidarValores(); }),
              QStringLiteral("Valor da nota fiscal deve ser maior que zero"));
}

TEST_F(NotaFiscalTest, CancelledNumbersFirstPrintAndMailDatesAndTheServersNumbers)
{
    // The mark belongs to the displayed text; the number itself stays a plain 123.
    EXPECT_EQ(TNotaFiscalDM::TextoNumero(TVariant(123), true), QStringLiteral("(C) 123"));
    EXPECT_EQ(TNotaFiscalDM::TextoNumero(TVariant(123), false), QStringLiteral("123"));
    lancamento("{L1}", 10, "500", "500");
    // Drafts given up take no number.
    {
        // Inserting shows the next number as a suggestion. Cancelling gives it up, so all three
        // drafts show 1 and the invoice saved afterwards is still number 1.
        TNotaFiscalDM rascunho;
        rascunho.cdsNF->Open();
        for (int i = 0; i < 3; ++i) {
            rascunho.cdsNF->Insert();
            EXPECT_EQ(f(*rascunho.cdsNF, "NUMERO").AsInteger(), 1);
            rascunho.cdsNF->Cancel();
        }
    }
    TNotaFiscalDM nf;
    TNotaFiscalEmissor().Executar(QStringLiteral("{CON}"), &nf);
    nf.cdsNF->Post();
    ASSERT_EQ(nf.ApplyUpdates(0), 0);
    EXPECT_EQ(servidor->Escalar(QStringLiteral("SELECT NUMERO FROM NF")).toInt(), 1);
    // The saved invoice, read back, carries the numbers the server gave.
    TNotaFiscalDM lida;
    lida.cdsNF->Open();
    ASSERT_EQ(lida.cdsNF->RecordCount(), 1);
    EXPECT_EQ(f(*lida.cdsNF, "NFSC_NUMERO").AsInteger(), 1);
    EXPECT_EQ(f(*lida.cdsNF, "NFCOM_NUMERO").AsInteger(), 1);
    EXPECT_EQ(f(*lida.cdsNF, "CONTRATO_NUMERO").AsString(), QStringLiteral("2026/015"));
    // The items and due dates are loaded separately from the invoice row, and this comes before
    // printing.
    lida.cdsNF->FetchDetails();
    // The print date reaches the database during this call: it is read there right after the
    // Cancel, which drops whatever edit is open in the dataset.
    lida.ImprimirNF();
    lida.cdsNF->Cancel();
    const QVariant primeira = servidor->Escalar(QStringLiteral("SELECT IMPRESSA_GERADA_EM FROM NF"));
    // The date must really be there, because the comparison after the second print would also hold
    // for two empty values.
    ASSERT_TRUE(primeira.isValid() && !primeira.isNull());
    lida.ImprimirNF();
    lida.cdsNF->Cancel();
    EXPECT_EQ(servidor->Escalar(QStringLiteral("SELECT IMPRESSA_GERADA_EM FROM NF")), primeira);
    EXPECT_EQ(impressoes, (QList<bool>{false, false}));

    lida.GravarDataPrimeiroEnvioPorEmail();
    ASSERT_EQ(lida.ApplyUpdates(0), 0);
    const QVariant email = servidor->Escalar(QStringLiteral("SELECT EMAIL_ENVIADO_EM FROM NF"));
    // The second call must leave the first date alone, and ApplyUpdates must still succeed when
    // there is nothing new to write.
    lida.GravarDataPrimeiroEnvioPorEmail();
    EXPECT_EQ(lida.ApplyUpdates(0), 0);
    EXPECT_EQ(servidor->Escalar(QStringLiteral("SELECT EMAIL_ENVIADO_EM FROM NF")), email);

    // Cancelling marks the number shown and frees the entries: none of them refers to the invoice
    // any more, so they can be billed again.
    lida.CancelarNF();
    EXPECT_EQ(lida.cdsNF->FieldByName(QStringLiteral("NUMERO")).DisplayText(), QStringLiteral("(C) 1"));
    EXPECT_EQ(servidor->Escalar(QStringLiteral("SELECT COUNT(*) FROM FINANCEIRO WHERE NF_ID IS NOT NULL")).toInt(), 0);
}

TEST_F(NotaFiscalTest, ACancelledInvoicePrintsAndTheListKeepsEachRowsOwnValues)
{
    // The whole cycle in one call: fill from the contract, save and, if asked, cancel. The data
    // module is local, so nothing of it remains for the next call.
    const auto emitir = [](bool cancelar) {
        TNotaFiscalDM nf;
        TNotaFiscalEmissor().Executar(QStringLiteral("{CON}"), &nf);
        nf.cdsNF->Post();
        ASSERT_EQ(nf.ApplyUpdates(0), 0) << nf.cdsNF->ReconcileMessage.toStdString();
        if (cancelar)
            nf.CancelarNF();
    };
    // Cancelling the first invoice frees its entry, so the second takes both: 850 + 1150 = 2000.
    lancamento("{L1}", 10, "850", "850");
    emitir(true);
    lancamento("{L2}", 20, "1150", "1150");
    emitir(false);
    TFormNotaFiscalCon con;
    con.FiltroPadrao();
    // Empty dates remove the limits that FiltroPadrao may have set on the period, so both invoices
    // are found.
    con.Periodo->SetDataInicio(QDate());
    con.Periodo->SetDataFim(QDate());
    con.Pesquisar();
    TQueryDataSet &n = *con.Dm()->cdsNF;
    ASSERT_EQ(n.RecordCount(), 2);
    // Gives the row of the cancelled or of the valid invoice without relying on the sort order.
    // With two rows of which one is cancelled, looking at row 0 is enough.
    const auto linha = [&](bool cancelada) { return con.RegistroCancelado(0) == cancelada ? 0 : 1; };
    // ValueAt reads by row and leaves the cursor where it is, so taking the values does not
    // disturb the form under test.
    const auto valores = [&] {
        QStringList l;
        for (int r = 0; r < 2; ++r)
            l << n.ValueAt(r, f(n, "VALORTOTAL")).toString();
        return l;
    };
    // The reference for the rest of the test: neither a refused print nor a successful one may
    // change the listed values or the footer total.
    const QStringList antes = valores();
    const TCurrency total = con.TotalRodape();
    // A stamp the server refuses leaves every row as it was.
    const QString id = n.ValueAt(linha(false), f(n, "NF_ID")).toString();
    // The database is changed behind the form's back. The list still shows 2000, so the refusal
    // that follows can come only from reading the invoice again before printing.
    servidor->Executar(QStringLiteral("UPDATE NF SET VALORTOTAL = -1 WHERE NF_ID = ?"), {id});
    con.Grid->SelecionarRegistros({linha(false)});
    EXPECT_EQ(finMensagem([&] { con.Imprimir(); }), QStringLiteral("Valor da nota fiscal deve ser maior que zero"));
    EXPECT_EQ(valores(), antes);
    EXPECT_EQ(con.TotalRodape(), total);
    // No change may stay pending, or a later save would send it along; the print itself must not
    // have started either.
    EXPECT_EQ(n.ChangeCount(), 0);
    EXPECT_TRUE(impressoes.isEmpty());
    // 2000 is the invoice's true total, so this undoes the -1 and the same row can now be printed.
    servidor->Executar(QStringLiteral("UPDATE NF SET VALORTOTAL = 2000 WHERE NF_ID = ?"), {id});
    con.Grid->SelecionarRegistros({linha(false)});
    con.Imprimir();
    con.Grid->SelecionarRegistros({linha(true)});
    con.Imprimir();
    // Printing from the list passes true, whereas ImprimirNF called on the data module passes
    // false in the test above.
    EXPECT_EQ(impressoes, (QList<bool>{true, true}));
    EXPECT_EQ(servidor->Escalar(QStringLiteral("SELECT COUNT(*) FROM NF WHERE IMPRESSA_GERADA_EM IS NULL")).toInt(), 0);
    EXPECT_EQ(valores(), antes);
    EXPECT_EQ(con.TotalRodape(), total);
    EXPECT_EQ(n.ChangeCount(), 0);
    const TGridDataController &g = con.Grid->Controller();
    const int coluna = g.IndexOfField(QStringLiteral("NUMERO"));
    // The mark is worked out for each row, not from the current record: the two rows must show
    // different texts at the same moment.
    EXPECT_TRUE(g.DisplayText(linha(true), coluna).startsWith(QStringLiteral("(C) ")));
    EXPECT_FALSE(g.DisplayText(linha(false), coluna).startsWith(QStringLiteral("(C)")));
    // Anything else of a cancelled invoice stays refused, and the refusal leaves the row as it was.
    n.Locate(QStringLiteral("NF_ID"), n.ValueAt(linha(true), f(n, "NF_ID")));
    // The handler would check the record on Post. It is set aside so that the change gets as far
    // as ApplyUpdates, where the refusal tested here is raised, and it is put back before that
    // call.
    const auto beforePost = n.BeforePost;
    n.BeforePost = nullptr;
    n.Edit();
    f(n, "RAZAOSOCIAL").SetAsString(QStringLiteral("Outra"));
    n.Post();
    n.BeforePost = beforePost;
    EXPECT_EQ(finMensagem([&] { n.ApplyUpdates(0); }),
              QStringLiteral("Uma nota fiscal cancelada não pode ser alterada."));
    // The refused edit is still pending after the exception and has to be dropped for the row to
    // show its stored values again.
    n.CancelUpdates();
    EXPECT_EQ(valores(), antes);
    EXPECT_EQ(con.TotalRodape(), total);
}

TEST_F(NotaFiscalTest, TheNFComDocumentsQrCodeDecodesFromItsPdf)
{
    // Both tools are separate programs: one turns the PDF into an image and the other reads the
    // code from it. Without them the test is skipped, not failed.
    const QString zbarimg = QStandardPaths::findExecutable(QStringLiteral("zbarimg"));
    const QString pdftoppm = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
    if (zbarimg.isEmpty() || pdftoppm.isEmpty())
        GTEST_SKIP() << "zbarimg or pdftoppm missing";
    lancamento("{L1}", 10, "500", "500");
    TNotaFiscalDM nf;
    TNotaFiscalEmissor().Executar(QStringLiteral("{CON}"), &nf);
    const QString qr = QStringLiteral("https://dfe-portal.svrs.rs.gov.br/NFCom/QRCode?chNFCom="
                                      "41260611222333000181620010000000011000000010&tpAmb=2");
    // The text and the key are put in by hand, as no document is sent in this test. They go in
    // before Post and are not written to the database.
    f(*nf.cdsNF, "NFCOM_QRCODE").SetAsString(qr);
    f(*nf.cdsNF, "NFCOM_CHAVE").SetAsString(QStringLiteral("41260611222333000181620010000000011000000010"));
    nf.cdsNF->Post();
    // The 44 digits are shown in eleven groups of four.
    EXPECT_EQ(TDmNotaFiscalReport::ChaveFormatada(f(*nf.cdsNF, "NFCOM_CHAVE").AsString()),
              QStringLiteral("4126 0611 2223 3300 0181 6200 1000 0000 0110 0000 0010"));
    // The report works on the data module through a pointer. `nf` is declared first and so is
    // destroyed after the report.
    TDmNotaFiscalReport report;
    report.SetNF(&nf);
    QTemporaryDir pasta;
    const QString pdf = pasta.filePath(QStringLiteral("nfcom.pdf"));
    QString erro;
    ASSERT_TRUE(report.ReportNFCom().ExportarPDF(pdf, &erro)) << erro.toStdString();
    // Rendered at 200 dots per inch. pdftoppm adds the page number to the given prefix, which
    // yields pagina-1.png, the name read below; with ten or more pages it would pad the number
    // with a zero.
    ASSERT_EQ(QProcess::execute(pdftoppm, {QStringLiteral("-r"), QStringLiteral("200"), QStringLiteral("-png"), pdf,
                                           pasta.filePath(QStringLiteral("pagina"))}),
              0);
    QProcess leitor;
    // The raw option leaves out the symbol type that zbarimg otherwise prints before the text, so
    // the output can be compared after trimming the line end.
    leitor.start(zbarimg,
                 {QStringLiteral("--raw"), QStringLiteral("-q"), pasta.filePath(QStringLiteral("pagina-1.png"))});
    ASSERT_TRUE(leitor.waitForFinished(30000));
    EXPECT_EQ(QString::fromUtf8(leitor.readAllStandardOutput()).trimmed(), qr);
    // The classic layout, the mail's attachment, prints the invoice too.
    ASSERT_TRUE(report.ExportarPDF(pasta.filePath(QStringLiteral("classica.pdf")), &erro)) << erro.toStdString();
}

// Billing by mail against a small SMTP server on loopback: the invoice and the slips attached from
// a private folder (mode 0700) that is gone afterwards, client and agency as recipients, the
// subject and body; EMAIL_ENVIADO_EM only once the server took the message, and a printed invoice
// required first.
TEST_F(NotaFiscalTest, BillingByMailStampsTheDateOnlyWhenTheServerTookIt)
{
    // The slips need a bank account, so one is created and linked to the company, and the entry
    // refers to it through its CONTA column.
    servidor->Executar(QStringLiteral(
        "INSERT INTO CONTABANCARIA (CODIGO, DESCRICAO, CODIGOBANCO, AGENCIA, CONTA, DIGITOCONTA,"
        " CARTEIRA, CEDENTE_CODIGO, NOMECEDENTE, CEDENTE_CNPJ, TIPO_COBRANCA,"
        " PERMITE_EMISSAO_BOLETO_SEM_CONFIRMACAO_REGISTRO) VALUES ('{BRA}', 'Conta 237', '237',"
        " '1234', '12345', '6', '09', '1234567', 'Rádio Central Ltda', '11.222.333/0001-81', 'S', '0')"));
    servidor->Executar(QStringLiteral("INSERT INTO CONTA_POR_EMPRESA (CONTA_ID, EMPRESA_ID) VALUES ('{BRA}', ?)"),
                       {servidor->Empresa});
    lancamento("{L1}", 10, "1500", "1500", "CONTA = '{BRA}'");
    // pessoa gives everyone the same mail address. The agency gets its own here, so the client and
    // the agency can be told apart as recipients.
    servidor->Executar(QStringLiteral("UPDATE CLIENTES SET EMAIL = 'agencia@norte.example' WHERE CODIGO = '{AGE}'"));
    servidor->Executar(QStringLiteral("UPDATE CLIENTES SET ENDERECO_COBRANCA = ENDERECO, ENDERECO_COBRANCA_NUMERO ="
                                      " ENDERECO_NUMERO, BAIRRO_COBRANCA = BAIRRO, CIDADE_COBRANCA = CIDADE,"
                                      " CEP_COBRANCA = CEP"));
    {
        TNotaFiscalDM nf;
        TNotaFiscalEmissor().Executar(QStringLiteral("{CON}"), &nf);
        nf.cdsNF->Post();
        ASSERT_EQ(nf.ApplyUpdates(0), 0) << nf.cdsNF->ReconcileMessage.toStdString();
    }
    // The server offers neither encryption nor a login, matching the two settings that are off in
    // the map below.
    FakeSmtpOptions o;
    o.offerStartTls = false;
    o.authMechanisms.clear();
    FakeSmtpServer smtp(o);
    QVariantMap valores{{QStringLiteral("SMTP_HOST"), QStringLiteral("127.0.0.1")},
                        {QStringLiteral("SMTP_PORTA"), smtp.port()},
                        {QStringLiteral("SMTP_SSL"), false},
                        {QStringLiteral("SMTP_AUT"), false},
                        {QStringLiteral("SMTP_REMETENTE"), QStringLiteral("radio@radio.com.br")},
                        {QStringLiteral("SMTP_REMETENTE_NOME"), QStringLiteral("Rádio Central")}};
    // The dialog reads its settings through these functions, which look into `valores` at the time
    // of the call. Changing the port there later is enough to send the next message to another
    // server.
    TFormEnviarEmail::SetSettings([&](const QString &k) { return valores.value(k); },
                                  [&](const QString &k, const QVariant &v) { valores.insert(k, v); });
    QString pasta, assunto, corpo;
    QStringList anexos, destinatarios, textos;
    QFileDevice::Permissions permissoes;
    bool enviar = false;
    // Runs in place of showing the dialog and returns whether the mail was sent. It notes what the
    // dialog holds, because neither the dialog nor the attachments' folder is there once Executar
    // returns.
    TFaturamentoPorEmailEmissor::SetExibir([&](TFormEnviarEmail &dlg) {
        assunto = dlg.Assunto();
        corpo = dlg.Texto();
        anexos.clear();
        // Column 2 of the attachment grid holds the full path, from which the folder is worked
        // out.
        for (int r = 0; r < dlg.GridAnexos->rowCount(); ++r)
            anexos << dlg.GridAnexos->item(r, 2)->text();
        destinatarios.clear();
        TClientDataSet &d = dlg.DataSet();
        for (d.First(); !d.Eof(); d.Next())
            destinatarios << d.Fields(0).AsString() + QLatin1Char('|') + d.Fields(1).AsString();
        pasta = QFileInfo(anexos.value(0)).absolutePath();
        permissoes = QFileInfo(pasta).permissions();
        if (!enviar)
            return false;
        TRespostaCaixas caixas;
        // Sending goes on in the background, so the test processes events until it has ended and a
        // message box has appeared, for at most 20 seconds. The box texts are kept to explain a
        // failure.
        dlg.ActionEnviar->trigger();
        caixas.SetResposta(QMessageBox::No);
        processarAte([&] { return !dlg.Enviando() && !caixas.textos.isEmpty(); }, 20'000);
        textos << caixas.textos;
        return dlg.Enviado();
    });
    TCobrancaGeradorBoletos::SetFonteNossoNumero([this] {
        return qint64(CoFinanceiroService::Create(servidor->Mensagem(), servidor->Canal())->ProximoNossoNumero());
    });
    // The functions refer to local variables. Being declared after them, the guard runs first,
    // also when an ASSERT leaves the test early, so none of the functions outlives what it uses.
    const auto restaurar = qScopeGuard([] {
        TCobrancaGeradorBoletos::SetFonteNossoNumero({});
        TFaturamentoPorEmailEmissor::SetExibir({});
        TFormEnviarEmail::SetSettings([](const QString &) { return QVariant(); },
                                      [](const QString &, const QVariant &) {});
    });
    const auto emailEnviadoEm = [&] { return servidor->Escalar(QStringLiteral("SELECT EMAIL_ENVIADO_EM FROM NF")); };

    TNotaFiscalDM nf;
    nf.cdsNF->Open();
    // The saved invoice has no print date yet, so billing stops before any dialog is opened.
    EXPECT_EQ(finMensagem([&] { TFaturamentoPorEmailEmissor().Executar(&nf); }),
              QStringLiteral("Nota Fiscal 1 precisa ser impressa antes de continuar."));
    nf.cdsNF->FetchDetails();
    nf.ImprimirNF();
    nf.cdsNF->Cancel();

    // The dialog closed without sending: nothing stamped, the folder gone.
    TFaturamentoPorEmailEmissor().Executar(&nf);
    EXPECT_EQ(assunto,
              QStringLiteral("Nota fiscal e boleto(s) da %1 - Contrato: 2026/015").arg(GetDmEmpresa().EmpresaNome()));
    EXPECT_TRUE(corpo.contains(QStringLiteral("Valor: R$ 1.500,00"))) << corpo.toStdString();
    EXPECT_TRUE(corpo.contains(QStringLiteral("Cliente: Padaria Sol Ltda"))) << corpo.toStdString();
    // One file for the invoice and one for the slips, in this order.
    EXPECT_EQ(anexos.size(), 2);
    EXPECT_TRUE(anexos.value(0).endsWith(QStringLiteral("/Nota Fiscal.pdf")));
    EXPECT_TRUE(anexos.value(1).endsWith(QStringLiteral("/Boletos.pdf")));
    EXPECT_EQ(destinatarios.size(), 2) << destinatarios.join(u' ').toStdString();
    // Qt reports the rights of the owner and of the current user separately, so both sets appear
    // for a folder owned by the user running the test. None may be given to the group or to
    // others.
    EXPECT_EQ(permissoes, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                              | QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser);
    // The path must not be empty, as otherwise a missing folder would prove nothing.
    EXPECT_FALSE(pasta.isEmpty() || QFileInfo::exists(pasta)) << pasta.toStdString();
    EXPECT_TRUE(emailEnviadoEm().isNull());

    // The server refuses every recipient: still nothing stamped.
    enviar = true;
    {
        // A second server, alike except that it turns both recipients away. It lives only in this
        // block, and the port is set back to the first server afterwards.
        FakeSmtpOptions recusa = o;
        recusa.rejectRecipients = {QStringLiteral("nf@sol.example"), QStringLiteral("agencia@norte.example")};
        FakeSmtpServer recusando(recusa);
        valores.insert(QStringLiteral("SMTP_PORTA"), recusando.port());
        TFaturamentoPorEmailEmissor().Executar(&nf);
        EXPECT_TRUE(emailEnviadoEm().isNull());
        EXPECT_FALSE(QFileInfo::exists(pasta)) << textos.join(u'|').toStdString();
    }
    // Taken by the server: stamped once.
    valores.insert(QStringLiteral("SMTP_PORTA"), smtp.port());
    TFaturamentoPorEmailEmissor().Executar(&nf);
    // One message for each of the two recipients. The earlier runs left nothing on this server:
    // the first did not send and the second went to the other one.
    ASSERT_EQ(smtp.messages().size(), 2);
    const QVariant primeira = emailEnviadoEm();
    EXPECT_FALSE(primeira.isNull());
    EXPECT_FALSE(QFileInfo::exists(pasta));
}

// The consult: the footer total leaves the cancelled invoices out when "NF_IgnorarCanceladaSomatorio"
// says so, a situation other than "[ Todas ]" asks for whole months.
TEST_F(NotaFiscalTest, TheConsultsTotalAndItsWholeMonthChecks)
{
    const auto emitir = [](bool cancelar) {
        TNotaFiscalDM nf;
        TNotaFiscalEmissor().Executar(QStringLiteral("{CON}"), &nf);
        nf.cdsNF->Post();
        ASSERT_EQ(nf.ApplyUpdates(0), 0) << nf.cdsNF->ReconcileMessage.toStdString();
        if (cancelar)
            nf.CancelarNF();
    };
    // The cancelled invoice is worth 200. The second one, with both entries, is worth 200 + 150 =
    // 350.
    lancamento("{L1}", 10, "200", "200");
    emitir(true);
    // The cancelled invoice gave its entry back: the second one takes both.
    lancamento("{L2}", 20, "150", "150");
    emitir(false);
    // A new form is made after each change of the setting. With the cancelled invoice left out the
    // footer shows 350, with it included 200 + 350 = 550; both rows are listed either way.
    for (const bool ignorar : {true, false}) {
        GetParamManager().SetParamValue(QStringLiteral("NF_IgnorarCanceladaSomatorio"), ignorar);
        TFormNotaFiscalCon con;
        con.FiltroPadrao();
        con.Periodo->SetDataInicio(QDate());
        con.Periodo->SetDataFim(QDate());
        con.Pesquisar();
        ASSERT_EQ(con.Dm()->cdsNF->RecordCount(), 2);
        EXPECT_EQ(con.TotalRodape(), nfValor(ignorar ? "350" : "550"));
        // Exactly one of the two rows is cancelled, in whichever order they come.
        EXPECT_TRUE(con.RegistroCancelado(0) != con.RegistroCancelado(1));
    }
    TFormNotaFiscalCon con;
    con.ComboSituacao->setCurrentIndex(TFormNotaFiscalCon::nsCancelada);
    // June 2 to June 30: the end is right, so the message must be about the first day. The second
    // pair, June 1 to June 29, turns this round.
    con.Periodo->SetDataInicio(QDate(2026, 6, 2));
    con.Periodo->SetDataFim(QDate(2026, 6, 30));
    EXPECT_EQ(finMensagem([&] { con.AplicarFiltros(); }), QStringLiteral("Informe o primeiro dia do mês"));
    con.Periodo->SetDataInicio(QDate(2026, 6, 1));
    con.Periodo->SetDataFim(QDate(2026, 6, 29));
    EXPECT_EQ(finMensagem([&] { con.AplicarFiltros(); }), QStringLiteral("Informe último dia do mês"));
}

// A window of about 1030 pixels cannot show the whole tool bar: every action it holds stays
// reachable, from the bar's overflow and from the grid's context menu.
TEST_F(NotaFiscalTest, EveryToolBarActionIsReachableInANarrowWindow)
{
    TFormNotaFiscalCon con;
    con.resize(1030, 600);
    con.show();
    QCoreApplication::processEvents();
    QToolBar *barra = con.BarraFerramentas;
    // A precondition of the test: if the cancel button still fitted, there would be no overflow to
    // examine.
    ASSERT_FALSE(barra->widgetForAction(con.ActionCancelar)->isVisible()) << "the bar is not full at this width";
    QMenu *overflow = nullptr;
    // Queued before the click because the open menu may run its own event loop. The function then
    // finds the menu, checks it and closes it so that the test can go on.
    QTimer::singleShot(0, &con, [&] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *m = qobject_cast<QMenu *>(w); m && m->isVisible())
                overflow = m;
        if (overflow) {
            EXPECT_TRUE(overflow->actions().contains(con.ActionCancelar));
            overflow->close();
        }
    });
    // Qt's own object name for the button that a tool bar shows when its actions do not fit.
    auto *botao = barra->findChild<QToolButton *>(QStringLiteral("qt_toolbar_ext_button"));
    ASSERT_TRUE(botao && botao->isVisible());
    botao->click();
    QCoreApplication::processEvents();
    // Confirms that the menu really opened; otherwise the check inside the timer function would
    // have been skipped without notice.
    EXPECT_TRUE(overflow);
    const QList<QAction *> menu = con.Grid->View().actions();
    EXPECT_TRUE(menu.contains(con.MenuExportar->menuAction()));
    // Separators and actions that host a widget are left out, because the context menu is expected
    // to repeat just the plain commands.
    for (QAction *a : barra->actions())
        if (!a->isSeparator() && !qobject_cast<QWidgetAction *>(a))
            EXPECT_TRUE(menu.contains(a)) << a->text().toStdString();
}
