#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "database/delimitedtext.h"

using formdb::DelimitedEntry;
using formdb::DelimitedField;
using formdb::DelimitedReader;

namespace {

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
    const std::string values[] = {
        "plain", "", "a,b", "say \"hi\"", "two\r\nlines", "one\nline", " lead", "trail ", "\"", "100%", "tab\there",
    };
    for (const char d : {',', '\t', ' '}) {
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
    EXPECT_FALSE(entries[1].hasDelimiter);
    EXPECT_EQ(entries[2].key, "Name");
    EXPECT_EQ(entries[2].value, "Smith, John");

    // Declared blank: blanks after the first stay in the value.
    entries = ReadAll("DatabaseName People\nCity New York\n");
    EXPECT_EQ(entries[1].value, "New York");

    // No declaration: each line by itself, comma first, then tab, then blank.
    entries = ReadAll("Name Smith\nAge\t7\nCity,Rome x\n   \nlonely\n");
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
    const auto entries = ReadAll("DatabaseName,P\nA,\"open\nB,\"x\"y\nC,\"multi\nline\"\nD,4\n");
    ASSERT_EQ(entries.size(), 5u);
    EXPECT_EQ(entries[1].value, "\"open");
    EXPECT_EQ(entries[2].value, "\"x\"y");
    EXPECT_EQ(entries[3].value, "multi\nline");
    EXPECT_EQ(entries[4].key, "D");
    EXPECT_EQ(entries[4].lineNumber, 6u);
}

TEST(DelimitedText, LinesOfAnyLengthArriveWhole)
{
    const std::string big(100000, 'x');
    const auto entries = ReadAll("DatabaseName,P\r\nNote," + big + "\r\nAge,3\r\n");
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[1].value, big);
    EXPECT_EQ(entries[2].key, "Age");
}
