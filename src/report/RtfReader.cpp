/*
 * Turns RTF bytes into a QTextDocument, or into plain text by way of one. A single pass splits the
 * input into braces, control words and text bytes; braces save and restore the formatting state,
 * and control words change it. Characters gather in a run that is inserted when the format changes
 * or a paragraph ends. Font and colour tables are collected on the way and looked up at insertion,
 * so they have to come before the text that uses them. Malformed input is tolerated rather than
 * reported.
 */
#include "RtfReader.h"

#include "base/Win1252Codec.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>

namespace {

// Where the current group's characters go: into the document, nowhere, or into one of the two
// tables.
enum TDestination { dsText, dsSkip, dsFontTable, dsColorTable };

// Comparable as a whole, because put starts a new run as soon as any of these differs.
struct TCharState
{
    bool bold = false;
    bool italic = false;
    bool underline = false;
    int font = -1; // -1: the document's default font (\deff)
    // RTF sizes are in half points, so 24 means 12 pt.
    int halfPoints = 24;
    int color = 0; // 0: automatic

    bool operator==(const TCharState &) const = default;
};

// Everything a closing brace restores. Nested groups start as a copy, so a group inside a skipped
// one is skipped too.
struct TGroupState
{
    TCharState chars;
    Qt::Alignment alignment = Qt::AlignLeft;
    TDestination destination = dsText;
    int uc = 1; // characters that stand in for each \u
};

// Destinations whose content is never text of the document.
const char *const SkippedDestinations[] = {"stylesheet",   "info",      "pict",     "header",    "headerl",
                                           "headerr",      "headerf",   "footer",   "footerl",   "footerr",
                                           "footerf",      "footnote",  "object",   "listtable", "listoverridetable",
                                           "rsidtbl",      "generator", "xmlnstbl", "themedata", "colorschememapping",
                                           "latentstyles", "datastore", "fldinst",  "bkmkstart", "bkmkend",
                                           "filetbl",      "revtbl",    "pgdsctbl", "comment",   "annotation",
                                           "nonshppict",   "shp",       "shpinst",  "mmathPr",   "wgrffmtfilter",
                                           "userprops",    "docvar"};

// Serves for one pass: it keeps a reference to the input, which must outlive it, and its position
// is never rewound.
class TRtfParser
{
public:
    TRtfParser(const QByteArray &in, QTextDocument &doc) : m_in(in), m_cursor(&doc) {}

    void run()
    {
        m_cursor.beginEditBlock();
        while (m_pos < m_in.size()) {
            const char c = m_in.at(m_pos++);
            switch (c) {
            case '{': openGroup(); break;
            case '}': closeGroup(); break;
            case '\\': control(); break;
            // Raw line breaks only wrap the RTF source; paragraphs come from \par and its kin.
            case '\r':
            case '\n': break;
            default: text(static_cast<unsigned char>(c)); break;
            }
        }
        // The last run has no paragraph end or format change after it to insert it.
        flush();
        // The last paragraph keeps the alignment its text was written under, even when the
        // group that set it closed before the end.
        QTextBlockFormat last;
        last.setAlignment(m_lastAlignment);
        m_cursor.setBlockFormat(last);
        m_cursor.endEditBlock();
    }

private:
    void openGroup()
    {
        m_skipChars = 0;
        // Groups beyond MaxDepth are only counted, which bounds the stack. Their closing braces
        // are matched against the count first, so the saved groups still pair up. Formatting set
        // inside them lasts until the innermost saved group closes.
        if (m_overflow > 0 || m_stack.size() >= TRtfReader::MaxDepth) {
            ++m_overflow;
            return;
        }
        m_stack.append(m_state);
    }

    void closeGroup()
    {
        m_skipChars = 0;
        if (m_overflow > 0) {
            --m_overflow;
            return;
        }
        if (m_stack.isEmpty())
            return; // an unbalanced brace: ignored
        // Keeps a font whose name lacks the closing semicolon, as in {\f0 Arial}. It must run
        // before the state is restored, while the destination is still the font table.
        if (m_state.destination == dsFontTable && m_fontNumber >= 0 && !m_fontName.trimmed().isEmpty())
            endFontName();
        // No flush is needed here: put compares formats and splits the run if the restored one
        // differs.
        m_state = m_stack.takeLast();
    }

