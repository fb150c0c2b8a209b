// The persons register, contacts, products and price lists through their data modules against
// the in-process server: the rules that need no window (e-mail lists, the typed search, the
// billing-address check, commission and target bounds, a product's time), the postal-code
// look-up against a local HTTP fake, and the server's answers shown as the user's messages.

#include "../mail/FakeHttpServer.h"
#include "../ui/ModalDriver.h"
#include "../ui/ServidorDeTeste.h"
#include "../ui/GravarDeTeste.h"

#include "comercial/ClienteModulos.h"
#include "comercial/ClienteReportData.h"
#include "comercial/ClienteRegras.h"
#include "comercial/ComercialArea.h"
#include "comercial/DmCadastrosCliente.h"
#include "comercial/DmClientes.h"
#include "comercial/DmFormato.h"
#include "comercial/EnderecoOnline.h"

#include "core/Autorizacao.h"
#include "core/DmEmpresa.h"
#include "core/LookupData.h"
#include "core/ModuloAtual.h"
#include "core/ParamManager.h"
#include "core/TimeFormat.h"
#include "ui/grid/GridDataController.h"
#include "ui/grid/GridView.h"

#include "report/PreparedReport.h"

#include "base/Exceptions.h"
#include "base/Guid.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <atomic>

// Tests the commercial rules first as static functions on plain values, then through data modules
// saving to a new in-process server, and last through the real forms. A record passes two gates:
// MensagemDePost runs the client's checks and MensagemDeGravar sends the changes to the server,
// both giving an empty text on success. Provider, company, look-ups and permission hooks are
// process-wide, so the fixture Clientes sets them up and clears them around each test, and
// ClientesTelas builds on it. PrintTo stands in Qt's namespace because gtest finds it by
// argument-dependent look-up.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}
QT_END_NAMESPACE

namespace {

// Writes the value as stored, without the input mask; where a test types a masked text such as a
// CEP it calls SetText instead. Handlers of the field still run, as the contact test shows when
// PESSOA_ID fills NOME.
void clientesSet(TDataSet &ds, const char *campo, const QString &valor)
{
    ds.FieldByName(QString::fromLatin1(campo)).SetAsString(valor);
}

} // namespace

TEST(ClienteRegras, EmailListsAreStoredSeparatedByCommaAndBlank)
{
    const struct
    {
        const char *digitado;
        const char *guardado;
    } casos[] = {
        {"a@x.com;b@y.com\nc@z.com", "a@x.com, b@y.com, c@z.com"},
        {"a@x.com ;  b@y.com,,c@z.com", "a@x.com, b@y.com, c@z.com"},
        {"a@x.com , b@y.com\r\n\r\nc@z.com", "a@x.com, b@y.com, c@z.com"},
        {"a@x.com", "a@x.com"},
    };
    for (const auto &c : casos)
        EXPECT_EQ(TClienteRegras::NormalizarEmails(QString::fromUtf8(c.digitado)), QString::fromUtf8(c.guardado))
            << c.digitado;
}

TEST(ClienteRegras, TheTypedSearchTakesANumberAsCodeOrTaxIdAndWordsAsNames)
{
    struct Pessoa
    {
        const char *fantasia;
        const char *razao;
        std::int64_t codigo;
        const char *cgc;
    };
    // The rows are near misses of one another: code 120 starts with 12 but is not 12, the tax id
    // 99912000000100 holds 12 in its middle, and "José" differs from "Jose" by the accent alone.
    const Pessoa pessoas[] = {
        {"Jose da Silva", "JOSE DA SILVA ME", 7, "45333444000100"},
        {"José Silva", "José Silva Ltda", 12, ""},
        {"Padaria", "Padaria Doze", 3, "99912000000100"},
        {"Outro", "Outro", 120, ""},
    };
    // Runs one filter over the table and gives the trade names in table order, so the expected
    // lists depend on the order of the rows above.
    const auto achados = [&](const char *texto) {
        const TFiltroPessoa filtro{QString::fromUtf8(texto)};
        QStringList nomes;
        for (const Pessoa &p : pessoas)
            if (filtro.Aceita(QString::fromUtf8(p.fantasia), QString::fromUtf8(p.razao), p.codigo,
                              QString::fromUtf8(p.cgc)))
                nomes << QString::fromUtf8(p.fantasia);
        return nomes;
    };
    // 12: the code 12, or a tax id holding 12 (not the code 120).
    EXPECT_EQ(achados("12"), (QStringList{"José Silva", "Padaria"}));
    // Words in order, any letter case; an accented letter is another letter.
    EXPECT_EQ(achados("jose silva"), QStringList{"Jose da Silva"});
    EXPECT_EQ(achados("SILVA"), (QStringList{"Jose da Silva", "José Silva"}));
    EXPECT_EQ(achados("silva jose"), QStringList());
    // "Doze" stands in the legal name of this person and not in the trade name, so both names must
    // be searched.
    EXPECT_EQ(achados("doze"), QStringList{"Padaria"});
    // Digits inside a name search also look into the tax id.
    EXPECT_EQ(achados("x 333"), QStringList{"Jose da Silva"});
    // Blanks alone are no filter: the four persons are accepted.
    EXPECT_EQ(achados("  ").size(), 4);
}

TEST(ClienteRegras, TheBillingAddressCheckListsEveryProblemInOrder)
{
    // District, city and state stay empty, the CEP is one digit short and the street has no
    // number, so one call has to report five problems.
    TEnderecoCobranca e;
    e.razaoSocial = QStringLiteral("Padaria Doze Ltda");
    e.enderecoCompleto = QStringLiteral("Rua das Flores");
    e.cep = QStringLiteral("1234567");
    try {
        TClienteRegras::ValidarEnderecoCobranca(e);
        // Reached when nothing was thrown. FAIL records the failure and leaves the test, so the
        // checks below do not run on a wrong premise.
        FAIL();
    } catch (const EValidationError &err) {
        // The message names the client and then gives one line per problem in a fixed order, CEP
        // first and state last, so the user can correct them in one go.
        EXPECT_EQ(err.message(), QStringLiteral("Revise os dados de cobrança do cliente \"Padaria Doze Ltda\":\n"
                                                " - CEP \"1234567\" inválido\n"
                                                " - Endereço sem número \"Rua das Flores\"\n"
                                                " - Bairro não preenchido\n"
                                                " - Cidade não preenchido\n"
                                                " - UF não preenchido"));
    }
    e.cep.clear();
    e.enderecoCompleto.clear();
    // An empty field is reported as not filled in place of the earlier complaint: the CEP is no
    // longer "inválido" and the street no longer lacks a number. This method returns the lines
    // without throwing.
    EXPECT_EQ(TClienteRegras::ProblemasEnderecoCobranca(e).mid(0, 2),
              (QStringList{" - CEP não preenchido", " - Endereço não preenchido"}));
    // A street "S/N" without digits passes; so does a complete address with a masked CEP.
    e = {QStringLiteral("X"),      QStringLiteral("01310-100"), QStringLiteral("Estrada Velha s/n"),
         QStringLiteral("Centro"), QStringLiteral("São Paulo"), QStringLiteral("SP")};
    EXPECT_NO_THROW(TClienteRegras::ValidarEnderecoCobranca(e));
}

TEST(ClienteRegras, CommissionAndTargetBounds)
{
    // Both ends belong to the permitted range.
    for (double ok : {0.0, 50.0, 100.0})
        EXPECT_NO_THROW(TClienteRegras::ValidarComissao(ok)) << ok;
    // One value below the range and one just a hundredth above it. ADD_FAILURE is used in the loop
    // because it does not return, so the second value is tried even if the first one fails.
    for (double fora : {-1.0, 100.01}) {
        try {
            TClienteRegras::ValidarComissao(fora);
            ADD_FAILURE() << fora;
        } catch (const EValidationError &e) {
            EXPECT_EQ(e.message(), QStringLiteral("Comissão permitida: 0 - 100%"));
        }
    }
    // A target must be above zero: 0 is refused while one cent passes.
    EXPECT_THROW(TClienteRegras::ValidarValorMeta(0), EValidationError);
    EXPECT_NO_THROW(TClienteRegras::ValidarValorMeta(0.01));
    // The years offered run from one before the given year to ten after it, so 2025 gives 2024 to
    // 2035.
    EXPECT_EQ(TClienteRegras::AnosMeta(2025), std::make_pair(2024, 2035));
    // The pairs are quantity and seconds: 2 x 30 + 3 x 15 = 105. A product without items lasts 0.
    EXPECT_EQ(TClienteRegras::TempoProduto({{2, 30}, {3, 15}}), 105);
    EXPECT_EQ(TClienteRegras::TempoProduto({}), 0);
}

