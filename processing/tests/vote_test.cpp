// Combining the three recognisers' readings of a field: the vote, the choice
// among fewer recognisers, trimming and case.
#include <gtest/gtest.h>

#include "processing/enginevote.h"

using namespace processing;

namespace {

// A reading from its text and its entries joined by blanks.
Reading R(const char* text, const char* entries)
{
    // The entries gain a trailing blank only when there are any, so a reading of n cells carries n
    // entries, each followed by a blank, and an empty reading keeps empty entries.
    return Reading{text, std::string(entries) + (*entries ? " " : "")};
}

} // namespace

// Each case gives the recognisers taking part, the field's character mask, the flags, the three
// readings (hand-print, secondary, tertiary) and the text and confidences expected back; the three
// output pointers are all null here.
TEST(EngineVote, CombinesReadingsIntoTextAndAlignedConfidences)
{
    // engineMask picks which readings take part: the cases cover 7 (all three), 3, 5, 6, 4, 1 and
    // 0, and 0 gives empty text and confidences whatever the readings hold.
    const struct {
        const char* what;
        int engineMask;
        int charMask;
        int flags;
        Reading hp, sec, ter;
        const char* text;
        const char* confidences;
    } cases[] = {
        {"one agrees, all agree, none agrees", 7, 32, 0, R("ABC", "0.90 0.80 0.70"), R("ABD", "0.90 0.80 0.70"),
         R("XBD", "0.90 0.80 0.70"), "ABC", "0.50 1.00 0.25"},
        {"extended sets: agreeing classifiers win", 7, 32, 1, R("ABC", "0.90 0.80 0.70"), R("ABD", "0.90 0.80 0.70"),
         R("XBD", "0.90 0.80 0.70"), "ABD", "0.50 1.00 1.00"},
        {"extended sets: the more confident classifier", 7, 32, 1, R("A", "0.90"), R("B", "0.80"), R("C", "0.70"), "B",
         "0.50"},
        {"extended sets: equal confidences go to the tertiary", 7, 32, 1, R("A", "0.90"), R("B", "0.70"),
         R("C", "0.70"), "C", "0.50"},
        {"a leading blank cell is trimmed after the vote", 7, 2, 0, R(" 12", "1.00 0.90 0.90"),
         R(" 12", "1.00 0.80 0.80"), R(" 1X", "1.00 0.70 0.70"), "12", "1.00 0.50"},
        {"a reading of blanks abstains", 7, 2, 0, R("123", "0.90 0.90 0.90"), R("   ", "1.00 1.00 1.00"),
         R("123", "0.80 0.80 0.80"), "123", "0.50 0.50 0.50"},
        {"the hand-print engine alone", 7, 2, 0, R("123", "0.90 0.90 0.90"), R("   ", "1.00 1.00 1.00"),
         R("   ", "1.00 1.00 1.00"), "123", "0.25 0.25 0.25"},
        {"classifiers agree where the hand-print engine abstains", 7, 2, 0, R("1 3", "0.90 1.00 0.90"),
         R("173", "0.90 0.60 0.90"), R("173", "0.90 0.70 0.90"), "173", "1.00 0.50 1.00"},
        {"a classifier alone", 7, 2, 0, R("1  ", "0.90 1.00 1.00"), R("1 8", "0.90 1.00 0.60"),
         R("1  ", "0.90 1.00 1.00"), "1 8", "1.00 1.00 0.25"},
        {"one recogniser missing", 7, 2, 0, R("12", "0.90 0.90"), R("12", "0.80 0.80"), R("", ""), "12", "0.50 0.50"},
        {"readings of 5, 4 and 6 cells", 7, 32, 0, R("ABCDE", "0.90 0.90 0.90 0.90 0.90"),
         R("ABCD", "0.90 0.90 0.90 0.90"), R("ABCDEF", "0.90 0.90 0.90 0.90 0.90 0.90"), "ABCDEF",
         "1.00 1.00 1.00 1.00 0.50 0.25"},
        {"no vote: the hand-print reading with its own entries", 3, 2, 0, R(" 45 ", "1.00 0.80 0.70 1.00"),
         R("46", "0.99 0.99"), R("", ""), "45", "0.80 0.70"},
        {"mask 5 takes the hand-print engine too", 5, 2, 0, R("45", "0.80 0.70"), R("", ""), R("46", "0.99 0.99"), "45",
         "0.80 0.70"},
        {"mask 6 takes the secondary", 6, 32, 0, R("", ""), R(" ab", "1.00 0.60 0.40"), R("XY", "0.90 0.90"), "AB",
         "0.60 0.40"},
        {"mask 4 takes the tertiary", 4, 32, 0, R("", ""), R("", ""), R("XY", "0.90 0.80"), "XY", "0.90 0.80"},
        {"a lower-case field compares in lower case", 7, 8, 0, R("a", "0.90"), R("A", "0.80"), R("a", "0.70"), "a",
         "1.00"},
        {"a mixed-case field is returned in upper case", 1, 64, 0, R("aB", "0.90 0.80"), R("", ""), R("", ""), "AB",
         "0.90 0.80"},
        {"blanks only", 1, 2, 0, R("   ", "1.00 1.00 1.00"), R("", ""), R("", ""), "", ""},
        {"no recogniser", 0, 2, 0, R("12", "0.90 0.90"), R("", ""), R("", ""), "", ""},
    };
    // The readings are passed in the order hand-print, secondary, tertiary, the order the case
    // fields and their descriptions use.
    for (const auto& c : cases) {
        const FieldReading out = CombineEngineResults(c.charMask, false, {c.hp, c.sec, c.ter}, c.engineMask, c.flags,
                                                      nullptr, nullptr, nullptr);
        EXPECT_EQ(out.text, c.text) << c.what;
        EXPECT_EQ(out.confidences, c.confidences) << c.what;
        // Confidences are four-character entries joined by single blanks, so n characters of text
        // give 5n - 1 characters: "12" gives "1.00 0.50", 9 characters; empty text must come with
        // empty confidences.
        EXPECT_EQ(out.confidences.size(), out.text.empty() ? 0u : 5 * out.text.size() - 1) << c.what;
    }
}

// The seventh argument receives the uncorrected text, and only the hand-print reading is written
// there.
TEST(EngineVote, UncorrectedTextComesOnlyFromTheHandPrintReading)
{
    std::string raw = "kept";
    // Mask 6 leaves the hand-print engine out, so the secondary's "AB" does not reach the
    // uncorrected text.
    CombineEngineResults(32, false, {R("", ""), R("AB", "0.90 0.90"), R("", "")}, 6, 0, nullptr, &raw, nullptr);
    EXPECT_EQ(raw, "kept");
    // A hand-print reading of blanks only trims to nothing, and the earlier value is left in
    // place.
    CombineEngineResults(32, false, {R("   ", "1.00 1.00 1.00"), R("", ""), R("", "")}, 1, 0, nullptr, &raw, nullptr);
    EXPECT_EQ(raw, "kept") << "an empty reading writes nothing";
    // With character mask 8 the uncorrected text is trimmed at both ends and lowered: " Ab "
    // becomes "ab".
    CombineEngineResults(8, false, {R(" Ab ", "1.00 0.90 0.90 1.00"), R("", ""), R("", "")}, 1, 0, nullptr, &raw,
                         nullptr);
    EXPECT_EQ(raw, "ab");
}
