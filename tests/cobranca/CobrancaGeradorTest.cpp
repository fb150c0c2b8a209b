// The slip issue from receivable entries against the real server: numbers drawn once and kept,
// the issue and print stamps, the rows of two clients, the checks before any number is drawn,
// the availability of the account, the registered-billing confirmation, bank 033's carteira.

#include "../financeiro/FinanceiroFixture.h"

#include "cobranca/BoletoData.h"
#include "cobranca/BoletoReport.h"
#include "cobranca/CobrancaGeradorBoletos.h"
#include "cobranca/EmissaoBoletosForm.h"
#include "cobranca/HomologacaoBancaria.h"

#include "comercial/ClienteModulos.h"
#include "financeiro/ContaData.h"
#include "financeiro/FinanceiroData.h"
#include "financeiro/FinanceiroModulos.h"

#include "core/DmEmpresa.h"
#include "core/ModuleManager.h"
#include "server/Database.h"
#include "data/QueryDataSet.h"
#include "ui/grid/GridView.h"
#include "remote/NevraLibraryProxies.h"

#include <QTemporaryDir>

// Exercises the slip generator against a test server and checks both the rows it returns and the
// columns it stamps on the receivables. SetUp seeds a city, two clients, three bank accounts and
// two entries, then installs a number source that counts its calls. A test issues through emitir,
// which opens the chosen entries, runs the generator and hands back the error text; stored then
// reads FINANCEIRO directly, past any client dataset. A derived fixture adds company data for the
// bank sample entries, and one test drives the issue screen itself. The number source is static
// state, so it is installed and cleared around every test.
class CobrancaGeradorTest : public FinanceiroFixture
{
protected:
    static void SetUpTestSuite()
    {
        FinanceiroFixture::SetUpTestSuite();
        RegistrarCadastrosClientes();
        RegistrarModulosFinanceiro();
    }
    void SetUp() override
    {
        FinanceiroFixture::SetUp();
        // The numbers still come from the server's finance service; the wrapper only counts the
        // requests, which lets a test prove that a number was reused or never drawn. The lambda
        // holds this, so it must not outlive the fixture.
        TCobrancaGeradorBoletos::SetFonteNossoNumero([this] {
            ++numerosPedidos;
            return qint64(CoFinanceiroService::Create(servidor->Mensagem(), servidor->Canal())->ProximoNossoNumero());
        });
        // The city goes in first because both clients name {CID} as their billing city.
        servidor->Executar(QStringLiteral("INSERT INTO TBL_CIDADE (CODIGO, CIDADE, UF, PAIS) VALUES ('{CID}', 'Vila "
                                          "Serena do Teste', 'PR', 'Brasil')"));
        cliente("{C1}", 1, "Padaria Sol Ltda", "padaria@sol.example");
        cliente("{C2}", 2, "Oficina Lua Ltda", "oficina@lua.example");
        // {BRA} has billing type "S" and issues straight away. {SAN} and {REG} are both type "C",
        // where the bank's confirmation matters: {SAN} passes "1" to permit issue without it,
        // while {REG} keeps the default "0" and is refused.
        conta("{BRA}", "237", "09", "S");
        conta("{SAN}", "033", "999", "C", "1");
        conta("{REG}", "237", "09", "C");
        // Two clients on one account: an issue accepts entries of a single account only, so these
        // two can go out together.
        lancamento("{L1}", 101, "{C1}", "{BRA}", "150.00");
        lancamento("{L2}", 102, "{C2}", "{BRA}", "275.50");
    }
    void TearDown() override
    {
        // Cleared before the base class tears down, since the installed lambda uses this fixture
        // and its server.
        TCobrancaGeradorBoletos::SetFonteNossoNumero({});
        FinanceiroFixture::TearDown();
    }
    // Fills the complete billing address, because the generator refuses a client whose address is
    // incomplete; a test that needs that refusal blanks a column afterwards. The trade name and
    // the legal name get the same text.
    void cliente(const char *codigo, int numero, const char *nome, const char *email)
    {
        servidor->Executar(
            QStringLiteral(
                "INSERT INTO CLIENTES (CODIGO, CODIGO2, NOMEFANTASIA, RAZAOSOCIAL, CLIENTE, CADASTRADO_EM,"
                " ENDERECO_COBRANCA, ENDERECO_COBRANCA_NUMERO, BAIRRO_COBRANCA, CIDADE_COBRANCA, CEP_COBRANCA,"
                " CGC_CPF, EMAIL) VALUES (?, ?, ?, ?, '1', ?, 'Rua XV', '100', 'Centro', '{CID}', '80020000',"
                " '11.222.333/0001-81', ?)"),
            {QString::fromLatin1(codigo), numero, QString::fromUtf8(nome), QString::fromUtf8(nome),
             QDateTime::currentDateTime(), QString::fromLatin1(email)});
    }
    void conta(const char *codigo, const char *banco, const char *carteira, const char *tipo,
               const char *semConfirmacao = "0")
    {
        servidor->Executar(
            QStringLiteral("INSERT INTO CONTABANCARIA (CODIGO, DESCRICAO, CODIGOBANCO, AGENCIA, CONTA, DIGITOCONTA,"
                           " CARTEIRA, CEDENTE_CODIGO, NOMECEDENTE, CEDENTE_CNPJ, TIPO_COBRANCA,"
                           " PERMITE_EMISSAO_BOLETO_SEM_CONFIRMACAO_REGISTRO)"
                           " VALUES (?, ?, ?, '1234', '12345', '6', ?, '1234567', 'Rádio Central Ltda',"
                           " '11.222.333/0001-81', ?, ?)"),
            {QString::fromLatin1(codigo), QStringLiteral("Conta ") + QString::fromLatin1(banco),
             QString::fromLatin1(banco), QString::fromLatin1(carteira), QString::fromLatin1(tipo),
             QString::fromLatin1(semConfirmacao)});
        // The account must also be linked to the company. DISPONIVEL is left to its column default
        // here, and the refusal test sets it to '0' to make the account unavailable.
        servidor->Executar(QStringLiteral("INSERT INTO CONTA_POR_EMPRESA (CONTA_ID, EMPRESA_ID) VALUES (?, ?)"),
                           {QString::fromLatin1(codigo), servidor->Empresa});
    }
    // Writes an open receivable: MOVIMENTO is 'C', LIQUIDADO is not set and neither are the slip
    // number and stamps. With discount and addition at 0, the plain, gross and final values are
    // all the same amount.
    void lancamento(const char *codigo, int numero, const char *cliente, const char *conta, const char *valor)
    {
        servidor->Executar(
            QStringLiteral("INSERT INTO FINANCEIRO (CODIGO, NUMERO, EMISSAO, VENCIMENTO, EMPRESA, VALOR, VALORFINAL,"
                           " VALORBRUTO, DESCONTO, ACRESCIMO, MOVIMENTO, DESCRICAO, EXCLUIDO, CLIENTE, CONTA)"
                           " VALUES (?, ?, ?, ?, ?, ?, ?, ?, 0, 0, 'C', 'Veiculação', '0', ?, ?)"),
            {QString::fromLatin1(codigo), numero, QDateTime(QDate(2026, 3, 2), QTime()),
             QDateTime(QDate(2026, 4, 10), QTime()), servidor->Empresa, QString::fromLatin1(valor),
             QString::fromLatin1(valor), QString::fromLatin1(valor), QString::fromLatin1(cliente),
             QString::fromLatin1(conta)});
    }
    void abrir(TDmFinanceiro &dm, const std::vector<TVariant> &codigos)
    {
        QStringList lista;
        for (const TVariant &c : codigos)
            lista << QStringLiteral("'%1'").arg(c.toString());
        // The codes become one quoted list, for example '{L1}','{L2}', for a single IN condition.
        // It has to be added before Open, so that only these entries are loaded.
        dm.cdsLanc->AddCondition(f(*dm.cdsLanc, "CODIGO"), qcIn, TVariant(lista.join(QLatin1Char(','))));
        dm.cdsLanc->Open();
    }
    // Issues the entries; the message of the failure, empty on success.
    QString emitir(const std::vector<TVariant> &codigos, TDmBoleto &boletos)
    {
        // A new module for each call means that a second issue reads the entries again from the
        // server, with the number and stamps left by the first. The slips survive in the caller's
        // TDmBoleto after this module is gone.
        TDmFinanceiro dm;
        abrir(dm, codigos);
        return finMensagem([&] { TCobrancaGeradorBoletos().Executar(&dm, &boletos); });
    }
    QVariant stored(const char *campo, const char *codigo)
    {
        // The column name is placed in the SQL text because a bound parameter can only carry a
        // value; the entry's code is bound.
        return servidor->Escalar(
            QStringLiteral("SELECT %1 FROM FINANCEIRO WHERE CODIGO = ?").arg(QString::fromLatin1(campo)),
            {QString::fromLatin1(codigo)});
    }

