#include "Database.h"

#include "ConditionParser.h"

#include <QAtomicInt>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QMutex>
#include <QSet>
#include <QSqlDriver>
#include <QSqlError>
#include <QThread>
#include <QTimeZone>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

#include <sqlite3.h>

#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <thread>

// The names of the connections one database has open, shared with the per-thread holders so
// that whichever ends first, the database or the thread, closes the connection.
class TConnectionRegistry
{
public:
    void add(const QString &name)
    {
        QMutexLocker lock(&m_mutex);
        m_names.insert(name);
    }
    // Removes the connection if it is still registered; true when this call removed it.
    bool remove(const QString &name)
    {
        QMutexLocker lock(&m_mutex);
        if (!m_names.remove(name))
            return false;
        QSqlDatabase::removeDatabase(name);
        return true;
    }
    void removeAll()
    {
        QMutexLocker lock(&m_mutex);
        for (const QString &name : std::as_const(m_names))
            QSqlDatabase::removeDatabase(name);
        m_names.clear();
    }

private:
    QMutex m_mutex;
    QSet<QString> m_names;
};

class TThreadConnection
{
public:
    TThreadConnection(std::shared_ptr<TConnectionRegistry> registry, QString name)
        : m_registry(std::move(registry)), m_name(std::move(name))
    {}
    ~TThreadConnection() { m_registry->remove(m_name); }
    const QString &name() const { return m_name; }

private:
    std::shared_ptr<TConnectionRegistry> m_registry;
    QString m_name;
};

// Write-ahead log checkpoints off the committing thread. SQLite's own automatic checkpoint runs
// inside the commit that passes 1 000 pages of log, so that one call waited for the copy and
// two syncs (tens of milliseconds, a third of storing a broadcast log backlog). Every
// connection of the database reports its commits here instead; past the same 1 000 pages this
// thread runs a passive checkpoint on a connection of its own, which never blocks a writer or a
// reader. Should the log still reach ten times that (the thread starved), the committing
// connection checkpoints as SQLite would have, so the log stays bounded.
class TSqliteCheckpointer
{
public:
    static constexpr int PaginasParaCopiar = 1000;
    static constexpr int PaginasNoMaximo = 10 * PaginasParaCopiar;

    TSqliteCheckpointer(int serial, const QString &path) : m_serial(serial), m_path(QFile::encodeName(path))
    {
        m_thread = std::thread([this] { run(); });
        std::lock_guard lock(registryMutex());
        registry()[m_serial] = this;
    }

