/*
 * Checks how a user and company become a JSON payload, how that payload is sent, and what a failed
 * send writes to the log. The payload tests start from the sample records of usuario() and
 * empresa() and parse the result back into objects. The sending tests run against a local HTTP
 * server: start() installs its handlers and fills the config, so it has to come before a send. The
 * handlers store what arrives in a shared Captured record, which the tests read after the send has
 * finished.
 */
#include "FakeHttpServer.h"

#include "base/Exceptions.h"
#include "base/Guid.h"
#include "core/IntercomRegistration.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QTimeZone>
#include <QVariantMap>

namespace {

// A named zone keeps the expected UTC times independent of the zone of the machine that runs the
// tests.
QTimeZone saoPaulo()
{
    return QTimeZone(QByteArrayLiteral("America/Sao_Paulo"));
}

// The values are deliberately untidy (mixed case, outer blanks, punctuation), so the payload test
// can see each of them being normalised.
TIntercomUsuario usuario()
{
    return TIntercomUsuario{QStringLiteral("17"), QStringLiteral("ANA maria de souza"),
                            QStringLiteral(" Ana.Souza@Radio.com.br "), QStringLiteral("(47) 99999-9999")};
}

// With a blank station the company is identified by installation prefix and id; a filled one
// replaces that identifier. The registration time is late on the last day of a month, so its UTC
// form falls in the next month.
TIntercomEmpresa empresa(const QString &station = {})
{
    return TIntercomEmpresa{QStringLiteral("3"), QStringLiteral("Rádio Sul"), station,
                            QDateTime(QDate(2020, 1, 31), QTime(22, 30, 0, 5), saoPaulo())};
}

// A refused user comes back as an empty object, so tests about refusal call MontarUsuario directly
// and look at the optional. The prefix is in capitals to show that it gets lowered.
QJsonObject build(const TIntercomUsuario &u, const TIntercomEmpresa &e, int modulo = 2)
{
    const auto json = TIntegradorIntercom::MontarUsuario(u, e, modulo, QStringLiteral("{ABC}"),
                                                         QDateTime(QDate(2024, 3, 1), QTime(9, 15, 7, 42), saoPaulo()));
    return json ? QJsonDocument::fromJson(*json).object() : QJsonObject();
}

TEST(IntercomPayload, UserAndCompanyObjects)
{
    const QJsonObject user = build(usuario(), empresa());
    // Prefix and user id are joined and lowered: "{ABC}" and "17" give "{abc}17".
    EXPECT_EQ(user.value("user_id").toString(), QStringLiteral("{abc}17"));
    EXPECT_EQ(user.value("name").toString(), QStringLiteral("Ana Maria De Souza"));
    EXPECT_EQ(user.value("email").toString(), QStringLiteral("ana.souza@radio.com.br"));
    // Punctuation goes and the country code is put in front: (47) 99999-9999 becomes +55 followed
    // by 47999999999.
    EXPECT_EQ(user.value("phone").toString(), QStringLiteral("+5547999999999"));
    EXPECT_TRUE(user.value("update_last_request_at").toBool());
    EXPECT_TRUE(user.value("new_session").toBool());
    // São Paulo is UTC-3 in March 2024 and UTC-2 (summer time) in January 2020; milliseconds are written without padding.
    EXPECT_EQ(user.value("custom_attributes").toObject().value("nevra_comercial").toString(),
              QStringLiteral("2024-03-01T12:15:07.42Z"));
    const QJsonObject company = user.value("companies").toArray().at(0).toObject();
    EXPECT_EQ(company.value("company_id").toString(), QStringLiteral("{abc}3"));
    EXPECT_EQ(company.value("name").toString(), QStringLiteral("Rádio Sul"));
    // The expected time is three hours ahead of the local 22:30, which moves the date to 1
    // February; the 5 milliseconds appear as ".5".
    EXPECT_EQ(company.value("remote_created_at").toString(), QStringLiteral("2020-02-01T01:30:00.5Z"));

    // The station is trimmed and used without the installation prefix.
    TIntercomEmpresa semPessoa = empresa(QStringLiteral(" 90210 "));
    // Without a registration date the key is left out altogether, not written as an empty value.
    semPessoa.cadastradoEm.reset();
    const QJsonObject station = build(usuario(), semPessoa).value("companies").toArray().at(0).toObject();
    EXPECT_EQ(station.value("company_id").toString(), QStringLiteral("90210"));
    EXPECT_FALSE(station.contains("remote_created_at"));

    TIntercomUsuario semCelular = usuario();
    semCelular.celular = QStringLiteral("  ");
    // A blank number must not turn into a bare "+55". toString() also gives an empty string for a
    // missing key, so this accepts either form.
    EXPECT_EQ(build(semCelular, empresa()).value("phone").toString(), QString());
}

// MontarUsuario returns no payload for a user without an e-mail or for the support address, whose
// capitals make no difference. The current time will do here because no date is compared.
TEST(IntercomPayload, UsersNeverRegisteredAndModules)
{
    TIntercomUsuario semEmail = usuario();
    semEmail.email.reset();
    EXPECT_FALSE(TIntegradorIntercom::MontarUsuario(semEmail, empresa(), 1, "p", QDateTime::currentDateTime()));
    TIntercomUsuario suporte = usuario();
    suporte.email = QStringLiteral("SUPORTE@orbenta.com.br");
    EXPECT_FALSE(TIntegradorIntercom::MontarUsuario(suporte, empresa(), 1, "p", QDateTime::currentDateTime()));

    EXPECT_EQ(TIntegradorIntercom::ChaveModulo(1), QStringLiteral("nevra_musical"));
    EXPECT_EQ(TIntegradorIntercom::ChaveModulo(8), QStringLiteral("nevra_admin"));
    // Modules run from 1 to 8, so 0 and 9 are the nearest values outside. ADD_FAILURE does not
    // return, which lets the loop go on to the second value after a failure.
    for (int bad : {0, 9}) {
        try {
            TIntegradorIntercom::ChaveModulo(bad);
            ADD_FAILURE();
        } catch (const EError &e) {
            EXPECT_EQ(e.message(), QStringLiteral("Modulo não identificado, revise integração com Intercom"));
        }
    }
}

// The map stands in for the settings store. The first call finds no value, makes a GUID and saves
// it under "IntercomID"; the second has to read that one back, since a new prefix would change the
// identifiers built from it.
TEST(IntercomPayload, InstallationPrefixIsMadeOnceAndKept)
{
    QVariantMap store;
    const TSettingsSource source = [&store](const QString &k) { return store.value(k); };
    const TSettingsSink sink = [&store](const QString &k, const QVariant &v) { store.insert(k, v); };
    const QString first = TIntercomHelper::Prefixo(source, sink);
    EXPECT_TRUE(Guid::isValid(first));
    EXPECT_EQ(store.value("IntercomID").toString(), first);
    EXPECT_EQ(TIntercomHelper::Prefixo(source, sink), first);
}

// The handlers run on the server's threads and lock the mutex to write. The tests read without it,
// which works because the send has returned by then.
struct Captured
{
    QMutex mutex;
    QList<QPair<std::string, std::string>> users; // authorization, body
    int ipRequests = 0;
};

// GoogleTest builds a new fixture for each test, so a changed config or a recorded request does
// not carry over to the next one.
class IntercomSend : public ::testing::Test
{
protected:
    // The handlers outlive this call, so they capture ipServiceWorks by value and reach the record
    // through the fixture. Routes are set before the server starts, and the config takes its
    // addresses afterwards.
    void start(bool ipServiceWorks)
    {
        http.server.Get("/json", [this, ipServiceWorks](const httplib::Request &, httplib::Response &res) {
            QMutexLocker lock(&captured.mutex);
            // Counted before the 503 is chosen, so a failed lookup counts as well.
            ++captured.ipRequests;
            if (!ipServiceWorks) {
                res.status = 503;
                return;
            }
            res.set_content(R"({"ip":"200.1.2.3","city":"Joinville"})", "application/json");
        });
        http.server.Post("/users", [this](const httplib::Request &req, httplib::Response &res) {
            QMutexLocker lock(&captured.mutex);
            captured.users.append({req.get_header_value("Authorization"), req.body});
            res.set_content("{}", "application/json");
        });
        http.start();
        // The client adds the paths itself: requests are expected at /users and /json, though
        // neither is named in the config.
        config.apiUrl = http.url();
        config.ipInfoUrl = http.url("/");
        config.appId = QStringLiteral("abcd1234");
        config.accessToken = QStringLiteral("token-padrao");
        // The second pair of credentials applies to companies that have a station; the first
        // serves the others.
        config.unificadoAppId = QStringLiteral("wxyz9876");
        config.unificadoAccessToken = QStringLiteral("token-unificado");
    }