    // Starts at 0 in each test, as GoogleTest builds a new fixture object for every one.
    int numerosPedidos = 0;
};

TEST_F(CobrancaGeradorTest, SlipsOfTwoClientsGetNumbersThatASecondIssueKeeps)
{
    TDmBoleto boletos;
    ASSERT_EQ(emitir({TVariant("{L1}"), TVariant("{L2}")}, boletos), QString());
    TQueryDataSet &r = *boletos.cdsBoletos;
    ASSERT_EQ(r.RecordCount(), 2);
    EXPECT_EQ(numerosPedidos, 2);
    const qint64 n1 = stored("NUMERO_BOLETO", "{L1}").toLongLong();
    const qint64 n2 = stored("NUMERO_BOLETO", "{L2}").toLongLong();
    EXPECT_GT(n1, 0);
    EXPECT_NE(n1, n2);
    // Kept for comparison with the value after the second issue, which must not move the first
    // issue time.
    const QVariant emitido = stored("BOLETO_EMITIDO_EM", "{L1}");
    EXPECT_FALSE(stored("BOLETO_IMPRESSO_EM", "{L1}").isNull());
    QStringList nossos, sacados;
    for (r.First(); !r.Eof(); r.Next()) {
        nossos << f(r, "NOSSO_NUMERO").AsString();
        sacados << f(r, "NOME_SACADO").AsString();
        EXPECT_TRUE(f(r, "EMAIL").IsNull() || f(r, "EMAIL").AsString().isEmpty()); // two clients: no mail address
        // A bank slip's barcode always has 44 digits.
        EXPECT_EQ(f(r, "CODIGO_BARRAS").AsString().size(), 44);
        // Agency 1234, then account 12345 padded to seven digits as 0012345, then the account
        // digit 6.
        EXPECT_EQ(f(r, "CODIGO_CEDENTE").AsString(), QStringLiteral("1234/0012345-6"));
        EXPECT_TRUE(f(r, "ENDERECO_SACADO").AsString().contains(QStringLiteral("Rua XV")));
    }
    // The expected text is the carteira, the number padded to 11 digits and a check digit; number
    // 7 would start "09/00000000007-". The check digit is borrowed from the rows rather than
    // computed, so this proves the carteira and number but not the digit. Both rows are tried
    // because the order of the slips is not assumed.
    EXPECT_TRUE(
        nossos.contains(QStringLiteral("09/%1-").arg(n1, 11, 10, QLatin1Char('0')) + nossos.value(0).right(1))
        || nossos.contains(QStringLiteral("09/%1-").arg(n1, 11, 10, QLatin1Char('0')) + nossos.value(1).right(1)));
    // The payer's name is preceded by the client's CODIGO2, here 1 and 2.
    EXPECT_TRUE(sacados.contains(QStringLiteral("1 Padaria Sol Ltda")));
    EXPECT_TRUE(sacados.contains(QStringLiteral("2 Oficina Lua Ltda")));

    // A second issue of one entry: the same number, the first issue time, one client's mail.
    TDmBoleto outra;
    ASSERT_EQ(emitir({TVariant("{L1}")}, outra), QString());
    // Still 2 from the first issue: the stored number was used again and the source was not asked.
    EXPECT_EQ(numerosPedidos, 2);
    EXPECT_EQ(stored("NUMERO_BOLETO", "{L1}").toLongLong(), n1);
    EXPECT_EQ(stored("BOLETO_EMITIDO_EM", "{L1}"), emitido);
    EXPECT_EQ(f(*outra.cdsBoletos, "EMAIL").AsString(), QStringLiteral("padaria@sol.example"));

    // The rows print: the PDF is written.
    QTemporaryDir pasta;
    // Only a non-empty file is checked, not its contents. The temporary directory removes itself,
    // and the PDF with it, at the end of the test.
    ExportarCobrancaPDF(boletos.cdsBoletos, pasta.filePath(QStringLiteral("Boletos.pdf")));
    EXPECT_TRUE(QFileInfo(pasta.filePath(QStringLiteral("Boletos.pdf"))).size() > 0);
}