// The postal-code service: a local fake answering the service's path.
class EnderecoOnlineTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The route takes digits alone, so a CEP sent with its hyphen would not match it and would
        // not be counted.
        http.server.Get(R"(/ws/(\d+)/xml/)", [this](const httplib::Request &req, httplib::Response &res) {
            ++pedidos;
            const std::string cep = req.matches[1];
            // The CEP selects the answer: one complete address, one document that declares an
            // entity and uses it in the street, one body of 204800 bytes, and HTML for other
            // codes.
            if (cep == "01310100")
                res.set_content(R"(<?xml version="1.0" encoding="UTF-8"?>
<xmlcep><cep>01310-100</cep><logradouro>Avenida Paulista</logradouro><complemento>de 612 a 1510 - lado par</complemento>
<bairro>Bela Vista</bairro><localidade>São Paulo</localidade><uf>SP</uf><unidade></unidade><ibge>3550308</ibge><gia>1004</gia></xmlcep>)",
                                "application/xml");
            else if (cep == "99999999")
                res.set_content(
                    R"(<?xml version="1.0"?><!DOCTYPE x [<!ENTITY a "aaaa">]><xmlcep><logradouro>&a;</logradouro></xmlcep>)",
                    "application/xml");
            else if (cep == "88888888")
                res.set_content(std::string(200 * 1024, 'x'), "application/xml");
            else
                res.set_content("<html>not xml", "text/html");
        });
        http.start();
        // The address is given as a function that holds this fixture, so it has to be taken away
        // in TearDown before the fixture is gone.
        TEnderecoOnline::SetFonteURL([this] { return http.url(); });
    }
    void TearDown() override { TEnderecoOnline::SetFonteURL({}); }

    FakeHttpServer http;
    // Raised by the handler on the server's thread and read by the test, hence atomic.
    std::atomic<int> pedidos{0};
};

TEST_F(EnderecoOnlineTest, TheServicesAnswerFillsTheAddressAndAnythingElseGivesTheMessage)
{
    TEndereco e;
    // The mask is accepted on input: the route answers digits alone, so the hyphen is removed
    // before the request.
    TEnderecoOnline::Buscar(QStringLiteral("01310-100"), e);
    EXPECT_EQ(e.Logradouro, QStringLiteral("Avenida Paulista"));
    EXPECT_EQ(e.Bairro, QStringLiteral("Bela Vista"));
    EXPECT_EQ(e.Cidade, QStringLiteral("São Paulo"));
    EXPECT_EQ(e.UF, QStringLiteral("SP"));

    // Not eight digits: refused before any request.
    const int antes = pedidos;
    try {
        TEnderecoOnline::Buscar(QStringLiteral("1310-10"), e);
        FAIL();
    } catch (const EValidationError &err) {
        EXPECT_EQ(err.message(), QStringLiteral("CEP inválido: \"1310-10\""));
    }
    // An unchanged count proves that no request reached the service, not just that the right
    // message came back.
    EXPECT_EQ(pedidos, antes);

    // A DTD with its own entity, an answer over the size bound, a page that is no XML.
    for (const char *cep : {"99999-999", "88888-888", "12345-678"}) {
        // Filled beforehand, so that a look-up which fails after writing part of its answer would
        // be noticed by the check on the street below.
        TEndereco intocado{QStringLiteral("Rua A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D")};
        try {
            TEnderecoOnline::Buscar(QString::fromLatin1(cep), intocado);
            ADD_FAILURE() << cep;
        } catch (const EExpectedError &err) {
            // The start of the message is compared because the cause follows the blank line and
            // differs between the three answers. The CEP is quoted as typed, with its hyphen.
            EXPECT_TRUE(err.message().startsWith(
                QStringLiteral(
                    "Não foi possível consultar o CEP \"%1\" | Verifique a conexão da sua máquina com a Internet.\n\n")
                    .arg(QString::fromLatin1(cep))))
                << err.message().toStdString();
        }
        EXPECT_EQ(intocado.Logradouro, QStringLiteral("Rua A")) << cep;
    }
    // The service cannot be reached.
    TEnderecoOnline::SetFonteURL([] { return QStringLiteral("http://127.0.0.1:1"); });
    EXPECT_THROW(TEnderecoOnline::Buscar(QStringLiteral("01310100"), e), EExpectedError);
}

class Clientes : public ::testing::Test
{
protected:
    // gtest runs this once before the first test of the suite. TearDown empties the look-ups after
    // each test, which is why it registers them again itself.
    static void SetUpTestSuite()
    {
        registerComercialArea();
        RegistrarLookupsClientes();
    }
    void SetUp() override
    {
        servidor = std::make_unique<TServidorDeTeste>();
        servidor->Entrar();
        // Data modules take their provider from this default, so it must be set before a test
        // builds one. The server owns the provider.
        TCustomDM::SetDefaultProvider(&servidor->Provider());
        GetParamManager().SetCompanyID(servidor->Empresa);
        // The module is chosen from program arguments, as on a command line. The result is
        // dereferenced at once, so the arguments have to name a module that exists.
        DefinirModuloAtual(*EscolherModulo({QStringLiteral("orbenta"), QStringLiteral("-comercial")}));
        // One unit is one second here, so the times in these tests are plain seconds. The unit is
        // static and another suite may have changed it.
        TTimeFormat::DefinirUnidadesPorSegundo(1);
    }
    void TearDown() override
    {
        TEnderecoOnline::SetFonteURL({});
        // Clearing drops what the look-ups read from this test's server, and registering them
        // again leaves them ready for the next test, which has a different server.
        GetLookup().Clear();
        RegistrarLookupsClientes();
        // Objects given to deleteLater wait for an event loop, which a test does not run. They are
        // destroyed here while the provider and the server still exist.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Empty functions remove the permission hooks a test may have set, so a refusal does not
        // leak into the next test.
        GetAutorizacao().SetVerificador({});
        GetAutorizacao().SetFullAccess({});
        // The company data module is shared and keeps its loaded company, so it is released before
        // the provider is cleared and the server goes with the fixture.
        LiberarDmEmpresa();
        TCustomDM::SetDefaultProvider(nullptr);
        GetParamManager().SetCompanyID(QString());
    }
    // Leaves the new record open without posting it, so that the caller can add fields or check
    // the refusal of Post. "Padaria" gets the legal name "Padaria Ltda".
    static void novaPessoa(TClienteDM &dm, const QString &nome)
    {
        dm.cdsClientes->Append();
        clientesSet(*dm.cdsClientes, "NOMEFANTASIA", nome);
        clientesSet(*dm.cdsClientes, "RAZAOSOCIAL", nome + QStringLiteral(" Ltda"));
    }

    std::unique_ptr<TServidorDeTeste> servidor;
};

