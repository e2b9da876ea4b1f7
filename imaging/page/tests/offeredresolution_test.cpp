/*
 * Checks that OfferedResolutions lists 200 to 600 dpi in steps of 50, and that ChosenResolution
 * accepts any whole number in that span, including surrounding spaces.
 */
#include "imaging/page/offeredresolution.h"

#include <gtest/gtest.h>

TEST(ChosenResolution, AnyWholeNumberInTheOfferedRangeIsTaken)
{
    EXPECT_EQ(OfferedResolutions(), (std::vector<int>{200, 250, 300, 350, 400, 450, 500, 550, 600}));
    const std::pair<const char*, std::optional<int>> cases[] = {
        {"300", 300}, {" 600 ", 600}, {"200", 200},
        {"425", 425}, {"201", 201}, // typed, not offered
        {"199", std::nullopt}, {"601", std::nullopt}, {"0", std::nullopt}, {"-300", std::nullopt},
        {"425.5", std::nullopt},
        {"300dpi", std::nullopt}, {"3e2", std::nullopt}, {"", std::nullopt}, {"abc", std::nullopt},
        {"99999999999999999999", std::nullopt},
    };
    // A failure prints the text in quotes, so empty and padded inputs can be told apart.
    for (const auto& [text, dpi] : cases)
        EXPECT_EQ(ChosenResolution(text), dpi) << '"' << text << '"';
}