    void control()
    {
        if (m_pos >= m_in.size())
            return;
        const char c = m_in.at(m_pos);
        if (isLetter(c)) {
            controlWord();
            return;
        }
        ++m_pos;
        switch (c) {
        case '\'': hexByte(); break;
        // \* announces a destination that readers may ignore, so the rest of the group is dropped.
        case '*': m_state.destination = dsSkip; break;
        case '{':
        case '}':
        case '\\': text(static_cast<unsigned char>(c)); break;
        case '~': character(QChar(0x00A0)); break;
        case '_': character(QChar(0x2011)); break;
        case '\r':
        case '\n': paragraph(); break;
        default: break; // \- optional hyphen and unknown symbols
        }
    }

    static bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
    static bool isDigit(char c) { return c >= '0' && c <= '9'; }

    // Reads letters, an optional signed number and one delimiting space: "\fs24 Texto" gives "fs"
    // with 24, and the text starts at "T".
    void controlWord()
    {
        QByteArray word;
        while (m_pos < m_in.size() && isLetter(m_in.at(m_pos))) {
            // Letters past 32 are consumed but not kept, so an overlong word cannot spill into the
            // text.
            if (word.size() < 32)
                word.append(m_in.at(m_pos));
            ++m_pos;
        }
        bool hasParam = false;
        bool negative = false;
        // A minus belongs to the number only when a digit follows; otherwise it stays as text.
        if (m_pos < m_in.size() && m_in.at(m_pos) == '-' && m_pos + 1 < m_in.size() && isDigit(m_in.at(m_pos + 1))) {
            negative = true;
            ++m_pos;
        }
        qint64 param = 0;
        while (m_pos < m_in.size() && isDigit(m_in.at(m_pos))) {
            hasParam = true;
            // Digits are dropped once the value reaches 100,000,000, so it never exceeds
            // 999,999,999 and fits an int.
            if (param < 100'000'000)
                param = param * 10 + (m_in.at(m_pos) - '0');
            ++m_pos;
        }
        if (negative)
            param = -param;
        // Exactly one space is the delimiter; a second one is text.
        if (m_pos < m_in.size() && m_in.at(m_pos) == ' ')
            ++m_pos;
        apply(word, hasParam, static_cast<int>(param));
    }