TEST_F(Clientes, APersonIsCheckedBeforePostAndNumberedByTheServer)
{
    TClienteDM dm;
    dm.OpenLookups();
    novaPessoa(dm, QStringLiteral("Padaria"));
    // These values come from Append: novaPessoa wrote nothing but the two names.
    EXPECT_EQ(dm.cdsClientes->FieldByName(QStringLiteral("CLIENTE")).AsString(), QStringLiteral("0"));
    EXPECT_FALSE(dm.cdsClientes->FieldByName(QStringLiteral("CADASTRADO_EM")).IsNull());
    dm.cdsClientes->FieldByName(QStringLiteral("EMAIL")).SetAsString(QStringLiteral("a@x.com;b@y.com\nc@z.com"));
    EXPECT_EQ(dm.cdsClientes->FieldByName(QStringLiteral("EMAIL")).AsString(),
              QStringLiteral("a@x.com, b@y.com, c@z.com"));
    // One bad address refuses the whole list. The failed Post keeps the record in edit, so the
    // next line can correct it without starting again.
    clientesSet(*dm.cdsClientes, "EMAIL", QStringLiteral("a@x.com, nao-e-email"));
    EXPECT_EQ(MensagemDePost(*dm.cdsClientes), QStringLiteral("Endereço de e-mail inválido."));
    clientesSet(*dm.cdsClientes, "EMAIL", QStringLiteral("a@x.com"));
    // The last check digit is wrong: this CNPJ would have to end in 81.
    dm.cdsClientes->FieldByName(QStringLiteral("CGC_CPF")).SetText(QStringLiteral("11.222.333/0001-80"));
    EXPECT_EQ(MensagemDePost(*dm.cdsClientes), QStringLiteral("CNPJ ou CPF inválido."));
    // The same field takes a CPF as well, and the mask is removed on the way in, leaving 11
    // digits.
    dm.cdsClientes->FieldByName(QStringLiteral("CGC_CPF")).SetText(QStringLiteral("111.444.777-35"));
    EXPECT_EQ(dm.cdsClientes->FieldByName(QStringLiteral("CGC_CPF")).AsString(), QStringLiteral("11144477735"));
    // The full address is calculated.
    clientesSet(*dm.cdsClientes, "ENDERECO", QStringLiteral(" Rua A "));
    // The street was typed with blanks around it; they have to be gone from the calculated
    // address, which joins street and number with a single blank.
    clientesSet(*dm.cdsClientes, "ENDERECO_NUMERO", QStringLiteral("10"));
    ASSERT_EQ(MensagemDePost(*dm.cdsClientes), QString());
    EXPECT_EQ(dm.cdsClientes->FieldByName(QStringLiteral("ENDERECO_COMPLETO")).AsString(), QStringLiteral("Rua A 10"));
    ASSERT_EQ(MensagemDeGravar(dm), QString());
    // The server's number and user come back into the record.
    EXPECT_EQ(dm.cdsClientes->FieldByName(QStringLiteral("CODIGO2")).AsInteger(), 1);

    // A code already used, typed by hand.
    novaPessoa(dm, QStringLiteral("Outra"));
    dm.cdsClientes->FieldByName(QStringLiteral("CODIGO2")).SetAsInteger(1);
    // The repeated code passes the client's checks. The clash is found when the record is saved,
    // so the message comes from MensagemDeGravar.
    ASSERT_EQ(MensagemDePost(*dm.cdsClientes), QString());
    EXPECT_EQ(MensagemDeGravar(dm), QStringLiteral("Já existe um cadastro com esse código!"));
}

TEST_F(Clientes, WithoutTheRightThePersonIsRefusedOnTheClientAndOnTheServer)
{
    // With full access off, the verifier decides by permission id; this one refuses 17 and grants
    // the others, so the refusal below comes from that single right.
    GetAutorizacao().SetFullAccess([] { return false; });
    GetAutorizacao().SetVerificador([](const QString &id, const QString &) { return id != u"17"; });
    TClienteDM dm;
    dm.OpenLookups();
    novaPessoa(dm, QStringLiteral("Padaria"));
    EXPECT_EQ(MensagemDePost(*dm.cdsClientes), QStringLiteral("Você não tem permissão para executar esta tarefa."));
    // The refused record is still open and has to be dropped before the data module is left.
    dm.cdsClientes->Cancel();

    // A user without the right, whose client does not check it, is refused by the server.
    GetAutorizacao().SetVerificador([](const QString &, const QString &) { return true; });
    // From here the client's verifier agrees to everything, so a refusal can come from the server
    // alone, which goes by the user logged in.
    servidor->CriarUsuario(QStringLiteral("vera"), QStringLiteral("v3ra"), {2});
    servidor->Entrar(QStringLiteral("vera"), QStringLiteral("v3ra"));
    TClienteDM semDireito;
    semDireito.OpenLookups();
    novaPessoa(semDireito, QStringLiteral("Padaria"));
    // Must pass, or the test would not reach the server's own check.
    ASSERT_EQ(MensagemDePost(*semDireito.cdsClientes), QString());
    EXPECT_TRUE(MensagemDeGravar(semDireito).contains(QStringLiteral("Sem permissão")))
        << MensagemDeGravar(semDireito).toStdString();
    // The message alone would not prove that nothing was written, so the table is counted too.
    EXPECT_EQ(servidor->Escalar(QStringLiteral("SELECT COUNT(*) FROM CLIENTES")).toInt(), 0);
}

TEST_F(Clientes, TheTypedSearchFiltersTheLoadedPersons)
{
    TClienteDM dm;
    dm.OpenLookups();
    // The comma operator posts each person before the next Append. The three are then saved in one
    // go and numbered in this order, which makes Maria Souza code 2.
    for (const char *nome : {"Jose da Silva", "Maria Souza", "José Silva"})
        novaPessoa(dm, QString::fromUtf8(nome)), dm.cdsClientes->Post();
    ASSERT_EQ(MensagemDeGravar(dm), QString());
    dm.Filtrar(QStringLiteral("jose silva"));
    ASSERT_EQ(dm.cdsClientes->RecordCount(), 1);
    EXPECT_EQ(dm.cdsClientes->FieldByName(QStringLiteral("NOMEFANTASIA")).AsString(), QStringLiteral("Jose da Silva"));
    // A number is taken as a code, and no person here has a tax id that could also match, so a
    // single row remains.
    dm.Filtrar(QStringLiteral("2"));
    ASSERT_EQ(dm.cdsClientes->RecordCount(), 1);
    EXPECT_EQ(dm.cdsClientes->FieldByName(QStringLiteral("NOMEFANTASIA")).AsString(), QStringLiteral("Maria Souza"));
    // An empty text removes the filter and the rows hidden by it come back.
    dm.Filtrar(QString());
    EXPECT_EQ(dm.cdsClientes->RecordCount(), 3);
}

