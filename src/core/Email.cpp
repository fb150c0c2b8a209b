/*
 * Sends a batch of messages from a worker thread, one per recipient entry, and counts successes
 * and failures. start() launches run(), which checks the job, builds the copy lists, tests the
 * connection, and then passes each entry to sendEntry and on to sendOnce, where libcurl does the
 * transfer. A failed entry only adds to the failure count, while a fatal error ends the run. The
 * result is filled on the worker and handed out by finished once the thread has ended; the atomic
 * cancel flag is read between entries.
 */
#include "core/Email.h"

#include "core/EmailAddress.h"
#include "core/SmtpUtils.h"

#include <QLoggingCategory>
#include <QThread>

Q_LOGGING_CATEGORY(lcEmail, "orbenta.email")

void TListaEmails::Add(const QString &email, const QString &nome, const QString &texto)
{
    m_lista.append(TDestinatario{email, nome, texto});
}

TDestinatario TListaEmails::GetValue(int index) const
{
    if (index < 0 || index >= Count())
        throw EArgumentOutOfRange(QStringLiteral("Argument out of range"));
    return m_lista.at(index);
}

void TDestinatarios::Clear()
{
    Enderecos.Clear();
    Copia.Clear();
    CopiaOculta.Clear();
}

TEmail::TEmail(TSmtpConfig config, QObject *parent) : QObject(parent), m_config(std::move(config))
{
    // Lets the result type travel through queued signal connections, which copy their arguments.
    qRegisterMetaType<TEmailResultado>();
}

TEmail::~TEmail()
{
    // The worker uses this object's members, so it must have ended before they are destroyed.
    // Cancelling first limits the wait to the entry in progress.
    if (m_thread) {
        m_cancelar = true;
        m_thread->wait();
        delete m_thread;
    }
}

void TEmail::setRemetenteEndereco(const QString &endereco)
{
    ValidarEmail(endereco);
    m_mensagem.remetente.endereco = endereco.trimmed();
}

void TEmail::AddHTMLFile(const QString &fileName, const QString &contentId)
{
    m_mensagem.imagens.append(THTMLFile{fileName, contentId});
}

bool TEmail::isRunning() const
{
    return m_thread && m_thread->isRunning();
}

void TEmail::start()
{
    // m_thread is not set back to null when the run ends, so a second start is refused even after
    // the first has finished.
    ORBENTA_ASSERT_MSG(!m_thread, QStringLiteral("A mail job is started only once."));
    m_thread = QThread::create([this] { run(); });
    // QThread emits its signal from the worker; with this object as context the lambda is queued
    // to the thread the object lives in. By then run() has returned, so m_resultado is complete.
    connect(m_thread, &QThread::finished, this, [this] { emit finished(m_resultado); });
    m_thread->start();
}

void TEmail::logLine(const QString &linha)
{
    qCInfo(lcEmail).noquote() << linha;
    emit log(linha);
}

void TEmail::fatal(const QString &mensagem)
{
    // Kept in the result as well as signalled, so a listener that only handles finished still
    // learns the cause. This does not emit finished; the end of the thread does.
    m_resultado.erro = mensagem;
    qCWarning(lcEmail).noquote() << "Erro:" << mensagem;
    emit log(QStringLiteral("Erro: %1").arg(mensagem));
    emit erro(mensagem);
}

// Everything that can be checked before the server is called: a message that cannot be built
// ends the run with its cause, before any connection.
bool TEmail::prepare()
{
    // Problems leave this method as exceptions, which run() turns into a fatal error.
    m_copias.clear();
    m_mensagem.copia.clear();
    for (const TListaEmails *list : {&m_destinatarios.Copia, &m_destinatarios.CopiaOculta}) {
        for (const TDestinatario &entry : list->Lista()) {
            // One bad or empty copy entry stops the whole run, since copies go on every message; a
            // bad main recipient costs only its own entry.
            ValidarEmail(entry.Enderecos);
            for (const QString &address : DividirEnderecos(entry.Enderecos)) {
                // Both lists feed the envelope, but only Copia entries are added to the message
                // itself, which keeps blind copies out of what the recipients can read.
                m_copias.append(address);
                if (list == &m_destinatarios.Copia)
                    m_mensagem.copia.append(TEnderecoEmail{address, entry.Nome});
            }
        }
    }
    TMimeBuilder::verificarArquivos(m_mensagem);
    return true;
}

