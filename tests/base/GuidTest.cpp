/*
 * Checks the two key forms Guid generates, the strictness of its validator and that generated keys
 * differ.
 */
#include "base/Guid.h"

#include <gtest/gtest.h>

#include <QSet>

TEST(Guid, ShapesOfTheKeys)
{
    const QString g = Guid::create();
    // 32 hex digits, four hyphens and two braces.
    EXPECT_EQ(g.size(), 38);
    EXPECT_TRUE(Guid::isValid(g));
    EXPECT_EQ(g, g.toUpper());
    EXPECT_EQ(Guid::strip(g).size(), 32);
    const QString hex = Guid::createHex();
    EXPECT_EQ(hex.size(), 32);
    EXPECT_EQ(hex, hex.toLower());
    EXPECT_FALSE(hex.contains(u'-'));
}

TEST(Guid, ValidityIsStrict)
{
    EXPECT_TRUE(Guid::isValid(QStringLiteral("{0F8FAD5B-D9CB-469F-A165-70867728950E}")));
    // In turn: no braces, a digit short, a non-hex letter, a missing hyphen. The last two still
    // have 38 characters, so length alone cannot decide.
    for (const char *bad : {"0F8FAD5B-D9CB-469F-A165-70867728950E", "{0F8FAD5B-D9CB-469F-A165-70867728950}",
                            "{0F8FAD5B-D9CB-469F-A165-70867728950G}", "{0F8FAD5BD9CB-469F-A165-70867728950EA}", ""})
        EXPECT_FALSE(Guid::isValid(QString::fromLatin1(bad))) << bad;
}

TEST(Guid, NoRepeats)
{
    QSet<QString> seen;
    for (int i = 0; i < 1000; ++i)
        seen.insert(Guid::create());
    EXPECT_EQ(seen.size(), 1000);
}
