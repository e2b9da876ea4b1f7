// The search conditions the program writes as text, read back so that their
// values can be bound: exactly these forms and nothing else.
//   RecordNumber=12   RecordNumber = 12   [RecordNumber] = 12
//   [Name] = 'text'   [Born] = #7/4/2005#   (a number, a text, a date)
//   and two of them joined by " AND " or " OR ".
// A quote inside a text is written twice ('O''Brien'); the text ends at the
// first single quote that the end or a join follows, and a single quote
// anywhere else stays part of it. A date is month/day/year, or year-month-day, with an
// optional time "H:MM[:SS] [AM|PM]", or a time alone on the zero date.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/db/fields.h"

namespace db {

struct Condition {
    std::string field;
    Value value; // LONG or double for a number, text, or a date
};

struct Filter {
    std::vector<Condition> conditions; // one or two
    bool any = false;                  // joined by OR
};

// The filter, or db::Error with a message naming what is not understood.
Filter ParseFilter(std::string_view text);

// Throws the db::Error ParseFilter gives for a condition it cannot use, with
// the reason why.
[[noreturn]] void RefuseCondition(std::string_view condition, const std::string& why);

} // namespace db