TEST_F(CobrancaGeradorTest, RefusalsComeBeforeAnyNumberIsDrawn)
{
    // All refusals in this test share this heading, and the exact text after it tells which check
    // stopped the run. The checks on the counter and the slips come once at the end, so they cover
    // all five attempts.
    const QString prefixo = QStringLiteral("Erro ao gerar cobrança:\n\n");
    TDmBoleto boletos;
    // No entry has this code, so the dataset opens empty and the generator has nothing to issue.
    EXPECT_EQ(emitir({TVariant("{NENHUM}")}, boletos), prefixo + QStringLiteral("Nenhum lançamento foi selecionado."));

    lancamento("{L3}", 103, "{C1}", "{SAN}", "10.00");
    // {L1} belongs to {BRA} and {L3} to {SAN}. Either would pass the account check alone; it is
    // the mix that is refused.
    EXPECT_EQ(emitir({TVariant("{L1}"), TVariant("{L3}")}, boletos),
              prefixo + QStringLiteral("Lançamentos de contas diferentes precisam ser emitidos separadamente."));

    servidor->Executar(QStringLiteral("UPDATE FINANCEIRO SET LIQUIDADO = ? WHERE CODIGO = '{L2}'"),
                       {QDateTime::currentDateTime()});
    EXPECT_EQ(emitir({TVariant("{L2}")}, boletos),
              prefixo
                  + QStringLiteral("Lançamento nº 102 encontra-se liquidado.\n"
                                   "Não é possível emitir boleto para lançamentos liquidados."));

    // A registered-billing account asks for the bank's confirmation.
    lancamento("{L4}", 104, "{C1}", "{REG}", "10.00");
    // The account {REG} is available to the company and the entry is open, so the missing
    // confirmation is the only obstacle.
    EXPECT_EQ(emitir({TVariant("{L4}")}, boletos),
              prefixo
                  + QStringLiteral("Lançamento nº 104 não foi confirmado pelo banco.\n"
                                   "Não é possível emitir boleto antes do registro do título no banco."));
    // An account not available to the company.
    servidor->Executar(QStringLiteral("UPDATE CONTA_POR_EMPRESA SET DISPONIVEL = '0' WHERE CONTA_ID = '{BRA}'"));
    // Comes last because making {BRA} unavailable also affects {L2}, whose own refusal is tested
    // above.
    EXPECT_EQ(emitir({TVariant("{L1}")}, boletos),
              prefixo + QStringLiteral("Conta bancária \"Conta 237\" não está disponível para esta empresa."));
    EXPECT_EQ(numerosPedidos, 0);
    // {L1} took part in two refused runs, once beside {L3} and once alone, and still has no
    // number.
    EXPECT_TRUE(stored("NUMERO_BOLETO", "{L1}").isNull());
    EXPECT_EQ(boletos.cdsBoletos->RecordCount(), 0);
}

