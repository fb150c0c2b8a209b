/*
 * Rewrites the engine's constraint errors into one set of sentences, so that callers get the same
 * wording from SQLite and PostgreSQL. normalise recognises SQLite's failures by their message text
 * and the other engine's by their error code, then passes the names to the text helpers. SQLite
 * reports a duplicate by its columns, so that case also queries the schema for the constraint's
 * name.
 */
#include "DatabaseErrors.h"

#include "Database.h"
#include "ServerFaults.h"

#include <QRegularExpression>

namespace {

// Brings a column list to one comparable form: "Usuarios.Nome, usuarios.email" becomes
// "NOME,EMAIL". The order is kept, so (A, B) and (B, A) count as different lists.
QString simplifiedColumns(const QString &list)
{
    QStringList cols;
    for (const QString &c : list.split(u','))
        cols.append(c.trimmed().section(u'.', -1).toUpper());
    return cols.join(u',');
}

// The name of the UNIQUE constraint of `table` over exactly these columns, from its DDL.
QString sqliteUniqueName(TDatabase &db, const QString &table, const QString &columns)
{
    const QString ddl =
        TSqlQuery::scalar(db, QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'table' AND UPPER(name) = ?"),
                          {table.toUpper()})
            .toString();
    // Only a constraint declared with a name matches. A primary key or an unnamed UNIQUE falls
    // through to the indexes and may end in the empty result.
    static const QRegularExpression unique(QStringLiteral("CONSTRAINT\\s+(\\w+)\\s+UNIQUE\\s*\\(([^)]*)\\)"),
                                           QRegularExpression::CaseInsensitiveOption);
    auto it = unique.globalMatch(ddl);
    while (it.hasNext()) {
        const auto m = it.next();
        if (simplifiedColumns(m.captured(2)) == columns)
            return m.captured(1).toUpper();
    }
    // A unique index over those columns ("CREATE UNIQUE INDEX UQ_... ON T (A, B)").
    TSqlQuery q(
        db,
        QStringLiteral(
            "SELECT name, sql FROM sqlite_master WHERE type = 'index' AND UPPER(tbl_name) = ? AND sql IS NOT NULL"),
        {table.toUpper()});
    // The index's name is read from the name column, so the pattern only captures the columns, up
    // to the first closing parenthesis.
    static const QRegularExpression indice(QStringLiteral("^\\s*CREATE\\s+UNIQUE\\s+INDEX\\b[^(]*\\(([^)]*)\\)"),
                                           QRegularExpression::CaseInsensitiveOption);
    while (q.next()) {
        const auto m = indice.match(q.value(1).toString());
        if (m.hasMatch() && simplifiedColumns(m.captured(1)) == columns)
            return q.value(0).toString().toUpper();
    }
    return {};
}

// The PK_ prefix alone chooses the wording, and the comparison is case-sensitive: names must
// arrive in upper case, as sqliteUniqueName and quoted return them.
QString uniqueText(const QString &name, const QString &table)
{
    if (name.startsWith(QLatin1String("PK_")))
        return QStringLiteral("Violation of PRIMARY KEY constraint '%1'. Cannot insert duplicate key in object '%2'.")
            .arg(name, table);
    return QStringLiteral("Violation of UNIQUE KEY constraint '%1'. Cannot insert duplicate key in object '%2'.")
        .arg(name, table);
}

QString referenceText(const QString &verb, const QString &name, const QString &table)
{
    // The several-argument arg fills all markers in one pass, so a percent sign inside a name is
    // not taken for a marker.
    return QStringLiteral("The %1 statement conflicted with the REFERENCE constraint \"%2\". The conflict occurred in "
                          "table \"%3\".")
        .arg(verb, name, table);
}

QString checkText(const QString &verb, const QString &name, const QString &table)
{
    return QStringLiteral(
               "The %1 statement conflicted with the CHECK constraint \"%2\". The conflict occurred in table \"%3\".")
        .arg(verb, name, table);
}

QString requiredText(const QString &column)
{
    return ServerFaults::ValidationPrefix + QStringLiteral("O campo %1 é obrigatório.").arg(column.toUpper());
}

// Takes the quoted name that follows the given words: with "unique constraint", the text unique
// constraint "usuarios_pkey" gives USUARIOS_PKEY. The words become part of a regular expression,
// so they must hold no special characters. Without a match the result is empty.
QString quoted(const QString &text, const char *after)
{
    const QRegularExpression re(QString::fromLatin1(after) + QStringLiteral("\\s+\"([^\"]+)\""));
    return re.match(text).captured(1).toUpper();
}

} // namespace

namespace TDatabaseErrors {

// The table named in the answer is the caller's, even where the engine blames another one, as when
// rows elsewhere still refer to a deleted row.
QString normalise(TDatabase &db, const QString &table, const QString &verb, const QSqlError &error)
{
    const QString text = error.databaseText();
    const QString upperTable = table.toUpper();
    if (db.dialect().isSqlite()) {
        static const QRegularExpression uniqueRe(QStringLiteral("UNIQUE constraint failed: (.+)$"));
        static const QRegularExpression checkRe(QStringLiteral("CHECK constraint failed: (\\w+)"));
        static const QRegularExpression notNullRe(QStringLiteral("NOT NULL constraint failed: [\\w]+\\.(\\w+)"));
        if (const auto m = uniqueRe.match(text); m.hasMatch()) {
            const QString columns = simplifiedColumns(m.captured(1));
            QString name = sqliteUniqueName(db, upperTable, columns);
            // No named constraint or unique index covers these columns, so the key is taken to be
            // the primary one: a duplicate in USUARIOS.CODIGO is then reported as PK_USUARIOS.
            if (name.isEmpty())
                name = QStringLiteral("PK_") + upperTable;
            return uniqueText(name, upperTable);
        }
        // SQLite does not say which foreign key failed, so the name is made from the table.
        if (text.contains(QLatin1String("FOREIGN KEY constraint failed")))
            return referenceText(verb, QStringLiteral("FK_") + upperTable, upperTable);
        if (const auto m = checkRe.match(text); m.hasMatch())
            return checkText(verb, m.captured(1).toUpper(), upperTable);
        if (const auto m = notNullRe.match(text); m.hasMatch())
            return requiredText(m.captured(1));
        return text;
    }
    const QString code = error.nativeErrorCode();
    // The code decides the case; the message only supplies the name.
    if (code == u"23505") {
        QString name = quoted(text, "unique constraint");
        // PostgreSQL names an unnamed primary key after its table, as in usuarios_pkey. Renaming
        // it to PK_USUARIOS matches the SQLite branch and makes uniqueText choose the primary key
        // sentence.
        if (name.endsWith(QLatin1String("_PKEY")))
            name = QStringLiteral("PK_") + upperTable;
        return uniqueText(name, upperTable);
    }
    if (code == u"23503")
        return referenceText(verb, quoted(text, "foreign key constraint"), upperTable);
    if (code == u"23514")
        return checkText(verb, quoted(text, "check constraint"), upperTable);
    if (code == u"23502")
        return requiredText(quoted(text, "null value in column"));
    // Any other reason, its first line only: PostgreSQL's further lines quote the statement
    // ("LINE 1: ...") and the row's values (DETAIL).
    return text.section(u'\n', 0, 0).trimmed();
}

} // namespace TDatabaseErrors