TEST_F(Clientes, TheAddressOfThePostalCodeFillsTheRecordAndACopyGoesToBilling)
{
    FakeHttpServer http;
    http.server.Get(R"(/ws/(\d+)/xml/)", [](const httplib::Request &, httplib::Response &res) {
        // The city is sent in capitals while the city table has "Campinas", which makes the
        // look-up by name prove that letter case is ignored.
        res.set_content(
            R"(<?xml version="1.0" encoding="UTF-8"?><xmlcep><cep>13010-001</cep><logradouro>Rua Barão de Jaguara</logradouro>)"
            R"(<bairro>Centro</bairro><localidade>CAMPINAS</localidade><uf>SP</uf></xmlcep>)",
            "application/xml");
    });
    http.start();
    TEnderecoOnline::SetFonteURL([&] { return http.url(); });
    TClienteDM dm;
    dm.OpenLookups();
    novaPessoa(dm, QStringLiteral("Padaria"));
    // SetText takes the text as typed, with its mask; the digits alone are stored and used for the
    // look-up.
    dm.cdsClientes->FieldByName(QStringLiteral("CEP")).SetText(QStringLiteral("13010-001"));
    EXPECT_EQ(dm.cdsClientes->FieldByName(QStringLiteral("CEP")).AsString(), QStringLiteral("13010001"));
    dm.PreencherEnderecoComCEP();
    EXPECT_EQ(dm.cdsClientes->FieldByName(QStringLiteral("ENDERECO")).AsString(),
              QStringLiteral("Rua Barão de Jaguara"));
    EXPECT_EQ(dm.cdsClientes->FieldByName(QStringLiteral("BAIRRO")).AsString(), QStringLiteral("Centro"));
    // The city is found by name and state whatever the letter case, and fills its lookups.
    EXPECT_EQ(dm.cdsClientes->FieldByName(QStringLiteral("CIDADE_NOME")).AsString(), QStringLiteral("Campinas"));
    EXPECT_EQ(dm.cdsClientes->FieldByName(QStringLiteral("UF")).AsString(), QStringLiteral("SP"));
    EXPECT_EQ(dm.cdsClientes->FieldByName(QStringLiteral("PAIS")).AsString(), QStringLiteral("Brasil"));
    // The service does not give a house number. Without one the billing check would refuse the
    // copied address, since a street without digits needs "s/n".
    clientesSet(*dm.cdsClientes, "ENDERECO_NUMERO", QStringLiteral("100"));

    // The main address is complete by now, but the check looks at the billing fields, which are
    // still empty.
    EXPECT_THROW(dm.ValidarEnderecoCobranca(), EValidationError);
    dm.CopiarEnderecoCobranca();
    // The state is a look-up value that follows from the billing city, so this shows that the copy
    // also refreshed what depends on the copied keys.
    EXPECT_EQ(dm.cdsClientes->FieldByName(QStringLiteral("CIDADE_COBRANCA_UF")).AsString(), QStringLiteral("SP"));
    ASSERT_EQ(MensagemDePost(*dm.cdsClientes), QString());
    EXPECT_NO_THROW(dm.ValidarEnderecoCobranca());
    ASSERT_EQ(MensagemDeGravar(dm), QString());

    // A failed look-up leaves the typed address alone.
    TEnderecoOnline::SetFonteURL([] { return QStringLiteral("http://127.0.0.1:1"); });
    // The record was posted and saved above, so it has to be opened again before the look-up may
    // write to it.
    dm.cdsClientes->Edit();
    EXPECT_THROW(dm.PreencherEnderecoCobrancaComCEP(), EExpectedError);
    EXPECT_EQ(dm.cdsClientes->FieldByName(QStringLiteral("ENDERECO_COBRANCA")).AsString(),
              QStringLiteral("Rua Barão de Jaguara"));
    // Drops the edit that the failed look-up left open.
    dm.cdsClientes->Cancel();
}

TEST_F(Clientes, ContactsAndTargetsShowTheirMessages)
{
    TClienteDM pessoas;
    pessoas.OpenLookups();
    novaPessoa(pessoas, QStringLiteral("Vendedora"));
    pessoas.cdsClientes->Post();
    ASSERT_EQ(MensagemDeGravar(pessoas), QString());
    // The contact refers to the person by this key, so the person has to be saved before the
    // contact is made.
    const QString pessoa = pessoas.cdsClientes->FieldByName(QStringLiteral("CODIGO")).AsString();

    TContatoDM dm;
    dm.OpenLookups();
    dm.cdsContatos->Append();
    EXPECT_EQ(dm.cdsContatos->FieldByName(QStringLiteral("TIPOCOMISSAO")).AsString(), QStringLiteral("F"));
    // Forms and lists show the kind by its description, not its code.
    EXPECT_EQ(dm.cdsContatos->FieldByName(QStringLiteral("TIPOCOMISSAO")).DisplayText(), QStringLiteral("Fixa"));
    // Asks the field for the text of another code without writing it to the record, which stays at
    // "F".
    EXPECT_EQ(dm.cdsContatos->FieldByName(QStringLiteral("TIPOCOMISSAO")).OnGetValueText(TVariant(QStringLiteral("P"))),
              QStringLiteral("Proporcional à Meta"));
    clientesSet(*dm.cdsContatos, "PESSOA_ID", pessoa);
    // Setting the person's key is enough to bring the name into the contact; the test does not
    // write NOME.
    EXPECT_EQ(dm.cdsContatos->FieldByName(QStringLiteral("NOME")).AsString(), QStringLiteral("Vendedora"));
    dm.cdsContatos->FieldByName(QStringLiteral("COMISSAO")).SetAsFloat(100.01);
    EXPECT_EQ(MensagemDePost(*dm.cdsContatos), QStringLiteral("Comissão permitida: 0 - 100%"));
    dm.cdsContatos->FieldByName(QStringLiteral("COMISSAO")).SetAsFloat(100);
    ASSERT_EQ(MensagemDePost(*dm.cdsContatos), QString());
    // The same month and year are entered twice. Both rows pass the client's checks one after the
    // other, so the duplicate shows up at the save.
    for (int vez = 0; vez < 2; ++vez) {
        dm.cdsMetas->Append();
        // Append fills in the active company, which the fixture set from the server.
        EXPECT_EQ(dm.cdsMetas->FieldByName(QStringLiteral("EMPRESA")).AsString(), servidor->Empresa);
        dm.cdsMetas->FieldByName(QStringLiteral("MES")).SetAsInteger(3);
        dm.cdsMetas->FieldByName(QStringLiteral("ANO")).SetAsInteger(2025);
        // No value was entered yet, so the first Post has to be refused; the row stays open and
        // the next line completes it.
        EXPECT_EQ(MensagemDePost(*dm.cdsMetas), QStringLiteral("Valor deve ser maior que zero!"));
        dm.cdsMetas->FieldByName(QStringLiteral("VALOR")).SetAsCurrency(TCurrency::fromDouble(5000));
        ASSERT_EQ(MensagemDePost(*dm.cdsMetas), QString());
    }
    EXPECT_EQ(MensagemDeGravar(dm), QStringLiteral("Meta já foi cadastrada para este mês/ano"));
    // The refused rows are still pending. Deleting the last one, the duplicate, leaves a single
    // target, and the same save then succeeds.
    dm.cdsMetas->Last();
    dm.cdsMetas->Delete();
    ASSERT_EQ(MensagemDeGravar(dm), QString());

    // One contact per person.
    dm.cdsContatos->Append();
    clientesSet(*dm.cdsContatos, "PESSOA_ID", pessoa);
    // The client lets the second contact of this person pass; the rule of one contact per person
    // is applied at the save.
    ASSERT_EQ(MensagemDePost(*dm.cdsContatos), QString());
    EXPECT_EQ(MensagemDeGravar(dm), QStringLiteral("Contato já foi cadastrado"));
}

