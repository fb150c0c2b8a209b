#pragma once

// A small SMTP server on 127.0.0.1 for the tests, on its own thread: STARTTLS or TLS from the
// start, AUTH PLAIN and LOGIN, scripted refusals and dropped connections. It keeps every message
// it accepted and every command it heard.

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>

struct FakeSmtpOptions
{
    QString certFile; // PEM certificate and key for TLS
    QString keyFile;
    bool offerStartTls = true;
    bool implicitTls = false;
    QStringList authMechanisms = {QStringLiteral("PLAIN"), QStringLiteral("LOGIN")};
    bool authOnlyAfterTls = false;
    QString user = QStringLiteral("ana@radio.com.br");
    QString password = QStringLiteral("segredo");
    int authFailureCode = 535;
    QSet<QString> rejectRecipients; // answered 550
    QSet<int> dropAtMailFrom; // the n-th MAIL FROM (1-based, over all connections) is cut
};

struct ReceivedMail
{
    QString from;
    QStringList rcpt;
    QByteArray data;
    bool tls = false;
    QString authUser;
};

class FakeSmtpServer
{
public:
    explicit FakeSmtpServer(FakeSmtpOptions options);
    ~FakeSmtpServer();

    quint16 port() const { return m_port; }
    QList<ReceivedMail> messages() const;
    QStringList commands() const; // every command line, AUTH data masked
    int connections() const;
    int quits() const;

    struct State;

private:
    class Listener;
    std::unique_ptr<State> m_state;
    std::unique_ptr<class QThread> m_thread;
    Listener *m_listener = nullptr;
    quint16 m_port = 0;
};

// A self-signed certificate for 127.0.0.1 made with the openssl command; `altNames` as in
// "IP:127.0.0.1". Returns false when openssl is missing.
bool makeTestCertificate(const QString &dir, const QString &altNames, QString *certFile, QString *keyFile);
