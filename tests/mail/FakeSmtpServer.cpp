/*
 * Plays the server side of SMTP on a private thread and keeps a record of what clients did for the
 * test to read. Each connection accepted by the listener gets a socket and a session, which splits
 * the input into lines and treats a line as message data, a login step or a command, depending on
 * its current mode. Sessions write to one shared state under its mutex, and the getters copy from
 * it under the same lock. The constructor returns once the listener has been told to listen and
 * the port is stored; the destructor tears the listener down on its own thread before stopping
 * that thread.
 */
#include "FakeSmtpServer.h"

#include <QFile>
#include <QMutexLocker>
#include <QProcess>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>
#include <QThread>

// Shared by the test's thread and the server thread. The mutex guards the lists and counters;
// options is filled in before the listener exists and only read afterwards, so it is read without
// the lock.
struct FakeSmtpServer::State
{
    FakeSmtpOptions options;
    mutable QMutex mutex;
    QList<ReceivedMail> messages;
    QStringList commands;
    int connections = 0;
    int quits = 0;
    int mailFromCount = 0;
};

namespace {

// One client connection. It is a child of its socket, and the socket deletes itself on disconnect,
// so the session goes with it.
class Session : public QObject
{
public:
    Session(QSslSocket *socket, FakeSmtpServer::State *state) : QObject(socket), m_socket(socket), m_state(state)
    {
        QObject::connect(socket, &QSslSocket::readyRead, this, [this] { readLines(); });
        QObject::connect(socket, &QSslSocket::disconnected, socket, &QObject::deleteLater);
        QObject::connect(socket, &QSslSocket::encrypted, this, [this] { m_tls = true; });
        const FakeSmtpOptions &o = m_state->options;
        QSslConfiguration conf = QSslConfiguration::defaultConfiguration();
        QFile cert(o.certFile), key(o.keyFile);
        // An empty certFile stops the test here, and the connection then has no certificate of its
        // own. The key is read as an EC key, the kind makeTestCertificate produces.
        if (!o.certFile.isEmpty() && cert.open(QIODevice::ReadOnly) && key.open(QIODevice::ReadOnly)) {
            conf.setLocalCertificate(QSslCertificate(cert.readAll()));
            conf.setPrivateKey(QSslKey(key.readAll(), QSsl::Ec));
        }
        conf.setPeerVerifyMode(QSslSocket::VerifyNone);
        socket->setSslConfiguration(conf);
        if (o.implicitTls) {
            // With TLS from the start the greeting must wait for the handshake. The slot that sets
            // m_tls was connected earlier, so it has already run when the greeting goes out.
            QObject::connect(socket, &QSslSocket::encrypted, this, [this] { reply("220 fake ESMTP"); });
            socket->startServerEncryption();
        } else {
            reply("220 fake ESMTP");
        }
    }

private:
    void reply(const QByteArray &line) { m_socket->write(line + "\r\n"); }

    void record(const QString &command)
    {
        QMutexLocker lock(&m_state->mutex);
        m_state->commands.append(command);
    }

    void readLines()
    {
        // One readyRead may bring several lines or only part of one; an incomplete line stays
        // buffered until the rest arrives.
        while (m_socket->canReadLine()) {
            QByteArray line = m_socket->readLine();
            // Strips CRLF, or a bare LF when the client sends only that.
            line.chop(line.endsWith("\r\n") ? 2 : 1);
            if (m_inData)
                dataLine(line);
            else
                command(line);
            // A command may have cut or closed the connection, and lines still buffered after that
            // must not be handled.
            if (m_socket->state() != QAbstractSocket::ConnectedState)
                return;
        }
    }

    void dataLine(const QByteArray &line)
    {
        if (line == ".") {
            m_inData = false;
            m_mail.tls = m_tls;
            m_mail.authUser = m_authUser;
            {
                QMutexLocker lock(&m_state->mutex);
                // Stored before the 250 is sent, so a client that has seen the reply can already
                // find its message in messages().
                m_state->messages.append(m_mail);
            }
            m_mail = ReceivedMail();
            reply("250 2.0.0 queued");
            return;
        }
        // Undoes SMTP dot-stuffing: a line sent as "..x" is kept as ".x". The CRLF removed in
        // readLines is put back.
        m_mail.data += (line.startsWith("..") ? line.mid(1) : line) + "\r\n";
    }

