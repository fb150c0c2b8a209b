/*
 * Splits a text into items at commas or blanks and joins items back, quoting where a plain item
 * would be split or lost.
 */
#include "ListaVirgulas.h"

namespace {

bool ehBranco(QChar c)
{
    return c.unicode() <= u' ';
}

} // namespace

QStringList TListaVirgulas::Separar(const QString &texto)
{
    QStringList itens;
    qsizetype i = 0;
    const qsizetype n = texto.size();
    while (i < n && ehBranco(texto[i]))
        ++i;
    while (i < n) {
        QString item;
        // Inside quotes commas and blanks are kept and a doubled quote stands for one: "b ""c"",
        // d" gives b "c", d as one item. A missing closing quote takes the rest of the text.
        if (texto[i] == u'"') {
            ++i;
            while (i < n) {
                if (texto[i] == u'"') {
                    if (i + 1 < n && texto[i + 1] == u'"') {
                        item += u'"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                item += texto[i++];
            }
        } else {
            const qsizetype inicio = i;
            while (i < n && !ehBranco(texto[i]) && texto[i] != u',')
                ++i;
            item = texto.mid(inicio, i - inicio);
        }
        itens << item;
        while (i < n && ehBranco(texto[i]))
            ++i;
        if (i < n && texto[i] == u',') {
            ++i;
            // A comma at the very end still closes an (empty) item.
            if (i == n)
                itens << QString();
            while (i < n && ehBranco(texto[i]))
                ++i;
        }
    }
    return itens;
}

QString TListaVirgulas::Juntar(const QStringList &itens)
{
    QStringList partes;
    for (const QString &item : itens) {
        // An empty item must be written as "" or it would vanish: a list holding one empty string
        // would join to an empty text, which Separar turns into no items.
        bool citar = item.isEmpty();
        for (QChar c : item)
            if (ehBranco(c) || c == u',' || c == u'"')
                citar = true;
        if (citar)
            partes << u'"' + QString(item).replace(QStringLiteral("\""), QStringLiteral("\"\"")) + u'"';
        else
            partes << item;
    }
    return partes.join(u',');
}