void TEmail::run()
{
    // An exception that escaped the thread function would terminate the program, so everything is
    // caught here and reported through fatal().
    try {
        if (!m_erroCriacao.isEmpty())
            return fatal(m_erroCriacao);
        if (m_mensagem.remetente.endereco.isEmpty())
            return fatal(QStringLiteral("Endereço do remetente não especificado."));
        if (m_config.host.isEmpty())
            return fatal(QStringLiteral("Servidor para envio de e-mails não configurado."));
        if (m_destinatarios.Enderecos.Count() == 0)
            return fatal(QStringLiteral("Nenhum destinatário especificado."));
        prepare();
        m_resultado.enviados = 0;
        m_resultado.falhas = 0;
        logLine(QStringLiteral("Conectando ao servidor %1:%2...").arg(m_config.host).arg(m_config.porta));
        try {
            // Tried once before any entry, so a wrong server or login gives one fatal error and
            // not one failure per recipient. It counts as a single failure, however many entries
            // are waiting.
            TSMTPUtils::Conectar(m_config);
        } catch (const EError &e) {
            ++m_resultado.falhas;
            return fatal(QStringLiteral("Erro ao conectar ao servidor: %1").arg(e.message()));
        }
        // The link that carries the messages; it is closed (QUIT) when the session goes.
        TSmtpSession session(m_config);
        emit progresso(m_resultado.enviados, m_resultado.falhas);
        for (const TDestinatario &entry : m_destinatarios.Enderecos.Lista()) {
            // With three entries and a cancel during the second, the second is completed, the
            // third is not sent and cancelado is set. A cancel during the last entry leaves it
            // false, because the loop does not come round again.
            if (m_cancelar) {
                m_resultado.cancelado = true;
                logLine(QStringLiteral("Envio cancelado."));
                break;
            }
            sendEntry(session, entry);
            emit progresso(m_resultado.enviados, m_resultado.falhas);
        }
    } catch (const EError &e) {
        fatal(e.message());
    } catch (const std::exception &e) {
        fatal(QString::fromLocal8Bit(e.what()));
    }
}

void TEmail::sendEntry(TSmtpSession &session, const TDestinatario &entry)
{
    // An empty item between separators ("a;;b") is skipped, not the end of the list.
    const QStringList addresses = DividirEnderecos(entry.Enderecos);
    // A copy for each entry: the recipients and individual text added below must not reach the
    // next entry's message.
    TMensagemEmail mensagem = m_mensagem;
    // The entry's text replaces the shared body, so the HTML and the images that belong to it are
    // dropped; attachments stay.
    if (m_textoIndividual) {
        mensagem.texto = entry.Texto;
        mensagem.html.clear();
        mensagem.imagens.clear();
    }
    for (const QString &address : addresses)
        mensagem.para.append(TEnderecoEmail{address, entry.Nome});

    QString failure;
    // Every address goes into an SMTP command: one that fails the pattern is never sent.
    if (addresses.isEmpty() || !EmailsValidos(entry.Enderecos)) {
        failure = QStringLiteral("Endereço de e-mail inválido: %1").arg(entry.Enderecos);
    } else {
        logLine(QStringLiteral("Enviando mensagem para: %1").arg(addresses.join(QStringLiteral(", "))));
        try {
            failure = sendOnce(session, mensagem, addresses + m_copias);
        } catch (const EError &e) {
            failure = e.message(); // e.g. an attachment removed since the run began
        }
    }
    if (failure.isEmpty()) {
        logLine(QStringLiteral("Mensagem enviada com sucesso!"));
        ++m_resultado.enviados;
        emit enviado(entry.Enderecos);
    } else {
        logLine(QStringLiteral("Erro ao enviar mensagem: %1").arg(failure));
        ++m_resultado.falhas;
    }
}

