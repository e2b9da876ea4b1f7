/*
 * Checks the delimited-text format from both ends. DelimitedLine and DelimitedField write a key
 * and value. DelimitedReader cuts each line at the delimiter the file's DatabaseName line
 * declares, or line by line when none is declared, and unquotes a value only when it is quoted
 * exactly as the writer would quote it. ReadAll drains a reader into a vector so each test can
 * check entries by position, with the header line as entry 0.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "database/delimitedtext.h"

using formdb::DelimitedEntry;
using formdb::DelimitedField;
using formdb::DelimitedReader;

namespace {

// Next fills the one reused entry and returns false at the end of the content; each push_back
// keeps a copy of the entry as it stood after that call.
std::vector<DelimitedEntry> ReadAll(const std::string& content)
{
    DelimitedReader reader(content);
    std::vector<DelimitedEntry> entries;
    DelimitedEntry e;
    while (reader.Next(e))
        entries.push_back(e);
    return entries;
}

} // namespace

TEST(DelimitedText, FieldsNeedingItAreQuotedAndReadBackExactly)
{
    // The values hold a delimiter, inner quotes, CR LF and LF breaks, blanks at either end, a lone
    // quote, a percent sign and a tab, and each is read back under comma, tab and blank, so
    // whether it needs quotes changes with the delimiter.
    const std::string values[] = {
        "plain", "", "a,b", "say \"hi\"", "two\r\nlines", "one\nline", " lead", "trail ", "\"", "100%", "tab\there",
    };
    for (const char d : {',', '\t', ' '}) {
        // The header line goes first so the reader knows the delimiter; hence one entry more than
        // there are values, and value i sits at entry i + 1.
        std::string file = formdb::DelimitedLine("DatabaseName", d, "People");
        for (const std::string& v : values)
            file += formdb::DelimitedLine("Note", d, v);
        const auto entries = ReadAll(file);
        ASSERT_EQ(entries.size(), std::size(values) + 1) << int(d);
        for (std::size_t i = 0; i < std::size(values); ++i) {
            EXPECT_EQ(entries[i + 1].key, "Note");
            EXPECT_EQ(entries[i + 1].value, values[i]) << "delimiter " << int(d) << " value " << i;
        }
    }
    // Quoting depends on the delimiter: "a,b" is bare under a tab, and inner quotes are doubled
    // inside the added pair.
    EXPECT_EQ(DelimitedField("plain", ','), "plain");
    EXPECT_EQ(DelimitedField("a,b", ','), "\"a,b\"");
    EXPECT_EQ(DelimitedField("a,b", '\t'), "a,b");
    EXPECT_EQ(DelimitedField("say \"hi\"", ','), "\"say \"\"hi\"\"\"");
}

TEST(DelimitedText, LinesAreCutAtTheDelimiterTheFileDeclares)
{
    // Declared tab: a comma in the value stays in the value.
    auto entries = ReadAll("DatabaseName\tPeople\r\n\r\nName\tSmith, John\r\n");
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].key, "DatabaseName");
    // The empty line after the header is still an entry, one without a delimiter, so three entries
    // come back.
    EXPECT_FALSE(entries[1].hasDelimiter);
    EXPECT_EQ(entries[2].key, "Name");
    EXPECT_EQ(entries[2].value, "Smith, John");

    // Declared blank: blanks after the first stay in the value.
    entries = ReadAll("DatabaseName People\nCity New York\n");
    EXPECT_EQ(entries[1].value, "New York");

    // No declaration: each line by itself, comma first, then tab, then blank.
    entries = ReadAll("Name Smith\nAge\t7\nCity,Rome x\n   \nlonely\n");
    // Traced: "Name Smith" has only a blank, "Age\t7" cuts at its tab, "City,Rome x" cuts at the
    // comma and keeps its blank, and neither the blank-only line nor "lonely" has a delimiter
    // left.
    ASSERT_EQ(entries.size(), 5u);
    EXPECT_EQ(entries[0].key, "Name");
    EXPECT_EQ(entries[0].value, "Smith");
    EXPECT_EQ(entries[1].value, "7");
    EXPECT_EQ(entries[2].value, "Rome x");
    EXPECT_FALSE(entries[3].hasDelimiter);
    EXPECT_FALSE(entries[4].hasDelimiter);
    EXPECT_EQ(entries[4].value, "lonely");
}

TEST(DelimitedText, ValuesThatOnlyLookQuotedStandAsWritten)
{
    // A opens a quote it never closes and B has a lone inner quote, so both stand as written; C's
    // quote closes at the end of the next line, so its value spans two lines without its quotes.
    const auto entries = ReadAll("DatabaseName,P\nA,\"open\nB,\"x\"y\nC,\"multi\nline\"\nD,4\n");
    ASSERT_EQ(entries.size(), 5u);
    EXPECT_EQ(entries[1].value, "\"open");
    EXPECT_EQ(entries[2].value, "\"x\"y");
    EXPECT_EQ(entries[3].value, "multi\nline");
    EXPECT_EQ(entries[4].key, "D");
    EXPECT_EQ(entries[4].lineNumber, 6u);
}

// A value is unquoted only when it stands as the export writes it: quoted
// because it needs it, its quotes doubled, the closing quote ending a line,
// and not running on over a line that starts a record. Any other value is the
// text as written, and every line after it is a line of its own.
TEST(DelimitedText, OnlyValuesQuotedAsTheExportWritesThemAreUnquoted)
{
    using Entries = std::vector<std::pair<std::string, std::string>>; // key, value of the lines with a delimiter
    // Each case lists the key and value of every line with a delimiter, the header left out; in
    // the last three a RecordNumber line stops a would-be quoted value, so both stray quotes stay
    // in their texts.
    const struct {
        const char* what;
        std::string file;
        Entries entries;
    } cases[] = {
        {"needs no quotes", "DatabaseName,P\r\nName,\"OK\"\r\n", {{"Name", "\"OK\""}}},
        {"the empty text", "DatabaseName,P\r\nName,\"\"\r\n", {{"Name", ""}}},
        {"a delimiter inside", "DatabaseName,P\r\nName,\"a,b\"\r\n", {{"Name", "a,b"}}},
        {"doubled quotes", "DatabaseName,P\r\nName,\"say \"\"hi\"\"\"\r\n", {{"Name", "say \"hi\""}}},
        {"a lone quote inside", "DatabaseName,P\r\nName,\"say \"hi\"\r\n", {{"Name", "\"say \"hi\""}}},
        {"blanks at an end", "DatabaseName,P\r\nName,\" lead\"\r\n", {{"Name", " lead"}}},
        {"blanks after the closing quote", "DatabaseName,P\r\nName,\"OK\"  \r\n", {{"Name", "\"OK\""}}},
        {"a comma with the tab declared", "DatabaseName\tP\r\nName\t\"a,b\"\r\n", {{"Name", "\"a,b\""}}},
        {"a tab with the tab declared", "DatabaseName\tP\r\nName\t\"a\tb\"\r\n", {{"Name", "a\tb"}}},
        {"over two lines",
         "DatabaseName,P\r\nNote,\"two\r\nlines\"\r\nAge,3\r\n",
         {{"Note", "two\r\nlines"}, {"Age", "3"}}},
        {"over a blank line", "DatabaseName,P\r\nNote,\"two\r\n\r\nparts\"\r\n", {{"Note", "two\r\n\r\nparts"}}},
        {"never over the next record",
         "DatabaseName,P\r\n\r\nRecordNumber,1\r\nName,\"To be or not\r\nAge,30\r\n\r\nRecordNumber,2\r\nName,Bob\r\n"
         "Age,40\r\nPhone,6 ft 2\"\r\n\r\nRecordNumber,3\r\nName,Carol\r\n\r\n",
         {{"RecordNumber", "1"},
          {"Name", "\"To be or not"},
          {"Age", "30"},
          {"RecordNumber", "2"},
          {"Name", "Bob"},
          {"Age", "40"},
          {"Phone", "6 ft 2\""},
          {"RecordNumber", "3"},
          {"Name", "Carol"}}},
        {"never onto a record line",
         "DatabaseName,P\r\nNote,\"a\r\nRecordNumber,5\"\r\n",
         {{"Note", "\"a"}, {"RecordNumber", "5\""}}},
        {"never from a record line",
         "DatabaseName,P\r\nRecordNumber,\"1\r\nName,Bob\"\r\n",
         {{"RecordNumber", "\"1"}, {"Name", "Bob\""}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Entries entries;
        std::size_t last = 0;
        for (const DelimitedEntry& e : ReadAll(c.file)) {
            // last starts at 0, so line numbers must start above 0 and rise strictly, continuation
            // lines included.
            EXPECT_GT(e.lineNumber, last);
            last = e.lineNumber;
            if (e.hasDelimiter && e.key != "DatabaseName")
                entries.emplace_back(e.key, e.value);
        }
        EXPECT_EQ(entries, c.entries);
    }
}

TEST(DelimitedText, LinesOfAnyLengthArriveWhole)
{
    // A 100000-character value must come back whole, and the Age line after it as its own entry.
    const std::string big(100000, 'x');
    const auto entries = ReadAll("DatabaseName,P\r\nNote," + big + "\r\nAge,3\r\n");
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[1].value, big);
    EXPECT_EQ(entries[2].key, "Age");
}
