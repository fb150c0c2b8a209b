/*
 * Runs the REST client and the page reader against a local HTTP server to fix which answers are
 * returned and which raise. Each server test installs its handlers, starts the server and then
 * sends a request built from the server's own address. For tokens, a counting authentication and a
 * clock held by the test show when a renewal happens. The logging test starts the process-wide
 * log, sends one request and ends the log before reading its file.
 */
#include "FakeHttpServer.h"

#include "base/Exceptions.h"
#include "core/InternetUtils.h"
#include "core/Logging.h"
#include "core/RestClient.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <QJsonArray>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QMutex>
#include <QStringList>

#include <atomic>

namespace {

// One status code and whether it must raise. The name becomes part of the test name, so it has to
// be unique and made of letters, digits or underscores.
struct CodeCase
{
    const char *name;
    int code;
    bool raises;
};
// GoogleTest finds this by argument-dependent lookup and prints the row's name instead of its raw
// bytes.
[[maybe_unused]] void PrintTo(const CodeCase &row, std::ostream *os)
{
    *os << row.name;
}

class RestCodes : public ::testing::TestWithParam<CodeCase>
{};

// 200, 201 and 422 come back as responses, while 400, 404 and 500 raise ERestHttpError. The error
// body stays readable either way: through json() for a 422, through the exception's body() for the
// codes that raise.
TEST_P(RestCodes, ErrorRule)
{
    FakeHttpServer http;
    const int code = GetParam().code;
    // The handler runs on a server thread and takes its own copy of the code.
    http.server.Post("/api", [code](const httplib::Request &, httplib::Response &res) {
        res.status = code;
        res.set_content(R"({"errors":["campo inválido"]})", "application/json");
    });
    http.start();
    auto client = TRestClientConfigurador::NovoRestClient();
    TRestRequest request;
    request.method = TRestMethod::Post;
    request.url = http.url("/api");
    request.body = "{}";
    if (!GetParam().raises) {
        const TRestResponse response = client->execute(request);
        EXPECT_EQ(response.code, code);
        EXPECT_EQ(response.json().object().value("errors").toArray().at(0).toString(),
                  QStringLiteral("campo inválido"));
        return;
    }
    try {
        client->execute(request);
        FAIL() << "no exception";
    } catch (const ERestHttpError &e) {
        EXPECT_EQ(e.code(), code);
        EXPECT_TRUE(e.body().contains("errors"));
    }
}

INSTANTIATE_TEST_SUITE_P(Http, RestCodes,
                         ::testing::Values(CodeCase{"Ok200", 200, false}, CodeCase{"Created201", 201, false},
                                           CodeCase{"Unprocessable422", 422, false},
                                           CodeCase{"BadRequest400", 400, true}, CodeCase{"NotFound404", 404, true},
                                           CodeCase{"ServerError500", 500, true}),
                         [](const ::testing::TestParamInfo<CodeCase> &row) { return std::string(row.param.name); });

// A 407 raises EValidationError with advice for the user instead of the general HTTP error,
// whether it comes from the addressed server or from a configured proxy.
TEST(RestClient, ProxyRefusalGivesTheTwoLineMessage)
{
    FakeHttpServer http;
    http.server.Get(".*", [](const httplib::Request &, httplib::Response &res) {
        res.status = 407;
        res.set_header("Proxy-Authenticate", "Basic realm=\"proxy\"");
    });
    http.start();
    auto client = TRestClientConfigurador::NovoRestClient();
    // No method is set, so the request relies on GET being the default to match the handler.
    TRestRequest request;
    request.url = http.url("/");
    try {
        client->execute(request);
        FAIL() << "no exception";
    } catch (const EValidationError &e) {
        EXPECT_EQ(e.message(),
                  QStringLiteral("Falha na autenticação do proxy.|Certifique-se que as configurações de usuário e "
                                 "senha do proxy estão corretas nas configurações do sistema.\r\n"
                                 "Se o problema persistir, contate nossa equipe de suporte"));
    }
    // The same through a proxy that refuses the credentials it was given.
    request.url = QStringLiteral("http://servico.invalid/x");
    // Names under .invalid do not resolve, so the request can get an answer only through the
    // proxy. That proxy is the same server, whose ".*" route again answers 407.
    client->setProxy(http.url(), QStringLiteral("usuario"), QStringLiteral("senha"));
    EXPECT_THROW(client->execute(request), EValidationError);
}

TEST(RestClient, NoAnswerAndOversizedAnswerRaise)
{
    FakeHttpServer http;
    http.server.Get("/big", [](const httplib::Request &, httplib::Response &res) {
        res.set_content(std::string(4096, 'x'), "text/plain");
    });
    http.start();
    TRestClientOrbenta client;
    // The answer is 4096 bytes, four times this limit.
    client.setMaxResponseBytes(1024);
    TRestRequest request;
    request.url = http.url("/big");
    try {
        client.execute(request);
        FAIL();
    } catch (const ERestError &e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("A resposta de ")));
    }
    // Nothing is expected to listen on port 1, so there is no HTTP status at all and the error is
    // an ERestError.
    request.url = QStringLiteral("http://127.0.0.1:1/");
    EXPECT_THROW(client.execute(request), ERestError);
    // A URL that is not HTTP has to be refused, not read from disk.
    request.url = QStringLiteral("file:///etc/passwd");
    EXPECT_THROW(client.execute(request), ERestError);
}