    void apply(const QByteArray &w, bool hasParam, int p)
    {
        // A bare \b switches on and \b0 switches off.
        const bool on = !hasParam || p != 0;
        if (w == "u") {
            unicode(p);
            return;
        }
        for (const char *d : SkippedDestinations)
            if (w == d) {
                m_state.destination = dsSkip;
                return;
            }
        if (w == "fonttbl") {
            m_state.destination = dsFontTable;
            return;
        }
        if (w == "colortbl") {
            m_state.destination = dsColorTable;
            return;
        }
        if (m_state.destination == dsSkip)
            return;
        if (m_state.destination == dsFontTable) {
            if (w == "f") {
                // Starts a table entry; text then collects the name up to the semicolon.
                m_fontNumber = p;
                m_fontName.clear();
            }
            return;
        }
        if (m_state.destination == dsColorTable) {
            // Clamped because QColor accepts components from 0 to 255 only.
            const int v = qBound(0, p, 255);
            if (w == "red") {
                m_color.setRed(v);
                m_colorSet = true;
            } else if (w == "green") {
                m_color.setGreen(v);
                m_colorSet = true;
            } else if (w == "blue") {
                m_color.setBlue(v);
                m_colorSet = true;
            }
            return;
        }
        // From here on the words act on document text. Table rows end as paragraphs and cells as
        // tabs, so a table becomes tabbed lines. \plain resets the character format and \pard the
        // alignment.
        TCharState &ch = m_state.chars;
        if (w == "deff")
            m_defaultFont = p;
        else if (w == "b")
            ch.bold = on;
        else if (w == "i")
            ch.italic = on;
        else if (w == "ul" || w == "ulw" || w == "uld" || w == "uldb" || w == "ulth")
            ch.underline = on;
        else if (w == "ulnone")
            ch.underline = false;
        else if (w == "plain")
            ch = TCharState();
        else if (w == "f")
            ch.font = p;
        else if (w == "fs")
            ch.halfPoints = (hasParam && p > 0) ? qMin(p, 3276) : 24;
        else if (w == "cf")
            ch.color = qMax(0, p);
        else if (w == "uc")
            m_state.uc = qBound(0, p, 10);
        else if (w == "pard")
            m_lastAlignment = m_state.alignment = Qt::AlignLeft;
        else if (w == "ql")
            m_lastAlignment = m_state.alignment = Qt::AlignLeft;
        else if (w == "qc")
            m_lastAlignment = m_state.alignment = Qt::AlignHCenter;
        else if (w == "qr")
            m_lastAlignment = m_state.alignment = Qt::AlignRight;
        else if (w == "qj")
            m_lastAlignment = m_state.alignment = Qt::AlignJustify;
        else if (w == "par" || w == "row" || w == "sect" || w == "page")
            paragraph();
        else if (w == "line")
            character(QChar::LineSeparator);
        else if (w == "tab" || w == "cell")
            character(u'\t');
        else if (w == "emdash")
            character(QChar(0x2014));
        else if (w == "endash")
            character(QChar(0x2013));
        else if (w == "bullet")
            character(QChar(0x2022));
        else if (w == "lquote")
            character(QChar(0x2018));
        else if (w == "rquote")
            character(QChar(0x2019));
        else if (w == "ldblquote")
            character(QChar(0x201C));
        else if (w == "rdblquote")
            character(QChar(0x201D));
    }

    // Returns -1 for anything but a hex digit, which hexByte takes as a malformed escape.
    static int hexValue(char c)
    {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    }

    // Decodes \'hh: e9 gives 14 * 16 + 9 = 233, which is "é" in Windows-1252. With invalid digits
    // nothing is consumed, and the characters that follow are read normally.
    void hexByte()
    {
        if (m_pos + 1 >= m_in.size())
            return;
        const int hi = hexValue(m_in.at(m_pos));
        const int lo = hexValue(m_in.at(m_pos + 1));
        if (hi < 0 || lo < 0)
            return;
        m_pos += 2;
        text(static_cast<unsigned char>(hi * 16 + lo));
    }

    // Negative values wrap: -10179 + 65536 = 55357 (0xD83D), the first half of a surrogate pair.
    // Halves are added one by one and join up in the run.
    void unicode(int p)
    {
        // The parameter is a signed 16-bit value; the uc characters after it are its stand-ins.
        const int code = p < 0 ? p + 65536 : p;
        if (code >= 0 && code <= 0xFFFF && m_state.destination == dsText)
            put(QChar(char16_t(code)));
        m_skipChars = m_state.uc;
    }

    void text(unsigned char byte)
    {
        if (m_skipChars > 0) {
            --m_skipChars;
            return;
        }
        const QChar c = TWin1252Codec::decode(QByteArray(1, static_cast<char>(byte))).at(0);
        switch (m_state.destination) {
        case dsText: put(c); break;
        case dsFontTable:
            if (c == u';')
                endFontName();
            else if (m_fontName.size() < 128)
                m_fontName += c;
            break;
        case dsColorTable:
            if (c == u';') {
                // An entry without components is stored as an invalid colour to keep the indexes
                // aligned. In {\colortbl;\red255;} entry 0 is automatic and \cf1 gives red.
                m_colors.append(m_colorSet ? m_color : QColor());
                m_color = QColor(0, 0, 0);
                m_colorSet = false;
            }
            break;
        case dsSkip: break;
        }
    }

    void character(QChar c)
    {
        m_skipChars = 0;
        if (m_state.destination == dsText)
            put(c);
    }

