/*
 * Connects to a mail server through curl, logs in when the configuration asks for it, and turns a
 * failure into the message the user sees. The session's constructor sets up the handle; while
 * perform runs, curl hands its trace to debugCallback, which passes the server's lines on to
 * serverLine. These leave behind the last reply, the first refusal and whether a login was
 * offered, which Conectar and erroConexao read once the transfer has ended.
 */
#include "core/SmtpUtils.h"

#include <QFileInfo>

TSmtpSession::TSmtpSession(TSmtpConfig config) : m_config(std::move(config))
{
    CURL *h = m_curl.handle();
    // curl copies string options, so the temporary UTF-8 buffers here and below may die at the end
    // of their statements.
    curl_easy_setopt(h, CURLOPT_URL, m_config.url().toUtf8().constData());
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, long(m_config.timeoutConexaoMs));
    // In seconds, unlike the connect time-out above: how long curl waits for a server reply.
    curl_easy_setopt(h, CURLOPT_SERVER_RESPONSE_TIMEOUT, 60L);
    if (m_config.ssl) {
        // STARTTLS is required on the plain port: a server that does not offer it is refused.
        curl_easy_setopt(h, CURLOPT_USE_SSL, long(CURLUSESSL_ALL));
        curl_easy_setopt(h, CURLOPT_SSLVERSION, long(CURL_SSLVERSION_TLSv1_2));
        if (!m_config.caArquivo.isEmpty())
            curl_easy_setopt(h, CURLOPT_CAINFO, QFileInfo(m_config.caArquivo).absoluteFilePath().toUtf8().constData());
    } else {
        curl_easy_setopt(h, CURLOPT_USE_SSL, long(CURLUSESSL_NONE));
    }
    // Without credentials on the handle curl sends no AUTH at all.
    if (m_config.autenticar) {
        curl_easy_setopt(h, CURLOPT_USERNAME, m_config.usuario.toUtf8().constData());
        curl_easy_setopt(h, CURLOPT_PASSWORD, m_config.senha.toUtf8().constData());
        // Let curl pick among what the server offers; PLAIN and LOGIN are always among its choices.
        curl_easy_setopt(h, CURLOPT_LOGIN_OPTIONS, "AUTH=*");
    }
    // Only the server's side of the dialogue is kept (never ours: it holds the login).
    curl_easy_setopt(h, CURLOPT_DEBUGFUNCTION, &TSmtpSession::debugCallback);
    // The handle keeps this address, so the session must stay where it is for as long as the
    // handle can call back.
    curl_easy_setopt(h, CURLOPT_DEBUGDATA, this);
    // curl calls the debug function only in verbose mode; without this no reply would be recorded.
    curl_easy_setopt(h, CURLOPT_VERBOSE, 1L);
}

CURLcode TSmtpSession::perform()
{
    // Cleared so that a second run cannot report the refusal of the first; m_authOffered is reset
    // by the greeting instead.
    m_lastReply.clear();
    m_lastError.clear();
    return curl_easy_perform(m_curl.handle());
}

long TSmtpSession::lastReplyCode() const
{
    // An empty reply, or one that does not start with a number, gives 0, which erroConexao takes
    // as no refusal.
    return lastReply().left(3).toLong();
}

int TSmtpSession::debugCallback(CURL *, curl_infotype type, char *data, size_t size, void *user)
{
    if (type != CURLINFO_HEADER_IN)
        return 0;
    auto *self = static_cast<TSmtpSession *>(user);
    // The data comes with a length and no terminating zero, and may hold several lines.
    for (const QByteArray &line : QByteArray(data, qsizetype(size)).split('\n')) {
        const QByteArray trimmed = line.trimmed();
        if (!trimmed.isEmpty())
            self->serverLine(trimmed);
    }
    return 0;
}