TEST_F(CobrancaGeradorTest, Bank033TakesItsCarteiraFromTheBillingTypeAndEngineErrorsCancelTheRun)
{
    lancamento("{L3}", 103, "{C1}", "{SAN}", "10.00");
    TDmBoleto boletos;
    // The account's code "1234567" has 7 digits and carteira 999: the billing type "C" gives 101.
    ASSERT_EQ(emitir({TVariant("{L3}")}, boletos), QString());
    // The row carries the carteira's description rather than its code, so the choice of 101 is
    // checked through this name.
    EXPECT_EQ(f(*boletos.cdsBoletos, "CARTEIRA").AsString(), QStringLiteral("Cobrança Simples RCR"));

    // A client without a billing address: the run stops and nothing is stamped.
    servidor->Executar(QStringLiteral("UPDATE CLIENTES SET BAIRRO_COBRANCA = NULL WHERE CODIGO = '{C2}'"));
    TDmBoleto outra;
    const QString erro = emitir({TVariant("{L2}")}, outra);
    // Only the start is compared, as the message goes on after the part that is fixed here.
    EXPECT_TRUE(erro.startsWith(QStringLiteral("Erro ao gerar cobrança:\n\nRevise os dados de cobrança do cliente")))
        << qPrintable(erro);
    // Both columns were null when the entry was inserted, so null here means that the cancelled
    // run left no trace on it.
    EXPECT_TRUE(stored("NUMERO_BOLETO", "{L2}").isNull());
    EXPECT_TRUE(stored("BOLETO_IMPRESSO_EM", "{L2}").isNull());
}

