/*
 * Converts between QString and Windows-1252 through one table that iconv fills on first use.
 * Decoding indexes the table by byte; encode and canEncode share byteFor, which searches just the
 * block where byte and character differ.
 */
#include "Win1252Codec.h"

#include "Exceptions.h"

#include <iconv.h>

#include <vector>

namespace {

// The code page's table, built once through iconv: byte -> UTF-16 and the reverse map.
struct Tables
{
    char16_t toUnicode[256];
    // Reverse lookup only for the 0x80..0x9F block; every other byte maps to itself.
    std::vector<std::pair<char16_t, unsigned char>> high;

    Tables()
    {
        iconv_t cd = iconv_open("UTF-16LE", "WINDOWS-1252");
        // Throwing here leaves the static in tables() unbuilt, so the next call tries again.
        if (cd == reinterpret_cast<iconv_t>(-1))
            throw EError(QStringLiteral("iconv has no WINDOWS-1252 converter"));
        for (int b = 0; b < 256; ++b) {
            char in = static_cast<char>(b);
            char out[4] = {};
            char *inp = &in;
            char *outp = out;
            size_t inLeft = 1, outLeft = sizeof out;
            // Resets the converter, so a byte that failed leaves no state for the next one.
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
            // UTF-16LE writes the low byte first and no byte order mark: 0x80 gives AC 20, joined
            // below as 0x20AC.
            if (iconv(cd, &inp, &inLeft, &outp, &outLeft) == static_cast<size_t>(-1))
                toUnicode[b] = static_cast<char16_t>(b); // undefined byte: the C1 control
            else
                toUnicode[b] = static_cast<char16_t>(static_cast<unsigned char>(out[0])
                                                     | (static_cast<unsigned char>(out[1]) << 8));
            // The undefined bytes lie in this block too, so their C1 controls enter the reverse
            // map and encode back to the same byte.
            if (b >= 0x80 && b <= 0x9F)
                high.emplace_back(toUnicode[b], static_cast<unsigned char>(b));
        }
        iconv_close(cd);
    }

    int byteFor(char16_t c) const
    {
        if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
            return c;
        for (const auto &[u, b] : high)
            if (u == c)
                return b;
        // The int result leaves room for -1, which no byte value can equal.
        return -1;
    }
};

const Tables &tables()
{
    static const Tables t;
    return t;
}

} // namespace

QString TWin1252Codec::decode(const QByteArray &bytes)
{
    const Tables &t = tables();
    QString out(bytes.size(), Qt::Uninitialized);
    QChar *dst = out.data();
    for (qsizetype i = 0; i < bytes.size(); ++i)
        dst[i] = QChar(t.toUnicode[static_cast<unsigned char>(bytes[i])]);
    return out;
}

QByteArray TWin1252Codec::encode(const QString &text)
{
    const Tables &t = tables();
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i; // one character outside the BMP gives one '?'
        // A surrogate has no entry in the table, so a pair's first half, or a lone half, gives the
        // '?'.
        const int b = t.byteFor(c.unicode());
        out += b < 0 ? '?' : static_cast<char>(b);
    }
    return out;
}

bool TWin1252Codec::canEncode(const QString &text)
{
    const Tables &t = tables();
    // A character outside the BMP is refused at its first surrogate, so pairs need no special step
    // here.
    for (QChar c : text)
        if (t.byteFor(c.unicode()) < 0)
            return false;
    return true;
}