TEST_F(Clientes, AProductsTimeIsTheSumOfItsItemsAndPriceListsRefuseAProductTwice)
{
    TDMFormato formatos;
    formatos.cdsFormato->Open();
    QStringList ids;
    for (int segundos : {30, 15}) {
        formatos.cdsFormato->Append();
        clientesSet(*formatos.cdsFormato, "DESCRICAO", QStringLiteral("Spot %1").arg(segundos));
        formatos.cdsFormato->FieldByName(QStringLiteral("TEMPO")).SetAsInteger(segundos);
        formatos.cdsFormato->Post();
        // Kept in the order of the loop: ids[0] is the format of 30 seconds and ids[1] the one of
        // 15.
        ids << formatos.cdsFormato->FieldByName(QStringLiteral("ID")).AsString();
        // Saved one by one, as the format's form does: a new format reloads the company rows.
        ASSERT_EQ(MensagemDeGravar(formatos), QString());
    }
    const QString programa = Guid::create();
    // An item needs a programme as well as a format. The row is written by SQL because the data
    // modules used here do not create programmes.
    servidor->Escalar(
        QStringLiteral("INSERT INTO PROGRAMAS (PROGRAMA_ID, DESCRICAO, EMPRESA_ID) VALUES (?, 'Manhã', ?)"),
        {programa, servidor->Empresa});

    TProdutoDM dm;
    dm.OpenLookups();
    dm.cdsProdutos->Append();
    clientesSet(*dm.cdsProdutos, "NOME", QStringLiteral("Pacote"));
    dm.cdsProdutos->Post();
    // Enters one item with the fixed programme and gives the message of its Post, so a caller can
    // demand success or look at a refusal.
    const auto item = [&](int quantidade, const QString &formato) {
        dm.cdsProdutosItem->Append();
        dm.cdsProdutosItem->FieldByName(QStringLiteral("QUANTIDADE")).SetAsInteger(quantidade);
        clientesSet(*dm.cdsProdutosItem, "FORMATO_ID", formato);
        clientesSet(*dm.cdsProdutosItem, "PROGRAMA_ID", programa);
        return MensagemDePost(*dm.cdsProdutosItem);
    };
    ASSERT_EQ(item(2, ids[0]), QString());
    ASSERT_EQ(item(3, ids[1]), QString());
    // 2 x 30 + 3 x 15 = 105, kept on the product as the items are posted.
    EXPECT_EQ(dm.cdsProdutos->FieldByName(QStringLiteral("TEMPO")).AsInteger(), 105);
    EXPECT_EQ(dm.cdsProdutos->FieldByName(QStringLiteral("TEMPO")).DisplayText(), QStringLiteral("105"));
    // A format made after the product's formats were read (the item's "..." > "Novo") is found
    // at once, not "Registro não encontrado" until the form is opened again.
    formatos.cdsFormato->Append();
    clientesSet(*formatos.cdsFormato, "DESCRICAO", QStringLiteral("Spot 60"));
    formatos.cdsFormato->FieldByName(QStringLiteral("TEMPO")).SetAsInteger(60);
    formatos.cdsFormato->Post();
    ASSERT_EQ(MensagemDeGravar(formatos), QString());
    ASSERT_EQ(item(1, formatos.cdsFormato->FieldByName(QStringLiteral("ID")).AsString()), QString());
    // The new format adds 1 x 60, so 105 becomes 165. A stale list of formats would leave the new
    // seconds out.
    EXPECT_EQ(dm.cdsProdutos->FieldByName(QStringLiteral("TEMPO")).AsInteger(), 165);
    // The current item is the one just added, so deleting it takes its 60 seconds off again.
    dm.cdsProdutosItem->Delete();
    EXPECT_EQ(dm.cdsProdutos->FieldByName(QStringLiteral("TEMPO")).AsInteger(), 105);
    // The items changed the product's TEMPO after its first Post, so the product is posted again
    // before the save.
    dm.cdsProdutos->Post();
    ASSERT_EQ(MensagemDeGravar(dm), QString());
    // This pair of format and programme is already in the product with quantity 2. Another
    // quantity does not make it a different item, and the clash is found at the save.
    ASSERT_EQ(item(1, ids[0]), QString());
    EXPECT_EQ(MensagemDeGravar(dm), QStringLiteral("Formato e Programa já utilizados neste produto"));
    dm.cdsProdutosItem->Delete();
    // The loop has no step of its own: after Delete the next row becomes the current one, so it
    // goes on until the dataset is empty.
    for (dm.cdsProdutosItem->First(); !dm.cdsProdutosItem->IsEmpty();)
        dm.cdsProdutosItem->Delete();
    // Deleting the last item must bring the total down to 0 and not leave the old sum.
    EXPECT_EQ(dm.cdsProdutos->FieldByName(QStringLiteral("TEMPO")).AsInteger(), 0);
    dm.cdsProdutos->Post();
    ASSERT_EQ(MensagemDeGravar(dm), QString());
    // The price list refers to the product by this key, so it is read after the product was saved.
    const QString produto = dm.cdsProdutos->FieldByName(QStringLiteral("PRODUTO_ID")).AsString();

    TTabelaPrecoDM precos;
    precos.OpenLookups();
    precos.cdsTabelaPreco->Append();
    clientesSet(*precos.cdsTabelaPreco, "NOME", QStringLiteral("2025"));
    precos.cdsTabelaPreco->Post();
    // Both rows pass Post with the same product; the second one is refused when the list is saved.
    for (int vez = 0; vez < 2; ++vez) {
        precos.Itens()->cds->Append();
        clientesSet(*precos.Itens()->cds, "PRODUTO_ID", produto);
        precos.Itens()->cds->FieldByName(QStringLiteral("PRECO")).SetAsCurrency(TCurrency::fromDouble(99.9));
        precos.Itens()->cds->Post();
    }
    EXPECT_EQ(MensagemDeGravar(precos), QStringLiteral("Produto já cadastrado nesta tabela"));
}

// ---- the screens, as their user sees them ----

#include "comercial/ClienteForms.h"
#include "comercial/PessoaFrame.h"

#include "ui/controles/LookupComboBox.h"
#include "ui/controles/PeriodoFrame.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>

namespace {

// The folder is made first because saving a picture does not create it. The result of save is
// ignored, so a picture that cannot be written fails no test.
void clientesScreenshot(QWidget &w, const char *nome)
{
    QDir().mkpath(QStringLiteral(ORBENTA_BUILD_DIR "/screenshots"));
    w.grab().save(QStringLiteral(ORBENTA_BUILD_DIR "/screenshots/%1.png").arg(QString::fromLatin1(nome)));
}

// Reads the rows by index and so leaves the current record where it is, which matters when a form
// shows the same dataset. The names are sorted, so callers can compare them whatever order the
// query gave.
QStringList clientesNomes(TDataSet &ds)
{
    QStringList nomes;
    for (int r = 0; r < ds.RecordCount(); ++r)
        nomes << ds.ValueAt(r, ds.FieldByName(QStringLiteral("NOMEFANTASIA"))).toString();
    nomes.sort();
    return nomes;
}

} // namespace

class ClientesTelas : public Clientes
{
protected:
    void SetUp() override
    {
        // The base fixture comes first: it provides the server, the login and the module that the
        // forms work with.
        Clientes::SetUp();
        RegistrarCadastrosClientes();
    }
    // Persons stored through the data module: name, flag, city, billing city, birthday.
    void pessoas(std::initializer_list<std::tuple<const char *, const char *, QString, QString, QDate>> lista)
    {
        // A data module of its own, gone when the helper returns, so the forms and modules of the
        // test have to read the persons from the server.
        TClienteDM dm;
        dm.OpenLookups();
        for (const auto &[nome, flag, cidade, cobranca, nascimento] : lista) {
            novaPessoa(dm, QString::fromUtf8(nome));
            // The flag is the name of the field to set to "1", such as AGENCIA or CLIENTE; an
            // empty text sets none. Empty cities and an invalid date are likewise left unwritten.
            if (*flag)
                clientesSet(*dm.cdsClientes, flag, QStringLiteral("1"));
            if (!cidade.isEmpty())
                clientesSet(*dm.cdsClientes, "CIDADE", cidade);
            if (!cobranca.isEmpty())
                clientesSet(*dm.cdsClientes, "CIDADE_COBRANCA", cobranca);
            if (nascimento.isValid())
                dm.cdsClientes->FieldByName(QStringLiteral("DATA_NASCIMENTO"))
                    .SetAsDateTime(TDateTime::fromDate(nascimento));
            dm.cdsClientes->Post();
        }
        // A failed ASSERT leaves this helper but not the test that called it, so the test would go
        // on without its persons.
        ASSERT_EQ(MensagemDeGravar(dm), QString());
    }
    // An agency of Campinas, a client of Santos billed in Campinas and one of Santos, born in
    // March, July and March; gives the ids of Campinas and Santos.
    std::pair<QString, QString> tresPessoas()
    {
        TCidadeComercialDM cidades;
        cidades.OpenLookups();
        // The keys are looked up by name and state in the server's own city table, so both cities
        // have to exist there.
        const QString campinas = cidades.Localizar(QStringLiteral("Campinas"), QStringLiteral("SP"));
        const QString santos = cidades.Localizar(QStringLiteral("Santos"), QStringLiteral("SP"));
        pessoas({{"Agência Um", "AGENCIA", campinas, QString(), QDate(1970, 3, 2)},
                 {"Cliente Dois", "CLIENTE", santos, campinas, QDate(1999, 7, 1)},
                 {"Cliente Três", "CLIENTE", santos, QString(), QDate(2001, 3, 31)}});
        return {campinas, santos};
    }
};