// The REST log goes to the program's log file (at debug level), never bodies or credentials.
TEST(RestClient, LogsNeitherBodiesNorCredentials)
{
    FakeHttpServer http;
    http.server.Post("/users", [](const httplib::Request &, httplib::Response &res) {
        res.set_content(R"({"cpf":"12345678909"})", "application/json");
    });
    http.start();
    QTemporaryDir dir;
    {
        // The inner block closes the file, so its settings are on disk before the log reads them.
        QFile sic(dir.filePath(QStringLiteral("log.sic")));
        ASSERT_TRUE(sic.open(QIODevice::WriteOnly));
        sic.write("enabled = true\nlevel = debug\nfile = rest.log\n");
    }
    ASSERT_TRUE(TLog::Instance().Iniciar(dir.filePath(QStringLiteral("orbenta")), dir.filePath(QStringLiteral("cfg"))));
    auto client = TRestClientConfigurador::NovoRestClient();
    TRestRequest request;
    request.method = TRestMethod::Post;
    // An escaped "=" in the query is logged as it stands.
    request.url = http.url("/users?filtro=a%3Db");
    request.authorization = QStringLiteral("Bearer token-secreto");
    request.body = R"({"senha":"corpo-secreto"})";
    client->execute(request);
    // The log has to be ended before its file is read, and this also stops it for the tests that
    // follow.
    TLog::Instance().Finalizar();

    QFile logFile(dir.filePath(QStringLiteral("rest.log")));
    ASSERT_TRUE(logFile.open(QIODevice::ReadOnly));
    const QString all = QString::fromUtf8(logFile.readAll());
    EXPECT_TRUE(all.contains(QStringLiteral("[RestClient] Request Method: POST\r\nURL: ")
                             + http.url("/users?filtro=a%3Db") + "\r\n"))
        << all.toStdString();
    EXPECT_TRUE(all.contains(QStringLiteral("Connect Timeout: 60000\r\nSend Timeout: 300000\r\n")));
    EXPECT_TRUE(all.contains(QStringLiteral("Content: [CONTEÚDO PROTEGIDO/BINÁRIO]")));
    // The answer is logged by size alone: the JSON text with the 11-digit number is 21 bytes long.
    EXPECT_TRUE(all.contains(QStringLiteral("[RestClient] LogResponse Code: 200 \r\nContent: <21 bytes>")));
    for (const char *secret : {"token-secreto", "corpo-secreto", "12345678909"})
        EXPECT_FALSE(all.contains(QLatin1String(secret))) << secret;
}

// An authentication whose service hands out "t1", "t2" ... and a clock the test moves.
class CountingAuth : public TBaseAutenticacaoREST
{
public:
    // The clock reads through the pointer at each call, so the test can move time by changing its
    // variable, which must outlive this object.
    explicit CountingAuth(QDateTime *now) : TBaseAutenticacaoREST([now] { return *now; }) {}
    int calls = 0;

protected:
    // The counter rises before it is used, so the first token is "t1" and calls equals the number
    // in the latest one.
    TToken ObterToken() override { return TToken{{}, {}, QStringLiteral("t%1").arg(++calls), {}}; }
};

