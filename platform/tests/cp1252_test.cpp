#include <gtest/gtest.h>

#include "platform/cp1252.h"

TEST(Cp1252, RoundTripsEveryDefinedByte)
{
    for (int b = 1; b < 256; ++b) {
        const std::string one(1, static_cast<char>(b));
        EXPECT_EQ(Utf8ToCp1252(Cp1252ToUtf8(one)), one) << b;
    }
}

TEST(Cp1252, ConvertsTheWindowsBlock)
{
    EXPECT_EQ(Cp1252ToUtf8("\x80"), "\xE2\x82\xAC");       // euro sign
    EXPECT_EQ(Cp1252ToUtf8("\x93x\x94"), "\xE2\x80\x9Cx\xE2\x80\x9D");
    EXPECT_EQ(Cp1252ToUtf8("\xE9"), "\xC3\xA9");           // e acute
    EXPECT_EQ(Utf8ToCp1252("\xE2\x82\xAC 5"), "\x80 5");
    EXPECT_EQ(Utf8ToCp1252("\xE4\xB8\xAD"), "?");          // no cp1252 byte
    EXPECT_EQ(Utf8ToCp1252("a\xC3"), "a?");                // cut sequence
    // A character spelled with more bytes than it needs is malformed: "\xC0\xAF"
    // must not become the "/" of a path, nor "\xE0\x80\xAE" its ".".
    EXPECT_EQ(Utf8ToCp1252("..\xC0\xAF" "x"), "..??x");
    EXPECT_EQ(Utf8ToCp1252("\xE0\x80\xAE"), "???");
    EXPECT_EQ(Utf8ToCp1252("\xF0\x80\x81\x81"), "????");
    EXPECT_EQ(Utf8ToCp1252("\xED\xA0\x80" "a"), "???a"); // a lone surrogate
    EXPECT_EQ(Utf16ToCp1252(u"\u20ACab\u00FC"), "\x80" "ab\xFC");
}

TEST(Cp1252, CaseTablesIgnoreTheLocale)
{
    EXPECT_EQ(Cp1252ToUpper("abc\xE9\xFF\x9A\xF7\xDF"), "ABC\xC9\x9F\x8A\xF7\xDF");
    EXPECT_EQ(Cp1252ToLower("XYZ\xC9\x9F\x8C\xD7"), "xyz\xE9\xFF\x9C\xD7");
    EXPECT_EQ(Cp1252CompareNoCase("Forms\xC9", "fORMS\xE9"), 0);
    EXPECT_LT(Cp1252CompareNoCase("abc", "ABD"), 0);
    EXPECT_GT(Cp1252CompareNoCase("abcd", "ABC"), 0);
}
