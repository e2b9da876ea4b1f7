#include "database/recordimport.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>

#include "common/strings.h"
#include "database/delimitedtext.h"
#include "database/formtable.h"
#include "platform/datetext.h"
#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "platform/numtext.h"
#include "platform/services/messagebox.h"

namespace formdb {

namespace {

// The text from the first non-blank character, a '+' sign dropped.
std::string_view NumberStart(std::string_view text) noexcept
{
    text = TrimWhiteSpace(text);
    if (!text.empty() && text.front() == '+' && (text.size() < 2 || text[1] != '-'))
        text.remove_prefix(1);
    return text;
}

// Whether a decimal (an optional '-', digits with at most one point, an
// optional exponent) lies above one rather than below: the power of ten of
// its first significant digit is at least zero. Only the sign of the power
// is wanted, so huge exponents are held at a bound.
bool AtLeastOne(std::string_view number) noexcept
{
    constexpr long long bound = 1'000'000'000'000;
    std::size_t i = number.starts_with('-') ? 1 : 0;
    long long power = 0; // of the first significant digit, before the exponent
    bool significant = false;
    bool point = false;
    for (; i < number.size(); ++i) {
        const char c = number[i];
        if (c == '.') {
            point = true;
        } else if (c < '0' || c > '9') {
            break;
        } else if (!significant) {
            if (point)
                --power;
            if (c != '0') {
                significant = true;
                if (point)
                    power = std::max(power, -bound);
            }
        } else if (!point) {
            power = std::min(power + 1, bound);
        }
    }
    if (i < number.size() && (number[i] == 'e' || number[i] == 'E')) {
        ++i;
        const bool negative = i < number.size() && number[i] == '-';
        if (i < number.size() && (number[i] == '-' || number[i] == '+'))
            ++i;
        long long exponent = 0;
        for (; i < number.size() && number[i] >= '0' && number[i] <= '9'; ++i)
            exponent = std::min(exponent * 10 + (number[i] - '0'), bound);
        power += negative ? -exponent : exponent;
    }
    return power >= 0;
}

// A number its column cannot hold fails the whole import.
[[noreturn]] void ThrowNumberDoesNotFit(const db::FieldInfo& field, const std::string& value, const std::string& fileName,
                                       std::size_t line, const std::string& lowest, const std::string& highest)
{
    throw ImportError("Line " + FormatInt(static_cast<long long>(line)) + " of the input file " + fileName +
                      " gives the field " + field.name + " the number " + value +
                      ", which does not fit its column: it holds numbers between " + lowest + " and " + highest +
                      ".\n\nNothing was imported.");
}

// Whether nothing after the delimiter leaves a column of this type null: a
// number or a date read by the dialog's rules. Text, memo and GUID columns
// take the empty text; the unattended job reads an empty number as 0 and an
// empty date as a date it cannot read.
bool EmptyIsNull(const db::FieldInfo& field, ImportRules rules) noexcept
{
    const int t = field.type;
    return rules == ImportRules::Dialog &&
           (t == db::dbInteger || t == db::dbLong || t == db::dbDouble || t == db::dbDate);
}

// Sets one column of the pending record from a value text; false when the
// value was refused and the column left unset.
bool SetColumn(db::Recordset& rs, const db::FieldInfo& field, const std::string& value, bool quoted,
               const std::string& fileName, std::size_t line, ImportRules rules)
{
    if (value.empty() && !quoted && EmptyIsNull(field, rules))
        return true; // nothing after the delimiter: a null
    switch (field.type) {
    case db::dbInteger:
    case db::dbLong:
        if (const std::optional<LONG> number = LeadingWholeNumber(value))
            rs.SetFieldValue(field.name, *number);
        else
            ThrowNumberDoesNotFit(field, value, fileName, line, FormatInt(std::numeric_limits<LONG>::min()),
                                  FormatInt(std::numeric_limits<LONG>::max()));
        break;
    case db::dbDouble:
        if (const std::optional<double> number = LeadingDouble(value))
            rs.SetFieldValue(field.name, *number);
        else
            ThrowNumberDoesNotFit(field, value, fileName, line, FormatDouble(std::numeric_limits<double>::lowest()),
                                  FormatDouble(std::numeric_limits<double>::max()));
        break;
    case db::dbDate:
        if (const auto date = ParseDateTimeValue(value)) {
            rs.SetFieldValue(field.name, *date);
            break;
        }
        ShowMessage("Invalid Date entered from file:\n" + fileName + "\nfield: " + field.name + "!",
                    MB_OK | MB_ICONEXCLAMATION);
        return false;
    case db::dbText:
    case db::dbMemo:
    case db::dbGUID:
        rs.SetFieldValue(field.name, value);
        break;
    default:
        break; // images and every other type are never set from text
    }
    return true;
}

} // namespace

std::optional<COleDateTime> ParseDateTimeValue(std::string_view text)
{
    text = TrimWhiteSpace(text);
    // The time, when there is one, is the word holding the first ':' and what follows it.
    const std::size_t colon = text.find(':');
    if (colon == std::string_view::npos)
        return ParseDateText(text);
    std::size_t wordStart = colon;
    while (wordStart > 0 && !IsWhiteSpace(text[wordStart - 1]))
        --wordStart;
    const std::optional<COleDateTime> time = ParseTimeText(text.substr(wordStart));
    if (!time)
        return std::nullopt;
    const std::string_view datePart = text.substr(0, wordStart);
    if (datePart.find_first_not_of(" \t") == std::string_view::npos)
        return time;
    const std::optional<COleDateTime> date = ParseDateText(datePart);
    if (!date)
        return std::nullopt;
    const auto d = date->GetParts();
    const auto t = time->GetParts();
    if (!d || !t)
        return std::nullopt;
    const COleDateTime both = COleDateTime::FromParts(d->year, d->month, d->day, t->hour, t->minute, t->second);
    if (both.m_status != COleDateTime::valid)
        return std::nullopt;
    return both;
}

std::optional<LONG> LeadingWholeNumber(std::string_view text) noexcept
{
    text = NumberStart(text);
    std::int64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec == std::errc::result_out_of_range)
        return std::nullopt;
    if (ec != std::errc{})
        return 0;
    if (value < std::numeric_limits<LONG>::min() || value > std::numeric_limits<LONG>::max())
        return std::nullopt;
    return static_cast<LONG>(value);
}

