/*
 * Sends web-service requests through libcurl and turns the outcome into a response or an
 * exception. ResourceAutenticado builds a request with a valid token, and execute passes it to
 * perform, which sets up curl, collects the body through writeBody and raises ERestError when no
 * usable answer came. For an error code, execute lets the handler raise, renew the token in the
 * request or ask for one repetition, and what remains an error becomes ERestHttpError. The request
 * is thus shared between execute and the handler, while the token and its refused mark live in the
 * authentication object.
 */
#include "core/RestClient.h"

#include "core/Curl.h"
#include "core/Logging.h"

#include <QFileInfo>

ERestHttpError::ERestHttpError(int code, QByteArray body, const QString &message)
    : EExpectedError(message), m_code(code), m_body(std::move(body))
{}

TBaseAutenticacaoREST::TBaseAutenticacaoREST(TClock clock)
    : m_clock(clock ? std::move(clock) : TClock([] { return QDateTime::currentDateTimeUtc(); }))
{}

bool TBaseAutenticacaoREST::TokenInvalido() const
{
    // A token made at 12:00:00 is still valid at 12:01:00 (60 is not above 60) and invalid one
    // second later. The isValid test is needed because secsTo gives 0 for an invalid date, which
    // would look fresh.
    return m_recusado || m_token.Token.isEmpty() || !m_token.Criacao.isValid()
           || m_token.Criacao.secsTo(m_clock()) > 60;
}

void TBaseAutenticacaoREST::GerarToken()
{
    // If ObterToken raises, the old token and its refused mark stay as they were. The creation
    // time is overwritten from the own clock, so the age is measured against the same clock that
    // set it.
    m_token = ObterToken();
    m_token.Criacao = m_clock();
    m_recusado = false;
}

namespace {

const char *methodName(TRestMethod method)
{
    switch (method) {
    case TRestMethod::Get: return "GET";
    case TRestMethod::Post: return "POST";
    case TRestMethod::Put: return "PUT";
    case TRestMethod::Patch: return "PATCH";
    case TRestMethod::Delete: return "DELETE";
    }
    return "GET";
}

// Handed to writeBody through curl's user pointer, so it must live until curl_easy_perform
// returns.
struct Sink
{
    TRestResponse *response;
    qint64 max;
    bool overflow = false;
};

size_t writeBody(char *data, size_t size, size_t count, void *user)
{
    auto *sink = static_cast<Sink *>(user);
    const size_t bytes = size * count;
    // Curl delivers the body in pieces, and each is checked before it is appended, so the body
    // never exceeds the cap. With a cap of 10 and 8 bytes held, a piece of 2 fits, while one of 3
    // is refused whole and ends the transfer.
    if (sink->response->body.size() + qint64(bytes) > sink->max) {
        sink->overflow = true;
        return 0; // makes curl stop with CURLE_WRITE_ERROR
    }
    sink->response->body.append(data, qsizetype(bytes));
    return bytes;
}

} // namespace

// A new client already renews refused tokens; setErrorHandler replaces that behaviour, and an
// empty handler turns it off.
TRestClientOrbenta::TRestClientOrbenta() : m_onError(&TRestClientOrbenta::tokenRetryHandler) {}

TRestClientOrbenta::~TRestClientOrbenta() = default;

void TRestClientOrbenta::setAutenticacao(std::unique_ptr<TBaseAutenticacaoREST> autenticacao)
{
    m_autenticacao = std::move(autenticacao);
}

void TRestClientOrbenta::setTimeouts(int connectMs, int sendMs, int receiveMs)
{
    m_connectMs = connectMs;
    m_sendMs = sendMs;
    m_receiveMs = receiveMs;
}

void TRestClientOrbenta::setProxy(const QString &url, const QString &user, const QString &password)
{
    m_proxy = url;
    m_proxyUser = user;
    m_proxyPassword = password;
}

TRestRequest TRestClientOrbenta::ResourceAutenticado(const QString &url)
{
    TRestRequest request;
    request.url = url;
    if (m_autenticacao) {
        if (m_autenticacao->TokenInvalido())
            m_autenticacao->GerarToken();
        // The token is copied into the request, so a later renewal does not reach requests already
        // built; only the retry handler updates the one in progress.
        request.authorization = m_autenticacao->Token().Token;
    }
    return request;
}

