/*
 * Checks the RTF reader and writer against each other by way of QTextDocument. describe turns a
 * document into one short string, so expectations can be written as literals and two documents
 * compared without their internal format objects. The table tests the reader against literals and
 * then the writer by reading its output back; a document built in code tests the writer on its own
 * ground. The last test feeds damaged input, where returning at all is the pass.
 */
#include "report/RtfReader.h"
#include "report/RtfWriter.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>

#include <gtest/gtest.h>

#include <random>

namespace {

// The document as one line per paragraph: its alignment, then each run with its format.
QString describe(const QTextDocument &doc)
{
    QStringList blocks;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        // The value may also carry vertical flags, so single bits are tested. A block without a
        // horizontal flag counts as left aligned.
        const Qt::Alignment a = b.blockFormat().alignment();
        QString line = (a & Qt::AlignJustify)   ? QStringLiteral("J:")
                       : (a & Qt::AlignHCenter) ? QStringLiteral("C:")
                       : (a & Qt::AlignRight)   ? QStringLiteral("R:")
                                                : QStringLiteral("L:");
        // These two hold the run not yet printed. Neighbouring fragments with equal descriptions
        // are joined, so the result does not depend on how Qt splits the text.
        QString lastFormat, text;
        // Prints the pending text under lastFormat, so it must run before lastFormat takes the new
        // value. With no text pending it prints nothing, which covers the first fragment.
        const auto flush = [&] {
            if (!text.isEmpty())
                line += u'[' + lastFormat + u']' + text;
            text.clear();
        };
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            QString fmt;
            if (f.fontWeight() >= QFont::DemiBold)
                fmt += u'b';
            if (f.fontItalic())
                fmt += u'i';
            if (f.fontUnderline())
                fmt += u'u';
            // A run without a family shows in the document's default font.
            const QStringList families = f.fontFamilies().toStringList();
            if (!families.isEmpty() && families.first() != doc.defaultFont().family())
                fmt += QStringLiteral(" %1").arg(families.first());
            // The size is left out when unset or equal to the default. The table's "12pt" marks
            // therefore appear only while the document's default font has another size, and its
            // font names likewise depend on the default family.
            if (f.fontPointSize() > 0 && f.fontPointSize() != doc.defaultFont().pointSizeF())
                fmt += QStringLiteral(" %1pt").arg(f.fontPointSize());
            // The property is asked for first because foreground() returns a brush even when no
            // colour was set. This is how \cf0 shows as no colour while an explicit one shows as
            // "#ff0000".
            if (f.hasProperty(QTextFormat::ForegroundBrush))
                fmt += u' ' + f.foreground().color().name();
            // For "a\b b" the first run is described as " 12pt" and the second as "b 12pt"; the
            // change prints "[ 12pt]a" before "b" is collected.
            if (fmt != lastFormat)
                flush();
            lastFormat = fmt;
            text += it.fragment()
                        .text()
                        .replace(QChar::LineSeparator, QStringLiteral("<br>"))
                        .replace(u'\t', QStringLiteral("<tab>"));
        }
        // The last run has no later change to print it. A paragraph without text ends up as its
        // bare alignment mark, such as "L:".
        flush();
        blocks << line;
    }
    return blocks.join(u'|');
}

QString readDescribed(const QByteArray &rtf)
{
    QTextDocument doc;
    TRtfReader::read(rtf, doc);
    return describe(doc);
}

// document is written in the notation of describe. name becomes part of the test's name, where
// GoogleTest accepts only letters, digits and underscores.
struct RtfCase
{
    const char *name;
    const char *rtf;
    const char *document;
};

class RtfReadTest : public ::testing::TestWithParam<RtfCase>
{};

TEST_P(RtfReadTest, ReadsTheSubsetAndWritesItBack)
{
    const RtfCase &c = GetParam();
    QTextDocument doc;
    TRtfReader::read(QByteArray(c.rtf), doc);
    // Converted to std::string so that a failure prints readable text.
    EXPECT_EQ(describe(doc).toStdString(), c.document);
    // What the writer makes of it reads back as the same document.
    EXPECT_EQ(readDescribed(TRtfWriter::write(doc)).toStdString(), describe(doc).toStdString());
}