TEST_F(CobrancaGeradorTest, TheIssueScreenIssuesTheSelectedReceivablesAndPreviewsThem)
{
    RegistrarModulosCobranca();
    ASSERT_NE(GetModuleManager().FindModule(QStringLiteral("{6F1C2B1E-6B2D-4F0B-9C7E-3A8D5E0B1C61}")), nullptr);
    // The helper always writes MOVIMENTO 'C', so the payable is made by changing the row
    // afterwards. It shares the account and client of {L1}, which leaves the movement as the
    // reason for its absence from the list.
    lancamento("{L9}", 109, "{C1}", "{BRA}", "12.00");
    servidor->Executar(
        QStringLiteral("UPDATE FINANCEIRO SET MOVIMENTO = 'D' WHERE CODIGO = '{L9}'")); // a payable: not listed

    QList<std::pair<int, int>> previstos; // rows and kind of each preview
    QStringList linhas;
    // Replaces the preview with a recorder, so no window opens and the rows can be inspected. It
    // captures local variables by reference and is held statically, hence the reset further down
    // before they go out of scope.
    TFormEmissaoBoletos::SetVisualizar([&](TDataSet *rows, int tipo) {
        previstos.append({rows->RecordCount(), tipo});
        for (rows->First(); !rows->Eof(); rows->Next())
            linhas << rows->FieldByName(QStringLiteral("LINHA_DIGITAVEL")).AsString();
    });
    auto tela = std::make_unique<TFormEmissaoBoletos>();
    tela->show();
    QCoreApplication::processEvents();
    tela->Pesquisar();
    // {L1} and {L2}; the payable {L9} would have made it 3.
    ASSERT_EQ(tela->DataSet()->RecordCount(), 2);
    tela->Grid->SelecionarRegistros({0, 1});
    ASSERT_EQ(tela->LancamentosSelecionados().size(), 2);
    tela->ActionEmitirBoletos->trigger();
    tela->ActionEmitirCarnes->trigger();
    TFormEmissaoBoletos::SetVisualizar({});
    ASSERT_EQ(previstos.size(), 2);
    // Each pair is the row count and the kind passed to the preview: 0 for the slips, 1 for the
    // booklet.
    EXPECT_EQ(previstos.at(0), std::make_pair(2, 0));
    EXPECT_EQ(previstos.at(1), std::make_pair(2, 1));
    EXPECT_EQ(numerosPedidos, 2) << "the booklet keeps the slips' numbers";
    // The recorder gathered four lines, two from each preview. Equal halves mean that the booklet
    // printed the same digitable lines, in the same order, as the slips.
    EXPECT_EQ(linhas.mid(0, 2), linhas.mid(2, 2));
    EXPECT_FALSE(stored("NUMERO_BOLETO", "{L1}").isNull());
    EXPECT_FALSE(stored("NUMERO_BOLETO", "{L2}").isNull());
}

