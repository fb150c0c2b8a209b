#pragma once

// Windows-1252, the encoding of the files exchanged with banks, the tax authority, accounting
// and playout systems. Decoding never fails: the five bytes the code page leaves undefined
// become the C1 control characters of the same value, as Windows does. Encoding turns a
// character the code page cannot hold into '?' (or reports it, for formats that must refuse).

#include <QByteArray>
#include <QString>

class TWin1252Codec
{
public:
    static QString decode(const QByteArray &bytes);
    static QByteArray encode(const QString &text);
    // True when every character of the text has a Windows-1252 byte.
    static bool canEncode(const QString &text);
};
