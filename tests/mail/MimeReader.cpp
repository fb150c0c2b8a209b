/*
 * Turns a raw MIME message into a tree of MimePart values that tests can inspect. readMime()
 * separates headers from content, then either decodes a single body or cuts a multipart body at
 * its boundary and calls itself for each piece. To decide, it uses type() and param(), so the
 * headers must be filled in before the content is looked at. Header text passes through
 * decodeEncodedWords(), which shares the quoted-printable decoder with the bodies.
 */
#include "MimeReader.h"

#include <QRegularExpression>

namespace {

QByteArray decodeQuotedPrintable(const QByteArray &in)
{
    QByteArray out;
    for (qsizetype i = 0; i < in.size(); ++i) {
        // The bound still admits "=" followed by one last byte, so a soft line break "=\n" at the
        // very end is recognised. A lone "=" as the final byte is copied as it is.
        if (in[i] == '=' && i + 2 < in.size() + 1) {
            // "=" before a line end is a soft break: both vanish and the lines join.
            if (in.mid(i + 1, 2) == "\r\n") {
                i += 2;
                continue;
            }
            if (in.mid(i + 1, 1) == "\n") {
                i += 1;
                continue;
            }
            // Two hex digits make one byte, so "=C3=A7" gives the two UTF-8 bytes of "ç".
            out += char(in.mid(i + 1, 2).toInt(nullptr, 16));
            i += 2;
        } else {
            out += in[i];
        }
    }
    return out;
}

// Splits at semicolons outside quotes, so name="a;b" stays in one piece. Quotes and backslashes
// remain in the items for param() to remove. An empty value gives one empty item.
QList<QByteArray> splitParams(const QByteArray &value)
{
    QList<QByteArray> items;
    QByteArray current;
    bool inQuotes = false;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const char c = value[i];
        if (c == '"' && (i == 0 || value[i - 1] != '\\'))
            inQuotes = !inQuotes;
        if (c == ';' && !inQuotes) {
            items.append(current.trimmed());
            current.clear();
        } else {
            current += c;
        }
    }
    items.append(current.trimmed());
    return items;
}

} // namespace

// Copies plain text through and decodes each encoded word in between: "=?utf-8?Q?a_b?=" becomes "a
// b". The charset name is matched but not consulted; the bytes are read as UTF-8.
QString decodeEncodedWords(const QByteArray &value)
{
    static const QRegularExpression word(QStringLiteral("=\\?([^?]+)\\?([bBqQ])\\?([^?]*)\\?="));
    // Blanks between two encoded words are not part of the text.
    QString text = QString::fromLatin1(value);
    text.replace(QRegularExpression(QStringLiteral("\\?=\\s+=\\?")), QStringLiteral("?==?"));
    QString result;
    qsizetype last = 0;
    auto it = word.globalMatch(text);
    while (it.hasNext()) {
        const auto m = it.next();
        result += text.mid(last, m.capturedStart() - last);
        const QByteArray payload = m.captured(3).toLatin1();
        QByteArray bytes;
        if (m.captured(2).toUpper() == QLatin1String("B"))
            bytes = QByteArray::fromBase64(payload);
        else
            bytes = decodeQuotedPrintable(QByteArray(payload).replace('_', ' '));
        result += QString::fromUtf8(bytes);
        last = m.capturedEnd();
    }
    result += text.mid(last);
    return result;
}

QByteArray MimePart::type() const
{
    return splitParams(header("content-type")).value(0).toLower();
}

// Looks through the items after the main value. A name ending in "*" is returned at once, so it
// wins over the plain form wherever it stands; among repeated plain ones the last wins. A missing
// parameter gives a null string.
QString MimePart::param(const QByteArray &headerName, const QByteArray &name) const
{
    QString plain;
    for (const QByteArray &item : splitParams(header(headerName)).mid(1)) {
        const qsizetype eq = item.indexOf('=');
        const QByteArray key = item.left(eq).trimmed().toLower();
        QByteArray value = item.mid(eq + 1).trimmed();
        if (key == name.toLower() + '*') { // RFC 2231: charset''percent-encoded
            return QString::fromUtf8(QByteArray::fromPercentEncoding(value.mid(value.indexOf("''") + 2)));
        }
        if (key == name.toLower()) {
            if (value.startsWith('"'))
                value = value.mid(1, value.size() - 2).replace("\\\"", "\"").replace("\\\\", "\\");
            plain = decodeEncodedWords(value);
        }
    }
    return plain;
}

QString MimePart::decodedHeader(const QByteArray &name) const
{
    return decodeEncodedWords(header(name));
}

MimePart readMime(const QByteArray &raw)
{
    MimePart part;
    qsizetype split = raw.indexOf("\r\n\r\n");
    const QByteArray head = split < 0 ? raw : raw.left(split);
    const QByteArray rest = split < 0 ? QByteArray() : raw.mid(split + 4);
    QByteArray name;
    for (const QByteArray &line : head.split('\n')) {
        const QByteArray l = line.endsWith('\r') ? line.chopped(1) : line;
        // A line starting with a blank continues the header before it and is joined with one
        // space. A repeated header name replaces the earlier value.
        if ((l.startsWith(' ') || l.startsWith('\t')) && !name.isEmpty()) {
            part.headers[name] += ' ' + l.trimmed();
        } else if (const qsizetype colon = l.indexOf(':'); colon > 0) {
            name = l.left(colon).trimmed().toLower();
            part.headers[name] = l.mid(colon + 1).trimmed();
        }
    }
    if (part.type().startsWith("multipart/")) {
        const QByteArray boundary = "--" + part.param("content-type", "boundary").toLatin1();
        const QList<QByteArray> chunks = rest.split('\n');
        QByteArray current;
        bool inside = false;
        // Text before the first boundary and after the closing one is skipped, because inside is
        // false there. A part is stored when the next boundary line is met.
        for (const QByteArray &line : chunks) {
            const QByteArray l = line.endsWith('\r') ? line.chopped(1) : line;
            if (l == boundary || l == boundary + "--") {
                if (inside)
                    part.parts.append(readMime(current.chopped(qMin<qsizetype>(2, current.size()))));
                current.clear();
                inside = l == boundary;
                continue;
            }
            // The original line is kept with its "\r", so the part retains the CRLF line ends that
            // the recursive call looks for.
            if (inside)
                current += line + '\n';
        }
        return part;
    }
    const QByteArray encoding = part.header("content-transfer-encoding").toLower();
    if (encoding == "base64")
        part.body = QByteArray::fromBase64(QByteArray(rest).replace("\r\n", ""));
    else if (encoding == "quoted-printable")
        part.body = decodeQuotedPrintable(rest);
    else
        part.body = rest;
    return part;
}
