/*
 * Checks the text routines by comparing whole results with literal expectations. Routines that
 * take one text and return one text share a single table, where each row carries the function to
 * call. Those with more arguments, the date tags and the stream reader have tests of their own.
 * Inputs and expectations are UTF-8 and pass through one helper before they are compared.
 */
#include "core/StringUtils.h"

#include "base/DateTime.h"

#include "Printers.h"

#include <gtest/gtest.h>

#include <QBuffer>

#include <functional>

namespace {

struct TextCase
{
    const char *name;
    // Holds the routine itself, so a new row can cover any function of this shape without another
    // test body.
    std::function<QString(const QString &)> routine;
    const char *input;
    const char *expected;
};

void PrintTo(const TextCase &row, std::ostream *os)
{
    *os << row.name;
}

class StringUtilsText : public ::testing::TestWithParam<TextCase>
{};

QString s(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

} // namespace

TEST_P(StringUtilsText, Gives)
{
    EXPECT_EQ(GetParam().routine(s(GetParam().input)), s(GetParam().expected));
}

// Several rows pin down edges that are easy to alter by accident. A word is raised only if it is
// longer than the final character, so the closing "e" stays lower. LimparTexto replaces each
// control character by one space, so "\r\n" leaves two. The short CEP still receives its dash, at
// the end. SomenteNumeros keeps ASCII digits only and drops the Arabic one. RTFParaTexto removes
// control words but leaves the \'e1 escape undecoded.
INSTANTIATE_TEST_SUITE_P(
    Routines, StringUtilsText,
    ::testing::Values(
        TextCase{"FirstUpperLeavesOneLetterLastWordLower", TStringUtils::FirstUpper, "maria DA silva e",
                 "Maria Da Silva e"},
        TextCase{"FirstUpperLastCharacterStaysLower", TStringUtils::FirstUpper, "ana", "Ana"},
        TextCase{"FormatarCEP", TStringUtils::FormatarCEP, "12345678", "12345-678"},
        TextCase{"FormatarCEPEmpty", TStringUtils::FormatarCEP, "", ""},
        TextCase{"FormatarCEPShortAppends", TStringUtils::FormatarCEP, "1234", "1234-"},
        TextCase{"FormatarCPF", TStringUtils::FormatarCPF, "11144477735", "111.444.777-35"},
        TextCase{"FormatarCNPJ", TStringUtils::FormatarCNPJ, "11222333000181", "11.222.333/0001-81"},
        TextCase{"FormatarCPFCNPJTrimsCPF", TStringUtils::FormatarCPFCNPJ, " 11144477735 ", "111.444.777-35"},
        TextCase{"FormatarCPFCNPJOtherLength", TStringUtils::FormatarCPFCNPJ, " 123 ", "123"},
        TextCase{"LimparTexto", TStringUtils::LimparTexto, "a\tb\r\nc", "a b  c"},
        TextCase{"PrimeiroUltimoNome", TStringUtils::PrimeiroUltimoNome, "Ana Maria de Souza", "Ana Souza"},
        TextCase{"PrimeiroUltimoNomeOneWord", TStringUtils::PrimeiroUltimoNome, "Ana", "Ana"},
        TextCase{"RemoverAcentos", TStringUtils::RemoverAcentos, "Ação É Über ñ ô", "Acao E Uber n o"},
        TextCase{"RemoverQuebrasLinha", TStringUtils::RemoverQuebrasLinha, "a\r\nb\nc\rd\n\r", "abcd"},
        TextCase{"SomenteNumeros", TStringUtils::SomenteNumeros, "(11) 9876-5432 ٣", "1198765432"},
        TextCase{"SomenteAZ09", TStringUtils::SomenteAZ09, "Coração-12", "Coracao12"},
        TextCase{"RTFParaTexto", TStringUtils::RTFParaTexto,
                 "{\\rtf1\\ansi{\\*\\generator Msftedit;}\\pard Ol\\'e1 \\b mundo\\b0\\par\n}", "Ol\\'e1 mundo"},
        TextCase{"RTFParaTextoEmpty", TStringUtils::RTFParaTexto, "", ""}),
    [](const auto &row) { return std::string(row.param.name); });

TEST(StringUtils, SubstituicoesDeCaracteres)
{
    EXPECT_EQ(TStringUtils::LimparNomeArquivo(s("a/b:c\\d*e?f\"g<h>i|j"), u'_'), s("a_b_c_d_e_f_g_h_i_j"));
    EXPECT_EQ(TStringUtils::RemoverCaracteres(s("a.b-c/d"), s(".-")), s("abc/d"));
    // "\r\n" counts as one break and gives one separator, not two.
    EXPECT_EQ(TStringUtils::SubstituirQuebrasLinha(s("a\r\nb\nc"), s(" | ")), s("a | b | c"));
    // Positions refer to the text before insertion: 2 and 5 in 11222333 give 11.222.333.
    EXPECT_EQ(TStringUtils::InserirCaracter(u'.', s("11222333"), {2, 5}), s("11.222.333"));
    // A position past the end, here 9 in a text of three characters, puts the character at the
    // end.
    EXPECT_EQ(TStringUtils::InserirCaracter(u'-', s("abc"), {0, 9}), s("-abc-"));
    // An apostrophe inside an item is doubled, as in an SQL literal.
    EXPECT_EQ(TStringUtils::AddQuoted({s("a"), s("O'Brien")}, s(",")), s("'a','O''Brien'"));
    EXPECT_EQ(TStringUtils::AddQuoted({}, s(",")), QString());
}

TEST(StringUtils, DateTagsRoundTrip)
{
    const TDateTime leap = TDateTime::fromDate(QDate(2024, 2, 29));
    EXPECT_EQ(TStringUtils::FormatarDataComTag(leap), s("#Date(45351)#"));
    // The tag holds whole days counted from 30 December 1899; the time part is cut off, so even
    // .99 does not round up to 45352.
    EXPECT_EQ(TStringUtils::FormatarDataComTag(TDateTime(45351.99)), s("#Date(45351)#"));
    EXPECT_EQ(TStringUtils::SubstituirTagsData(s("Título vence em #Date(45351)#.")), s("Título vence em 29/02/2024."));
}

TEST(StringUtils, SubstituirTagsData)
{
    // A tag that cannot be converted stays in the text unchanged. Day -1 is the day before the
    // zero date of 30/12/1899. In the last row the outer tag fails, but the scan must resume
    // inside it to find the inner one.
    struct Case
    {
        const char *input;
        const char *expected;
    } cases[] = {
        {"#Date(45351)# e #date(45351)#", "29/02/2024 e 29/02/2024"}, // every occurrence, any case
        {"de #Date(45292)# a #Date(45351)#", "de 01/01/2024 a 29/02/2024"},
        {"#Date(abc)# e #Date(45351)#", "#Date(abc)# e 29/02/2024"}, // not an integer: left, scan goes on
        {"sem fim #Date(45351", "sem fim #Date(45351"},
        {"#Date(-1)#", "29/12/1899"},
        {"#Date(2958465)#", "31/12/9999"},
        {"#Date(2958466)#", "#Date(2958466)#"}, // beyond the year 9999
        {"#Date(99999999999)#", "#Date(99999999999)#"},
        {"#Date(-693594)#", "#Date(-693594)#"}, // before the year 1
        {"#Date(#Date(45351)#", "#Date(29/02/2024"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(TStringUtils::SubstituirTagsData(s(c.input)), s(c.expected));
    }
}

TEST(StringUtils, StreamToStringReadsWindows1252)
{
    // Byte 0x80 is the euro sign in Windows-1252 but a control character in Latin-1, so this input
    // tells the two apart.
    QByteArray bytes("Programa\xe7\xe3o \x80");
    // The buffer reads from bytes without owning it, so bytes has to outlive it.
    QBuffer buffer(&bytes);
    ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
    EXPECT_EQ(TStringUtils::StreamToString(buffer), s("Programação €"));
}