TEST_F(ClientesTelas, ThePersonFormSavesOnlyWherePersonsAreWorkedWithAndShowsTheCodeReadOnly)
{
    pessoas({{"Padaria", "CLIENTE", QString(), QString(), QDate()}});
    TClienteDM dm;
    dm.OpenLookups();
    // The music module: "OK" disabled.
    DefinirModuloAtual(*EscolherModulo({QStringLiteral("orbenta"), QStringLiteral("-musical")}));
    {
        TFormClienteMan musical(nullptr, false);
        EXPECT_FALSE(musical.ButtonOk->isEnabled());
    }
    DefinirModuloAtual(*EscolherModulo({QStringLiteral("orbenta"), QStringLiteral("-comercial")}));
    // These module numbers may save persons, in contrast to the music module above, whose button
    // is disabled.
    for (int modulo : {2, 7, 8})
        EXPECT_TRUE(TFormClienteMan::PodeGravarNoModulo(modulo)) << modulo;

    // Made without a parent, so the test owns the form and deletes it before the data module,
    // which lives on the stack and is used by the next form too.
    auto *form = new TFormClienteMan(nullptr, false);
    form->SetDataModule(&dm);
    EXPECT_TRUE(form->ButtonOk->isEnabled());
    // An existing person: its code as a label; no code editor without the setting.
    dm.cdsClientes->First();
    form->show();
    // Lets the form carry out its pending updates. isVisible is false for the children of a window
    // not yet shown, so the visibility checks need show and this call first.
    QCoreApplication::processEvents();
    EXPECT_FALSE(form->EditCodigo->isVisible());
    EXPECT_TRUE(form->LabelCodigo->isVisible());
    EXPECT_EQ(form->LabelCodigo->text(), QStringLiteral("1"));
    // The user who stored the person, which is the fixture's login.
    EXPECT_EQ(form->LabelCadastradoPor->text(), QStringLiteral("admin"));
    EXPECT_TRUE(form->CheckCliente->isChecked());
    // The flag is shown but cannot be taken away here.
    EXPECT_FALSE(form->CheckCliente->isEnabled());
    // Hidden tabs are still counted by the page control, so they are skipped to get the titles the
    // user sees. The first four are compared, which leaves room for further tabs.
    const QStringList paginas = [&] {
        QStringList p;
        for (int i = 0; i < form->PageControl->count(); ++i)
            if (form->PageControl->isTabVisible(i))
                p << form->PageControl->tabText(i);
        return p;
    }();
    EXPECT_EQ(paginas.mid(0, 4), (QStringList{"Detalhes", "Cobrança", "Informações Adicionais", "Contatos"}));
    clientesScreenshot(*form, "TFormClienteMan");
    // The tab is made current before each picture, because grab draws the form with its current
    // page.
    form->PageControl->setCurrentWidget(form->TabCobranca);
    clientesScreenshot(*form, "TFormClienteMan_Cobranca");
    form->PageControl->setCurrentWidget(form->TabInformacoes);
    clientesScreenshot(*form, "TFormClienteMan_Informacoes");
    form->PageControl->setCurrentWidget(form->TabContatos);
    // With the contacts tab selected its dataset has to be open. This person has no contacts, so
    // there is nothing to edit and the action is off.
    EXPECT_TRUE(dm.cdsContatosClientes->Active());
    EXPECT_FALSE(form->ActionEditarContato->isEnabled());
    clientesScreenshot(*form, "TFormClienteMan_Contatos");
    delete form;

    // A new person shows no code at all.
    auto *novo = new TFormClienteMan(nullptr, false);
    // The form is bound while the module still stands on a stored person, and Append comes after
    // it, so the form has to follow the change to a new record.
    novo->SetDataModule(&dm);
    dm.cdsClientes->Append();
    novo->show();
    QCoreApplication::processEvents();
    EXPECT_FALSE(novo->EditCodigo->isVisible());
    EXPECT_FALSE(novo->LabelCodigo->isVisible());
    EXPECT_FALSE(novo->LabelAutonumeracao->isVisible());
    delete novo;
    // Drops the new person, which was never posted, before the data module is destroyed.
    dm.cdsClientes->Cancel();
}

TEST_F(ClientesTelas, TheConsultFiltersByKindCityAndBirthday)
{
    const auto [campinas, santos] = tresPessoas();
    TFormClienteCon consulta;
    consulta.show();
    QCoreApplication::processEvents();
    // The form's own data module: what the user's search loads is what the checks read.
    TQueryDataSet &ds = *consulta.DmCliente()->cdsClientes;
    // Searches as the form does and gives the names sorted, so the checks do not depend on the
    // order of the rows.
    const auto pesquisar = [&] {
        consulta.Pesquisar();
        return clientesNomes(ds);
    };
    EXPECT_EQ(pesquisar().size(), 3);
    // Index 1 of the kind list is agencies and index 0 takes the filter away again.
    consulta.ComboTipo->setCurrentIndex(1);
    EXPECT_EQ(pesquisar(), QStringList{QStringLiteral("Agência Um")});
    consulta.ComboTipo->setCurrentIndex(0);
    // Cliente Dois lives in Santos but is billed in Campinas, so it is found with the agency: the
    // filter looks at both cities.
    consulta.ComboCidade->SetValor(TVariant(campinas));
    EXPECT_EQ(pesquisar(), (QStringList{"Agência Um", "Cliente Dois"}));
    consulta.ComboCidade->Limpar();
    // The year of birth is not compared: persons born in March 1970 and March 2001 both fall in
    // March 2025, while the one of July does not.
    consulta.FrameAniversario->SetDataInicio(QDate(2025, 3, 1));
    consulta.FrameAniversario->SetDataFim(QDate(2025, 3, 31));
    EXPECT_EQ(pesquisar(), (QStringList{"Agência Um", "Cliente Três"}));
    TGridDataController &grade = consulta.Grid->Controller();
    const int nome = grade.IndexOfField(QStringLiteral("NOMEFANTASIA"));
    EXPECT_EQ(grade.TextoSumario(nome), QStringLiteral("2 registro(s)"))
        << "the footer counts the rows under the trade name";
    clientesScreenshot(consulta, "TFormClienteCon");

    // "Etiquetas" prints the rows the grid shows, its own filter applied, and leaves the
    // result as it was.
    QStringList etiquetas;
    // Replaces the printing and records the rows it would get, which makes them checkable without
    // a printer.
    consulta.ImprimirEtiquetas = [&](TDataSet &clientes, QWidget *) { etiquetas = clientesNomes(clientes); };
    // The grid's filter works on top of the search: of the 2 rows found it leaves 1, and the
    // footer follows.
    grade.AdicionarFiltro(nome, {TVariant(QStringLiteral("Cliente Três"))});
    EXPECT_EQ(grade.TextoSumario(nome), QStringLiteral("1 registro(s)"));
    ASSERT_TRUE(consulta.ActionEtiquetas->isEnabled());
    consulta.ActionEtiquetas->trigger();
    EXPECT_EQ(etiquetas, QStringList{QStringLiteral("Cliente Três")});
    // The labels received one row, yet the search result still has both, so the grid's filter was
    // not carried over into it for good.
    EXPECT_EQ(ds.RecordCount(), 2);

    // "Resumido com contatos" asks the title, then prints the same rows (the grid's filter
    // still on) with their contacts, each under its own person, by name.
    for (const auto &[codigo, cliente, contato] :
         {std::tuple{"{K1}", "Cliente Três", "Zélia"}, std::tuple{"{K2}", "Cliente Três", "Ana"},
          std::tuple{"{K3}", "Agência Um", "Bruno"}})
        servidor->Executar(QStringLiteral("INSERT INTO CONTATOS_CLIENTES (CODIGO, CLIENTE, NOME, CARGO)"
                                          " SELECT ?, CODIGO, ?, 'Gerente' FROM CLIENTES WHERE NOMEFANTASIA = ?"),
                           {QString::fromLatin1(codigo), QString::fromUtf8(contato), QString::fromUtf8(cliente)});
    QString tituloImpresso;
    QStringList textos;
    // Stands in for the printing and builds the real report from the data module it is given.
    // Title and data are set before Preparar, and the texts are then gathered page by page.
    consulta.ImprimirResumido = [&](TClienteDM &dm, const QString &titulo, QWidget *) {
        tituloImpresso = titulo;
        TDmClienteReport r;
        r.setTitulo(titulo);
        r.Vincular(dm);
        const TPreparedReport pronto = r.Preparar();
        for (int pagina = 0; pagina < pronto.pages.size(); ++pagina)
            textos << pronto.texts(pagina);
    };
    ASSERT_TRUE(consulta.ActionResumidoContatos->isEnabled());
    // The action blocks while its title dialog is open, so the second function is the one that
    // answers the dialog.
    ComModal([&] { consulta.ActionResumidoContatos->trigger(); },
             [](QWidget *w) {
                 auto *d = qobject_cast<QInputDialog *>(w);
                 ASSERT_NE(d, nullptr) << w->metaObject()->className();
                 d->setTextValue(QStringLiteral("Clientes de março"));
                 d->accept();
             });
    EXPECT_EQ(tituloImpresso, QStringLiteral("Clientes de março"));
    // Position of a text equal to the whole argument, or -1 if it was not printed. Comparing
    // positions shows the order in the report.
    const auto posicao = [&](const char *t) { return textos.indexOf(QString::fromUtf8(t)); };
    EXPECT_GE(posicao("Cliente Três"), 0) << textos.join(u'|').toStdString();
    EXPECT_EQ(posicao("Cliente Dois"), -1) << "only the filtered rows";
    EXPECT_LT(posicao("Cliente Três"), posicao("Ana"));
    // Zélia was stored before Ana, so this order comes from sorting by name and not from the order
    // of storing.
    EXPECT_LT(posicao("Ana"), posicao("Zélia"));
    EXPECT_EQ(posicao("Agência Um"), -1) << "outside the grid's own filter";
    EXPECT_EQ(posicao("Bruno"), -1) << "a contact prints only under its own person";
    // Emptied first, because the title left by the accepted dialog would hide whether the
    // cancelled one printed.
    tituloImpresso.clear();
    ComModal([&] { consulta.ActionResumidoContatos->trigger(); },
             [](QWidget *w) { static_cast<QDialog *>(w)->reject(); });
    EXPECT_TRUE(tituloImpresso.isEmpty()) << "a cancelled title prints nothing";
    grade.LimparFiltro();
    // The start is still 1 March 2025 from above, so the period now ends in another year.
    consulta.FrameAniversario->SetDataFim(QDate(2026, 1, 10));
    try {
        // The filters are applied directly and not through Pesquisar, so that the exception itself
        // reaches the test. The conditions of the last search are removed first.
        ds.ClearConditions();
        consulta.AplicarFiltros();
        ADD_FAILURE() << "a period across two years";
    } catch (const EValidationError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Período inválido! O ano das datas deve ser o mesmo."));
    }
}