namespace {

// Failures of the link itself, after which one new connection is tried.
bool connectionLost(CURLcode code)
{
    return code == CURLE_SEND_ERROR || code == CURLE_RECV_ERROR || code == CURLE_GOT_NOTHING
           || code == CURLE_COULDNT_CONNECT || code == CURLE_WEIRD_SERVER_REPLY;
}

} // namespace

// Returns an empty string on success and the failure text otherwise; sendEntry relies on this to
// tell them apart.
QString TEmail::sendOnce(TSmtpSession &session, const TMensagemEmail &mensagem, const QStringList &recipients)
{
    CURL *h = session.handle();
    TMimeBuilder builder(h, mensagem);
    // libcurl keeps pointers to these lists and to the MIME tree without copying them, so they
    // must outlive both perform() calls.
    TCurlList headers;
    for (const QByteArray &line : TMimeBuilder::cabecalhos(mensagem, QDateTime::currentDateTime()))
        headers.append(line);
    TCurlList rcpt;
    for (const QString &address : recipients)
        rcpt.append('<' + address.toUtf8() + '>');
    curl_easy_setopt(h, CURLOPT_MAIL_FROM, ('<' + mensagem.remetente.endereco.toUtf8() + '>').constData());
    curl_easy_setopt(h, CURLOPT_MAIL_RCPT, rcpt.get());
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(h, CURLOPT_MIMEPOST, builder.mime());

    CURLcode code = session.perform();
    // A refusal by the server (a reply of 400 or more) is an answer, not a lost link.
    if (connectionLost(code) && session.lastReplyCode() < 400) {
        logLine(QStringLiteral("Conexão perdida; reconectando ao servidor %1:%2...")
                    .arg(m_config.host)
                    .arg(m_config.porta));
        // Forces a new connection for the retry, as the cached one may be dead. It is switched off
        // afterwards so that later entries share a connection again.
        curl_easy_setopt(h, CURLOPT_FRESH_CONNECT, 1L);
        code = session.perform();
        curl_easy_setopt(h, CURLOPT_FRESH_CONNECT, 0L);
    }
    // The session's handle outlives this call, while the builder and the lists are freed on
    // return; clearing the options leaves no dangling pointers in it.
    curl_easy_setopt(h, CURLOPT_MIMEPOST, static_cast<curl_mime *>(nullptr));
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, static_cast<curl_slist *>(nullptr));
    curl_easy_setopt(h, CURLOPT_MAIL_RCPT, static_cast<curl_slist *>(nullptr));
    if (code == CURLE_OK)
        return {};
    // Tested before the reply code: a refused login also comes with a reply of 400 or more, but
    // gets the wording used for connection errors.
    if (code == CURLE_LOGIN_DENIED || code == CURLE_USE_SSL_FAILED || code == CURLE_PEER_FAILED_VERIFICATION)
        return TSMTPUtils::erroConexao(session, code).message();
    if (session.lastReplyCode() >= 400)
        return session.lastReply();
    if (connectionLost(code))
        return QStringLiteral("A conexão com o servidor foi perdida (%1).").arg(session.errorText(code));
    return session.errorText(code);
}

std::unique_ptr<TEmail> CriarEmail(const TSettingsSource &settings, QObject *parent)
{
    TSmtpConfig config;
    QString erro;
    // A failure here is only remembered; the job is still made, and run() reports the stored text
    // before trying anything else.
    try {
        config = TEmailSettings::Configurar(settings);
    } catch (const EError &e) {
        erro = e.message();
    }
    auto email = std::make_unique<TEmail>(config, parent);
    email->setRemetenteNome(config.remetenteNome);
    if (!config.remetente.isEmpty()) {
        try {
            email->setRemetenteEndereco(config.remetente);
        } catch (const EError &e) {
            erro = QStringLiteral("Endereço do remetente inválido (%1): %2").arg(config.remetente, e.message());
        }
    }
    if (!erro.isEmpty())
        email->setErroCriacao(erro);
    return email;
}

#include "moc_Email.cpp"
