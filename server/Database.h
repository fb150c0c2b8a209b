#pragma once

// The server's database: one logical database reached through Qt Sql, with one connection per
// thread (Qt's connections belong to the thread that opened them; calls run on a pool).
// Connections open on first use in a thread and close when that thread ends or the database
// object goes.
//
//   TDatabase db(TDatabaseUrl::parse("sqlite:/tmp/x.db"));
//   TSqlQuery q(db, "SELECT NOME FROM USUARIOS WHERE CODIGO = ?", {id});

#include "DatabaseUrl.h"
#include "SqlDialect.h"

#include "base/Exceptions.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>
#include <QVariantList>

#include <memory>

ORBENTA_EXCEPTION(EDatabaseError, EError)

class QSqlError;
class TConnectionRegistry;
class TSqliteCheckpointer;

// A failed statement: throws EDatabaseError with the first line of the engine's reason, which
// may reach a client as a fault, and logs that reason with the statement (category
// "orbenta.server.database"). Neither ever holds a bound value: PostgreSQL's further lines
// (DETAIL) may quote the row, so they are left out of both.
[[noreturn]] void throwStatementError(const QString &engineText, const QString &sql);
[[noreturn]] void throwStatementError(const QSqlError &error, const QString &sql);

class TDatabase
{
public:
    // Opens a first connection to find out at once whether the database answers; throws
    // EDatabaseError with the driver's message (never the password) when it does not.
    explicit TDatabase(TDatabaseUrl url);
    ~TDatabase();
    TDatabase(const TDatabase &) = delete;
    TDatabase &operator=(const TDatabase &) = delete;

    const TDatabaseUrl &url() const { return m_url; }
    const TSqlDialect &dialect() const { return m_dialect; }
    // This thread's open connection.
    QSqlDatabase connection();
    // A connection of its own under the given name, outside the per-thread ones (the change
    // relay's listening connection); the caller closes it with QSqlDatabase::removeDatabase.
    QSqlDatabase openDedicated(const QString &name) const { return open(name); }

private:
    QSqlDatabase open(const QString &name) const;
    static void createPrivateFile(const QString &path);

    TDatabaseUrl m_url;
    TSqlDialect m_dialect;
    std::shared_ptr<TConnectionRegistry> m_registry;
    int m_serial;
    // SQLite: copies the write-ahead log into the file on a thread of its own (nullptr on
    // another engine); goes after the connections, its own being the last to close.
    std::unique_ptr<TSqliteCheckpointer> m_checkpointer;
};

// A prepared statement with its values bound in order; execution failures throw EDatabaseError
// (throwStatementError).
class TSqlQuery
{
public:
    TSqlQuery(TDatabase &db, const QString &sql, const QVariantList &values = {});

    bool next() { return m_query.next(); }
    QVariant value(int column) const { return m_query.value(column); }
    QVariant value(const QString &name) const { return m_query.value(name); }
    int numRowsAffected() const { return m_query.numRowsAffected(); }
    QSqlQuery &query() { return m_query; }

    // Runs a statement that returns nothing.
    static void exec(TDatabase &db, const QString &sql, const QVariantList &values = {});
    // The first column of the first row, or an invalid QVariant when there is no row.
    static QVariant scalar(TDatabase &db, const QString &sql, const QVariantList &values = {});

private:
    QSqlQuery m_query;
};

struct sqlite3;
struct sqlite3_stmt;

// The SQLite handle of this thread's connection (nullptr on another engine).
sqlite3 *sqliteHandleOf(TDatabase &db);

// One statement on this thread's SQLite connection, prepared once and run row after row with
// the SQLite library's own calls: texts are bound as UTF-8 without a QVariant (through the Qt
// driver binding and running a row cost more than SQLite's insert itself). Failures throw
// EDatabaseError (throwStatementError).
//
//   TSqliteStatement ins(db, "INSERT INTO T (A, B) VALUES (?, ?)");
//   ins.bindText(1, a.toUtf8()); ins.bindText(2, b); ins.run();
class TSqliteStatement
{
public:
    TSqliteStatement(TDatabase &db, const QString &sql);
    ~TSqliteStatement();
    TSqliteStatement(const TSqliteStatement &) = delete;
    TSqliteStatement &operator=(const TSqliteStatement &) = delete;

    // Parameter index from 1. The bytes are not copied: they must stay as they are until run()
    // returns (a value bound once for every row stays bound).
    void bindText(int index, QByteArrayView utf8);
    // Runs the statement to its end and makes it ready for the next row.
    void run();

private:
    [[noreturn]] void fail();

    QString m_sql;
    sqlite3 *m_db = nullptr;
    sqlite3_stmt *m_st = nullptr;
};
