#pragma once

// The database a server test runs on: a temporary SQLite file, or, when ORBENTA_TEST_PG holds a
// PostgreSQL connection string, a schema of its own in that database, dropped afterwards.
// ServerTest starts a server on it with the administrator "admin" and a few helpers to make
// users and log them in.

#include "server/ServerContext.h"
#include "server/ServerInstance.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QMutex>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

// The two remote libraries the tests call by name.
inline const QString kNevra = QStringLiteral("NevraLibrary");
inline const QString kLibRO = QStringLiteral("LibRO");

// Records every table-change event the server pushes, from whatever thread.
struct TRecordingPusher : IEventPusher
{
    void refreshDataTable(const QString &clientId, const QString &provider, const QString &sender) override
    {
        QMutexLocker lock(&mutex);
        events << QStringList{clientId, provider, sender};
    }
    int count(const QStringList &event)
    {
        QMutexLocker lock(&mutex);
        return int(events.count(event));
    }
    QMutex mutex;
    QList<QStringList> events;
};

// The server's log lines (its info lines included) written while it lives, from any thread.
struct TLogCapture
{
    TLogCapture()
    {
        QLoggingCategory::setFilterRules(QStringLiteral("orbenta.server.*.info=true"));
        previous = qInstallMessageHandler(&TLogCapture::handler);
    }
    ~TLogCapture()
    {
        qInstallMessageHandler(previous);
        QLoggingCategory::setFilterRules(QStringLiteral("orbenta.server.*.info=false"));
    }
    TLogCapture(const TLogCapture &) = delete;
    TLogCapture &operator=(const TLogCapture &) = delete;
    static void handler(QtMsgType, const QMessageLogContext &, const QString &text)
    {
        QMutexLocker lock(&mutex());
        store() << text;
    }
    static QStringList lines()
    {
        QMutexLocker lock(&mutex());
        return store();
    }
    static void clear()
    {
        QMutexLocker lock(&mutex());
        store().clear();
    }
    QtMessageHandler previous = nullptr;

private:
    static QStringList &store()
    {
        static QStringList l;
        return l;
    }
    static QMutex &mutex()
    {
        static QMutex m;
        return m;
    }
};

class TTestBackend
{
public:
    TTestBackend();
    ~TTestBackend();
    TDatabaseUrl url() const { return m_url; }
    bool isPostgres() const { return !m_url.isSqlite(); }
    static bool postgresRequested();

private:
    QTemporaryDir m_dir;
    TDatabaseUrl m_url;
    QString m_schema;
};

class ServerTest : public ::testing::Test
{
protected:
    static inline const QString AdminPassword = QStringLiteral("adm1n-senha");

    void SetUp() override;
    void TearDown() override;
    virtual TServerOptions options() const { return TServerInstance::testOptions(); }

    // A new user in a new group that holds the given rights in the company.
    QString makeUser(const QString &name, const QString &password, const QString &companyId, const QList<int> &rights,
                     bool fullAccess = false);
    // Logs in through the product login; returns the client id of the new session.
    QString loginAs(const QString &name, const QString &password, int module = 8);
    void restartServer();

    TUserStore users() { return TUserStore(server->database()); }

    std::unique_ptr<TTestBackend> backend;
    std::unique_ptr<TServerInstance> server;
    QString companyId; // the company init created
    QString adminClient;
    QString clientVersion = QStringLiteral("0.1.0"); // what loginAs() sends
};

// Runs the event loop until the condition holds or the time is up; false when it never held.
template <class F> bool waitUntil(F condition, int timeoutMs = 10'000)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

// Readable QString values in failure messages.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}
QT_END_NAMESPACE
