/*
 * Table-driven tests of the text helpers: token splitting, replacing, file titles and extensions,
 * and rounding. Each test walks its cases, calls the helper and compares the result, printing the
 * input on failure. The cases fix the edge rules: empty input, leading, inner and trailing
 * separators, dots in folder names, and doubles outside the int range.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

#include "common/strings.h"

using Tokens = std::vector<std::string>;

namespace {

// Shared by the SplitString and SplitAtString tests, whose rules for empty and trailing pieces
// differ.
struct SplitCase {
    const char* text;
    const char* separator;
    Tokens expected;
};

} // namespace

// A trailing separator yields no final empty token, yet ";;" still gives two empty ones and an
// empty text gives none.
TEST(SplitString, TokensEndAtAnySeparatorCharacterAndTrailingSeparatorsGiveNothing)
{
    const SplitCase cases[] = {
        {"a;b;c", ";", {"a", "b", "c"}},
        {"a;;b", ";", {"a", "", "b"}},
        {";a", ";", {"", "a"}},
        {"a;", ";", {"a"}},
        {";;", ";", {"", ""}},
        {"", ";", {}},
        {"abc", ";", {"abc"}},
        {"12-05/2024", "-", {"12", "05/2024"}},
        // A longer separator ends a token at any of its characters and skips its length.
        {"ab,;cd", ",;", {"ab", "cd"}},
        {"ab;xcd", ",;", {"ab", "cd"}},
        {"ab;", ",;", {"ab"}},
        {"line1\r\nline2", "\r\n", {"line1", "line2"}},
    };
    for (const SplitCase& c : cases) {
        // Starting with "kept" shows that SplitString appends to the vector rather than clearing
        // it.
        Tokens tokens{"kept"};
        SplitString(tokens, c.text, c.separator);
        Tokens expected{"kept"};
        expected.insert(expected.end(), c.expected.begin(), c.expected.end());
        EXPECT_EQ(tokens, expected) << "text \"" << c.text << "\"";
    }
}

// Starts are offsets into the text: in "1;;3" the empty piece begins at 2 and "3" at 3. Any one of
// ";,:" separates, and a trailing separator adds nothing.
TEST(SplitAtAnyOf, KeepsLeadingAndInnerEmptyPiecesWithTheirStarts)
{
    struct Case {
        const char* text;
        Tokens tokens;
        std::vector<int> starts;
    };
    const Case cases[] = {
        {"1;;3", {"1", "", "3"}, {0, 2, 3}},
        {";a", {"", "a"}, {0, 1}},
        {"a,b:c", {"a", "b", "c"}, {0, 2, 4}},
        {"a;", {"a"}, {0}},
        {"a;;", {"a", ""}, {0, 2}},
        {"", {}, {}},
        {";", {""}, {0}},
        {"12", {"12"}, {0}},
    };
    for (const Case& c : cases) {
        Tokens tokens;
        std::vector<int> starts;
        SplitAtAnyOf(tokens, starts, c.text, ";,:");
        EXPECT_EQ(tokens, c.tokens) << "text \"" << c.text << "\"";
        EXPECT_EQ(starts, c.starts) << "text \"" << c.text << "\"";
    }
}

// Only the whole separator splits, so "a<b" stays one part. A trailing separator adds an empty
// last part, and an empty text gives one empty part.
TEST(SplitAtString, KeepsEveryPartIncludingTheLast)
{
    const SplitCase cases[] = {
        {"a;b", ";", {"a", "b"}},
        {"a;", ";", {"a", ""}},
        {";a", ";", {"", "a"}},
        {"", ";", {""}},
        {"a;;b", ";", {"a", "", "b"}},
        {"a<>b<>", "<>", {"a", "b", ""}},
        {"a<b", "<>", {"a<b"}},
        {"a;b", "", {"a;b"}}, // an empty separator does not split (and does not hang)
    };
    for (const SplitCase& c : cases) {
        Tokens parts;
        SplitAtString(parts, c.text, c.separator);
        EXPECT_EQ(parts, c.expected) << "text \"" << c.text << "\" separator \"" << c.separator << "\"";
    }
}

// Splitting stops at the first empty part: in "a@b..c" the empty piece between the dots ends the
// list after "b". An empty user name gives nothing at all.
TEST(SplitEmailAddress, UserThenDotPartsUntilTheFirstEmptyPart)
{
    const std::pair<const char*, Tokens> cases[] = {
        {"john.doe@mail.example.com", {"john.doe", "mail", "example", "com"}},
        {"user@host", {"user", "host"}},
        {"nobody", {"nobody"}},
        {"a@b..c", {"a", "b"}},
        {"@host.com", {}},
        {"a@.com", {"a"}},
        {"a@b.", {"a", "b"}},
        {"a@b@c.d", {"a", "b@c", "d"}}, // only the first separator is '@'
        {"", {}},
    };
    for (const auto& [address, expected] : cases) {
        Tokens parts;
        SplitEmailAddress(parts, address);
        EXPECT_EQ(parts, expected) << "address \"" << address << "\"";
    }
}

TEST(SplitAtWhiteSpace, WordsAreTheRunsBetweenWhiteSpace)
{
    const struct {
        const char* text;
        // The results are string_views into the text, so the text must outlive them.
        std::vector<std::string_view> words;
    } cases[] = {
        {"apple pear", {"apple", "pear"}},
        {"apple\npear\n", {"apple", "pear"}},
        {"  apple\t\tpear\r\n\r\nplum \v\f", {"apple", "pear", "plum"}},
        {"Apple apple APPLE", {"Apple", "apple", "APPLE"}}, // case and duplicates kept
        {"don't e-mail 42", {"don't", "e-mail", "42"}},
        {"caf\xE9 na\xEFve", {"caf\xE9", "na\xEFve"}}, // cp1252 letters are word characters
        {"", {}},
        {" \n\t ", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SplitAtWhiteSpace(c.text), c.words) << c.text;
    const std::string longWord(5000, 'x');
    EXPECT_EQ(SplitAtWhiteSpace(longWord), std::vector<std::string_view>{longWord}) << "a long word stays whole";
}

// In "aaaa", "aa" matches at 0 and at 2, giving "aa".
TEST(ReplaceAll, ReplacesLeftToRightWithoutRescanning)
{
    struct Case {
        const char* text;
        const char* search;
        const char* replacement;
        const char* expected;
    };
    const Case cases[] = {
        {"My Field Name", " ", "", "MyFieldName"},
        {"a//b//", "//", "\\", "a\\b\\"},
        {"x%20y", "%20", " ", "x y"},
        {"aaa", "a", "aa", "aaaaaa"},   // a replacement is never searched again
        {"aaaa", "aa", "a", "aa"},      // the scan goes on behind each occurrence
        {"abc", "", "x", "abc"},        // an empty search changes nothing
        {"", " ", "x", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReplaceAll(c.text, c.search, c.replacement), c.expected) << "text \"" << c.text << "\"";
}

// With false, blanks are removed word by word, but the first empty word stops the title. The two
// spaces in "My  Form" leave only "My", and the leading space of " Leading" leaves nothing. A tab
// is not such a blank.
TEST(FileTitleFromPath, NameWithoutExtensionAndBlankRemovalStopsAtEmptyWord)
{
    struct Case {
        const char* path;
        const char* kept;
        const char* removed;
    };
    const Case cases[] = {
        {"D:\\Forms\\My Form.crf", "My Form", "MyForm"},
        {"/home/ann/.local/share/Ordavo/Forms/My Form.crf", "My Form", "MyForm"},
        {"My Form.crf", "My Form", "MyForm"},
        {"/data/archive.tar.gz", "archive.tar", "archive.tar"},
        {"/data/readme", "readme", "readme"},
        // A dot in a folder name no longer swallows the file name.
        {"D:\\ver1.2\\readme", "readme", "readme"},
        {"/home/ann/.local/Forms/readme", "readme", "readme"},
        {"/data/My  Form.crf", "My  Form", "My"},
        {"/data/ Leading.crf", " Leading", ""},
        {"/data/a b .crf", "a b ", "ab"},
        {"/data/tab\there.crf", "tab\there", "tab\there"},
        {"/data/", "", ""},
        {"/data/.hidden", "", ""},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FileTitleFromPath(c.path, true), c.kept) << "path \"" << c.path << "\"";
        EXPECT_EQ(FileTitleFromPath(c.path, false), c.removed) << "path \"" << c.path << "\"";
    }
}

// Only the part after the last '/' or '\' is searched. ".hidden" gives "hidden" here, while
// FileTitleFromPath gives "" for it.
TEST(GetFileExtension, TextBehindTheLastDotOfTheFileName)
{
    const std::pair<const char*, const char*> cases[] = {
        {"page.TIF", "TIF"},
        {"page", ""},
        {"/scans/page.1.fim", "fim"},
        {"C:\\scans\\page.jpeg", "jpeg"},
        {"page.", ""},
        // A dot in a folder name with none in the file name gives no extension.
        {"/home/ann/.local/share/Ordavo/Images/page", ""},
        {"D:\\ver1.2\\readme", ""},
        {".hidden", "hidden"},
    };
    for (const auto& [path, expected] : cases)
        EXPECT_EQ(GetFileExtension(path), expected) << "path \"" << path << "\"";
}

// 0.49999999999999994 is the largest double below 0.5; adding 0.5 to it in double arithmetic gives
// 1.0, yet it must round to 0. 2147483647.5 rounds to 2^31, beyond INT_MAX, and so clamps. NaN
// gives 0.
TEST(RoundToInt, HalvesAwayFromZeroAndClampsOutsideTheRange)
{
    const std::pair<double, int> cases[] = {
        {2.5, 3},   {-2.5, -3}, {2.49, 2},  {-0.5, -1}, {0.4999, 0}, {-0.4999, 0}, {0.0, 0},
        {-0.0, 0},  {1.0, 1},   {-7.0, -7}, {3.5000001, 4}, {0.49999999999999994, 0},
        {2147483647.0, INT_MAX}, {-2147483648.0, INT_MIN},
        {1e20, INT_MAX}, {-1e20, INT_MIN}, {2147483647.5, INT_MAX},
        {std::numeric_limits<double>::infinity(), INT_MAX},
        {-std::numeric_limits<double>::infinity(), INT_MIN},
        {std::nan(""), 0},
    };
    for (const auto& [x, expected] : cases)
        EXPECT_EQ(RoundToInt(x), expected) << "x = " << x;
}
