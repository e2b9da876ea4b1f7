// Confidence strings and readings: entries stay with their characters.
#include <cmath>

#include <gtest/gtest.h>

#include "processing/confidence.h"

using namespace processing;

namespace {

// Builds a Reading by appending each character with its entry in turn, so text and confidences
// stay in step.
Reading Answers(std::initializer_list<std::pair<char, const char*>> answers)
{
    Reading r;
    for (const auto& [c, entry] : answers)
        AppendAnswer(r, c, entry);
    return r;
}

} // namespace

TEST(Readings, TrimmingBlankCellsTakesTheirEntriesWithThem)
{
    // Only the leading and trailing blanks go with their entries; the inner blank keeps its 1.00,
    // so three entries remain.
    Reading r = Answers({{' ', "1.00"}, {'1', "0.87"}, {' ', "1.00"}, {'2', "0.50"}, {' ', "1.00"}});
    TrimBlankAnswers(r);
    EXPECT_EQ(r.text, "1 2");
    EXPECT_EQ(FieldConfidences(r), "0.87 1.00 0.50");

    Reading blanks = Answers({{' ', "1.00"}, {' ', "1.00"}});
    TrimBlankAnswers(blanks);
    EXPECT_TRUE(blanks.Empty());
    EXPECT_EQ(blanks.confidences, "");
    EXPECT_EQ(FieldConfidences(blanks), "");
}

TEST(Readings, PositionsBeyondTheEndArePaddedNeverThrown)
{
    Reading r = Answers({{'A', "0.90"}});
    // Setting position 3 on a one-character reading pads positions 1 and 2 with blanks whose
    // entries read 0.00.
    SetAnswer(r, 3, 'D', "0.70");
    EXPECT_EQ(r.text, "A  D");
    EXPECT_EQ(FieldConfidences(r), "0.90 0.00 0.00 0.70");
    // Erasing 1 drops one pad and its entry; erasing 9, past the end, changes nothing.
    EraseAnswer(r, 1);
    EraseAnswer(r, 9);
    EXPECT_EQ(r.text, "A D");
    EXPECT_EQ(FieldConfidences(r), "0.90 0.00 0.70");
    EXPECT_EQ(r.At(7), ' ');
    EXPECT_EQ(r.EntryAt(7), "");

    // A field string without its last blank takes a further answer in step.
    Reading field{"AB", "0.10 0.20"};
    AppendAnswer(field, 'C', "0.30");
    EXPECT_EQ(FieldConfidences(field), "0.10 0.20 0.30");
}

TEST(ConfidenceStrings, EntriesSumsAndLevels)
{
    // Entries are chosen by start and count; a count past the end stops at the last entry, and a
    // start past the end gives an empty string.
    EXPECT_EQ(ConfidenceEntries("0.85 0.50 1.00", 1, 2), "0.50 1.00");
    EXPECT_EQ(ConfidenceEntries("0.85 0.50 1.00", 2, 5), "1.00");
    EXPECT_EQ(ConfidenceEntries("0.85 0.50 1.00", 4, 1), "");
    EXPECT_DOUBLE_EQ(SumConfidenceEntries("0.85 0.50"), 1.35);

    const struct {
        const char* confidences;
        int mask;
        int level;
    } levels[] = {
        {"0.32 0.90", 2, 1}, {"0.33 0.90", 2, 2},   {"0.65", 2, 2},        {"0.66 1.00", 2, 3},
        {"", 2, 3},          {"0.00 0.70", 512, 3}, {"0.00 0.70", 256, 3}, {"0.00 0.70", 2, 1},
    };
    // With mask 2, entries 0.32 or 0.00 give level 1, 0.33 to 0.65 give 2, and 0.66 or an empty
    // string give 3; masks 256 and 512 give 3 even with 0.00.
    for (const auto& c : levels)
        EXPECT_EQ(ConfidenceLevel(c.confidences, c.mask), c.level) << c.confidences << " mask " << c.mask;

    EXPECT_EQ(FormatConfidence(0.874), "0.87");
    // Values are clamped to 0 to 1, and NaN reads as 0.00.
    EXPECT_EQ(FormatConfidence(1.5), "1.00");
    EXPECT_EQ(FormatConfidence(-0.2), "0.00");
    EXPECT_EQ(FormatConfidence(std::nan("")), "0.00");
}
