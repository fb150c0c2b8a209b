/*
 * Turns a QTextDocument into RTF bytes with one walk over its blocks and their fragments. The body
 * is built first, because the font and colour tables fill up only as runs ask for their indexes;
 * the header with both tables is written afterwards and the body appended to it. Font names and
 * run texts go through the same escaping, so the output is plain ASCII.
 */
#include "RtfWriter.h"

#include "base/Win1252Codec.h"

#include <QColor>
#include <QList>
#include <QStringList>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>

namespace {

// A run without a family of its own takes the one of the document's default font.
QString familyOf(const QTextCharFormat &f, const QTextDocument &doc)
{
    const QStringList families = f.fontFamilies().toStringList();
    if (!families.isEmpty() && !families.first().isEmpty())
        return families.first();
    return doc.defaultFont().family();
}

QByteArray escape(const QString &text)
{
    QByteArray out;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == u'\\' || u == u'{' || u == u'}') {
            out += '\\';
            out += static_cast<char>(u);
        } else if (u == u'\t') {
            // The blank ends the control word and is not part of the text; without it a following
            // letter would be read as more of the word.
            out += "\\tab ";
        } else if (u == QChar::LineSeparator || u == u'\n') {
            out += "\\line ";
        } else if (u == 0x00A0) {
            out += "\\~";
        } else if (u < 0x20) {
            continue; // other control characters have no place in the text
        } else if (u < 0x80) {
            out += static_cast<char>(u);
        } else if (TWin1252Codec::canEncode(QString(c))) {
            out += "\\'" + TWin1252Codec::encode(QString(c)).toHex();
        } else {
            // \u takes a signed 16-bit value; "?" is the stand-in an older reader shows.
            out += "\\u" + QByteArray::number(u > 32767 ? int(u) - 65536 : int(u)) + '?';
        }
    }
    return out;
}

} // namespace

QByteArray TRtfWriter::write(const QTextDocument &doc)
{
    QStringList fonts;
    QList<QColor> colors;
    const auto fontIndex = [&fonts](const QString &family) {
        qsizetype i = fonts.indexOf(family);
        if (i < 0) {
            fonts.append(family);
            i = fonts.size() - 1;
        }
        return i;
    };
    // Index 0 means the run sets no colour. It matches the empty first entry of the colour table,
    // so the first real colour is 1.
    const auto colorIndex = [&colors](const QTextCharFormat &f) -> qsizetype {
        if (!f.hasProperty(QTextFormat::ForegroundBrush))
            return 0;
        const QColor c = f.foreground().color();
        qsizetype i = colors.indexOf(c);
        if (i < 0) {
            colors.append(c);
            i = colors.size() - 1;
        }
        return i + 1;
    };
    // Registered before any run so that the default font gets index 0, the one "\deff0" names.
    fontIndex(doc.defaultFont().family());

    QByteArray body;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        body += "\\pard";
        const Qt::Alignment a = block.blockFormat().alignment();
        body += (a & Qt::AlignJustify)   ? "\\qj"
                : (a & Qt::AlignHCenter) ? "\\qc"
                : (a & Qt::AlignRight)   ? "\\qr"
                                         : "\\ql";
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            if (!frag.isValid())
                continue;
            const QTextCharFormat f = frag.charFormat();
            double size = f.fontPointSize();
            // The size is 0 when the run sets none, and the default font's is -1 when it was set
            // in pixels; 12 points is the last resort.
            if (size <= 0)
                size = doc.defaultFont().pointSizeF() > 0 ? doc.defaultFont().pointSizeF() : 12.0;
            // Each run is a group of its own, so its bold, italic or colour ends at the closing
            // brace and need not be switched off.
            body += "{\\f" + QByteArray::number(fontIndex(familyOf(f, doc)));
            // RTF counts sizes in half points: 10.5 points become "\fs21".
            body += "\\fs" + QByteArray::number(qRound(size * 2));
            if (const qsizetype ci = colorIndex(f))
                body += "\\cf" + QByteArray::number(ci);
            if (f.fontWeight() >= QFont::DemiBold)
                body += "\\b";
            if (f.fontItalic())
                body += "\\i";
            if (f.fontUnderline())
                body += "\\ul";
            body += ' ' + escape(frag.text()) + '}';
        }
        // Written between paragraphs only; one after the last would add an empty paragraph on
        // reading.
        if (block.next().isValid())
            body += "\\par\n";
    }

    QByteArray out = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl";
    for (qsizetype i = 0; i < fonts.size(); ++i) {
        QString name = fonts.at(i);
        // A semicolon ends a font table entry, so one inside the name would cut it short.
        name.remove(u';');
        out += "{\\f" + QByteArray::number(i) + "\\fnil\\fcharset0 " + escape(name) + ";}";
    }
    out += '}';
    if (!colors.isEmpty()) {
        out += "{\\colortbl ;";
        for (const QColor &c : colors)
            out += "\\red" + QByteArray::number(c.red()) + "\\green" + QByteArray::number(c.green()) + "\\blue"
                   + QByteArray::number(c.blue()) + ';';
        out += '}';
    }
    out += "\n\\viewkind4\\uc1" + body + "}\n";
    return out;
}
