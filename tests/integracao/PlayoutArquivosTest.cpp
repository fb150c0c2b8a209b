// The playout file helpers and the command codes: bytes of the Windows-1252 files, the
// date-time patterns of file names, fixed fields, the path mapping and its file look-up.

#include "playout/ArquivoTextoPlayout.h"
#include "playout/AutomacaoUtils.h"
#include "playout/CamposFixos.h"
#include "playout/FormatoDataHora.h"
#include "playout/MapeamentoCaminhos.h"

#include "base/Exceptions.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// ASSERT_TRUE returns only from the function it stands in and needs that function to be void. A
// failed open therefore marks the test as failed, but the calling test still goes on to its next
// line.
void criarArquivo(const QString &caminho)
{
    // QFile::open creates no missing folders, so the whole parent path has to exist first.
    QDir().mkpath(QFileInfo(caminho).path());
    QFile f(caminho);
    // Nothing is written: opening for writing is enough to create the file, and the destructor of
    // f closes it empty.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
}

// U+1F600 takes two UTF-16 units in a QString and still has to give a single "?", so the encoder
// must count code points, not QChars.
TEST(ArquivoTextoPlayout, CommandSignsAreSingleBytesAndLinesEndInCrLf)
{
    const QByteArray bytes =
        TArquivoTextoPlayout::Codificar({QStringLiteral("°25"), QStringLiteral("£ação"), QString()});
    // The literal is split because a hex escape swallows every hex digit after it: "\xB025" or
    // "\xA3a" would be read as one escape. The empty last string gives a bare CR LF, so every line
    // is terminated, the last one too.
    EXPECT_EQ(bytes, QByteArray("\xB0"
                                "25\r\n\xA3"
                                "a\xE7\xE3o\r\n\r\n"));
    // Outside the code page: one "?" per character.
    EXPECT_EQ(TArquivoTextoPlayout::Codificar({QStringLiteral("a\u4E2D\U0001F600b")}), QByteArray("a??b\r\n"));
}

TEST(ArquivoTextoPlayout, AccentedTextRoundTripsThroughTheFile)
{
    QTemporaryDir dir;
    const QString caminho = dir.filePath(QStringLiteral("20240131.pgm"));
    // The en dash and the euro sign lie in the 0x80-0x9F range of Windows-1252, where Latin-1 has
    // control codes, so a Latin-1 codec would fail here. The empty third line must survive, and
    // the CR LF after "fim" must not come back as a fifth line.
    const QStringList linhas{QStringLiteral("Canção da Manhã – José"), QStringLiteral("Ñandú €5"), QString(),
                             QStringLiteral("fim")};
    TArquivoTextoPlayout::Salvar(caminho, linhas);
    EXPECT_EQ(TArquivoTextoPlayout::Ler(caminho), linhas);
    // LF-only files from elsewhere read the same.
    EXPECT_EQ(TArquivoTextoPlayout::Decodificar("a\nb\r\nc"),
              (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));
    // Saving does not create missing folders, and a missing file is an exception rather than an
    // empty list.
    EXPECT_THROW(TArquivoTextoPlayout::Salvar(dir.filePath(QStringLiteral("nao/existe/x.txt")), linhas),
                 EExpectedError);
    EXPECT_THROW(TArquivoTextoPlayout::Ler(dir.filePath(QStringLiteral("falta.txt"))), EExpectedError);
}

TEST(FormatoDataHora, FileNamePatternsOfThePlayoutSystems)
{
    // Day, month, minute and second have one digit, so padding shows: "dd" gives 05 but "d" gives
    // 5, and "zzz" turns 45 into 045. Day and month differ, so swapped fields show as well: 050124
    // against 010524.
    const QDateTime t(QDate(2024, 1, 5), QTime(14, 7, 9, 45));
    struct Caso
    {
        const char *padrao;
        const char *nome;
    };
    // Text in single or double quotes is copied as it stands, which is why the "mm" inside "Log
    // mm" is not replaced.
    const Caso casos[] = {
        {"yyyymmdd\".pgm\"", "20240105.pgm"},
        {"yyyymmdd", "20240105"},
        {"ddmmyy\".AP\"", "050124.AP"},
        {"ddmmyyyy'.mdb'", "05012024.mdb"},
        {"mmddyy\".PLY\"", "010524.PLY"},
        {"ddmmyy\"M1.mdb\"", "050124M1.mdb"},
        {"yyyymmddhhnnss", "20240105140709"},
        // "mm" after the hours is minutes, also across a separator; before them it is the month.
        {"hh:mm", "14:07"},
        {"hhmm", "1407"},
        {"mm/dd hh:nn:ss.zzz", "01/05 14:07:09.045"},
        {"d/m/yy h", "5/1/24 14"},
        {"\"Log mm\"_yyyy", "Log mm_2024"},
    };
    for (const Caso &c : casos)
        EXPECT_EQ(TFormatoDataHora::Formatar(QString::fromUtf8(c.padrao), t), QString::fromUtf8(c.nome)) << c.padrao;
    // A bare QDate is accepted too, for patterns without time fields.
    EXPECT_EQ(TFormatoDataHora::Formatar(QStringLiteral("yyyymmdd\".m3u\""), QDate(1999, 12, 31)),
              QStringLiteral("19991231.m3u"));
}