void TRestClientOrbenta::tokenRetryHandler(TRestClientOrbenta &client, TRestRequest &request,
                                           const TRestResponse &response, bool &retry)
{
    TBaseAutenticacaoREST *auth = client.Autenticacao();
    // Leaving retry untouched lets execute raise the error, as for a 500, or for a 401 without an
    // authentication object.
    if (!auth || !TBaseAutenticacaoREST::FalhaAutenticacao(response.code))
        return;
    // The token the service refused is not offered again.
    auth->Invalidar();
    // The mark is set first: should the renewal raise, the old token still counts as invalid and
    // the next ResourceAutenticado asks for a new one.
    auth->GerarToken();
    request.authorization = auth->Token().Token;
    retry = true;
}

void TRestClientOrbenta::logRequest(const TRestRequest &request) const
{
    // Request bodies never reach the log: they may hold personal data or keys.
    TLog::Instance().LogDebug(
        QStringLiteral("[RestClient] Request Method: %1\r\nURL: %2\r\nAcceptTypes: %3\r\n"
                       "ContentTypes: %4\r\nAcceptedLanguages: %5\r\nConnect Timeout: %6\r\n"
                       "Send Timeout: %7\r\nReceive Timeout: %8\r\nProxy Credentials Informed: %9\r\n"
                       "Async: False\r\nContent: [CONTEÚDO PROTEGIDO/BINÁRIO]")
            // One call for every value: a chained arg() would read a "%3D" of the URL as a
            // place marker of the next value.
            .arg(QString::fromLatin1(methodName(request.method)), request.url, request.accept, request.contentType,
                 request.acceptLanguage, QString::number(m_connectMs), QString::number(m_sendMs),
                 QString::number(m_receiveMs),
                 m_proxyUser.isEmpty() ? QStringLiteral("False") : QStringLiteral("True")));
}

TRestResponse TRestClientOrbenta::perform(const TRestRequest &request)
{
    TCurlEasy curl;
    CURL *h = curl.handle();
    TRestResponse response;
    Sink sink{&response, m_maxBytes};
    const QByteArray url = request.url.toUtf8();
    curl_easy_setopt(h, CURLOPT_URL, url.constData());
    // Curl also speaks schemes such as file and ftp; with this list a URL of that kind fails
    // instead of being opened.
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, methodName(request.method));
    if (request.method == TRestMethod::Get) {
        curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
        // A null name undoes the line above, so curl uses its own GET.
        curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, static_cast<char *>(nullptr));
    } else {
        // Setting a body makes curl prepare a POST, and the custom name above replaces the verb
        // for PUT, PATCH and DELETE. Curl does not copy this buffer, so request.body must stay
        // unchanged until the transfer ends. The explicit size lets a body contain zero bytes.
        curl_easy_setopt(h, CURLOPT_POSTFIELDS, request.body.constData());
        curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(request.body.size()));
    }
    if (m_followRedirects) {
        curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(h, CURLOPT_MAXREDIRS, 5L);
        curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    }
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, long(m_connectMs));
    if (m_totalMs > 0)
        curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, long(m_totalMs));
    // Send and receive time-outs: a transfer that stalls (under one byte a second) for that long ends.
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
    // Curl has one stall limit for both directions, in whole seconds, so the larger value counts:
    // 300000 ms gives 300. Values under 1000 ms would divide to 0, which switches the check off,
    // hence the minimum of 1.
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, long(std::max(1, std::max(m_sendMs, m_receiveMs) / 1000)));
    curl_easy_setopt(h, CURLOPT_USERAGENT, "Orbenta");
    curl_easy_setopt(h, CURLOPT_ACCEPT_ENCODING, "");
    if (!m_caFile.isEmpty())
        curl_easy_setopt(h, CURLOPT_CAINFO, QFileInfo(m_caFile).absoluteFilePath().toUtf8().constData());
    if (!m_proxy.isEmpty()) {
        curl_easy_setopt(h, CURLOPT_PROXY, m_proxy.toUtf8().constData());
        if (!m_proxyUser.isEmpty()) {
            curl_easy_setopt(h, CURLOPT_PROXYUSERNAME, m_proxyUser.toUtf8().constData());
            curl_easy_setopt(h, CURLOPT_PROXYPASSWORD, m_proxyPassword.toUtf8().constData());
        }
    }
    TCurlList headers;
    if (!request.accept.isEmpty())
        headers.append("Accept: " + request.accept.toUtf8());
    // A GET sends no body here, so it gets no content type.
    if (request.method != TRestMethod::Get && !request.contentType.isEmpty())
        headers.append("Content-Type: " + request.contentType.toUtf8());
    if (!request.acceptLanguage.isEmpty())
        headers.append("Accept-Language: " + request.acceptLanguage.toUtf8());
    if (!request.authorization.isEmpty())
        headers.append("Authorization: " + request.authorization.toUtf8());
    // These are added to the headers above and do not replace them; a name used in both places is
    // in the list twice.
    for (const auto &[name, value] : request.headers)
        headers.append(name + ": " + value);
    // A name without a value removes the header curl would add itself, which can make it wait for
    // a "100 Continue" before sending a larger body.
    headers.append("Expect:");
    // Curl keeps only the pointer, so the list must outlive curl_easy_perform.
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &writeBody);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &sink);

    logRequest(request);
    const CURLcode code = curl_easy_perform(h);
    long status = 0;
    long connectStatus = 0;
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_getinfo(h, CURLINFO_HTTP_CONNECTCODE, &connectStatus);
    // When a proxy refuses the CONNECT for an https address, curl reports a failed transfer and
    // the refusal shows only in the connect code. Copying it to status lets the 407 pass the next
    // check and reach the error handler as a response.
    if (connectStatus == 407)
        status = 407; // the proxy refused the tunnel
    if (code != CURLE_OK && status != 407) {
        // Curl reports the stop by writeBody as a plain write error; the flag tells the cap from
        // other failures. An HTTP error such as 404 is no curl failure and returns as a normal
        // response.
        if (sink.overflow)
            throw ERestError(
                QStringLiteral("A resposta de %1 excede o limite de %2 bytes.").arg(request.url).arg(m_maxBytes));
        throw ERestError(QStringLiteral("Falha na comunicação com %1: %2").arg(request.url, curl.errorText(code)));
    }
    response.code = int(status);
    char *type = nullptr;
    // The pointer belongs to the curl handle, so the text is copied into the response before the
    // handle goes.
    if (curl_easy_getinfo(h, CURLINFO_CONTENT_TYPE, &type) == CURLE_OK && type)
        response.contentType = type;
    // Response bodies may carry personal data: only their size is logged.
    TLog::Instance().LogDebug(QStringLiteral("[RestClient] LogResponse Code: %1 \r\nContent: <%2 bytes>")
                                  .arg(response.code)
                                  .arg(response.body.size()));
    return response;
}

