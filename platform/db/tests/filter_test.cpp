/*
 * Tests db::ParseFilter from both sides: texts it must accept and texts it must refuse. Accepted
 * texts are compared condition by condition, in order, by field name and typed value, along with
 * whether OR joins them. Refused texts must throw a db::Error whose message contains "cannot be
 * used".
 */
#include <gtest/gtest.h>

#include "platform/db/database.h"
#include "platform/db/filter.h"

namespace {

TEST(DbFilter, ReadsTheFormsTheProgramWrites)
{
    // One accepted text, the conditions it must yield in order, and any: true when OR joins them,
    // false for AND or a single condition.
    struct Case {
        const char* text;
        std::vector<std::pair<std::string, db::Value>> conditions;
        bool any;
    };
    // A lone quote followed by a letter stays in the value ('O'Brien' gives O'Brien). A time alone
    // falls on 1899-12-30, so #13:45:30# gives 1899-12-30 13:45:30. The two-digit year in #1/2/04#
    // reads as 2004.
    const Case cases[] = {
        {"RecordNumber=12", {{"RecordNumber", LONG{12}}}, false},
        {"RecordNumber = 12", {{"RecordNumber", LONG{12}}}, false},
        {"[RecordNumber] = -3", {{"RecordNumber", LONG{-3}}}, false},
        {"[Amount] = 12.5", {{"Amount", 12.5}}, false},
        {"[LastName] = 'Smith' AND [BirthDate] = #1/2/2004#",
         {{"LastName", std::string("Smith")}, {"BirthDate", COleDateTime::FromParts(2004, 1, 2)}},
         false},
        {"[LastName] = 'O'Brien' OR [Age] = 4", {{"LastName", std::string("O'Brien")}, {"Age", LONG{4}}}, true},
        {"[Name] = ''", {{"Name", std::string()}}, false},
        {"[Name] = 'a AND b'", {{"Name", std::string("a AND b")}}, false},
        // A quote written twice is one quote of the value and never ends it.
        {"[Name] = 'It''s'", {{"Name", std::string("It's")}}, false},
        {"[Name] = ''''", {{"Name", std::string("'")}}, false},
        {"[A] = 'x'' OR [B] = ''y' AND [C] = 1", {{"A", std::string("x' OR [B] = 'y")}, {"C", LONG{1}}}, false},
        {"[Time] = #13:45:30#", {{"Time", COleDateTime::FromParts(1899, 12, 30, 13, 45, 30)}}, false},
        {"[Day] = #2004-01-02#", {{"Day", COleDateTime::FromParts(2004, 1, 2)}}, false},
        {"[Day] = #1/2/04#", {{"Day", COleDateTime::FromParts(2004, 1, 2)}}, false},
        {"[Odd name] = 1", {{"Odd name", LONG{1}}}, false},
        // Before the zero day the time of day still counts from the start of the day.
        {"[Born] = #1/1/1850 10:00#", {{"Born", COleDateTime::FromParts(1850, 1, 1, 10, 0, 0)}}, false},
        {"[Born] = #12/29/1899 12:00#", {{"Born", COleDateTime::FromParts(1899, 12, 29, 12, 0, 0)}}, false},
        {"[Born] = #1899-12-29 6:30:15 PM#", {{"Born", COleDateTime::FromParts(1899, 12, 29, 18, 30, 15)}}, false},
    };
    for (const Case& c : cases) {
        const db::Filter f = db::ParseFilter(c.text);
        // Asserted rather than expected, so a short result stops the case before the loop below
        // indexes past it.
        ASSERT_EQ(f.conditions.size(), c.conditions.size()) << c.text;
        EXPECT_EQ(f.any, c.any) << c.text;
        for (std::size_t i = 0; i < c.conditions.size(); ++i) {
            EXPECT_EQ(f.conditions[i].field, c.conditions[i].first) << c.text;
            EXPECT_EQ(f.conditions[i].value, c.conditions[i].second) << c.text;
        }
    }
}

TEST(DbFilter, RefusesEverythingElse)
{
    // Among the refusals: other operators, unquoted text, an unclosed quote, 2/30, three
    // conditions, lowercase "and", Name without brackets and "=1" with no space.
    for (const char* text : {"", "RecordNumber", "RecordNumber > 3", "[Name] = Smith", "[Name] = 'Smith",
                             "[Born] = #2/30/2004#", "[Born] = #yesterday#", "[A] = 1 AND [B] = 2 AND [C] = 3",
                             "[A] = 1 and [B] = 2", "RecordNumber = 1 OR 1=1", "Name = 'x'", "[A] = 1; DROP TABLE t",
                             "[A] = 0x10", "[A] = 1e", "[]= 1", "[A] =1"}) {
        try {
            db::ParseFilter(text);
            ADD_FAILURE() << "accepted: " << text;
        } catch (const db::Error& e) {
            // The message check tells the parser's own refusal apart from any other db::Error.
            EXPECT_NE(std::string(e.what()).find("cannot be used"), std::string::npos) << text;
        }
    }
}

} // namespace
