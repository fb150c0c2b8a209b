/*
 * Chooses between two fixed SQL texts or names by one test, isSqlite(), so a kind other than
 * SQLite gets the PostgreSQL form. Nothing here runs a statement: the methods hand strings to the
 * caller. utcNowSql() and parseUtcNow() are a pair, and the text format written by the one must
 * stay readable by the other.
 */
#include "SqlDialect.h"

#include <QTimeZone>

QString TSqlDialect::driverName() const
{
    return isSqlite() ? QStringLiteral("QSQLITE") : QStringLiteral("QPSQL");
}

QString TSqlDialect::engineName() const
{
    return isSqlite() ? QStringLiteral("SQLite") : QStringLiteral("PostgreSQL");
}

QString TSqlDialect::translate(const QString &sql) const
{
    // A statement only one engine needs (a function the other has built in) names that engine.
    static const QLatin1String pgOnly("{POSTGRESQL}");
    // The marker counts only at the first character of the statement. "{SQLITE}CREATE TABLE T (D
    // {BLOB})" becomes "CREATE TABLE T (D BLOB)" on SQLite, since the rest is translated again,
    // and an empty string on PostgreSQL.
    static const QLatin1String sqliteOnly("{SQLITE}");
    if (sql.startsWith(pgOnly))
        return isSqlite() ? QString() : translate(sql.mid(pgOnly.size()));
    if (sql.startsWith(sqliteOnly))
        return isSqlite() ? translate(sql.mid(sqliteOnly.size())) : QString();
    QString out = sql;
    out.replace(QLatin1String("{BLOB}"), isSqlite() ? QLatin1String("BLOB") : QLatin1String("BYTEA"));
    out.replace(QLatin1String("{TEXT}"), QLatin1String("TEXT"));
    return out;
}

QString TSqlDialect::beginTransactionSql() const
{
    return isSqlite() ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("BEGIN");
}

QString TSqlDialect::tableExistsSql() const
{
    if (isSqlite())
        return QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND UPPER(name) = ?");
    return QStringLiteral("SELECT COUNT(*) FROM information_schema.tables "
                          "WHERE table_schema = current_schema() AND UPPER(table_name) = ?");
}

QString TSqlDialect::utcNowSql() const
{
    if (isSqlite())
        return QStringLiteral("SELECT strftime('%Y-%m-%d %H:%M:%f', 'now')");
    // clock_timestamp() moves on inside a transaction, where now() would stand still at its start.
    return QStringLiteral("SELECT to_char(clock_timestamp() AT TIME ZONE 'UTC', 'YYYY-MM-DD HH24:MI:SS.MS')");
}

QDateTime TSqlDialect::parseUtcNow(const QString &text)
{
    QDateTime dt = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    if (!dt.isValid())
        dt = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // This relabels the same clock reading as UTC and converts nothing. Text that neither format
    // reads stays an invalid QDateTime.
    dt.setTimeZone(QTimeZone::utc());
    return dt;
}