// Taken by value because the handler may change the request, as with a new token, and the
// repetition must send that changed copy.
TRestResponse TRestClientOrbenta::execute(TRestRequest request)
{
    TRestResponse response = perform(request);
    if (!isError(response.code))
        return response;
    bool retry = false;
    if (m_onError)
        m_onError(*this, request, response, retry);
    // Only one repetition: a 401 followed by 200 returns the second response, while 401 twice
    // raises with the second answer's code and body. The handler is not asked again.
    if (retry) {
        response = perform(request);
        if (!isError(response.code))
            return response;
    }
    throw ERestHttpError(
        response.code, response.body,
        QStringLiteral("O serviço respondeu com o erro HTTP %1 (%2).").arg(response.code).arg(request.url));
}

QString TRestClientConfigurador::mensagemFalhaProxy()
{
    return QStringLiteral("Falha na autenticação do proxy.|Certifique-se que as configurações de usuário e "
                          "senha do proxy estão corretas nas configurações do sistema.\r\n"
                          "Se o problema persistir, contate nossa equipe de suporte");
}

void TRestClientConfigurador::OnError(TRestClientOrbenta &client, TRestRequest &request, const TRestResponse &response,
                                      bool &retry)
{
    // Tested first because the token handler reacts only to 401 and 403, so a 407 would end as a
    // general HTTP error without the proxy advice.
    if (response.code == 407)
        throw EValidationError(mensagemFalhaProxy());
    TRestClientOrbenta::tokenRetryHandler(client, request, response, retry);
}

std::unique_ptr<TRestClientOrbenta> TRestClientConfigurador::NovoRestClient()
{
    auto client = std::make_unique<TRestClientOrbenta>();
    client->setErrorHandler(&TRestClientConfigurador::OnError);
    client->setTimeouts(60000, 300000, 300000);
    return client;
}

const QList<TSettingDeclaration> &TRestClientConfigurador::declaracoes()
{
    // Built on the first call and kept until the program ends, so callers may hold the returned
    // reference.
    static const QList<TSettingDeclaration> table = {
        // The address is the installation's to set: no service is called until it is.
        {QStringLiteral("PalistoAPIURL"), QString(), TSettingStorage::Remote, TSettingScope::Installation, false},
        {QStringLiteral("PalistoAPIKey"), QString(), TSettingStorage::Remote, TSettingScope::Company, true},
    };
    return table;
}
