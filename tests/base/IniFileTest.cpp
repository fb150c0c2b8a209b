/*
 * Checks an INI reader and writer that keeps the bytes it loaded and rewrites just the lines a
 * change touches. Four cases load bytes in memory and look at the whole output, so line ends,
 * spacing and unparsed lines count as much as values; one goes through a file on disk for the
 * encoding and the permissions.
 */
#include "base/IniFile.h"
#include "base/Exceptions.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

TEST(IniFile, UntouchedLinesStayByteForByte)
{
    const QByteArray original =
        "; comment\r\n[Servidor0]\r\nEndereco = srv1, srv2 ,srv3\r\n\r\n[Config]\r\nTimeout=30\r\nodd line\r\n";
    TIniFile ini;
    ini.loadFromBytes(original);
    EXPECT_EQ(ini.toBytes(), original);
    // Section and key are found whatever their case; blanks next to the equals sign are dropped,
    // those around the commas stay.
    EXPECT_EQ(ini.readString("servidor0", "ENDERECO"), QStringLiteral("srv1, srv2 ,srv3"));
    EXPECT_EQ(ini.readInteger("Config", "Timeout"), 30);

    ini.writeString("Config", "Timeout", "60");
    EXPECT_EQ(
        ini.toBytes(),
        QByteArray(
            "; comment\r\n[Servidor0]\r\nEndereco = srv1, srv2 ,srv3\r\n\r\n[Config]\r\nTimeout=60\r\nodd line\r\n"));
}

TEST(IniFile, NewKeysGoToTheEndOfTheirSection)
{
    TIniFile ini;
    ini.loadFromBytes("[A]\nx=1\n\n[B]\ny=2");
    ini.writeString("A", "z", "3");
    ini.writeString("C", "w", "a,b,c");
    // z goes above the blank line that closes [A]; y=2 was loaded without a line end and gets one
    // before [C] is added.
    EXPECT_EQ(ini.toBytes(), QByteArray("[A]\nx=1\nz=3\n\n[B]\ny=2\n[C]\nw=a,b,c\n"));
    EXPECT_EQ(ini.readString("C", "w"), QStringLiteral("a,b,c"));
    EXPECT_EQ(ini.sections(), (QStringList{"A", "B", "C"}));
    EXPECT_EQ(ini.keys("a"), (QStringList{"x", "z"}));
}

TEST(IniFile, DefaultsDeleteAndErase)
{
    TIniFile ini;
    ini.loadFromBytes("[S]\nn=abc\nb=1\nh=$1F\n");
    // "abc" is no number, so the default 7 comes back; $1F is hexadecimal, 1 * 16 + 15 = 31.
    EXPECT_EQ(ini.readInteger("S", "n", 7), 7);
    EXPECT_EQ(ini.readInteger("S", "h"), 31);
    EXPECT_TRUE(ini.readBool("S", "b"));
    EXPECT_EQ(ini.readString("S", "missing", "def"), QStringLiteral("def"));
    ini.deleteKey("S", "n");
    EXPECT_FALSE(ini.valueExists("S", "n"));
    ini.eraseSection("s");
    EXPECT_FALSE(ini.sectionExists("S"));
    EXPECT_TRUE(ini.toBytes().isEmpty());
}

TEST(IniFile, Windows1252AndPrivateSave)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Params.ini");
    {
        TIniFile ini(path, TIniFile::Encoding::Windows1252);
        // No file exists yet: load answers false and the object can still be written and saved.
        EXPECT_FALSE(ini.load());
        ini.writeString("Params", "Nome", QString::fromUtf8("Rádio São João"));
        ini.save(true);
    }
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The literal is split because a hex escape takes every hex digit after it, and the "d" of
    // "dio" is one.
    EXPECT_EQ(f.readAll(), QByteArray("[Params]\r\nNome=R\xE1"
                                      "dio S\xE3o Jo\xE3o\r\n"));
    EXPECT_EQ(f.permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup), QFileDevice::Permissions());
    TIniFile again(path, TIniFile::Encoding::Windows1252);
    EXPECT_TRUE(again.load());
    EXPECT_EQ(again.readString("Params", "Nome"), QString::fromUtf8("Rádio São João"));
}

TEST(IniFile, Utf8MarkIsKept)
{
    TIniFile ini;
    ini.loadFromBytes("\xEF\xBB\xBF[A]\nk=v\n");
    EXPECT_EQ(ini.readString("A", "k"), QStringLiteral("v"));
    EXPECT_EQ(ini.toBytes(), QByteArray("\xEF\xBB\xBF[A]\nk=v\n"));
}
