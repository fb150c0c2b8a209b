#pragma once

// Writes a QTextDocument as the RTF the system stores: a font table, a colour table and, per
// paragraph, its alignment and its runs with font, size, colour, bold, italic and underline.
// Characters outside ASCII go out as "\'hh" in code page 1252, or as "\uN?" when 1252 has no
// byte for them, so TRtfReader reads the same document back.
//
//   field.setValue(TRtfWriter::write(*editor->document()));

#include <QByteArray>

class QTextDocument;

class TRtfWriter
{
public:
    static QByteArray write(const QTextDocument &doc);
};
