#pragma once

// Reads the rich texts the system stores (the RTF of a Windows rich edit) into a QTextDocument:
// bold, italic, underline, fonts, colours, sizes, alignment, paragraphs, line breaks and tabs,
// "\'hh" bytes in code page 1252 and "\uN" characters. Everything else is skipped. The reader
// makes one pass over the bytes with a bounded group depth, so a malformed or hostile text ends
// in a (possibly partial) document, never in a crash or a loop. Text that is not RTF is taken as
// plain Windows-1252 text.
//
//   QTextDocument doc;
//   TRtfReader::read(field.toByteArray(), doc);

#include <QByteArray>
#include <QString>

class QTextDocument;

class TRtfReader
{
public:
    // Groups nested deeper than this are skipped whole.
    static constexpr int MaxDepth = 100;

    static bool isRtf(const QByteArray &data);
    static void read(const QByteArray &rtf, QTextDocument &doc);
    static QString toPlainText(const QByteArray &rtf);
};