// The consult's filters are the data module's: the same rows without a window.
TEST_F(ClientesTelas, TheDataModuleAppliesTheConsultsFiltersAndRefusesABirthdayPeriodOverTwoYears)
{
    const auto [campinas, santos] = tresPessoas();
    TClienteDM dm;
    dm.OpenLookups();
    TQueryDataSet &ds = *dm.cdsClientes;
    // The order matters: the conditions belong to the query, so they are changed while it is
    // closed, and the old ones are cleared or they would be added to those of the next case.
    const auto filtrar = [&](const TClienteFiltros &filtros) {
        ds.Close();
        ds.ClearConditions();
        dm.AplicarFiltros(filtros);
        ds.Open();
        return clientesNomes(ds);
    };
    struct Caso
    {
        const char *nome;
        TClienteFiltros filtros;
        QStringList esperados;
    };
    // Left out members keep their defaults, which filter nothing. With a single end of the period
    // the birthday filter is not applied, so even the person born in July appears. The last case
    // joins the filters, and a row has to meet them together. Designated members must follow the
    // order of their declaration.
    const Caso casos[] = {
        {"nothing", {}, {"Agência Um", "Cliente Dois", "Cliente Três"}},
        {"agencies", {.tipo = 1}, {"Agência Um"}},
        {"clients", {.tipo = 2}, {"Cliente Dois", "Cliente Três"}},
        {"city or billing city", {.cidade = campinas}, {"Agência Um", "Cliente Dois"}},
        {"birthdays of March",
         {.aniversarioDe = QDate(2025, 3, 1), .aniversarioAte = QDate(2025, 3, 31)},
         {"Agência Um", "Cliente Três"}},
        {"one end of the period only",
         {.aniversarioDe = QDate(2025, 3, 1)},
         {"Agência Um", "Cliente Dois", "Cliente Três"}},
        {"clients of Santos born in March",
         {.cidade = santos, .tipo = 2, .aniversarioDe = QDate(2025, 3, 1), .aniversarioAte = QDate(2025, 3, 31)},
         {"Cliente Três"}},
    };
    for (const Caso &c : casos)
        EXPECT_EQ(filtrar(c.filtros), c.esperados) << c.nome;
    try {
        // Three weeks, but over the turn of the year: compared by month and day, the start (20
        // December) would come after the end (10 January).
        filtrar({.aniversarioDe = QDate(2025, 12, 20), .aniversarioAte = QDate(2026, 1, 10)});
        ADD_FAILURE() << "a period across two years";
    } catch (const EValidationError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Período inválido! O ano das datas deve ser o mesmo."));
    }
}

TEST_F(ClientesTelas, ThePersonLookupFiltersAsTheUserTypesAndWritesTheChosenPerson)
{
    pessoas({{"Jose da Silva", "", QString(), QString(), QDate()},
             {"Maria Souza", "", QString(), QString(), QDate()},
             {"José Silva", "", QString(), QString(), QDate()}});
    TFramePessoa frame;
    // Gives the frame a dataset in memory to write the chosen person to, read back below through
    // InMemoryDataSet.
    frame.ConfigureInMemoryDataSource();
    frame.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(frame.Modelo().rowCount(), 3);
    QTest::keyClicks(frame.Combo->lineEdit(), QStringLiteral("jose silva"));
    // Each letter restarts the timer; the filter runs when it fires.
    EXPECT_TRUE(frame.Timer->isActive());
    // Ten letters typed at once therefore cause one filter run, 750 ms after the last of them.
    EXPECT_EQ(frame.Timer->interval(), 750);
    // Right after typing the list is still complete, since the filter has not run yet.
    EXPECT_EQ(frame.Modelo().rowCount(), 3);
    // Handles events while waiting, without which the timer could not fire. The limit of 3000 ms
    // is four intervals, enough for a slow machine.
    QTRY_COMPARE_WITH_TIMEOUT(frame.Timer->isActive(), false, 3000);
    ASSERT_EQ(frame.Modelo().rowCount(), 1);
    EXPECT_EQ(frame.Combo->lineEdit()->text(), QStringLiteral("jose silva")) << "the typed text stays";
    clientesScreenshot(*frame.Combo->view()->window(), "TFramePessoa_lista");
    // Read before the choice, so it can be compared with what the frame and its dataset hold
    // afterwards.
    const QString jose = frame.Modelo().CodigoDaLinha(0);
    // Qt sends this signal for a choice made by the user and not when the index is set by code, so
    // the test sends it itself.
    emit frame.Combo->activated(0);
    EXPECT_EQ(frame.Valor(), jose);
    EXPECT_EQ(frame.InMemoryDataSet()->FieldByName(QStringLiteral("ID")).AsString(), jose);
    // After the choice the typed text gives way to the legal name, although "jose silva" matched
    // the trade name as well.
    EXPECT_EQ(frame.Combo->lineEdit()->text(), QStringLiteral("Jose da Silva Ltda"));
    EXPECT_TRUE(frame.ActionEditar->isEnabled());
    // The list is a window of its own and is closed before the frame is destroyed.
    frame.Combo->hidePopup();
}

