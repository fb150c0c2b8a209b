#pragma once

// The one HTTP client of the program's web-service calls, on libcurl: the program's time-outs,
// a cap on what a response may hold, the proxy-authentication message, the error rule (400 and
// above raise, except 422, which the caller reads like a success) and an optional token
// authentication that renews a stale or refused token and repeats the request once.
// Logs say what was asked and how it went, never bodies or credentials.
//
//   auto client = TRestClientConfigurador::NovoRestClient();
//   TRestRequest request = client->ResourceAutenticado(url);
//   request.method = TRestMethod::Post;
//   request.body = QJsonDocument(payload).toJson(QJsonDocument::Compact);
//   const TRestResponse response = client->execute(request);

#include "base/Exceptions.h"
#include "core/SettingDeclaration.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonDocument>
#include <QList>
#include <QPair>
#include <QString>

#include <functional>
#include <memory>

enum class TRestMethod { Get, Post, Put, Patch, Delete };

struct TRestRequest
{
    TRestMethod method = TRestMethod::Get;
    QString url;
    QByteArray body;
    QString contentType = QStringLiteral("application/json");
    QString accept = QStringLiteral("application/json");
    QString acceptLanguage;
    QString authorization; // value of the "Authorization" header
    QList<QPair<QByteArray, QByteArray>> headers; // further headers, name and value
};

struct TRestResponse
{
    int code = 0;
    QByteArray body;
    QByteArray contentType;

    QString text() const { return QString::fromUtf8(body); }
    QJsonDocument json() const { return QJsonDocument::fromJson(body); }
};

// A request that did not get an answer: no connection, time-out, a response over the cap.
ORBENTA_EXCEPTION(ERestError, EExpectedError)

// An answer whose code counts as an error; it keeps the code and the body for the caller.
class ERestHttpError : public EExpectedError
{
public:
    ERestHttpError(int code, QByteArray body, const QString &message);
    int code() const { return m_code; }
    const QByteArray &body() const { return m_body; }
    QString className() const override { return QStringLiteral("ERestHttpError"); }
    [[noreturn]] void raise() const override { throw *this; }
    ERestHttpError *clone() const override { return new ERestHttpError(*this); }

private:
    int m_code;
    QByteArray m_body;
};

struct TToken
{
    QString UsuarioID;
    QString Nome;
    QString Token; // sent as the "Authorization" header
    QDateTime Criacao;
};

// Base of a token authentication: a concrete one asks its service for a token in ObterToken.
class TBaseAutenticacaoREST
{
public:
    using TClock = std::function<QDateTime()>;
    explicit TBaseAutenticacaoREST(TClock clock = {});
    virtual ~TBaseAutenticacaoREST() = default;

    const TToken &Token() const { return m_token; }
    // No token, one older than 60 seconds, or one the service refused.
    bool TokenInvalido() const;
    void GerarToken();
    void Invalidar() { m_recusado = true; }
    static bool FalhaAutenticacao(int responseCode) { return responseCode == 401 || responseCode == 403; }

protected:
    virtual TToken ObterToken() = 0;

private:
    TClock m_clock;
    TToken m_token;
    bool m_recusado = false;
};

class TRestClientOrbenta
{
public:
    // Decides what an error answer does: raise its own exception, ask for one repetition
    // (`retry`), or leave it to the client, which raises ERestHttpError.
    using TErrorHandler = std::function<void(TRestClientOrbenta &, TRestRequest &, const TRestResponse &, bool &retry)>;

    TRestClientOrbenta();
    ~TRestClientOrbenta();

    void setAutenticacao(std::unique_ptr<TBaseAutenticacaoREST> autenticacao);
    TBaseAutenticacaoREST *Autenticacao() const { return m_autenticacao.get(); }
    void setErrorHandler(TErrorHandler handler) { m_onError = std::move(handler); }

    void setTimeouts(int connectMs, int sendMs, int receiveMs);
    // The longest a whole request may take (0: no limit beyond the stall time-outs).
    void setTotalTimeout(int ms) { m_totalMs = ms; }
    int connectTimeout() const { return m_connectMs; }
    void setProxy(const QString &url, const QString &user = {}, const QString &password = {});
    void setMaxResponseBytes(qint64 bytes) { m_maxBytes = bytes; }
    void setFollowRedirects(bool follow) { m_followRedirects = follow; }
    void setCaFile(const QString &path) { m_caFile = path; }

    // A request for the address carrying the current token, renewed first when invalid.
    TRestRequest ResourceAutenticado(const QString &url);
    // Sends and applies the error rule; raises ERestError, ERestHttpError or the handler's error.
    TRestResponse execute(TRestRequest request);

    static bool isError(int code) { return code >= 400 && code != 422; }
    // The client's own handler: renews a refused token and asks for one repetition.
    static void tokenRetryHandler(TRestClientOrbenta &client, TRestRequest &request, const TRestResponse &response,
                                  bool &retry);

private:
    TRestResponse perform(const TRestRequest &request);
    void logRequest(const TRestRequest &request) const;

    std::unique_ptr<TBaseAutenticacaoREST> m_autenticacao;
    TErrorHandler m_onError;
    int m_connectMs = 60000;
    int m_totalMs = 0;
    int m_sendMs = 300000;
    int m_receiveMs = 300000;
    QString m_proxy, m_proxyUser, m_proxyPassword, m_caFile;
    qint64 m_maxBytes = 64 * 1024 * 1024;
    bool m_followRedirects = false;
};

namespace TRestClientConfigurador {

// A client with the program's time-outs and the proxy-failure message, owned by the caller.
std::unique_ptr<TRestClientOrbenta> NovoRestClient();
// 407 raises the proxy message; other errors go to the token handler, then to the client.
void OnError(TRestClientOrbenta &client, TRestRequest &request, const TRestResponse &response, bool &retry);
// The proxy message, a title line before "|" and the advice after it.
QString mensagemFalhaProxy();
// "PalistoAPIURL" (installation) and "PalistoAPIKey" (company, secret).
const QList<TSettingDeclaration> &declaracoes();

} // namespace TRestClientConfigurador