    ~TSqliteCheckpointer()
    {
        {
            std::lock_guard lock(registryMutex());
            registry().erase(m_serial);
        }
        {
            std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_one();
        m_thread.join();
    }

    // Installed on each connection in place of SQLite's automatic checkpoint.
    static void install(sqlite3 *db, int serial)
    {
        sqlite3_wal_hook(db, &TSqliteCheckpointer::committed, reinterpret_cast<void *>(static_cast<intptr_t>(serial)));
    }

private:
    static std::mutex &registryMutex()
    {
        static std::mutex m;
        return m;
    }
    static std::map<int, TSqliteCheckpointer *> &registry()
    {
        static std::map<int, TSqliteCheckpointer *> r;
        return r;
    }

    static int committed(void *arg, sqlite3 *db, const char *schema, int pages)
    {
        if (pages < PaginasParaCopiar)
            return SQLITE_OK;
        bool delegated = false;
        if (pages < PaginasNoMaximo) {
            std::lock_guard lock(registryMutex());
            const auto it = registry().find(static_cast<int>(reinterpret_cast<intptr_t>(arg)));
            if (it != registry().end())
                delegated = it->second->wake();
        }
        if (!delegated)
            sqlite3_wal_checkpoint_v2(db, schema, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
        return SQLITE_OK;
    }

    // False when the thread has no connection to checkpoint with.
    bool wake()
    {
        {
            std::lock_guard lock(m_mutex);
            if (m_failed)
                return false;
            m_pending = true;
        }
        m_wake.notify_one();
        return true;
    }

    void run()
    {
        sqlite3 *db = nullptr;
        if (sqlite3_open_v2(m_path.constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
            qWarning("the database's log is copied by its writers: %s", db ? sqlite3_errmsg(db) : "out of memory");
            sqlite3_close_v2(db);
            db = nullptr;
        }
        std::unique_lock lock(m_mutex);
        m_failed = db == nullptr;
        for (;;) {
            m_wake.wait(lock, [this] { return m_pending || m_stop; });
            if (m_stop)
                break;
            m_pending = false;
            lock.unlock();
            if (db) {
                // A connection finds the log when it first reads; until then a checkpoint has
                // nothing to copy.
                sqlite3_exec(db, "PRAGMA schema_version", nullptr, nullptr, nullptr);
                sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
            }
            lock.lock();
        }
        lock.unlock();
        // The last connection to close copies what is left and removes the log.
        sqlite3_close_v2(db);
    }

    const int m_serial;
    const QByteArray m_path;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_pending = false;
    bool m_stop = false;
    bool m_failed = false;
    std::thread m_thread;
};

namespace {
QAtomicInt g_databaseSerial;

// ORB_FOLD(text): lower case without accents, what condition LIKEs compare on. PostgreSQL gets
// the same function from a migration.
void sqliteFold(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (argc != 1 || sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const auto *text = reinterpret_cast<const unsigned char *>(sqlite3_value_text(argv[0]));
    const int bytes = sqlite3_value_bytes(argv[0]);
    // ASCII and Latin-1 (most titles and names) fold by TConditionParser's own table, without
    // normalising, and combining marks (a decomposed text's accents) are dropped as fold drops
    // them; any other text goes through TConditionParser::fold.
    const char16_t *table = TConditionParser::latin1Folds();
    char buffer[512];
    int out = 0;
    bool rapido = bytes <= int(sizeof buffer);
    for (int i = 0; i < bytes && rapido; ++i) {
        const unsigned char c = text[i];
        if (c < 0x80 && table[c] < 0x80) {
            buffer[out++] = char(table[c]);
            continue;
        }
        if (c < 0x80) {
            rapido = false;
            break;
        }
        if (i + 1 >= bytes || (text[i + 1] & 0xC0) != 0x80 || (c & 0xE0) != 0xC0) {
            rapido = false;
            break;
        }
        const char16_t code = char16_t(((c & 0x1F) << 6) | (text[i + 1] & 0x3F));
        ++i;
        if (code >= 0x300 && code <= 0x36F)
            continue; // a combining accent of a decomposed text
        const char16_t f = code < 0x100 ? table[code] : TConditionParser::NotOneUnit;
        if (f == TConditionParser::NotOneUnit || f >= 0x800) {
            rapido = false;
            break;
        }
        if (f < 0x80) {
            buffer[out++] = char(f);
        } else {
            buffer[out++] = char(0xC0 | (f >> 6));
            buffer[out++] = char(0x80 | (f & 0x3F));
        }
    }
    if (rapido) {
        sqlite3_result_text(ctx, buffer, out, SQLITE_TRANSIENT);
        return;
    }
    const QByteArray folded =
        TConditionParser::fold(QString::fromUtf8(reinterpret_cast<const char *>(text), bytes)).toUtf8();
    sqlite3_result_text(ctx, folded.constData(), int(folded.size()), SQLITE_TRANSIENT);
}

// The SQLite handle under a Qt connection; nullptr on another driver.
sqlite3 *sqliteHandle(const QSqlDatabase &db)
{
    const QVariant handle = db.driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(handle.data());
}

void registerSqliteFunctions(sqlite3 *raw)
{
    if (sqlite3_create_function(raw, "ORB_FOLD", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, &sqliteFold, nullptr,
                                nullptr)
        != SQLITE_OK)
        throw EDatabaseError(QStringLiteral("cannot register ORB_FOLD on SQLite"));
}
// Each thread's connections, by database serial; destroyed (and closed) when the thread ends.
thread_local std::map<int, std::unique_ptr<TThreadConnection>> t_connections;
} // namespace

TDatabase::TDatabase(TDatabaseUrl url)
    : m_url(std::move(url)), m_dialect(m_url.kind), m_registry(std::make_shared<TConnectionRegistry>()),
      m_serial(g_databaseSerial.fetchAndAddRelaxed(1))
{
    if (m_url.isSqlite()) {
        const QFileInfo info(m_url.path);
        if (!QDir().mkpath(info.absolutePath()))
            throw EDatabaseError(QStringLiteral("cannot create the folder %1").arg(info.absolutePath()));
        createPrivateFile(m_url.path);
    }
    connection();
    if (m_url.isSqlite())
        m_checkpointer = std::make_unique<TSqliteCheckpointer>(m_serial, m_url.path);
}

void TDatabase::createPrivateFile(const QString &path)
{
    // The file holds password hashes and sealed secrets: a new one is made 0600 before SQLite
    // opens it (its journal and WAL files take the same mode). An existing file is left as
    // its owner set it.
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0)
        ::close(fd);
    else if (errno != EEXIST)
        throw EDatabaseError(QStringLiteral("cannot create the database file %1: %2")
                                 .arg(path, QString::fromLocal8Bit(std::strerror(errno))));
}

TDatabase::~TDatabase()
{
    t_connections.erase(m_serial);
    m_registry->removeAll();
}

QSqlDatabase TDatabase::connection()
{
    auto it = t_connections.find(m_serial);
    if (it == t_connections.end()) {
        const QString name = QStringLiteral("orbenta-server-%1-%2")
                                 .arg(m_serial)
                                 .arg(reinterpret_cast<quintptr>(QThread::currentThread()), 0, 16);
        open(name);
        m_registry->add(name);
        it = t_connections.emplace(m_serial, std::make_unique<TThreadConnection>(m_registry, name)).first;
    }
    return QSqlDatabase::database(it->second->name(), false);
}

QSqlDatabase TDatabase::open(const QString &name) const
{
    QSqlDatabase db = QSqlDatabase::addDatabase(m_dialect.driverName(), name);
    if (!db.isValid()) {
        QSqlDatabase::removeDatabase(name);
        throw EDatabaseError(QStringLiteral("the Qt Sql driver %1 is not installed").arg(m_dialect.driverName()));
    }
    if (m_url.isSqlite()) {
        db.setDatabaseName(m_url.path);
        // Writers queue behind each other instead of failing at once.
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=30000"));
    } else {
        db.setHostName(m_url.host);
        if (m_url.port > 0)
            db.setPort(m_url.port);
        db.setDatabaseName(m_url.databaseName);
        db.setUserName(m_url.userName);
        db.setPassword(m_url.password);
        db.setConnectOptions(m_url.options);
    }
    if (!db.open()) {
        const QString text = db.lastError().text();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(name);
        throw EDatabaseError(QStringLiteral("cannot open the database %1: %2").arg(m_url.displayText(), text));
    }
    QSqlQuery pragma(db);
    if (m_url.isSqlite()) {
        pragma.exec(QStringLiteral("PRAGMA journal_mode=WAL"));
        pragma.exec(QStringLiteral("PRAGMA foreign_keys=ON"));
        pragma.exec(QStringLiteral("PRAGMA synchronous=NORMAL"));
        sqlite3 *raw = sqliteHandle(db);
        if (!raw)
            throw EDatabaseError(QStringLiteral("the SQLite driver gave no handle"));
        registerSqliteFunctions(raw);
        TSqliteCheckpointer::install(raw, m_serial);
    } else {
        pragma.exec(QStringLiteral("SET client_min_messages TO WARNING"));
        // The driver sends a date-time as a UTC instant and reads a TIMESTAMP back as a
        // wall-clock time: with the session in the server's own zone it reads back what it wrote.
        const QString zona = QString::fromUtf8(QTimeZone::systemTimeZoneId());
        if (!zona.isEmpty()) {
            QSqlQuery fuso(db);
            fuso.prepare(QStringLiteral("SELECT set_config('TimeZone', ?, false)"));
            fuso.addBindValue(zona);
            if (!fuso.exec())
                qWarning("the database session keeps its time zone: %s", qPrintable(fuso.lastError().text()));
        }
    }
    return db;
}

Q_LOGGING_CATEGORY(lcDatabaseStatements, "orbenta.server.database")

void throwStatementError(const QString &engineText, const QString &sql)
{
    const QString reason = engineText.section(u'\n', 0, 0).trimmed();
    // The statement goes to the log only: the reason may reach a client as a fault.
    qCWarning(lcDatabaseStatements).noquote() << "statement failed:" << reason << "[" << sql << "]";
    throw EDatabaseError(reason.isEmpty() ? QStringLiteral("the database refused a statement") : reason);
}

void throwStatementError(const QSqlError &error, const QString &sql)
{
    throwStatementError(error.databaseText().isEmpty() ? error.driverText() : error.databaseText(), sql);
}

sqlite3 *sqliteHandleOf(TDatabase &db)
{
    return sqliteHandle(db.connection());
}

TSqliteStatement::TSqliteStatement(TDatabase &db, const QString &sql) : m_sql(sql), m_db(sqliteHandleOf(db))
{
    if (!m_db)
        throw EDatabaseError(QStringLiteral("the SQLite driver gave no handle"));
    if (sqlite3_prepare_v3(m_db, sql.toUtf8().constData(), -1, SQLITE_PREPARE_PERSISTENT, &m_st, nullptr) != SQLITE_OK)
        fail();
}

TSqliteStatement::~TSqliteStatement()
{
    sqlite3_finalize(m_st);
}

void TSqliteStatement::bindText(int index, QByteArrayView utf8)
{
    if (sqlite3_bind_text(m_st, index, utf8.data(), int(utf8.size()), SQLITE_STATIC) != SQLITE_OK)
        fail();
}

void TSqliteStatement::run()
{
    if (sqlite3_step(m_st) == SQLITE_DONE) {
        sqlite3_reset(m_st);
        return;
    }
    const QString reason = QString::fromUtf8(sqlite3_errmsg(m_db));
    sqlite3_reset(m_st);
    throwStatementError(reason, m_sql);
}

void TSqliteStatement::fail()
{
    throwStatementError(QString::fromUtf8(sqlite3_errmsg(m_db)), m_sql);
}

TSqlQuery::TSqlQuery(TDatabase &db, const QString &sql, const QVariantList &values) : m_query(db.connection())
{
    m_query.setForwardOnly(true);
    // Statements without values run unprepared: PostgreSQL cannot prepare DDL.
    bool ok = false;
    if (values.isEmpty()) {
        ok = m_query.exec(sql);
    } else {
        ok = m_query.prepare(sql);
        if (ok) {
            for (const QVariant &v : values)
                m_query.addBindValue(v);
            ok = m_query.exec();
        }
    }
    if (!ok)
        throwStatementError(m_query.lastError(), sql);
}

void TSqlQuery::exec(TDatabase &db, const QString &sql, const QVariantList &values)
{
    TSqlQuery q(db, sql, values);
}

QVariant TSqlQuery::scalar(TDatabase &db, const QString &sql, const QVariantList &values)
{
    TSqlQuery q(db, sql, values);
    return q.next() ? q.value(0) : QVariant();
}
