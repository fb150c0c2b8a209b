/*
 * Writes the page model as plain text: dump gives a line per page and item for comparison, texts
 * gives the wording of one page.
 */
#include "PreparedReport.h"

namespace {

// Rounding to an integer first also removes a negative zero: -0.04 prints as 0.0, not -0.0.
QString mm(double v)
{
    return QString::number(qRound(v * 10) / 10.0, 'f', 1);
}

// These words are part of the dump format, so renaming one changes every stored dump holding that
// kind.
const char *kindName(TObjectKind k)
{
    switch (k) {
    case okMemo: return "memo";
    case okPicture: return "picture";
    case okRichText: return "rich";
    case okLine: return "line";
    }
    return "?";
}

} // namespace

QString TPreparedReport::dump() const
{
    QStringList lines;
    for (qsizetype p = 0; p < pages.size(); ++p) {
        const TPreparedPage &page = pages.at(p);
        lines << QStringLiteral("page %1 %2x%3").arg(p + 1).arg(mm(page.width), mm(page.height));
        for (const TPreparedItem &i : page.items) {
            QString line = QStringLiteral("  %1 %2 %3,%4 %5x%6")
                               .arg(QLatin1String(kindName(i.kind)), i.name, mm(i.rect.x()), mm(i.rect.y()),
                                    mm(i.rect.width()), mm(i.rect.height()));
            // Line breaks are escaped so that an item stays on one line.
            if (i.kind == okMemo || i.kind == okRichText)
                line += QStringLiteral(" '%1'").arg(QString(i.text).replace(u'\n', QStringLiteral("\\n")));
            lines << line;
        }
    }
    return lines.join(u'\n');
}

QStringList TPreparedReport::texts(int page) const
{
    QStringList out;
    // Pages count from 0 here but from 1 in dump; an index out of range gives an empty list.
    if (page < 0 || page >= pages.size())
        return out;
    for (const TPreparedItem &i : pages.at(page).items)
        if ((i.kind == okMemo || i.kind == okRichText) && !i.text.isEmpty())
            out << i.text;
    return out;
}