// A 401 makes the client fetch a new token and repeat the request once; a second 401 is raised to
// the caller.
TEST(RestClient, RefusedTokenIsRenewedAndTheRequestRepeatedOnce)
{
    FakeHttpServer http;
    std::atomic_int requests = 0;
    std::atomic_bool acceptAny = true;
    http.server.Get("/dados", [&](const httplib::Request &req, httplib::Response &res) {
        ++requests;
        // While acceptAny is true, just "t2" is accepted; once it is false, every token gets a
        // 401.
        const bool ok = acceptAny ? req.get_header_value("Authorization") == "t2" : false;
        res.status = ok ? 200 : 401;
        res.set_content(ok ? "{}" : "", "application/json");
    });
    http.start();
    QDateTime now = QDateTime(QDate(2024, 3, 1), QTime(10, 0), Qt::UTC);
    auto client = TRestClientConfigurador::NovoRestClient();
    auto auth = std::make_unique<CountingAuth>(&now);
    // The plain pointer is taken before ownership moves to the client, and stays usable as long as
    // the client keeps the object.
    CountingAuth *counting = auth.get();
    client->setAutenticacao(std::move(auth));

    EXPECT_EQ(client->execute(client->ResourceAutenticado(http.url("/dados"))).code, 200);
    // "t1" was fetched for the request and refused, then "t2" was fetched and accepted: two
    // tokens, two requests.
    EXPECT_EQ(counting->calls, 2);
    EXPECT_EQ(requests, 2);

    // A valid token is kept; one older than 60 seconds is renewed before the request.
    now = now.addSecs(60);
    EXPECT_EQ(client->ResourceAutenticado(http.url("/dados")).authorization, QStringLiteral("t2"));
    now = now.addSecs(1);
    EXPECT_EQ(client->ResourceAutenticado(http.url("/dados")).authorization, QStringLiteral("t3"));

    // A service that refuses every token: one renewal, one repetition, then the error.
    acceptAny = false;
    requests = 0;
    try {
        client->execute(client->ResourceAutenticado(http.url("/dados")));
        FAIL();
    } catch (const ERestHttpError &e) {
        EXPECT_EQ(e.code(), 401);
    }
    // The request went out with "t3" and once more with its replacement, then stopped.
    EXPECT_EQ(requests, 2);
}

// Covers a page decoded as a whole, a followed redirect, an address without a handler and a page
// over the size limit.
TEST(InternetUtils, ContentIsDecodedWholeAndFailuresNamed)
{
    FakeHttpServer http;
    // "ç" is two bytes: put its first byte at position 1023, the second at 1024.
    std::string body(1023, 'a');
    // Decoding the answer in separate blocks of 1024 bytes would cut the letter in half and spoil
    // both parts.
    body.append("çfim");
    http.server.Get("/pagina", [&](const httplib::Request &, httplib::Response &res) {
        res.set_content(body, "text/html; charset=utf-8");
    });
    http.server.Get("/antiga", [](const httplib::Request &, httplib::Response &res) { res.set_redirect("/pagina"); });
    http.start();
    const QString expected = QString(1023, QLatin1Char('a')) + QStringLiteral("çfim");
    EXPECT_EQ(TInternetUtils::ObterConteudoURL(http.url("/pagina")), expected);
    EXPECT_EQ(TInternetUtils::ObterConteudoURL(http.url("/antiga")), expected);
    try {
        TInternetUtils::ObterConteudoURL(http.url("/nada"));
        FAIL();
    } catch (const EExpectedError &e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Não foi possível abrir URL ") + http.url("/nada")));
    }
    // The page is 1028 bytes (1023 and the 5 of "çfim"), well over the 100 given here.
    const auto small = TInternetUtils::novaConexao(100);
    EXPECT_THROW(small->ObterConteudoURL(http.url("/pagina")), EExpectedError);
}

} // namespace