TEST(CamposFixos, PrintfFieldsKeepTheirWidth)
{
    struct Caso
    {
        const char *formato;
        QVariantList args;
        const char *saida;
    };
    // The closing "|" makes trailing blanks visible. Width pads and precision cuts, so only
    // "%-8.8s" guarantees exactly 8 characters. The minus sign counts in the width: -42 in "%05d"
    // gives "-0042". CR and LF become one blank each, so the text keeps its length and cannot
    // break the record.
    const Caso casos[] = {
        {"%-8.8s|", {QStringLiteral("Comercial longo")}, "Comercia|"},
        {"%-8s|", {QStringLiteral("abc")}, "abc     |"},
        {"%8s|", {QStringLiteral("abc")}, "     abc|"},
        {"%05d", {42}, "00042"},
        {"%.3d", {7}, "007"},
        {"%5d|%-4d|", {-42, 3}, "  -42|3   |"},
        {"%05d", {-42}, "-0042"},
        {"100%% %s", {QStringLiteral("a\r\nb")}, "100% a  b"},
    };
    for (const Caso &c : casos)
        EXPECT_EQ(TCamposFixos::Formatar(QString::fromUtf8(c.formato), c.args), QString::fromUtf8(c.saida))
            << c.formato;
    // Two fields with one argument, a conversion that C's printf would accept but this one does
    // not, and text that is no number: each throws instead of writing a damaged field.
    EXPECT_THROW(TCamposFixos::Formatar(QStringLiteral("%s %s"), {1}), EError);
    EXPECT_THROW(TCamposFixos::Formatar(QStringLiteral("%x"), {1}), EError);
    EXPECT_THROW(TCamposFixos::Formatar(QStringLiteral("%d"), {QStringLiteral("abc")}), EError);
    EXPECT_EQ(TCamposFixos::Campo(QStringLiteral("Cliente\tX"), 6), QStringLiteral("Client"));
    // With false as third argument the filling goes on the left; by default the text is
    // left-aligned and filled with blanks.
    EXPECT_EQ(TCamposFixos::Campo(QStringLiteral("7"), 3, false, QLatin1Char('0')), QStringLiteral("007"));
    EXPECT_EQ(TCamposFixos::Campo(QStringLiteral("a\tb"), 5), QStringLiteral("a b  "));
}

TEST(MapeamentoCaminhos, SharePrefixMapsToItsMountPoint)
{
    // Five entries, three kept: "lixo" has no "=" and "=x" has no prefix. Blanks around an entry
    // are dropped.
    const QList<TMapeamento> tabela = TMapeamentoCaminhos::Ler(QStringLiteral(
        "\\\\servidor\\audio=/mnt/audio; M:=/mnt/m/ ;\\\\servidor\\audio\\vinhetas=/srv/vinhetas;lixo;=x"));
    ASSERT_EQ(tabela.size(), 3);
    struct Caso
    {
        QString windows;
        QString local;
    };
    // The prefix matches in any letter case, while the rest keeps its own and gets forward
    // slashes. The slash ending "/mnt/m/" is neither doubled nor kept. The shorter share stands
    // first in the table, so taking the first match would give /mnt/audio/vinhetas/v1.wav. An
    // unmapped path comes back unchanged, backslashes included.
    const Caso casos[] = {
        {QStringLiteral("\\\\servidor\\audio\\Rock\\X.mp3"), QStringLiteral("/mnt/audio/Rock/X.mp3")},
        {QStringLiteral("\\\\SERVIDOR\\Audio\\x.wav"), QStringLiteral("/mnt/audio/x.wav")},
        // The longest prefix wins.
        {QStringLiteral("\\\\servidor\\audio\\vinhetas\\v1.wav"), QStringLiteral("/srv/vinhetas/v1.wav")},
        {QStringLiteral("m:\\com\\c.mp3"), QStringLiteral("/mnt/m/com/c.mp3")},
        {QStringLiteral("M:"), QStringLiteral("/mnt/m")},
        // A prefix ends at a separator: another share is not mapped.
        {QStringLiteral("\\\\servidor\\audiox\\a.mp3"), QStringLiteral("\\\\servidor\\audiox\\a.mp3")},
        {QStringLiteral("/home/a.mp3"), QStringLiteral("/home/a.mp3")},
        {QStringLiteral("abc"), QStringLiteral("abc")},
    };
    for (const Caso &c : casos)
        EXPECT_EQ(TMapeamentoCaminhos::CaminhoLocal(c.windows, tabela), c.local) << c.windows.toStdString();
    EXPECT_EQ(TMapeamentoCaminhos::Ler(TMapeamentoCaminhos::Texto(tabela)).size(), 3);
}

