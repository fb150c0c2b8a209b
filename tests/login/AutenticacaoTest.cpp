// The start company, the module check and the company switch (the server is asked first; a
// refusal changes nothing here).

#include "core/Autenticacao.h"
#include "core/CoreSettings.h"
#include "core/NotificationService.h"
#include "core/TimeFormat.h"

#include "LoginTestSupport.h"

#include <gtest/gtest.h>

namespace {

// Checks the choice of the start company as a table of cases, then drives TAutenticacao against a
// fake server and settings kept in memory. The fake notes every switch it is asked for and can
// refuse a company or fail after accepting it, so the tests compare what the server was told with
// what this side holds afterwards: company, settings, frame rate and announcements. The switch
// test runs VerificarAutorizacaoModulo first, because that puts the session in company A, the
// state each failed switch must leave in place.
constexpr int Comercial = 2;

TDadosUsuario dados(bool acessoTotal, QList<TDireitoSessao> direitos, QList<TEmpresaSessao> empresas)
{
    TDadosUsuario d;
    d.acessoTotal = acessoTotal;
    d.direitos = std::move(direitos);
    d.empresas = std::move(empresas);
    return d;
}

// The last field says whether the company is active, so Gama is the inactive one.
const TEmpresaSessao Alfa{QStringLiteral("A"), QStringLiteral("Alfa FM"), true};
const TEmpresaSessao Beta{QStringLiteral("B"), QStringLiteral("Beta AM"), true};
const TEmpresaSessao Gama{QStringLiteral("G"), QStringLiteral("Gama TV"), false};

struct StartCase
{
    // Becomes the suffix of the test's name, so it must be unique and hold only letters and
    // digits.
    const char *name;
    QString lembrada;
    TDadosUsuario dados;
    QString expected;
};

// Google Test finds this by argument-dependent lookup, so it has to stay in StartCase's namespace;
// without it a failing case would be printed as raw bytes.
void PrintTo(const StartCase &c, std::ostream *os)
{
    *os << c.name;
}

class EmpresaInicial : public ::testing::TestWithParam<StartCase>
{};

} // namespace

TEST_P(EmpresaInicial, IsChosenAmongActiveCompaniesWithTheModuleRight)
{
    const StartCase &c = GetParam();
    EXPECT_EQ(ObterEmpresaInicial(c.lembrada, c.dados, Comercial), c.expected);
}

// With full access the order is by name; without it, the order of the rights rows decides. In
// RememberedInactiveTakesFirstRightsRow, G is passed over as inactive and the next row gives B,
// although A comes first by name. With no active company, full access still gets one, the last by
// name ("Gama TV" after "Alfa Velha", so G), while a user with rights only gets an empty id.
INSTANTIATE_TEST_SUITE_P(
    Casos, EmpresaInicial,
    ::testing::Values(
        StartCase{"RememberedKept", "B", dados(true, {}, {Alfa, Beta}), "B"},
        StartCase{"RememberedUnknownFullAccessTakesFirstByName", "X", dados(true, {}, {Alfa, Beta}), "A"},
        StartCase{"RememberedInactiveFullAccess", "G", dados(true, {}, {Alfa, Gama}), "A"},
        StartCase{"RememberedInactiveTakesFirstRightsRow", "G",
                  dados(false, {{"G", Comercial}, {"B", Comercial}, {"A", Comercial}}, {Alfa, Beta, Gama}), "B"},
        StartCase{"RememberedWithoutRightsAnyMore", "A", dados(false, {{"B", Comercial}}, {Alfa, Beta}), "B"},
        StartCase{"RightOfAnotherModuleDoesNotCount", "", dados(false, {{"A", 8}, {"B", Comercial}}, {Alfa, Beta}),
                  "B"},
        StartCase{"NoActiveCompanyWithFullAccessTakesTheLastByName", "",
                  dados(true, {}, {{"Z", "Alfa Velha", false}, Gama}), "G"},
        StartCase{"NoCompanyAtAll", "", dados(true, {}, {}), ""},
        StartCase{"NoActiveCompanyWithoutFullAccess", "", dados(false, {{"G", Comercial}}, {Gama}), ""},
        StartCase{"NoRights", "", dados(false, {}, {Alfa}), ""}),
    [](const ::testing::TestParamInfo<StartCase> &row) { return std::string(row.param.name); });

