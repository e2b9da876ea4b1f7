// Importing records from delimited text (delimitedtext.h) into a form's
// table: the Import Data dialog and the unattended import job read through
// this.
//
// Every "RecordNumber" line starts a new record numbered after the highest
// in the table (the file's own number is never kept); each following line
// that names a column exactly (letter case counts) sets it in that record;
// "DatabaseName" lines, lines naming no column and lines without a delimiter
// are passed over. Numbers are read from the leading number of their value
// (C locale, no digits gives 0; a whole number beyond 32 bits, and a decimal
// beyond the range of a double or not finite, fails the import), dates as
// the export writes them or as typed
// in the locale's order; an empty value (nothing after the delimiter) sets a
// text, memo or GUID column to the empty text and leaves a number or date
// column null (a quoted empty value, "", is read as a value), and image
// columns are never set.
//
// The unattended import job reads by rules of its own (ImportRules below).
//
// The whole file goes in as one transaction: any failure leaves the table as
// it was, and so does a file without any record. A date that cannot be read
// is reported through the message service ("Invalid Date entered from
// file:...") and leaves its column unset; the import goes on, and its result
// counts the value as refused.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/oledate.h"
#include "platform/win32types.h"

namespace db {
class Database;
}

namespace formdb {

// Why an import added nothing; its text is the message to show.
class ImportError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A date and/or time as the export writes it or as the user types it: a
// date in the locale's order (or year-month-day), optionally followed by a
// time of day; or a time alone, on the zero date.
std::optional<COleDateTime> ParseDateTimeValue(std::string_view text);

// The leading decimal number of a value (white space skipped, an optional
// sign, digits up to the first other character; none gives 0). Integers
// beyond the 32-bit range are held at its ends by LeadingInteger (record
// lists) and are nothing for LeadingWholeNumber (values of a whole-number
// column, which must not become another number). LeadingDouble gives nothing
// for a decimal beyond the range of a double, infinities and NaN, which a
// decimal column must not take as another number either; one too close to
// zero for a double reads as the nearest double.
LONG LeadingInteger(std::string_view text) noexcept;
std::optional<LONG> LeadingWholeNumber(std::string_view text) noexcept;
std::optional<double> LeadingDouble(std::string_view text) noexcept;

// Whose rules a file is read by. The Import Data dialog's are those above.
// The unattended job's differ: a file that declares a tab or a blank is cut
// at it, and in any other every line is cut at its first comma, else its
// first tab, else its first blank; an empty value sets a whole-number or
// decimal column to 0, and an empty date is reported as a date that cannot be
// read.
enum class ImportRules { Dialog, UnattendedJob };

struct ImportResult {
    int added = 0;   // records
    int refused = 0; // values left unset because they could not be read
};

// Appends the records of content (a whole file) to the first table of the
// open database, in one transaction. fileName names the file in messages.
// Throws ImportError (an engine error, a value line before the first
// "RecordNumber" line, a number its column cannot hold, a file with no
// "RecordNumber" line: "The input file %s holds no records.") with nothing
// added.
ImportResult ImportRecordsText(db::Database& database, std::string_view content, const std::string& fileName,
                               ImportRules rules = ImportRules::Dialog);

} // namespace formdb
