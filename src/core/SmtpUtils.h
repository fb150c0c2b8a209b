#pragma once

// The SMTP link of a send: a curl handle set from a TSmtpConfig (TLS 1.2 or newer with the
// server's certificate and host name verified, login, time-outs), plus what curl does not tell
// by itself: the server's last reply line and whether it offered a login at all.
//
//   TSMTPUtils::Conectar(config);   // raises EErroAoConectarSMTP with the user's message

#include "base/Exceptions.h"
#include "core/Curl.h"
#include "core/EmailSettings.h"

#include <QString>

// Every failure of connecting to or logging in at the mail server.
ORBENTA_EXCEPTION(EErroAoConectarSMTP, EError)

class TSmtpSession
{
public:
    explicit TSmtpSession(TSmtpConfig config);

    CURL *handle() const { return m_curl.handle(); }
    const TSmtpConfig &config() const { return m_config; }
    // Runs the set-up transfer already configured on the handle, keeping the reply trail.
    CURLcode perform();
    // The server's refusal of this transfer ("535 5.7.8 Authentication failed"), else its last
    // reply line (a refusal is followed by the reply to QUIT); and that line's code.
    const QString &lastReply() const { return m_lastError.isEmpty() ? m_lastReply : m_lastError; }
    long lastReplyCode() const;
    bool authOffered() const { return m_authOffered; }
    QString errorText(CURLcode code) const { return m_curl.errorText(code); }

private:
    static int debugCallback(CURL *, curl_infotype type, char *data, size_t size, void *user);
    void serverLine(const QByteArray &line);

    TSmtpConfig m_config;
    TCurlEasy m_curl;
    QString m_lastReply;
    QString m_lastError;
    bool m_authOffered = false;
};

namespace TSMTPUtils {

// Checks the configuration, connects and logs in (when the settings ask for it), then
// disconnects. The messages are the ones the user sees.
void Conectar(const TSmtpConfig &config);
// Turns a failed connect or login of a session into the user's message.
EErroAoConectarSMTP erroConexao(const TSmtpSession &session, CURLcode code);
// Refuses a configuration that cannot log in: no login, or a login in the clear not allowed.
void validarConfiguracao(const TSmtpConfig &config);

} // namespace TSMTPUtils