namespace {

struct FakeServidor : ISessaoServidor
{
    TDadosUsuario dados;
    QStringList switches; // what the server was asked, in order
    QString refuse; // company the server refuses
    QString failLoad; // company whose own data fails to load here
    int pingers = 0;
    TDadosUsuario CarregarDadosUsuario() override { return dados; }
    // The request is noted before the refusal, so a refused company still shows in the list.
    void TrocarEmpresa(const QString &id) override
    {
        switches << id;
        if (id == refuse)
            throw EValidationError(QStringLiteral("Você não tem acesso à empresa %1.").arg(id));
    }
    void IniciarPinger() override { ++pingers; }
    // Fails at a later point than refuse does: by then TrocarEmpresa has accepted the company.
    void EmpresaCarregada(const QString &id) override
    {
        if (id == failLoad)
            throw EError(QStringLiteral("falha ao abrir a empresa"));
    }
};

// Counts the company-change announcements.
struct EmpresaAlteradaSpy : QObject
{
    int count = 0;
    EmpresaAlteradaSpy()
    {
        TNotificationService::Instance().Subscribe(MsgEmpresaAlterada, this, &EmpresaAlteradaSpy::on);
    }
    void on(QObject *) { ++count; }
};

class AutenticacaoTest : public ::testing::Test
{
protected:
    // The user has no full access and holds rights to A and then B, with nothing remembered, so
    // the start company is A unless a test replaces the data.
    void SetUp() override
    {
        params.SetAppDataRoot(dir.path(), QStringLiteral("orbenta"));
        params.SetSecretStore(std::make_shared<FakeKeyring>());
        // Each backend made here works on the same table, so a row written through one is seen by
        // the next.
        params.SetRemoteBackendFactory([this] { return std::make_unique<MemoryBackend>(table); });
        RegisterCoreSettings(params);
        params.SetUserID(QStringLiteral("U1"));
        servidor.dados = dados(false, {{"A", Comercial}, {"B", Comercial}}, {Alfa, Beta});
    }

    // Holds a reference to the rows and only appends: a setting written twice leaves two rows, in
    // the order of writing.
    struct MemoryBackend : IParamBackend
    {
        std::vector<TParamRow> &rows;
        explicit MemoryBackend(std::vector<TParamRow> &r) : rows(r) {}
        std::vector<TParamRow> Load() override { return rows; }
        void Apply(const TParamRow &row) override { rows.push_back(row); }
        bool HasCompanyField() const override { return true; }
        bool HasUserField() const override { return true; }
    };

    // The folder and the table come before params because members are destroyed in reverse order,
    // and a backend still held by params refers to the table.
    QTemporaryDir dir;
    std::vector<TParamRow> table;
    TParamManager params;
    FakeServidor servidor;
};

} // namespace

TEST_F(AutenticacaoTest, ModuleCheckStartsThePingerOnceAndSwitchesToTheStartCompany)
{
    TAutenticacao auth(servidor, params, Comercial);
    auth.VerificarAutorizacaoModulo();
    EXPECT_EQ(servidor.pingers, 1);
    EXPECT_EQ(servidor.switches, QStringList{"A"});
    EXPECT_EQ(params.CompanyID(), QStringLiteral("A"));
    EXPECT_EQ(params.GetParamValue(QStringLiteral("EmpresaID")).toString(), QStringLiteral("A"));
    EXPECT_EQ(params.GetParamValue(QStringLiteral("EmpresaInicial")).toString(), QStringLiteral("A"));
    EXPECT_EQ(auth.EmpresaNome(), QStringLiteral("Alfa FM"));
    EXPECT_TRUE(auth.VerificarAutorizacao(Comercial));
    EXPECT_FALSE(auth.VerificarAutorizacao(99));

    auth.VerificarAutorizacaoModulo();
    EXPECT_EQ(servidor.pingers, 1);
}