TEST(MapeamentoCaminhos, FileLookUpIgnoresLetterCaseOnlyWhenTheExactNameIsMissing)
{
    QTemporaryDir dir;
    // Two names that differ only in letter case; a case-insensitive file system holds them as one
    // file.
    criarArquivo(dir.filePath(QStringLiteral("Musicas/Rock/Banda - Faixa.MP3")));
    criarArquivo(dir.filePath(QStringLiteral("Musicas/Rock/banda - faixa.mp3")));
    const QString base = dir.path() + QStringLiteral("/");
    EXPECT_EQ(TMapeamentoCaminhos::LocalizarArquivo(base + QStringLiteral("Musicas/Rock/banda - faixa.mp3")),
              base + QStringLiteral("Musicas/Rock/banda - faixa.mp3"));
    // The folder names match only without regard to case, after which either file may be found, so
    // both sides are compared in lower case.
    EXPECT_EQ(TMapeamentoCaminhos::LocalizarArquivo(base + QStringLiteral("MUSICAS/rock/Banda - Faixa.MP3")).toLower(),
              (base + QStringLiteral("Musicas/Rock/banda - faixa.mp3")).toLower());
    // The folders are found here but the file is not, and the result is empty rather than a
    // partial path.
    EXPECT_TRUE(TMapeamentoCaminhos::LocalizarArquivo(base + QStringLiteral("MUSICAS/rock/outra.mp3")).isEmpty());
    // A folder is no file.
    EXPECT_TRUE(TMapeamentoCaminhos::LocalizarArquivo(base + QStringLiteral("musicas/ROCK")).isEmpty());
}

TEST(AutomacaoUtils, CommandCodeTable)
{
    using namespace TAutomacaoUtils;
    struct Caso
    {
        QString codigo;
        QString descricao;
        // The flags stand in the order in which the loop below checks them.
        bool automacao, horaCerta, temperatura, sincronismo, isBreak, canal;
    };
    const auto naoIdentificado = [](const QString &c) {
        return QStringLiteral("Código \"%1\" não identificado").arg(c);
    };
    // Description and kind are independent: "$" is a break and "*" a plain command, yet neither
    // has a description. A longer code needs its sign at both ends, so "@HC1@" is a command and
    // "@HC1" is not.
    const Caso casos[] = {
        {QStringLiteral("#"), QStringLiteral("STOP"), true, false, false, false, false, false},
        {QStringLiteral("@"), QStringLiteral("Hora Certa"), true, true, false, false, false, false},
        {QStringLiteral("°"), QStringLiteral("Temperatura"), true, false, true, false, false, false},
        {QStringLiteral("="), QStringLiteral("Sincronismo Exato"), true, false, false, true, false, false},
        {QStringLiteral("~"), QStringLiteral("Sincronismo Aproximado"), true, false, false, true, false, false},
        {QStringLiteral("{"), QStringLiteral("Abrir Canal da Rede"), true, false, false, false, false, true},
        {QStringLiteral("}"), QStringLiteral("Fechar Canal da Rede"), true, false, false, false, false, true},
        {QStringLiteral("$"), naoIdentificado(QStringLiteral("$")), true, false, false, false, true, false},
        {QStringLiteral("£"), naoIdentificado(QStringLiteral("£")), true, false, false, false, true, false},
        {QStringLiteral("*"), naoIdentificado(QStringLiteral("*")), true, false, false, false, false, false},
        // An hour code of its own is a command without the "Hora Certa" description; a
        // temperature code of its own keeps "Temperatura".
        {QStringLiteral("@HC1@"), naoIdentificado(QStringLiteral("@HC1@")), true, true, false, false, false, false},
        {QStringLiteral("°T2°"), QStringLiteral("Temperatura"), true, false, true, false, false, false},
        {QStringLiteral("@HC1"), naoIdentificado(QStringLiteral("@HC1")), false, false, false, false, false, false},
        {QStringLiteral("M"), naoIdentificado(QStringLiteral("M")), false, false, false, false, false, false},
        {QString(), naoIdentificado(QString()), false, false, false, false, false, false},
    };
    for (const Caso &c : casos) {
        // The checks print no row of their own, so the trace names the code that failed.
        SCOPED_TRACE(c.codigo.toStdString());
        EXPECT_EQ(Descricao(c.codigo), c.descricao);
        EXPECT_EQ(IsComandoAutomacao(c.codigo), c.automacao);
        EXPECT_EQ(IsComandoHoraCerta(c.codigo), c.horaCerta);
        EXPECT_EQ(IsComandoTemperatura(c.codigo), c.temperatura);
        EXPECT_EQ(IsSincronismo(c.codigo), c.sincronismo);
        EXPECT_EQ(IsBreak(c.codigo), c.isBreak);
        EXPECT_EQ(IsCanalRede(c.codigo), c.canal);
    }
    // The month takes one character: 1 to 9 as digits, then A to C for 10 to 12. September and
    // October test the change from digit to letter.
    EXPECT_EQ(LetraMes(QDate(2024, 1, 31)), QLatin1Char('1'));
    EXPECT_EQ(LetraMes(QDate(2024, 9, 1)), QLatin1Char('9'));
    EXPECT_EQ(LetraMes(QDate(2024, 10, 1)), QLatin1Char('A'));
    EXPECT_EQ(LetraMes(QDate(2024, 12, 1)), QLatin1Char('C'));
}

} // namespace
