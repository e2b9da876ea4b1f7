// The field-level passes of alphanumeric and formatted fields.
#include <gtest/gtest.h>

#include "processing/fieldinterpretation.h"

using namespace processing;

namespace {

// A reading whose every character has the same entry.
Reading Even(const char* text, const char* entry)
{
    // The reading is built one character at a time, so every cell gets the same entry.
    Reading r;
    for (const char* p = text; *p; ++p)
        AppendAnswer(r, *p, entry);
    return r;
}

// The hand-print reading of each pass.
FieldPasses HandPrintPasses(Reading field, Reading digit, Reading lower, Reading upper)
{
    // Only hand-print readings are filled; the other recognisers' readings stay empty.
    FieldPasses p{};
    p[kFieldPass][kHandPrint] = std::move(field);
    p[kDigitPass][kHandPrint] = std::move(digit);
    p[kLowerPass][kHandPrint] = std::move(lower);
    p[kUpperPass][kHandPrint] = std::move(upper);
    return p;
}

} // namespace

TEST(AlphanumericReadings, EachWordTakesItsBestPassAndDelimitersStay)
{
    Reading digit = Even("5A8-12", "0.90");
    // The digit pass's delimiter is weak at 0.10, yet the result keeps the field pass's '-' with
    // its 0.50. Delimiters are not replaced, while both words take the digit pass, whose 0.90
    // beats 0.50, 0.40 and 0.45.
    SetAnswer(digit, 3, '-', "0.10");
    FieldPasses p = HandPrintPasses(Even("SAB-IZ", "0.50"), digit, Even("sab-iz", "0.40"), Even("SAB-IZ", "0.45"));
    std::string raw;
    // Recogniser mask 1 rewrites only the hand-print readings, and no dictionary is given.
    ChooseAlphanumericReadings(true, p, 1, &raw, nullptr);
    EXPECT_EQ(p[kFieldPass][kHandPrint].text, "5A8-12");
    EXPECT_EQ(FieldConfidences(p[kFieldPass][kHandPrint]), "0.90 0.90 0.90 0.50 0.90 0.90");
    // raw receives the field pass's text from before the choice.
    EXPECT_EQ(raw, "SAB-IZ");

    // Equal scores keep the field pass; upper case wins a tie with digits.
    FieldPasses tie = HandPrintPasses(Even("AB", "0.50"), Even("48", "0.50"), Even("ab", "0.50"), Even("AB", "0.50"));
    ChooseAlphanumericReadings(true, tie, 1, nullptr, nullptr);
    EXPECT_EQ(tie[kFieldPass][kHandPrint].text, "AB");
    // Digits and upper case both score 0.70, above the field pass's 0.50, and the upper-case
    // reading wins.
    FieldPasses top = HandPrintPasses(Even("A8", "0.50"), Even("48", "0.70"), Even("ab", "0.50"), Even("AB", "0.70"));
    ChooseAlphanumericReadings(true, top, 1, nullptr, nullptr);
    EXPECT_EQ(top[kFieldPass][kHandPrint].text, "AB");
}

TEST(AlphanumericReadings, WordsAreScoredOverTheirOwnCells)
{
    // The first cell is empty: the word's entries are those of cells 1 and 2
    // in every pass, and the empty cell keeps its place and entry.
    Reading field = Even(" AB", "0.40");
    SetAnswer(field, 0, ' ', "1.00");
    Reading upper = Even("XYZ", "0.90");
    // The upper pass's weak 0.10 lies in the empty first cell, outside the word, so it does not
    // lower that pass's score and 0.90 wins.
    SetAnswer(upper, 0, 'X', "0.10");
    FieldPasses p = HandPrintPasses(field, Even(" 48", "0.30"), Even(" ab", "0.30"), upper);
    std::string raw;
    ChooseAlphanumericReadings(true, p, 1, &raw, nullptr);
    EXPECT_EQ(p[kFieldPass][kHandPrint].text, " YZ");
    EXPECT_EQ(FieldConfidences(p[kFieldPass][kHandPrint]), "1.00 0.90 0.90");
    // raw holds the field text without its leading blank.
    EXPECT_EQ(raw, "AB");
}

TEST(AlphanumericReadings, OnlyTheRecognisersOfTheMaskAreRewritten)
{
    FieldPasses p{};
    p[kFieldPass][kSecondary] = Even("QRANGE", "0.50");
    p[kDigitPass][kSecondary] = Even("0RANGE", "0.40");
    p[kLowerPass][kSecondary] = Even("qrange", "0.40");
    p[kUpperPass][kSecondary] = Even("QRANGE", "0.60");
    std::string raw = "kept";
    const WordListDictionary fruit({"Orange"});
    // Mask 2 selects the secondary readings, so only they are chosen and corrected; the hand-print
    // reading and raw are left as they were.
    ChooseAlphanumericReadings(true, p, 2, &raw, &fruit);
    EXPECT_EQ(p[kFieldPass][kSecondary].text, "ORANGE") << "the upper-case word, corrected";
    // The upper pass won at 0.60, and the dictionary replaced its first letter, whose entry falls
    // to 0.32.
    EXPECT_EQ(FieldConfidences(p[kFieldPass][kSecondary]), "0.32 0.60 0.60 0.60 0.60 0.60");
    EXPECT_TRUE(p[kFieldPass][kHandPrint].Empty());
    EXPECT_EQ(raw, "kept");
}

TEST(FormattedWords, RunsFollowTheFormatCellByCell)
{
    const WordListDictionary words({"1235", "BD"});
    const struct {
        const char* what;
        const char* format;
        const char* text;
        bool useDictionary;
        const char* out;
        const char* entries;
    } cases[] = {
        {"digit runs around a punctuation cell", "NNNPNNNN", "555 1234", true, "555 1235",
         "0.80 0.80 0.80 0.80 0.80 0.80 0.80 0.32"},
        {"an empty first cell stays in its place", "UUUNN", " BC12", true, " BD12", "0.80 0.80 0.32 0.80 0.80"},
        {"cells past the format are in no run", "NN", "1234", true, "1234", "0.80 0.80 0.80 0.80"},
        {"without the dictionary switch nothing changes", "NNNPNNNN", "555 1234", false, "555 1234",
         "0.80 0.80 0.80 0.80 0.80 0.80 0.80 0.80"},
    };
    for (const auto& c : cases) {
        // Only the hand-print reading carries text, with each cell at 0.80.
        PassReadings r{Even(c.text, "0.80"), Reading{}, Reading{}};
        std::string raw;
        // As the cases show, runs are cut where the format's letter changes. "555" and "1234" lie
        // on either side of the P cell, so 1234 is corrected to 1235 and only its last cell falls
        // to 0.32. With the format "NN", the cells beyond the format belong to no run and stay as
        // read.
        CorrectFormattedWords(c.format, c.useDictionary, r, 1, &raw, &words);
        EXPECT_EQ(r[kHandPrint].text, c.out) << c.what;
        EXPECT_EQ(FieldConfidences(r[kHandPrint]), c.entries) << c.what;
        // raw is expected to hold the text with its leading blanks removed.
        EXPECT_EQ(raw, std::string(c.text).substr(std::string(c.text).find_first_not_of(' '))) << c.what;
    }
}
