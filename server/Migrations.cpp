/*
 * Brings a database's schema up to the newest numbered migration and checks that it is there. The
 * recorded state is the highest VERSAO in SCHEMA_VERSAO. migrate() creates that table, then walks
 * the list in order, each entry in a transaction of its own together with its version row.
 * requireCurrent() only reads, and gives each kind of mismatch its own error.
 */
#include "Migrations.h"

#include "Database.h"
#include "Transaction.h"

#include <QDateTime>
#include <QSqlQuery>

namespace TMigrations {

namespace {

void ensureVersionTable(TDatabase &db)
{
    TSqlQuery::exec(db, QStringLiteral("CREATE TABLE IF NOT EXISTS SCHEMA_VERSAO ("
                                       " VERSAO INTEGER NOT NULL PRIMARY KEY,"
                                       " NOME VARCHAR(100) NOT NULL,"
                                       " APLICADA_EM TIMESTAMP NOT NULL)"));
}

bool versionTableExists(TDatabase &db)
{
    return TSqlQuery::scalar(db, db.dialect().tableExistsSql(), {QStringLiteral("SCHEMA_VERSAO")}).toInt() > 0;
}

int readVersion(TDatabase &db)
{
    const QVariant v = TSqlQuery::scalar(db, QStringLiteral("SELECT MAX(VERSAO) FROM SCHEMA_VERSAO"));
    // MAX over an empty table gives one row holding NULL, which counts as version 0.
    return v.isNull() ? 0 : v.toInt();
}

} // namespace

int latestVersion()
{
    // Takes the last entry as the newest, so the list has to stay in ascending order.
    return all().empty() ? 0 : all().back().version;
}

int currentVersion(TDatabase &db)
{
    // A missing table is answered with 0 before it is queried, and is not created here.
    return versionTableExists(db) ? readVersion(db) : 0;
}

int migrate(TDatabase &db)
{
    ensureVersionTable(db);
    int applied = 0;
    for (const TMigration &m : all()) {
        TScopedTransaction tx(db);
        // Two servers migrating one PostgreSQL database at once: the second waits here and
        // then finds the migration done.
        if (!db.dialect().isSqlite())
            TSqlQuery::exec(db, QStringLiteral("LOCK TABLE SCHEMA_VERSAO IN EXCLUSIVE MODE"));
        // Read anew inside each transaction, after the lock, so versions another server has just
        // recorded are seen. With version 3 recorded and a list up to 5, entries 1 to 3 are
        // skipped, 4 and 5 run, and the result is 2.
        const int current = readVersion(db);
        if (current > latestVersion())
            throw EDatabaseError(QStringLiteral("the database has schema version %1, newer than this "
                                                "server's %2; use a newer orbenta-server")
                                     .arg(current)
                                     .arg(latestVersion()));
        if (m.version <= current)
            continue;
        for (const QString &statement : m.statements) {
            const QString sql = db.dialect().translate(statement);
            if (!sql.isEmpty())
                TSqlQuery::exec(db, sql);
        }
        // Commits together with the statements above: a failure leaves neither the change nor its
        // number, and the next run tries it again.
        TSqlQuery::exec(db, QStringLiteral("INSERT INTO SCHEMA_VERSAO (VERSAO, NOME, APLICADA_EM) VALUES (?, ?, ?)"),
                        {m.version, m.name, QDateTime::currentDateTime()});
        tx.commit();
        ++applied;
    }
    return applied;
}

void requireCurrent(TDatabase &db)
{
    const int current = currentVersion(db);
    if (current == latestVersion())
        return;
    if (current == 0)
        throw EDatabaseError(QStringLiteral("the database %1 is not initialised; run orbenta-server init first")
                                 .arg(db.url().displayText()));
    if (current < latestVersion())
        throw EDatabaseError(QStringLiteral("the database %1 has schema version %2, this server needs %3; "
                                            "run orbenta-server init to migrate it")
                                 .arg(db.url().displayText())
                                 .arg(current)
                                 .arg(latestVersion()));
    throw EDatabaseError(QStringLiteral("the database %1 has schema version %2, newer than this server's %3")
                             .arg(db.url().displayText())
                             .arg(current)
                             .arg(latestVersion()));
}

} // namespace TMigrations