    FakeHttpServer http;
    Captured captured;
    TIntercomConfig config;
};

TEST_F(IntercomSend, StationCompanyGoesToTheUnifiedWorkspaceWithTheExternalIp)
{
    start(true);
    // Taking the value straight from the optional is valid because the sample user has an
    // acceptable e-mail.
    const QByteArray json = *TIntegradorIntercom::MontarUsuario(usuario(), empresa(QStringLiteral("90210")), 2,
                                                                QStringLiteral("p"), QDateTime::currentDateTime());
    QFuture<bool> future = TIntercomRESTClient::instance().RegistrarUsuario(json, config);
    // The send runs in the background, so the record may be read only after this wait.
    future.waitForFinished();
    EXPECT_TRUE(future.result());
    ASSERT_EQ(captured.users.size(), 1);
    EXPECT_EQ(captured.users[0].first, "Bearer token-unificado");
    const QJsonObject sent = QJsonDocument::fromJson(QByteArray::fromStdString(captured.users[0].second)).object();
    // The payload was built without an address; this one comes from the /json answer and is added
    // while sending.
    EXPECT_EQ(sent.value("last_seen_ip").toString(), QStringLiteral("200.1.2.3"));
    EXPECT_EQ(sent.value("user_id").toString(), QStringLiteral("p17"));

    const QByteArray plain =
        *TIntegradorIntercom::MontarUsuario(usuario(), empresa(), 2, QStringLiteral("p"), QDateTime::currentDateTime());
    // Enviar does the same work synchronously, so there is no future to wait for. Without a
    // station the default token is used.
    EXPECT_TRUE(TIntercomRESTClient::Enviar(plain, config));
    ASSERT_EQ(captured.users.size(), 2);
    EXPECT_EQ(captured.users[1].first, "Bearer token-padrao");
}

// The address lookup is optional: after a 503 the user is still posted, with an empty
// last_seen_ip. The contains() check is needed because toString() would give an empty string for a
// missing key too.
TEST_F(IntercomSend, UnreachableIpServiceStillRegisters)
{
    start(false);
    const QByteArray json =
        *TIntegradorIntercom::MontarUsuario(usuario(), empresa(), 2, QStringLiteral("p"), QDateTime::currentDateTime());
    EXPECT_TRUE(TIntercomRESTClient::Enviar(json, config));
    ASSERT_EQ(captured.users.size(), 1);
    const QJsonObject sent = QJsonDocument::fromJson(QByteArray::fromStdString(captured.users[0].second)).object();
    EXPECT_TRUE(sent.contains("last_seen_ip"));
    EXPECT_EQ(sent.value("last_seen_ip").toString(), QString());
}

TEST_F(IntercomSend, NothingLeavesWithoutCredentialsOrOnBadJson)
{
    start(true);
    const QByteArray json =
        *TIntegradorIntercom::MontarUsuario(usuario(), empresa(), 2, QStringLiteral("p"), QDateTime::currentDateTime());
    config.accessToken.clear();
    EXPECT_FALSE(TIntercomRESTClient::Enviar(json, config));
    EXPECT_FALSE(TIntercomRESTClient::Enviar("{not json", config));
    // Neither the user nor the address lookup reached the server, so the refusal comes before the
    // first request.
    EXPECT_TRUE(captured.users.isEmpty());
    EXPECT_EQ(captured.ipRequests, 0);

    // Defaults: the service's addresses are set, the credentials are not, the tokens are secret.
    const TIntercomConfig defaults = TIntercomConfig::fromSettings([](const QString &key) {
        // Answers each key with its declared default, as if nothing had been saved; an undeclared
        // key gives an invalid QVariant.
        for (const TSettingDeclaration &d : TIntegradorIntercom::declaracoes()) {
            if (d.key == key)
                return d.defaultValue;
        }
        return QVariant();
    });
    EXPECT_TRUE(defaults.appId.isEmpty());
    EXPECT_TRUE(defaults.accessToken.isEmpty());
    EXPECT_FALSE(TIntercomRESTClient::Enviar(json, defaults));
    // The comparison works in both directions: a key ending in "AccessToken" must be marked
    // secret, and any other key must not be.
    for (const TSettingDeclaration &d : TIntegradorIntercom::declaracoes())
        EXPECT_EQ(d.secret, d.key.endsWith(QLatin1String("AccessToken"))) << qPrintable(d.key);
}

} // namespace