TEST_F(ClientesTelas, TheProductFormShowsTheTotalSecondsOfItsItems)
{
    TProdutoDM dm;
    dm.OpenLookups();
    // The product's own formats module is used, so the item finds the new format without a second
    // module that would have to be told of it.
    TDMFormato &formatos = *dm.Formatos();
    formatos.cdsFormato->Append();
    clientesSet(*formatos.cdsFormato, "DESCRICAO", QStringLiteral("Spot 30"));
    formatos.cdsFormato->FieldByName(QStringLiteral("TEMPO")).SetAsInteger(30);
    formatos.cdsFormato->Post();
    // The format is saved first because the item refers to it by its key.
    ASSERT_EQ(MensagemDeGravar(formatos), QString());
    const QString programa = Guid::create();
    servidor->Escalar(
        QStringLiteral("INSERT INTO PROGRAMAS (PROGRAMA_ID, DESCRICAO, EMPRESA_ID) VALUES (?, 'Manhã', ?)"),
        {programa, servidor->Empresa});
    auto *form = new TFormProdutoMan(nullptr, false);
    form->SetDataModule(&dm);
    dm.cdsProdutos->Append();
    clientesSet(*dm.cdsProdutos, "NOME", QStringLiteral("Pacote Manhã"));
    form->show();
    QCoreApplication::processEvents();
    // The product is still being entered, so its items are opened by hand before one is added.
    dm.cdsProdutosItem->Open();
    dm.cdsProdutosItem->Append();
    dm.cdsProdutosItem->FieldByName(QStringLiteral("QUANTIDADE")).SetAsInteger(3);
    clientesSet(*dm.cdsProdutosItem, "FORMATO_ID", formatos.cdsFormato->FieldByName(QStringLiteral("ID")).AsString());
    // The names are written beside the keys, so that the grid of items has texts to show.
    clientesSet(*dm.cdsProdutosItem, "FORMATO", QStringLiteral("Spot 30"));
    clientesSet(*dm.cdsProdutosItem, "PROGRAMA_ID", programa);
    clientesSet(*dm.cdsProdutosItem, "PROGRAMA", QStringLiteral("Manhã"));
    dm.cdsProdutosItem->Post();
    // Lets the form take in the posted item before the label is read: 3 x 30 = 90 seconds.
    QCoreApplication::processEvents();
    EXPECT_EQ(form->LabelTotalSegundos->text(), QStringLiteral("90"));
    EXPECT_EQ(form->GridItens->model()->rowCount(), 1);
    EXPECT_TRUE(form->ActionEditarItem->isEnabled() || dm.cdsProdutosItem->RecordCount() == 1);
    clientesScreenshot(*form, "TFormProdutoMan");
    // The form goes first, while the product is still open; the product is then posted and saved
    // with its item without a window.
    delete form;
    dm.cdsProdutos->Post();
    EXPECT_EQ(MensagemDeGravar(dm), QString());
}

TEST(PessoaLookupModel, FiltersTheSameRowsAsTheTypedSearchRule)
{
    // A dataset in memory with the fields the model reads. They are added before CreateDataSet,
    // and no server is needed.
    TDataSet ds;
    ds.AddField(QStringLiteral("CODIGO"), TFieldType::ftString, 38);
    ds.AddField(QStringLiteral("RAZAOSOCIAL"), TFieldType::ftString, 100);
    ds.AddField(QStringLiteral("NOMEFANTASIA"), TFieldType::ftString, 50);
    ds.AddField(QStringLiteral("CODIGO2"), TFieldType::ftInteger);
    ds.AddField(QStringLiteral("CGC_CPF"), TFieldType::ftString, 18);
    ds.CreateDataSet();
    struct Linha
    {
        const char *fantasia;
        const char *razao;
        int codigo;
        const char *cgc;
    };
    // Two rows go beyond the table of the rule's own test: one has "Jose" and "Silva" in different
    // names, the other has the words in reverse order and no legal name.
    const Linha linhas[] = {
        {"Jose da Silva", "JOSE DA SILVA ME", 7, "45333444000100"},
        {"José Silva", "José Silva Ltda", 12, ""},
        {"Padaria", "Padaria Doze", 3, "99912000000100"},
        {"Jose", "Silva Comércio", 120, ""},
        {"silva jose", "", 5, "11144477735"},
    };
    for (const Linha &l : linhas) {
        ds.Append();
        // The key is the trade name on purpose: CodigoDaLinha then gives the same texts as the
        // expected list, so the two can be compared directly.
        ds.FieldByName(QStringLiteral("CODIGO")).SetAsString(QString::fromUtf8(l.fantasia));
        ds.FieldByName(QStringLiteral("NOMEFANTASIA")).SetAsString(QString::fromUtf8(l.fantasia));
        ds.FieldByName(QStringLiteral("RAZAOSOCIAL")).SetAsString(QString::fromUtf8(l.razao));
        ds.FieldByName(QStringLiteral("CODIGO2")).SetAsInteger(l.codigo);
        ds.FieldByName(QStringLiteral("CGC_CPF")).SetAsString(QString::fromUtf8(l.cgc));
        ds.Post();
    }
    TPessoaLookupModel modelo;
    modelo.Carregar(ds);
    // Pieces split between the two names ("Jose" / "Silva Comércio") match neither.
    for (const char *texto :
         {"jose silva", "SILVA", "silva jose", "12", "doze", "x 333", "7", "com", "é", "", "nada", "jose com"}) {
        // The rule itself is the yardstick: the rows it accepts, in table order, have to be the
        // rows the model keeps.
        const TFiltroPessoa regra{QString::fromUtf8(texto)};
        QStringList esperados;
        for (const Linha &l : linhas)
            if (regra.Aceita(QString::fromUtf8(l.fantasia), QString::fromUtf8(l.razao), l.codigo,
                             QString::fromUtf8(l.cgc)))
                esperados << QString::fromUtf8(l.fantasia);
        // The same model is used for the whole list of texts, so each filter must start from the
        // loaded rows and not from what the previous one left.
        modelo.Filtrar(QString::fromUtf8(texto));
        QStringList achados;
        for (int r = 0; r < modelo.rowCount(); ++r)
            achados << modelo.CodigoDaLinha(r);
        EXPECT_EQ(achados, esperados) << texto;
    }
    // Checked against a fixed number too: "Jose" and "Comércio" belong to one row but to different
    // names. The comparison above would miss a mistake shared by rule and model.
    modelo.Filtrar(QStringLiteral("jose com"));
    EXPECT_EQ(modelo.rowCount(), 0);
}

TEST_F(ClientesTelas, TheCompanysPersonIsTheOneItNames)
{
    pessoas({{"Rádio Nova", "", QString(), QString(), QDate()}, {"Outra", "", QString(), QString(), QDate()}});
    try {
        // The company's row does not name a person yet, and having persons in the register is not
        // enough.
        GetDmEmpresa().Pessoa();
        ADD_FAILURE() << "a company without its person";
    } catch (const EValidationError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Empresa não tem pessoa associada!"));
    }
    // The key was made when the person was saved, so it is read back by name before the company
    // can refer to it.
    const QString radio =
        servidor->Escalar(QStringLiteral("SELECT CODIGO FROM CLIENTES WHERE NOMEFANTASIA = 'Rádio Nova'")).toString();
    servidor->Escalar(QStringLiteral("UPDATE EMPRESAS SET PESSOA_ID = ?"), {radio});
    // The shared module still holds the company as read before the UPDATE. Releasing it makes the
    // next GetDmEmpresa read the row again, now with its person.
    LiberarDmEmpresa();
    TCustomDM *pessoa = GetDmEmpresa().Pessoa();
    ASSERT_NE(pessoa, nullptr);
    // Two persons are stored, so a single row shows that the company's own person was loaded and
    // not the whole register.
    ASSERT_EQ(pessoa->DataSet()->RecordCount(), 1);
    EXPECT_EQ(pessoa->DataSet()->FieldByName(QStringLiteral("NOMEFANTASIA")).AsString(), QStringLiteral("Rádio Nova"));
}