TEST_F(AutenticacaoTest, NoModuleRightOrNoCompanyIsRefusedWithTheLoginMessage)
{
    // The first user has a right, but to module 8; the second has the right module and no company.
    // Neither leaves a start company to choose.
    for (const TDadosUsuario &d : {dados(false, {{"A", 8}}, {Alfa}), dados(false, {{"A", Comercial}}, {})}) {
        servidor.dados = d;
        TAutenticacao auth(servidor, params, Comercial);
        try {
            auth.VerificarAutorizacaoModulo();
            ADD_FAILURE() << "accepted";
        } catch (const EValidationError &e) {
            EXPECT_EQ(e.message(), QStringLiteral("Usuário ou senha inválidos!"));
        }
        // The fake is shared by both rounds and its counters are not reset, so zero here covers
        // the earlier round too.
        EXPECT_EQ(servidor.pingers, 0);
        EXPECT_TRUE(servidor.switches.isEmpty());
    }
}

TEST_F(AutenticacaoTest, RefusedSwitchLeavesCompanySettingsAndFrameRateAsTheyWere)
{
    TAutenticacao auth(servidor, params, Comercial);
    auth.VerificarAutorizacaoModulo();
    // Differs from the 1 that B's setting gives at the end, so a frame rate read too early would
    // show.
    TTimeFormat::DefinirUnidadesPorSegundo(30);
    servidor.refuse = QStringLiteral("B");
    // Subscribed after the module check, so nothing announced by the start switch is counted.
    EmpresaAlteradaSpy spy;

    EXPECT_THROW(auth.TrocarEmpresa(QStringLiteral("B")), EValidationError);
    EXPECT_EQ(servidor.switches, (QStringList{"A", "B"}));
    EXPECT_EQ(params.CompanyID(), QStringLiteral("A"));
    EXPECT_EQ(params.GetParamValue(QStringLiteral("EmpresaID")).toString(), QStringLiteral("A"));
    EXPECT_EQ(params.GetParamValue(QStringLiteral("EmpresaInicial")).toString(), QStringLiteral("A"));
    EXPECT_EQ(TTimeFormat::FramesPorSegundo(), 30);

    // A company not offered to the user never reaches the server.
    try {
        auth.TrocarEmpresa(QStringLiteral("Z"));
        ADD_FAILURE() << "accepted";
    } catch (const EValidationError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Empresa inválida!"));
    }
    EXPECT_EQ(servidor.switches.size(), 2);

    EXPECT_EQ(spy.count, 0);

    // The server agreed but the company's data failed to load here: the server goes back too.
    servidor.refuse.clear();
    servidor.failLoad = QStringLiteral("B");
    EXPECT_THROW(auth.TrocarEmpresa(QStringLiteral("B")), EError);
    // In order: A at the start, B refused, B accepted but not loaded here, and A again to take the
    // server back.
    EXPECT_EQ(servidor.switches, (QStringList{"A", "B", "B", "A"}));
    EXPECT_EQ(params.CompanyID(), QStringLiteral("A"));
    EXPECT_EQ(spy.count, 0);

    servidor.failLoad.clear();
    auth.TrocarEmpresa(QStringLiteral("B"));
    EXPECT_EQ(params.CompanyID(), QStringLiteral("B"));
    EXPECT_EQ(TTimeFormat::FramesPorSegundo(), 1); // the company's setting, read at the switch
    EXPECT_EQ(spy.count, 1);
}
