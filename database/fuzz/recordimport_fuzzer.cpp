// Feeds arbitrary text to the record import: the delimited-text reader, the
// number and date readers and the import into a form's table. Checks that a
// file's line numbers only grow, that a name and value written by the export
// read back exactly (but for a value holding a line that starts a record),
// and that an import, by the dialog's rules and by the unattended job's, adds
// all its records or none.
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "database/delimitedtext.h"
#include "database/formtable.h"
#include "database/recordimport.h"
#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "platform/services/messagebox.h"

namespace {

// Reads every entry, its value also through the number and date readers.
void CheckEntries(std::string_view content)
{
    std::size_t lines = 1;
    for (char c : content)
        lines += c == '\n' ? 1 : 0;
    formdb::DelimitedReader reader(content);
    formdb::DelimitedEntry entry;
    std::size_t last = 0;
    while (reader.Next(entry)) {
        if (entry.lineNumber <= last || entry.lineNumber > lines)
            std::abort();
        last = entry.lineNumber;
        formdb::ParseDateTimeValue(entry.value);
        formdb::LeadingInteger(entry.value);
        if (const std::optional<double> number = formdb::LeadingDouble(entry.value); number && !std::isfinite(*number))
            std::abort(); // a decimal column holds finite numbers only
    }
}

// The export writes names without line breaks (they are column names) and
// values of any text; a value one of whose later lines may read as a
// "RecordNumber" line is read line by line.
void CheckRoundTrip(char d, std::string_view name, std::string_view value)
{
    // RecordNumber is written as a bare whole number and kept as written when
    // read, so only other names carry quoted values.
    if (name.find_first_of("\r\n") != std::string_view::npos || name == formdb::kRecordNumber)
        return;
    if (const std::size_t lf = value.find('\n');
        lf != std::string_view::npos && value.find(formdb::kRecordNumber, lf) != std::string_view::npos)
        return;
    const std::string file = std::string(formdb::kDatabaseNameKey) + d + "People" + formdb::kLineEnd + formdb::kLineEnd +
                             formdb::DelimitedLine(name, d, value) + formdb::kLineEnd;
    formdb::DelimitedReader reader(file);
    formdb::DelimitedEntry entry;
    if (reader.Declared() != d || !reader.Next(entry) || !reader.Next(entry) || !reader.Next(entry))
        std::abort();
    if (!entry.hasDelimiter || entry.key != name || entry.value != value)
        std::abort();
}

long RowCount(db::Database& database)
{
    long rows = 0;
    for (auto rs = database.OpenRecordset("People"); !rs->IsEOF(); rs->MoveNext())
        ++rows;
    return rows;
}

void CheckImport(std::string_view content, formdb::ImportRules rules)
{
    db::Database database;
    database.Create(":memory:", {});
    database.CreateTable("People", {db::Field(formdb::kRecordNumber, db::dbLong, 0), db::Field("Name", db::dbText, 20),
                                    db::Field("Age", db::dbLong, 0), db::Field("Amount", db::dbDouble, 0),
                                    db::Field("Born", db::dbDate, 0), db::Field("Note", db::dbMemo, 0),
                                    db::Field("Photo", db::dbLongBinary, 0)});
    int added = 0;
    try {
        added = formdb::ImportRecordsText(database, content, "in.txt", rules).added;
    } catch (const formdb::ImportError&) {
        added = 0;
    }
    if (RowCount(database) != added)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static MessageRecorder* const messages = [] {
        std::setlocale(LC_TIME, "C");
        return new MessageRecorder;
    }();
    messages->Clear();
    if (size == 0)
        return 0;
    static constexpr char kDelimiters[] = {',', '\t', ' '};
    const char d = kDelimiters[data[0] % 3];
    const std::string_view content(reinterpret_cast<const char*>(data + 1), size - 1);

    CheckEntries(content);
    const std::size_t half = content.size() / 2;
    CheckRoundTrip(d, content.substr(0, half), content.substr(half));
    for (const auto rules : {formdb::ImportRules::Dialog, formdb::ImportRules::UnattendedJob})
        CheckImport(content, rules);
    return 0;
}