void TSmtpSession::serverLine(const QByteArray &line)
{
    // A greeting (and the "220" that starts TLS) opens a new capability list.
    if (line.startsWith("220"))
        m_authOffered = false;
    // The hyphen marks a reply line with more to follow, the blank the last one; AUTH may stand on
    // either.
    if (line.startsWith("250-AUTH") || line.startsWith("250 AUTH"))
        m_authOffered = true;
    m_lastReply = QString::fromUtf8(line);
    // The first line of 400 or above wins: after "535 5.7.8 ..." and then "221 ...", lastReply()
    // still gives the 535 line.
    if (m_lastError.isEmpty() && line.left(3).toInt() >= 400)
        m_lastError = m_lastReply;
}

namespace {

const QString kAutenticacaoFalhou =
    QStringLiteral("Não foi possível autenticar com o servidor. Verifique se o servidor requer conexão segura (SSL).");

} // namespace

void TSMTPUtils::validarConfiguracao(const TSmtpConfig &config)
{
    if (!config.autenticar)
        return;
    if (config.usuario.isEmpty())
        throw EErroAoConectarSMTP(QStringLiteral("Usuário para envio de e-mail não especificado."));
    if (!config.ssl && !config.permitirLoginSemSsl)
        throw EErroAoConectarSMTP(
            QStringLiteral("A autenticação sem conexão segura (SSL) não é permitida. Ative o SSL nas "
                           "configurações de e-mail."));
}

EErroAoConectarSMTP TSMTPUtils::erroConexao(const TSmtpSession &session, CURLcode code)
{
    const long reply = session.lastReplyCode();
    switch (code) {
    case CURLE_LOGIN_DENIED:
        // 501 and 535 get the fixed text, another refusal such as 454 shows the server's own line,
        // and a reply below 400 leads to the hint about SSL.
        if (reply == 501 || reply == 535)
            return EErroAoConectarSMTP(QStringLiteral("Usuário e/ou senha inválidos."));
        if (reply >= 400)
            return EErroAoConectarSMTP(session.lastReply());
        return EErroAoConectarSMTP(kAutenticacaoFalhou);
    case CURLE_USE_SSL_FAILED:
        return EErroAoConectarSMTP(QStringLiteral("O servidor não oferece conexão segura (STARTTLS)."));
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
        return EErroAoConectarSMTP(
            QStringLiteral("O certificado do servidor não é válido: %1").arg(session.errorText(code)));
    case CURLE_COULDNT_RESOLVE_HOST:
        return EErroAoConectarSMTP(QStringLiteral("Servidor %1 não encontrado.").arg(session.config().host));
    case CURLE_COULDNT_CONNECT:
        return EErroAoConectarSMTP(QStringLiteral("Não foi possível conectar a %1:%2.")
                                       .arg(session.config().host)
                                       .arg(session.config().porta));
    case CURLE_OPERATION_TIMEDOUT:
        return EErroAoConectarSMTP(QStringLiteral("O servidor %1:%2 não respondeu a tempo.")
                                       .arg(session.config().host)
                                       .arg(session.config().porta));
    default:
        // The server's refusal, when there is one, is preferred to curl's general error text.
        if (reply >= 400)
            return EErroAoConectarSMTP(session.lastReply());
        return EErroAoConectarSMTP(session.errorText(code));
    }
}

void TSMTPUtils::Conectar(const TSmtpConfig &config)
{
    // Checked first, so a refused configuration never reaches the network.
    validarConfiguracao(config);
    TSmtpSession session(config);
    // Connect-only runs the greeting, EHLO, STARTTLS and the login, then stops.
    curl_easy_setopt(session.handle(), CURLOPT_CONNECT_ONLY, 1L);
    const CURLcode code = session.perform();
    if (code != CURLE_OK)
        throw erroConexao(session, code);
    // curl skips the login when the server offers none (often: only after STARTTLS).
    const bool loginSkipped = config.autenticar && !session.authOffered();
    // Leave politely; the reply is not waited for.
    size_t sent = 0;
    curl_easy_send(session.handle(), "QUIT\r\n", 6, &sent);
    // Thrown only after QUIT has been sent, so this failure also takes leave of the server.
    if (loginSkipped)
        throw EErroAoConectarSMTP(kAutenticacaoFalhou);
}
