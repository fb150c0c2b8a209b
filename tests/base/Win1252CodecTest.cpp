/*
 * Checks that the Windows-1252 codec turns bytes into text and back without loss, and puts a
 * question mark for what the code page lacks.
 */
#include "base/Win1252Codec.h"

#include <gtest/gtest.h>

TEST(Win1252Codec, RoundTripOfEveryByte)
{
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all += static_cast<char>(b);
    EXPECT_EQ(TWin1252Codec::encode(TWin1252Codec::decode(all)), all);
}

TEST(Win1252Codec, PortugueseAndTheHighBlock)
{
    const QString text = QString::fromUtf8("Ação çÃÕ €“”–");
    const QByteArray bytes = TWin1252Codec::encode(text);
    EXPECT_EQ(bytes, QByteArray("A\xE7\xE3o \xE7\xC3\xD5 \x80\x93\x94\x96"));
    EXPECT_EQ(TWin1252Codec::decode(bytes), text);
    EXPECT_TRUE(TWin1252Codec::canEncode(text));
}

TEST(Win1252Codec, UnmappableBecomesQuestionMark)
{
    const QString text = QString::fromUtf8("a\u4E2Db\U0001F600c");
    // The emoji takes two QChars, a surrogate pair, yet gives one question mark.
    EXPECT_EQ(TWin1252Codec::encode(text), QByteArray("a?b?c"));
    EXPECT_FALSE(TWin1252Codec::canEncode(text));
    // These bytes have no character in Windows-1252; they decode to the code point of the same
    // value, which keeps the round trip whole.
    EXPECT_EQ(TWin1252Codec::decode(QByteArray("\x81\x8D")), QString(QChar(0x81)) + QChar(0x8D));
}