    bool checkLogin(const QString &user, const QString &password)
    {
        const FakeSmtpOptions &o = m_state->options;
        if (user == o.user && password == o.password) {
            // Kept for the rest of the connection, so later messages on it carry this user too;
            // without a login authUser stays empty.
            m_authUser = user;
            reply("235 2.7.0 Authentication successful");
            return true;
        }
        reply(QByteArray::number(o.authFailureCode) + " 5.7.8 Authentication credentials invalid");
        return false;
    }

    // Takes one base64 line of a login, with m_authState telling which. LOGIN needs two passes,
    // user then password, while PLAIN is done in one. The state is cleared before checkLogin, so
    // the next line is a command again whether or not the login worked.
    void authStep(const QByteArray &line)
    {
        const QString decoded = QString::fromUtf8(QByteArray::fromBase64(line));
        if (m_authState == "PLAIN") {
            // PLAIN carries identity, user and password separated by NUL: "\0ana\0pw" splits into
            // "", "ana", "pw". value() yields an empty string for a missing part, so short input
            // simply fails to match.
            const QStringList parts = decoded.split(QChar(0));
            m_authState.clear();
            checkLogin(parts.value(1), parts.value(2));
        } else if (m_authState == "LOGIN-USER") {
            m_loginUser = decoded;
            m_authState = "LOGIN-PASS";
            reply("334 UGFzc3dvcmQ6");
        } else {
            m_authState.clear();
            checkLogin(m_loginUser, decoded);
        }
    }

    void command(const QByteArray &line)
    {
        // Must come before any command matching, since a login line is base64 and not a command.
        if (!m_authState.isEmpty()) {
            record(QStringLiteral("<auth data>"));
            return authStep(line);
        }
        const QByteArray upper = line.toUpper();
        record(upper.startsWith("AUTH PLAIN ") ? QStringLiteral("AUTH PLAIN <data>") : QString::fromUtf8(line));
        const FakeSmtpOptions &o = m_state->options;
        if (upper.startsWith("EHLO") || upper.startsWith("HELO")) {
            reply("250-fake greets you");
            // Offered only while the connection is plain, so the EHLO a client repeats after the
            // handshake no longer lists it. "250-" marks a line with more to follow, "250 " the
            // last one.
            if (o.offerStartTls && !m_tls)
                reply("250-STARTTLS");
            if (!o.authMechanisms.isEmpty() && (m_tls || !o.authOnlyAfterTls))
                reply("250-AUTH " + o.authMechanisms.join(QLatin1Char(' ')).toLatin1());
            reply("250 8BITMIME");
        } else if (upper == "STARTTLS" && o.offerStartTls && !m_tls) {
            reply("220 2.0.0 Ready to start TLS");
            // The 220 has to be written first, because it must reach the client unencrypted. m_tls
            // turns true only when the handshake completes.
            m_socket->startServerEncryption();
        } else if (upper.startsWith("AUTH PLAIN")) {
            // "AUTH PLAIN " is 11 characters, so this is the data sent along with the command. If
            // there is none, the empty 334 asks for it and the next line goes to authStep.
            const QByteArray initial = line.mid(11).trimmed();
            m_authState = "PLAIN";
            if (initial.isEmpty())
                reply("334 ");
            else
                authStep(initial);
        } else if (upper.startsWith("AUTH LOGIN")) {
            m_authState = "LOGIN-USER";
            reply("334 VXNlcm5hbWU6");
        } else if (upper.startsWith("MAIL FROM:")) {
            int count = 0;
            {
                QMutexLocker lock(&m_state->mutex);
                // Counted before the drop check, so a cut attempt uses up its number: with
                // dropAtMailFrom {2} the second MAIL FROM is cut without a reply and a retry,
                // being the third, passes.
                count = ++m_state->mailFromCount;
            }
            if (o.dropAtMailFrom.contains(count)) {
                m_socket->abort();
                return;
            }
            // Starts afresh, so recipients left from an unfinished message don't leak into this
            // one.
            m_mail = ReceivedMail();
            m_mail.from = address(line);
            reply("250 2.1.0 Ok");
        } else if (upper.startsWith("RCPT TO:")) {
            const QString to = address(line);
            if (o.rejectRecipients.contains(to)) {
                reply("550 5.1.1 Mailbox unavailable");
            } else {
                m_mail.rcpt.append(to);
                reply("250 2.1.5 Ok");
            }
        } else if (upper == "DATA") {
            m_inData = true;
            reply("354 End data with <CR><LF>.<CR><LF>");
        } else if (upper == "QUIT") {
            {
                QMutexLocker lock(&m_state->mutex);
                ++m_state->quits;
            }
            reply("221 2.0.0 Bye");
            m_socket->disconnectFromHost();
        } else if (upper == "RSET" || upper == "NOOP") {
            reply("250 2.0.0 Ok");
        } else {
            reply("502 5.5.2 Command not recognized");
        }
    }