// Personal values are masked while the identifiers and company data stay, so the logged text is
// still a JSON object with the same structure.
TEST(IntercomPayload, AFailedSendLogsTheBodyWithoutThePersonsData)
{
    QByteArray json = *TIntegradorIntercom::MontarUsuario(usuario(), empresa(), 2, QStringLiteral("p"),
                                                          QDateTime(QDate(2024, 3, 1), QTime(9, 15), saoPaulo()));
    QJsonObject user = QJsonDocument::fromJson(json).object();
    // MontarUsuario does not supply the address, so it is inserted here to have it masked too.
    user.insert(QStringLiteral("last_seen_ip"), QStringLiteral("200.1.2.3"));
    json = QJsonDocument(user).toJson(QJsonDocument::Compact);

    const QString log = TIntercomRESTClient::CorpoParaLog(json);
    // Fragments are searched without regard to case, so a partly masked or recased name, e-mail or
    // phone would still be found.
    for (const char *pessoal : {"ANA", "Ana", "ana.souza", "99999", "200.1.2.3"})
        EXPECT_FALSE(log.contains(QString::fromLatin1(pessoal), Qt::CaseInsensitive))
            << pessoal << " in " << log.toStdString();
    const QJsonObject registrado = QJsonDocument::fromJson(log.toUtf8()).object();
    EXPECT_EQ(registrado.value("user_id").toString(), QStringLiteral("p17"));
    EXPECT_EQ(registrado.value("email").toString(), QStringLiteral("***"));
    const QJsonObject company = registrado.value("companies").toArray().at(0).toObject();
    EXPECT_EQ(company.value("name").toString(), QStringLiteral("Rádio Sul"));
    EXPECT_EQ(company.value("remote_created_at").toString(), QStringLiteral("2020-02-01T01:30:00.5Z"));
    // A body that cannot be parsed cannot be masked field by field, so its text must not appear in
    // the log at all.
    EXPECT_FALSE(TIntercomRESTClient::CorpoParaLog("{not json").contains(u"not json"));
}
