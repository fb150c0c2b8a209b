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
