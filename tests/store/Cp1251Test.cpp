/*
 * Checks the Windows-1251 conversion: encode gives bytes only when every character has a form,
 * unrepresentable returns the characters that don't, and decode maps bytes back to text.
 */
#include "store/Cp1251.h"

#include <gtest/gtest.h>

namespace kordan::store {
namespace {

struct Pair {
    const char* utf8;
    QByteArray windows;
};

TEST(Cp1251, TextsAndTheirBytesConvertBothWays) {
    // Each pair must convert both ways. The empty text gives an empty array, and ASCII keeps its
    // bytes.
    const Pair cases[] = {
        {"", QByteArray()},
        {"D4C3B2A1", QByteArray("D4C3B2A1")},
        {"ПРС 00A1B2", QByteArray("\xCF\xD0\xD1 00A1B2")},
        {"Место крепления",
         QByteArray("\xCC\xE5\xF1\xF2\xEE \xEA\xF0\xE5\xEF\xEB\xE5\xED\xE8\xFF")},
        {"Ёё№", QByteArray("\xA8\xB8\xB9")},
        {"—€", QByteArray("\x97\x88")},
    };
    for (const Pair& c : cases) {
        const QString text = QString::fromUtf8(c.utf8);
        SCOPED_TRACE(c.utf8);
        const std::optional<QByteArray> bytes = cp1251::encode(text);
        ASSERT_TRUE(bytes.has_value());
        EXPECT_EQ(*bytes, c.windows);
        EXPECT_EQ(cp1251::decode(c.windows), text);
        EXPECT_TRUE(cp1251::unrepresentable(text).isEmpty());
    }
}

TEST(Cp1251, TextWithoutWindows1251FormIsRefusedWhole) {
    const struct {
        QString text;
        QString bad;
    } cases[] = {
        {QString::fromUtf8("Пост 😀"), QString::fromUtf8("😀")},
        {QString::fromUtf8("北门"), QString::fromUtf8("北门")},
        {QString::fromUtf8("中 и 中 😀"), QString::fromUtf8("中😀")},
        {QString::fromUtf8("Ω"), QString::fromUtf8("Ω")},
        {QString(QChar(0xD800)) + u'a', QString(QChar(0xD800))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_FALSE(cp1251::encode(c.text).has_value());
        // Each refused character appears once, in the order first seen: "中 и 中 😀" gives "中😀". A
        // lone surrogate is refused as well.
        EXPECT_EQ(cp1251::unrepresentable(c.text), c.bad);
    }
}

TEST(Cp1251, ByteWithoutCharacterReadsAsReplacement) {
    // Only the byte without a character becomes U+FFFD; its neighbours still decode.
    EXPECT_EQ(cp1251::decode(QByteArray("\xCF\x98\xD1")), QString::fromUtf8("П\uFFFDС"));
}

} // namespace
} // namespace kordan::store
