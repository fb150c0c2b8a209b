/*
 * Writes a date and time following a pattern, read from left to right one run of equal letters at
 * a time. The length of a run chooses the padding, and letter case is ignored. The one state
 * carried between runs is whether an hour came last, which decides if "m" means minutes or the
 * month.
 */
#include "FormatoDataHora.h"

namespace {

// Counts from i, which must lie inside the pattern. The result is at least 1, so the caller's loop
// always advances.
qsizetype formatoRepeticao(const QString &padrao, qsizetype i)
{
    const QChar c = padrao.at(i).toLower();
    qsizetype n = 1;
    while (i + n < padrao.size() && padrao.at(i + n).toLower() == c)
        ++n;
    return n;
}

QString formatoNumero(int valor, int digitos)
{
    // `digitos` is a minimum: 5 with 2 digits gives "05", and 12 with 1 digit still gives "12".
    return QStringLiteral("%1").arg(valor, digitos, 10, QLatin1Char('0'));
}

} // namespace

QString TFormatoDataHora::Formatar(const QString &padrao, const QDateTime &instante)
{
    const QDate d = instante.date();
    const QTime t = instante.time();
    QString saida;
    // Set by an hour and cleared by any other field, but kept across separators and quoted text.
    // In "dd/mm hh:mm" the first "mm" is the month and the second the minutes.
    bool aposHora = false;
    qsizetype i = 0;
    while (i < padrao.size()) {
        const QChar c = padrao.at(i);
        const QChar m = c.toLower();
        // Only the same kind of quote closes the text, so the other kind can stand inside it. With
        // no closing quote the rest of the pattern is copied.
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            const qsizetype fim = padrao.indexOf(c, i + 1);
            const qsizetype ate = fim < 0 ? padrao.size() : fim;
            saida += padrao.mid(i + 1, ate - i - 1);
            i = ate + 1;
            continue;
        }
        const qsizetype n = formatoRepeticao(padrao, i);
        if (m == QLatin1Char('y')) {
            // For 2024, "y" and "yy" give "24", and three or more letters give "2024".
            saida += n <= 2 ? formatoNumero(d.year() % 100, 2) : formatoNumero(d.year(), 4);
            aposHora = false;
        } else if (m == QLatin1Char('m')) {
            const int valor = aposHora ? t.minute() : d.month();
            saida += formatoNumero(valor, n >= 2 ? 2 : 1);
            aposHora = false;
        } else if (m == QLatin1Char('d')) {
            saida += formatoNumero(d.day(), n >= 2 ? 2 : 1);
            aposHora = false;
        } else if (m == QLatin1Char('h')) {
            saida += formatoNumero(t.hour(), n >= 2 ? 2 : 1);
            aposHora = true;
        } else if (m == QLatin1Char('n')) {
            saida += formatoNumero(t.minute(), n >= 2 ? 2 : 1);
            aposHora = false;
        } else if (m == QLatin1Char('s')) {
            saida += formatoNumero(t.second(), n >= 2 ? 2 : 1);
            aposHora = false;
        } else if (m == QLatin1Char('z')) {
            // At 7 milliseconds "zzz" gives "007", and "z" or "zz" gives "7".
            saida += formatoNumero(t.msec(), n >= 3 ? 3 : 1);
            aposHora = false;
        } else {
            // Copied from the pattern itself, not from the lower-case `m`, so literal letters keep
            // their case.
            saida += padrao.mid(i, n);
        }
        i += n;
    }
    return saida;
}

QString TFormatoDataHora::Formatar(const QString &padrao, const QDate &dia)
{
    // Midnight stands in for the time, so hour, minute and second fields come out as zeros.
    return Formatar(padrao, QDateTime(dia, QTime(0, 0)));
}