// Adds what the sample entries refer to: a revenue category, a payment form and a person for the
// company. The samples are ordinary receivables written to FINANCEIRO, so the tests read them back
// by account.
class HomologacaoTest : public CobrancaGeradorTest
{
protected:
    void SetUp() override
    {
        CobrancaGeradorTest::SetUp();
        servidor->Executar(QStringLiteral("INSERT INTO CONTAS_CATEG (CODIGO, GRUPO, SUBGRUPO, DESCRICAO, TIPO) VALUES "
                                          "('{CAT}', 1, 0, 'Receitas', 'R')"));
        servidor->Executar(QStringLiteral("INSERT INTO FORMA_PAGAMENTO (CODIGO, DESCRICAO) VALUES ('{FP}', 'Boleto')"));
        servidor->Executar(QStringLiteral("UPDATE EMPRESAS SET PESSOA_ID = '{C1}' WHERE CODIGO = ?"),
                           {servidor->Empresa});
        // The company module is shared, so it is released and loaded again after PESSOA_ID was
        // changed; otherwise data loaded earlier could lack the person that the sample entries use
        // as client.
        LiberarDmEmpresa();
        GetDmEmpresa().CarregarEmpresa(servidor->Empresa);
    }
    void TearDown() override
    {
        LiberarDmEmpresa();
        CobrancaGeradorTest::TearDown();
    }
    // The entries made for the account, by description.
    QStringList descricoes(const char *conta)
    {
        QStringList l;
        // Sorting by slip number gives a stable sequence, which lets a test check the samples by
        // position.
        TSqlQuery q(servidor->Servidor().database(),
                    QStringLiteral("SELECT DESCRICAO FROM FINANCEIRO WHERE CONTA = ? ORDER BY NUMERO_BOLETO"),
                    {QString::fromLatin1(conta)});
        while (q.next())
            l << q.value(0).toString();
        return l;
    }
    // Opens a single account in the module and returns the row count, so that a test can assert it
    // was found before running. This overload hides the base class's conta, so a test of this
    // fixture cannot insert an account through the unqualified name.
    int conta(TDmConta &dm, const char *codigo)
    {
        dm.cdsContas->AddCondition(QStringLiteral("CODIGO"), qcEqual, TVariant(QString::fromLatin1(codigo)));
        dm.cdsContas->Open();
        return dm.cdsContas->RecordCount();
    }
};