LONG LeadingInteger(std::string_view text) noexcept
{
    if (const std::optional<LONG> value = LeadingWholeNumber(text))
        return *value;
    return NumberStart(text).starts_with('-') ? std::numeric_limits<LONG>::min() : std::numeric_limits<LONG>::max();
}

std::optional<double> LeadingDouble(std::string_view text) noexcept
{
    text = NumberStart(text);
    const char* first = text.data();
    const char* last = first + text.size();
    double value = 0;
    const std::errc ec = std::from_chars(first, last, value, std::chars_format::general).ec;
    if (ec == std::errc::result_out_of_range) {
        // Too close to zero for a double reads as the nearest double; too
        // large for one is no number a decimal column holds.
        long double wide = 0;
        const auto [end, wideEc] = std::from_chars(first, last, wide, std::chars_format::general);
        if (wideEc == std::errc::result_out_of_range)
            return AtLeastOne({first, end}) ? std::nullopt
                                            : std::optional<double>(text.starts_with('-') ? -0.0 : 0.0);
        if (wideEc != std::errc{} || std::fabs(wide) > std::numeric_limits<double>::max())
            return std::nullopt;
        return static_cast<double>(wide);
    }
    if (ec != std::errc{})
        return 0.0;
    if (!std::isfinite(value))
        return std::nullopt;
    return value;
}

ImportResult ImportRecordsText(db::Database& database, std::string_view content, const std::string& fileName,
                               ImportRules rules)
{
    ImportResult result;
    std::size_t line = 0;
    // What the import says about single values comes once the database is
    // no longer held for writing.
    MessageHold held;
    try {
        database.BeginTrans(); // waits a while for another run's write
        const std::vector<std::string> tables = database.TableNames();
        if (tables.empty())
            throw db::Error("The database holds no table.");
        std::unique_ptr<db::Recordset> rs = database.OpenRecordset(tables.front());
        long long next = 1;
        for (; !rs->IsEOF(); rs->MoveNext()) {
            const db::Value number = rs->GetFieldValue(kRecordNumber);
            if (const auto* n = std::get_if<LONG>(&number); n && *n >= next)
                next = static_cast<long long>(*n) + 1;
        }
        bool open = false;
        DelimitedReader reader(content,
                               rules == ImportRules::UnattendedJob ? LineCut::DeclaredTabOrBlank : LineCut::Declared);
        DelimitedEntry entry;
        while (reader.Next(entry)) {
            line = entry.lineNumber;
            if (!entry.hasDelimiter || entry.key == kDatabaseNameKey)
                continue;
            if (entry.key == kRecordNumber) {
                if (open)
                    rs->Update();
                if (next > std::numeric_limits<LONG>::max())
                    throw ImportError("No record number is left above " +
                                      FormatInt(std::numeric_limits<LONG>::max()) + " for the records of the input file " +
                                      fileName + ".\n\nNothing was imported.");
                rs->AddNew();
                open = true;
                entry.value = FormatInt(next++);
                ++result.added;
            }
            const db::FieldInfo* field = rs->FindField(entry.key);
            if (!field || field->name != entry.key)
                continue;
            if (!open)
                throw ImportError("Line " + FormatInt(static_cast<long long>(line)) + " of the input file " + fileName +
                                  " sets the field " + entry.key + " before the first \"RecordNumber\" line.\n\n"
                                  "Nothing was imported.");
            if (!SetColumn(*rs, *field, entry.value, entry.quoted, fileName, line, rules))
                ++result.refused;
        }
        line = 0;
        if (!open)
            throw ImportError("The input file " + fileName + " holds no records.");
        rs->Update();
        rs.reset();
        database.CommitTrans();
    } catch (const db::Error& e) {
        database.Rollback();
        std::string where = line ? " at line " + FormatInt(static_cast<long long>(line)) : std::string();
        throw ImportError("Unable to import the file " + fileName + where + ".\n\nNothing was imported.\n\nDatabase Message: " +
                          e.Description());
    } catch (...) {
        database.Rollback();
        throw;
    }
    return result;
}

} // namespace formdb
