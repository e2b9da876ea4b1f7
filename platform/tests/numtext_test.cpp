/*
 * Checks that number text is written and read with a dot whatever the C locale, and that parsing
 * takes only a whole string: blanks around it, one sign, no trailing text.
 */
#include <gtest/gtest.h>

#include <clocale>

#include "platform/numtext.h"

TEST(NumberText, IgnoresTheProcessLocale)
{
    // A decimal-comma locale must not change what we write or read.
    std::setlocale(LC_ALL, "de_DE.UTF-8");
    EXPECT_EQ(FormatDouble(0.5), "0.5");
    EXPECT_EQ(FormatFixed(1.0 / 3.0, 2), "0.33");
    EXPECT_EQ(ParseDouble("2.75"), 2.75);
    EXPECT_FALSE(ParseDouble("2,75"));
    std::setlocale(LC_ALL, "C");
}

TEST(NumberText, ParsesWholeStringsOnly)
{
    struct Case { const char* text; std::optional<double> value; };
    const Case cases[] = {
        {" 1e-3 ", 0.001}, {"+4", 4.0}, {"-0.25", -0.25}, {"", std::nullopt},
        {"1.5x", std::nullopt}, {"nan", std::nullopt}, {"inf", std::nullopt}, {"0x10", std::nullopt},
        {"+-2", std::nullopt}, {"-+2", std::nullopt}, {"+", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseDouble(c.text), c.value) << c.text;
    EXPECT_EQ(ParseInt("42"), 42);
    EXPECT_EQ(ParseInt(" -7\r\n"), -7);
    EXPECT_FALSE(ParseInt("7.0"));
    EXPECT_FALSE(ParseInt("+-7")); // one sign only
    EXPECT_FALSE(ParseInt("99999999999999999999"));
    EXPECT_EQ(FormatInt(-12), "-12");
    // Enough digits are written for 0.1 + 0.2 to read back exactly.
    EXPECT_EQ(ParseDouble(FormatDouble(0.1 + 0.2)), 0.1 + 0.2);
}
