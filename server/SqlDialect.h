#pragma once

// Everything in which SQLite and PostgreSQL differ for the server's own SQL: column types of
// the migrations, how a writing transaction starts, the database clock and the driver name.
// All other SQL of the server is written once, in the subset both engines run.
//
//   const QString ddl = dialect.translate("CREATE TABLE T (DADOS {BLOB})");

#include "DatabaseUrl.h"

#include <QDateTime>
#include <QString>

class TSqlDialect
{
public:
    explicit TSqlDialect(TDatabaseKind kind) : m_kind(kind) {}

    TDatabaseKind kind() const { return m_kind; }
    bool isSqlite() const { return m_kind == TDatabaseKind::dkSqlite; }
    QString driverName() const;
    QString engineName() const; // "SQLite", "PostgreSQL"

    // Replaces the portable type tokens of migration text: {BLOB}, {TEXT}. A statement that
    // starts with {POSTGRESQL} or {SQLITE} runs on that engine only (empty text on the other).
    QString translate(const QString &sql) const;
    // SQLite takes the write lock at BEGIN IMMEDIATE, so two writers wait on the busy timeout
    // instead of failing when a reader upgrades; PostgreSQL locks rows as it goes.
    QString beginTransactionSql() const;
    // A count of the tables of the current schema named as the one bound value (upper case).
    QString tableExistsSql() const;
    // A query of one text column: the database's clock in UTC, "yyyy-MM-dd HH:mm:ss.zzz".
    QString utcNowSql() const;
    static QDateTime parseUtcNow(const QString &text);

private:
    TDatabaseKind m_kind;
};