INSTANTIATE_TEST_SUITE_P(
    Table, RtfReadTest,
    ::testing::Values(
        RtfCase{"FontTableAndHexBytes",
                "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fnil\\fcharset0 Arial;}"
                "{\\f1\\fswiss Tahoma;}}\\f0\\fs20 Ol\\'e1 \\f1\\fs28 a\\'e7\\'e3o\\'80}",
                "L:[ Arial 10pt]Olá [ Tahoma 14pt]ação€"},
        RtfCase{"BoldToggles", "{\\rtf1 a\\b b\\b0 c\\b1 d}", "L:[ 12pt]a[b 12pt]b[ 12pt]c[b 12pt]d"},
        RtfCase{"GroupsRestoreTheFormat", "{\\rtf1 a{\\i\\ul b}c}", "L:[ 12pt]a[iu 12pt]b[ 12pt]c"},
        RtfCase{"UnderlineNoneAndPlain", "{\\rtf1\\ul\\b a\\ulnone b\\plain c}", "L:[bu 12pt]a[b 12pt]b[ 12pt]c"},
        RtfCase{"Colours",
                "{\\rtf1{\\colortbl ;\\red255\\green0\\blue0;\\red0\\green0\\blue128;}\\cf1 r\\cf2 n\\cf0 a}",
                "L:[ 12pt #ff0000]r[ 12pt #000080]n[ 12pt]a"},
        RtfCase{"ParagraphsAndAlignment", "{\\rtf1\\pard\\qc centro\\par\\qr direita\\par\\pard esquerda\\qj\\par fim}",
                "C:[ 12pt]centro|R:[ 12pt]direita|J:[ 12pt]esquerda|J:[ 12pt]fim"},
        RtfCase{"UnicodeWithStandIns", "{\\rtf1\\uc1\\u8364?\\u20320?\\u-10179?\\u-8704?x}", "L:[ 12pt]€你😀x"},
        RtfCase{"UnicodeCountZeroAndTwo", "{\\rtf1\\uc0\\u233 x{\\uc2\\u233\\'65\\'65z}}", "L:[ 12pt]éxéz"},
        RtfCase{"SkippedDestinations",
                "{\\rtf1{\\*\\generator Msftedit 5.41;}{\\info{\\title T}}"
                "{\\stylesheet{\\s0 Normal;}}{\\*\\unknown x}{\\pict 0a0b}vis\\-\\'edvel}",
                "L:[ 12pt]visível"},
        RtfCase{"LineTabAndSymbols", "{\\rtf1 a\\line b\\tab c\\~d\\{e\\}\\\\f\\emdash}",
                "L:[ 12pt]a<br>b<tab>c\u00a0d{e}\\f\u2014"},
        RtfCase{"NotRtfIsPlainWindows1252", "texto simples\n2\xaa linha", "L:[]texto simples|L:[]2ª linha"}),
    [](const ::testing::TestParamInfo<RtfCase> &row) { return std::string(row.param.name); });

TEST(RtfWriterTest, DocumentsRoundTripThroughTheWriter)
{
    QTextDocument doc;
    QTextCursor c(&doc);
    QTextCharFormat f;
    f.setFontFamilies({QStringLiteral("DejaVu Sans")});
    f.setFontPointSize(11);
    // Each lambda works on its own copy of f, so a trait set for one run does not leak into the
    // next.
    c.insertText(QStringLiteral("Negrito "), [&] {
        QTextCharFormat g = f;
        g.setFontWeight(QFont::Bold);
        return g;
    }());
    c.insertText(QStringLiteral("itálico "), [&] {
        QTextCharFormat g = f;
        g.setFontItalic(true);
        return g;
    }());
    c.insertText(QStringLiteral("sub{linhado}\\ "), [&] {
        QTextCharFormat g = f;
        g.setFontUnderline(true);
        return g;
    }());
    c.insertText(QStringLiteral("vermelho 9pt"), [&] {
        QTextCharFormat g = f;
        g.setForeground(QColor(200, 0, 0));
        g.setFontPointSize(9);
        return g;
    }());
    QTextBlockFormat centred;
    centred.setAlignment(Qt::AlignHCenter);
    c.insertBlock(centred);
    // € exists in Windows-1252, while ő and Ω do not, and 😀 takes two UTF-16 units. The writer
    // thus has to go beyond single code page bytes to bring this line back.
    c.insertText(QStringLiteral("€ ő Ω 😀\ttab") + QChar(QChar::LineSeparator) + QStringLiteral("quebra"), f);
    // An empty block format drops the centring. The document now has four paragraphs, the last two
    // without text, described as "|L:|L:" at the end.
    c.insertBlock(QTextBlockFormat());
    c.insertBlock(QTextBlockFormat()); // an empty paragraph stays

    const QByteArray rtf = TRtfWriter::write(doc);
    EXPECT_TRUE(rtf.startsWith("{\\rtf1\\ansi\\ansicpg1252"));
    for (char ch : rtf)
        EXPECT_LT(static_cast<unsigned char>(ch), 0x80) << "the writer emits 7-bit text only";
    EXPECT_EQ(readDescribed(rtf).toStdString(), describe(doc).toStdString());
    // QTextDocument gives line separators as newlines in its plain text, so toPlainText must do
    // the same.
    EXPECT_EQ(TRtfReader::toPlainText(rtf), doc.toPlainText());
}