TEST_F(HomologacaoTest, AVaryingLastDigitCompletesTheSampleWithNineteenEntries)
{
    // Bank 748: the free field ends in its own check digit.
    servidor->Executar(
        QStringLiteral("INSERT INTO CONTABANCARIA (CODIGO, DESCRICAO, CODIGOBANCO, AGENCIA, CONTA, CARTEIRA,"
                       " CEDENTE_CODIGO) VALUES ('{SIC}', 'Sicredi', '748', '0165', '02', '1', '00623')"));
    TDmConta dm;
    ASSERT_EQ(conta(dm, "{SIC}"), 1);
    THomologacaoBancaria().Executar(dm);
    const QStringList l = descricoes("{SIC}");
    // Ten entries cover free-field digits 0 to 9 at positions 0 to 9, and nine cover general
    // digits 1 to 9 at positions 10 to 18. The general check digit of a slip barcode is never 0,
    // so there is no tenth.
    ASSERT_EQ(l.size(), 19) << qPrintable(l.join(QLatin1Char('\n')));
    EXPECT_EQ(l.first(), QStringLiteral("Homologação AG(0165) CC(02) DV Campo Livre 0"));
    EXPECT_EQ(l.at(9), QStringLiteral("Homologação AG(0165) CC(02) DV Campo Livre 9"));
    EXPECT_EQ(l.at(10), QStringLiteral("Homologação AG(0165) CC(02) DV Geral 1"));
    EXPECT_EQ(l.last(), QStringLiteral("Homologação AG(0165) CC(02) DV Geral 9"));
    // Staying below the limit shows that the run ended because the sample was complete, not
    // because the tries ran out.
    EXPECT_LT(numerosPedidos, THomologacaoBancaria::MaximoTentativas);
    // Confirms the links as well as the count: all 19 are receivables of 100.99 for the company's
    // person, with the payment form and category seeded in SetUp.
    EXPECT_EQ(servidor
                  ->Escalar(QStringLiteral(
                      "SELECT COUNT(*) FROM FINANCEIRO WHERE CONTA = '{SIC}' AND MOVIMENTO = 'C'"
                      " AND CLIENTE = '{C1}' AND VALOR = 100.99 AND TIPO = '{FP}' AND CATEGORIA = '{CAT}'"))
                  .toInt(),
              19);
}

TEST_F(HomologacaoTest, AFixedZeroKeepsOneEntryAfterFiveHundredTries)
{
    // Bank 237: the free field always ends in "0".
    TDmConta dm;
    ASSERT_EQ(conta(dm, "{BRA}"), 1);
    THomologacaoBancaria().Executar(dm);
    // The filter is needed because {L1} and {L2} also belong to this account. Digit 0 is found
    // once, the other digits never appear, and no entry for the general digit is made.
    EXPECT_EQ(descricoes("{BRA}").filter(QStringLiteral("Homologação")),
              QStringList{QStringLiteral("Homologação AG(1234) CC(12345) DV Campo Livre 0")});
    // Every try draws a number, so the counter ends exactly at the limit.
    EXPECT_EQ(numerosPedidos, THomologacaoBancaria::MaximoTentativas);
}

TEST_F(HomologacaoTest, TheAccountFormOffersItForBank104WithTheSettingOn)
{
    RegistrarModulosCobranca();
    // The setting is off at first, so bank 104 alone is not enough; the later checks show that the
    // setting alone is not enough either.
    EXPECT_FALSE(HomologacaoDisponivel(QStringLiteral("104")));
    GetParamManager().SetParamValue(QStringLiteral("HomologacaoBancaria"), true);
    EXPECT_TRUE(HomologacaoDisponivel(QStringLiteral("104")));
    EXPECT_FALSE(HomologacaoDisponivel(QStringLiteral("237")));
    // Turned off again because the parameter manager is global and not part of this fixture.
    GetParamManager().SetParamValue(QStringLiteral("HomologacaoBancaria"), false);
}

TEST_F(CobrancaGeradorTest, EntriesOfASortedViewAreEachIssuedOnce)
{
    // The entries consult hands its module sorted as its grid: the stamps a slip posts move the
    // row (here the sort is on the slip number itself), and none may be skipped or issued twice.
    TDmFinanceiro dm;
    // Opened by hand instead of through emitir, since the sort has to be set between opening the
    // entries and issuing them.
    abrir(dm, {TVariant("{L1}"), TVariant("{L2}")});
    dm.cdsLanc->SetIndexFieldNames(QStringLiteral("NUMERO_BOLETO"));
    TDmBoleto boletos;
    ASSERT_EQ(finMensagem([&] { TCobrancaGeradorBoletos().Executar(&dm, &boletos); }), QString());
    // A skipped entry would leave one slip and an entry issued twice would give three, so the
    // exact count catches both.
    EXPECT_EQ(boletos.cdsBoletos->RecordCount(), 2);
    EXPECT_EQ(numerosPedidos, 2);
    EXPECT_FALSE(stored("NUMERO_BOLETO", "{L1}").isNull());
    EXPECT_FALSE(stored("NUMERO_BOLETO", "{L2}").isNull());
}