    // Extends the run while the format stays the same, so neighbouring characters are inserted
    // together with one format.
    void put(QChar c)
    {
        if (!m_run.isEmpty() && !(m_runState == m_state.chars))
            flush();
        m_runState = m_state.chars;
        m_run += c;
        m_lastAlignment = m_state.alignment;
    }

    // Clearing the number makes the closing brace after "Arial;" find nothing left to store.
    void endFontName()
    {
        if (m_fontNumber >= 0)
            m_fonts.insert(m_fontNumber, m_fontName.trimmed());
        m_fontName.clear();
        m_fontNumber = -1;
    }

    QTextCharFormat charFormat(const TCharState &s) const
    {
        QTextCharFormat f;
        f.setFontWeight(s.bold ? QFont::Bold : QFont::Normal);
        f.setFontItalic(s.italic);
        f.setFontUnderline(s.underline);
        // An unlisted font leaves the family unset, and the document's default font applies.
        const QString family = m_fonts.value(s.font < 0 ? m_defaultFont : s.font);
        if (!family.isEmpty())
            f.setFontFamilies({family});
        f.setFontPointSize(s.halfPoints / 2.0);
        // Index 0 is automatic. An index past the table or an entry without a colour also leaves
        // the foreground unset.
        if (s.color > 0 && s.color < m_colors.size() && m_colors.at(s.color).isValid())
            f.setForeground(m_colors.at(s.color));
        return f;
    }

    QTextBlockFormat blockFormat() const
    {
        QTextBlockFormat b;
        b.setAlignment(m_state.alignment);
        return b;
    }

    void flush()
    {
        if (m_run.isEmpty())
            return;
        m_cursor.insertText(m_run, charFormat(m_runState));
        m_run.clear();
    }

    // Ends the current paragraph. Its alignment is applied now, because the block was created with
    // the one in force at the previous break: after a centred title, \ql takes effect on the next
    // paragraph here.
    void paragraph()
    {
        m_skipChars = 0;
        if (m_state.destination != dsText)
            return;
        // The pending run belongs to the paragraph being ended, so it goes in before the new
        // block.
        flush();
        m_cursor.setBlockFormat(blockFormat());
        // The new paragraph starts with the character format in force, so empty lines keep it.
        m_cursor.insertBlock(blockFormat(), charFormat(m_state.chars));
        m_lastAlignment = m_state.alignment;
    }

    const QByteArray &m_in;
    qsizetype m_pos = 0;
    QTextCursor m_cursor;
    TGroupState m_state;
    QList<TGroupState> m_stack;
    // Open groups beyond MaxDepth that were not saved on the stack.
    int m_overflow = 0;
    int m_skipChars = 0;
    int m_defaultFont = 0;
    QHash<int, QString> m_fonts;
    int m_fontNumber = -1;
    QString m_fontName;
    QList<QColor> m_colors;
    QColor m_color{0, 0, 0};
    bool m_colorSet = false;
    QString m_run;
    TCharState m_runState;
    Qt::Alignment m_lastAlignment = Qt::AlignLeft;
};

} // namespace

// Leading white space is allowed; only the opening signature is tested, not whether the rest is
// well formed.
bool TRtfReader::isRtf(const QByteArray &data)
{
    return data.trimmed().startsWith("{\\rtf");
}

// Replaces the whole content of `doc`. Data without the RTF signature is taken as Windows-1252
// plain text, so old unformatted values still show.
void TRtfReader::read(const QByteArray &rtf, QTextDocument &doc)
{
    doc.clear();
    if (!isRtf(rtf)) {
        doc.setPlainText(TWin1252Codec::decode(rtf));
        return;
    }
    TRtfParser(rtf, doc).run();
}

// Goes through the full parse, so tables and skipped groups stay out of the result. QTextDocument
// returns paragraph and line breaks as "\n" and no-break spaces as ordinary ones.
QString TRtfReader::toPlainText(const QByteArray &rtf)
{
    QTextDocument doc;
    read(rtf, doc);
    return doc.toPlainText();
}
