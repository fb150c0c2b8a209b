/*
 * Turns the operator's database text into a TDatabaseUrl and back into a text fit for messages.
 * The parser trims the text and picks a reader by its prefix, then by the presence of '='; a text
 * that fits no form raises EDatabaseUrlError. Both PostgreSQL readers fill the same fields and
 * gather the keys they have no field for into one options list joined by ';'.
 */
#include "DatabaseUrl.h"

#include <QDir>
#include <QStandardPaths>
#include <QStringList>
#include <QUrl>
#include <QUrlQuery>

namespace {

// libpq's key/value form: blanks separate pairs, values may be single-quoted.
TDatabaseUrl parseKeyValues(const QString &text)
{
    TDatabaseUrl url;
    url.kind = TDatabaseKind::dkPostgres;
    QStringList options;
    int i = 0;
    const int n = text.size();
    while (i < n) {
        while (i < n && text[i].isSpace())
            ++i;
        if (i >= n)
            break;
        // The key runs up to the next '=' and is trimmed afterwards, so blanks around the sign are
        // accepted: "port = 5432" gives the key "port" and the value "5432".
        const int eq = text.indexOf(u'=', i);
        if (eq < 0)
            throw EDatabaseUrlError(QStringLiteral("invalid database string: missing '=' after \"%1\"")
                                        .arg(text.mid(i).section(u' ', 0, 0)));
        const QString key = text.mid(i, eq - i).trimmed();
        i = eq + 1;
        while (i < n && text[i].isSpace())
            ++i;
        QString value;
        if (i < n && text[i] == u'\'') {
            ++i;
            bool closed = false;
            while (i < n) {
                // Inside quotes a backslash takes the next character literally, so 'it\'s' reads
                // as it's and the quote does not end the value.
                if (text[i] == u'\\' && i + 1 < n) {
                    value += text[i + 1];
                    i += 2;
                } else if (text[i] == u'\'') {
                    ++i;
                    closed = true;
                    break;
                } else {
                    value += text[i++];
                }
            }
            if (!closed)
                throw EDatabaseUrlError(QStringLiteral("invalid database string: unterminated quote"));
        } else {
            while (i < n && !text[i].isSpace())
                value += text[i++];
        }
        if (key == QLatin1String("host") || key == QLatin1String("hostaddr"))
            url.host = value;
        else if (key == QLatin1String("port")) {
            // An empty or non-numeric port fails the conversion, and 0 or 65536 fails the range. A
            // port left out altogether keeps the -1 of the struct.
            bool ok = false;
            url.port = value.toInt(&ok);
            if (!ok || url.port <= 0 || url.port > 65535)
                throw EDatabaseUrlError(QStringLiteral("invalid database port \"%1\"").arg(value));
        } else if (key == QLatin1String("dbname"))
            url.databaseName = value;
        else if (key == QLatin1String("user"))
            url.userName = value;
        else if (key == QLatin1String("password"))
            url.password = value;
        else if (!key.isEmpty())
            options << key + u'=' + value;
    }
    url.options = options.join(u';');
    return url;
}

TDatabaseUrl parsePostgresUrl(const QString &text)
{
    // Strict mode reports a malformed URL as invalid instead of repairing it silently.
    const QUrl qurl(text, QUrl::StrictMode);
    if (!qurl.isValid())
        throw EDatabaseUrlError(QStringLiteral("invalid database URL: %1").arg(qurl.errorString()));
    TDatabaseUrl url;
    url.kind = TDatabaseKind::dkPostgres;
    url.host = qurl.host();
    url.port = qurl.port(-1);
    // The path keeps its leading slash, "/orbenta", which is not part of the database name.
    url.databaseName = qurl.path().mid(1);
    url.userName = qurl.userName();
    url.password = qurl.password();
    QStringList options;
    // Percent escapes are decoded here, and "?sslmode=require&connect_timeout=5" becomes
    // "sslmode=require;connect_timeout=5", the same shape as the key/value reader gives.
    const auto items = QUrlQuery(qurl).queryItems(QUrl::FullyDecoded);
    for (const auto &item : items)
        options << item.first + u'=' + item.second;
    url.options = options.join(u';');
    return url;
}

} // namespace

TDatabaseUrl TDatabaseUrl::parse(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        throw EDatabaseUrlError(QStringLiteral("empty database URL"));
    if (t.startsWith(QLatin1String("sqlite:"))) {
        TDatabaseUrl url;
        url.path = t.mid(7);
        if (url.path.startsWith(QLatin1String("//")))
            url.path = url.path.mid(2);
        if (url.path.isEmpty())
            throw EDatabaseUrlError(QStringLiteral("sqlite: needs a file path"));
        return url;
    }
    if (t.startsWith(QLatin1String("postgresql://")) || t.startsWith(QLatin1String("postgres://")))
        return parsePostgresUrl(t);
    // Tested after the URL prefixes, because a PostgreSQL URL with a query also contains '='.
    if (t.contains(u'='))
        return parseKeyValues(t);
    throw EDatabaseUrlError(
        QStringLiteral("unknown database URL \"%1\": use sqlite:PATH or a PostgreSQL connection string").arg(t));
}

TDatabaseUrl TDatabaseUrl::defaultUrl()
{
    // The home folder stands in when the platform names no data folder. Only the path is built
    // here; no folder or file is created.
    QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (folder.isEmpty())
        folder = QDir::homePath();
    TDatabaseUrl url;
    url.path = QDir(folder).filePath(QStringLiteral("orbenta/orbenta-server.db"));
    return url;
}

QString TDatabaseUrl::displayText() const
{
    // The options are left out along with the password. An empty host shows as localhost, and a
    // port of -1 is not shown.
    if (isSqlite())
        return QStringLiteral("sqlite:") + path;
    QString text = QStringLiteral("postgresql://");
    if (!userName.isEmpty())
        text += userName + u'@';
    text += host.isEmpty() ? QStringLiteral("localhost") : host;
    if (port > 0)
        text += u':' + QString::number(port);
    text += u'/' + databaseName;
    return text;
}
