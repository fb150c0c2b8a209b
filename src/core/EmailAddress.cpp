/*
 * Splits typed address lists and checks each item against one pattern; EmailsValidos builds on the
 * split and the single check, and ValidarEmail turns its false into an exception.
 */
#include "core/EmailAddress.h"

#include "base/Exceptions.h"

#include <QRegularExpression>

bool EmailValido(const QString &email)
{
    static const QRegularExpression pattern(QStringLiteral("^[a-zA-Z0-9_.+-]+@[a-zA-Z0-9-]+\\.[a-zA-Z0-9-.]+$"));
    // "$" of PCRE also matches before a final line feed; an address never ends with one.
    if (email.endsWith(QLatin1Char('\n')))
        return false;
    return pattern.match(email).hasMatch();
}

QStringList DividirEnderecos(const QString &texto)
{
    static const QRegularExpression separators(QStringLiteral("[,;]"));
    QStringList result;
    for (const QString &piece : texto.split(separators)) {
        const QString item = piece.trimmed();
        if (!item.isEmpty())
            result.append(item);
    }
    return result;
}

bool EmailsValidos(const QString &texto)
{
    const QStringList items = DividirEnderecos(texto);
    // Text such as "" or " ; ," holds no address and is invalid, so callers with an optional field
    // must test for empty first.
    if (items.isEmpty())
        return false;
    for (const QString &item : items) {
        if (!EmailValido(item))
            return false;
    }
    return true;
}

void ValidarEmail(const QString &texto)
{
    if (!EmailsValidos(texto))
        throw EValidationError(QStringLiteral("Endereço de e-mail inválido."));
}