TEST(RtfReaderTest, MalformedTextsEndWithoutCrashOrLoop)
{
    const QList<QByteArray> seeds{
        "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red1\\green2\\blue3;}\\f0\\fs20\\cf1 a\\b b\\par\\qc c}",
        "{\\rtf1\\uc2\\u-12345\\'e9\\'e9 {\\*\\x y}\\line\\tab z}",
    };
    // Limits taken one by one: nesting deep enough to exhaust the stack if every group cost a
    // call, more closing than opening braces, numbers beyond the integer range, and texts that
    // stop in the middle of an escape, a control word or a table. The entry with NUL bytes needs
    // its explicit length, or it would end at the first of them.
    const QList<QByteArray> fixed{
        QByteArray(200000, '{') + "\\rtf1 deep" + QByteArray(200000, '}'),
        "{\\rtf1" + QByteArray(100000, '}') + "after",
        "{\\rtf1 \\u-99999999999999999999? \\fs-2147483648 \\fs99999999999 x\\uc99999999 \\u65 abc}",
        "{\\rtf1 \\'",
        "{\\rtf1 \\'4",
        "{\\rtf1 \\'zz",
        "{\\rtf1 \\",
        "{\\rtf1 {\\fonttbl{\\f",
        "{\\rtf1 {\\colortbl\\red999;;;;",
        "{\\rtf1 \\" + QByteArray(10000, 'a') + "12345678901234567890",
        QByteArray("{\\rtf1 \0\0\x01\xff nul", 16),
        "{\\rtf",
        "{\\rtf1\\cf99 \\f77 x}",
    };
    for (const QByteArray &in : fixed) {
        QTextDocument doc;
        TRtfReader::read(in, doc);
    }
    // Seeded mutations of valid texts: cut, spliced and sprinkled with RTF's own symbols.
    std::mt19937 random(20240229);
    // The generator's seed is fixed and its sequence is set by the C++ standard, so a failing run
    // repeats. The state carries over between rounds, so a round cannot be replayed alone.
    const QByteArray alphabet = "{}\\'*;- \n0123456789abcdefuqlrpi";
    for (int i = 0; i < 400; ++i) {
        QByteArray in = seeds.at(i % seeds.size());
        const int edits = 1 + int(random() % 8);
        // Cutting at position 0 empties the text; without the second condition the next modulo
        // would divide by zero.
        for (int e = 0; e < edits && !in.isEmpty(); ++e) {
            const int pos = int(random() % in.size());
            switch (random() % 4) {
            case 0: in.truncate(pos); break;
            case 1: in.insert(pos, alphabet.at(int(random() % alphabet.size()))); break;
            case 2: in[pos] = char(random() % 256); break;
            // Repeats up to 12 bytes of the text inside itself, which can double braces or split a
            // control word.
            default: in.insert(pos, in.mid(int(random() % in.size()), 12)); break;
            }
        }
        QTextDocument doc;
        TRtfReader::read(in, doc);
        (void)TRtfWriter::write(doc);
    }
    SUCCEED();
}

} // namespace