    // Returns the text between the angle brackets, ignoring parameters after them: "MAIL
    // FROM:<a@b> SIZE=10" gives "a@b", and "<>" gives an empty string.
    static QString address(const QByteArray &line)
    {
        const qsizetype open = line.indexOf('<');
        const qsizetype close = line.indexOf('>', open);
        return QString::fromUtf8(line.mid(open + 1, close - open - 1));
    }

    QSslSocket *m_socket;
    FakeSmtpServer::State *m_state;
    bool m_tls = false;
    bool m_inData = false;
    QByteArray m_authState;
    QString m_loginUser;
    QString m_authUser;
    ReceivedMail m_mail;
};

} // namespace

// Handles connections as they arrive instead of queueing them as pending. The sockets are its
// children, so deleting it also ends the open sessions.
class FakeSmtpServer::Listener : public QTcpServer
{
public:
    explicit Listener(State *state) : m_state(state) {}

protected:
    void incomingConnection(qintptr descriptor) override
    {
        auto *socket = new QSslSocket(this);
        if (!socket->setSocketDescriptor(descriptor)) {
            delete socket;
            return;
        }
        {
            QMutexLocker lock(&m_state->mutex);
            ++m_state->connections;
        }
        new Session(socket, m_state);
    }

private:
    State *m_state;
};

FakeSmtpServer::FakeSmtpServer(FakeSmtpOptions options)
    : m_state(std::make_unique<State>()), m_thread(std::make_unique<QThread>())
{
    m_state->options = std::move(options);
    m_thread->start();
    m_listener = new Listener(m_state.get());
    // Possible only because the listener has no parent. Its socket, and those it accepts, must
    // live on the thread whose event loop serves them.
    m_listener->moveToThread(m_thread.get());
    // Blocks until the lambda has run, so port() is valid once the constructor returns. Port 0
    // lets the system pick a free one.
    QMetaObject::invokeMethod(
        m_listener,
        [this] {
            m_listener->listen(QHostAddress::LocalHost, 0);
            m_port = m_listener->serverPort();
        },
        Qt::BlockingQueuedConnection);
}

FakeSmtpServer::~FakeSmtpServer()
{
    // The deletion needs the thread's event loop still running, so it comes before quit(). The
    // state is a member and is destroyed after this body, so sessions never outlive it.
    QMetaObject::invokeMethod(
        m_listener, [this] { delete m_listener; }, Qt::BlockingQueuedConnection);
    m_thread->quit();
    m_thread->wait();
}

QList<ReceivedMail> FakeSmtpServer::messages() const
{
    QMutexLocker lock(&m_state->mutex);
    return m_state->messages;
}

QStringList FakeSmtpServer::commands() const
{
    QMutexLocker lock(&m_state->mutex);
    return m_state->commands;
}

int FakeSmtpServer::connections() const
{
    QMutexLocker lock(&m_state->mutex);
    return m_state->connections;
}

int FakeSmtpServer::quits() const
{
    QMutexLocker lock(&m_state->mutex);
    return m_state->quits;
}

// Both paths are set before openssl runs, so they are filled in even when the result is false.
bool makeTestCertificate(const QString &dir, const QString &altNames, QString *certFile, QString *keyFile)
{
    *certFile = dir + QStringLiteral("/cert.pem");
    *keyFile = dir + QStringLiteral("/key.pem");
    QProcess openssl;
    // -nodes leaves the key without a passphrase, which lets the session load it directly.
    openssl.start(QStringLiteral("openssl"),
                  {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("ec"),
                   QStringLiteral("-pkeyopt"), QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
                   QStringLiteral("-keyout"), *keyFile, QStringLiteral("-out"), *certFile, QStringLiteral("-days"),
                   QStringLiteral("2"), QStringLiteral("-subj"), QStringLiteral("/CN=orbenta-test"),
                   QStringLiteral("-addext"), QStringLiteral("subjectAltName=") + altNames});
    // Also false if openssl takes over 30 seconds, crashes or exits with an error.
    return openssl.waitForFinished(30000) && openssl.exitStatus() == QProcess::NormalExit && openssl.exitCode() == 0;
}
