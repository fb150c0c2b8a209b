/*
 * Makes record keys with QUuid and checks or strips their text form.
 */
#include "Guid.h"

#include <QRegularExpression>
#include <QUuid>

namespace Guid {

QString create()
{
    return QUuid::createUuid().toString(QUuid::WithBraces).toUpper();
}

QString createHex()
{
    return QUuid::createUuid().toString(QUuid::Id128).toLower();
}

bool isValid(const QString &text)
{
    static const QRegularExpression pattern(
        QStringLiteral("^\\{[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}\\}$"));
    // The size test also refuses a 39-character text that ends in a line feed, which "$" alone
    // would let through.
    return text.size() == 38 && pattern.match(text).hasMatch();
}

QString strip(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text)
        if (c != u'-' && c != u'{' && c != u'}')
            out += c;
    return out;
}

} // namespace Guid
