/*
 * Checks a value typed into a text box or chosen for a check box, and stores it in the box when it
 * passes. CommitTextBoxValue chooses the check by the box's field format; for the text and e-mail
 * formats it also goes by the character mask, through the helpers in the anonymous namespace. Some
 * checks convert the entry first (letter case, dots to dashes), and the converted text is what
 * gets stored. A refused entry returns before anything is written, so the box stays as it was. An
 * accepted entry stores the value text and, for number, decimal and date formats, the parsed
 * value, then returns an empty string.
 */
#include "database/fieldentry.h"

#include <climits>
#include <cmath>
#include <optional>

#include "common/strings.h"
#include "database/validation.h"
#include "database/valuetext.h"
#include "formmodel/checkbox.h"
#include "formmodel/textbox.h"
#include "platform/cp1252.h"
#include "platform/datetext.h"
#include "platform/numtext.h"

namespace formdb {

namespace {

// Returned for every format of the date case below when the text does not parse, FF_TIME and the
// European formats included.
constexpr const char* kBadDate = "Invalid US Date entered!";

// Compares the string's size with limit, and -1 means no limit. With a limit of 5, "abcdef" (6) is
// refused and "abcde" passes.
std::string LengthCheck(const std::string& text, int limit)
{
    if (limit != -1 && static_cast<long long>(text.size()) > limit)
        return "String contains more then " + std::to_string(limit) + " characters!";
    return {};
}

// The check of a text or formatted field with its verify flag set, by
// character type; the entry may be converted first.
std::string CheckByCharType(const CTextBox& box, std::string& entry)
{
    // Boxed masks limit the entry to every box of the field, boxes per line times lines (10 x 3 =
    // 30). Free masks pass -1, which means no limit.
    const int cells = box.m_boxCount, all = box.m_boxCount * box.m_lineCount;
    switch (box.m_charMask) {
    case CM_MIXED_BOXED: return CheckLetters(entry, true, all);
    case CM_MIXED_FREE: return CheckLetters(entry, true, -1);
    // Upper and lower masks change the entry's case in place before the check, so the caller
    // stores the converted text.
    case CM_UPPER_BOXED: entry = Cp1252ToUpper(entry); return CheckUpper(entry, true, all);
    case CM_UPPER_FREE: entry = Cp1252ToUpper(entry); return CheckUpper(entry, true, -1);
    case CM_LOWER_BOXED: entry = Cp1252ToLower(entry); return CheckLower(entry, true, all);
    case CM_LOWER_FREE: entry = Cp1252ToLower(entry); return CheckLower(entry, true, -1);
    case CM_DIGITS_BOXED: return CheckInteger(entry, all, true);
    case CM_DIGITS_FREE: return CheckInteger(entry, -1, true);
    case CM_ALNUM_BOXED: return CheckAlphaNumeric(entry, true, cells); // the cells of one line
    case CM_ALNUM_FREE: return CheckAlphaNumeric(entry, true, -1);
    // Both formatted masks check against the box's custom pattern and set no length limit of their
    // own.
    case CM_FORMATTED_BOXED:
    case CM_FORMATTED_FREE: return CheckFormatPattern(entry, box.m_customFormat);
    default: return {};
    }
}

// Mixed, digit and alphanumeric masks share the one check CheckAlnumExtras. The case masks only
// convert the entry, and when boxed they limit its length to one line's boxes.
std::string CheckEmailAddress(const CTextBox& box, std::string& entry)
{
    const int cells = box.m_boxCount;
    switch (box.m_charMask) {
    case CM_MIXED_BOXED: case CM_DIGITS_BOXED: case CM_ALNUM_BOXED: return CheckAlnumExtras(entry, cells);
    case CM_MIXED_FREE: case CM_DIGITS_FREE: case CM_ALNUM_FREE: return CheckAlnumExtras(entry, -1);
    case CM_UPPER_BOXED: entry = Cp1252ToUpper(entry); return LengthCheck(entry, cells);
    case CM_UPPER_FREE: entry = Cp1252ToUpper(entry); return {};
    case CM_LOWER_BOXED: entry = Cp1252ToLower(entry); return LengthCheck(entry, cells);
    case CM_LOWER_FREE: entry = Cp1252ToLower(entry); return {};
    default: return {};
    }
}

// With each '.' turned into '-', "555.123.4567" is checked and stored as "555-123-4567".
std::string DotsToDashes(std::string entry)
{
    return ReplaceAll(entry, ".", "-");
}

} // namespace

std::string CommitTextBoxValue(CTextBox& box, std::string entry)
{
    const int cells = box.m_boxCount;
    std::string refused;
    // Cases that only check set refused and break to the shared store at the end. The number,
    // decimal and date cases store their parsed values themselves and return.
    switch (box.m_fieldFormat) {
    case FF_TEXT:
    case FF_SPECIFIED:
        if (box.m_verify)
            refused = CheckByCharType(box, entry);
        break;
    case FF_NUMBER: {
        // Only digit masks are checked here, limited to one line's boxes when boxed. Entries under
        // other masks reach the parse below unchecked.
        if (box.m_charMask == CM_DIGITS_BOXED)
            refused = CheckInteger(entry, cells, true);
        else if (box.m_charMask == CM_DIGITS_FREE)
            refused = CheckInteger(entry, -1, true);
        if (!refused.empty())
            return refused;
        // The number stored is the number the text shows. A field of another
        // character type takes any text, so one that is not a whole number is
        // refused here as the digits' check refuses it; digits beyond any
        // number are out of range; a lone sign stays 0.
        const std::string outOfRange =
            "Please enter a number between " + std::to_string(INT_MIN) + " and " + std::to_string(INT_MAX);
        long long value = 0;
        if (!entry.empty() && entry != "NONE" && entry != "None") {
            if (const std::optional<long long> parsed = ParseInt(entry))
                value = *parsed;
            else if (refused = CheckInteger(entry, -1, true); !refused.empty())
                return refused;
            else if (entry.find_first_of("0123456789") != std::string::npos)
                return outOfRange;
        }
        // A value that fits a long long can still miss the field's range. "3000000000" parses, but
        // it exceeds INT_MAX and is refused.
        if (value < INT_MIN || value > INT_MAX)
            return outOfRange;
        box.m_textValue = entry;
        // The range check above keeps the value within INT_MIN..INT_MAX before it is narrowed to
        // LONG.
        box.m_longValue = static_cast<LONG>(value);
        return {};
    }
    case FF_FLOAT:
    case FF_FLOAT_1:
    case FF_FLOAT_2:
    case FF_DOLLARS_CENTS_US:
    case FF_DOLLARS_CENTS_EURO:
    case FF_DOLLARS_US:
    case FF_DOLLARS_EURO: {
        const int type = box.m_fieldFormat;
        // FF_FLOAT goes to CheckDouble. The others go to CheckFloat with 1 for FF_FLOAT_1, -1 for
        // whole dollars, and 2 for FF_FLOAT_2 and both dollars-and-cents formats.
        if (type == FF_FLOAT)
            refused = CheckDouble(entry, cells);
        else if (type == FF_FLOAT_1)
            refused = CheckFloat(entry, cells, 1);
        else if (type == FF_DOLLARS_US || type == FF_DOLLARS_EURO)
            refused = CheckFloat(entry, cells, -1);
        else
            refused = CheckFloat(entry, cells, 2);
        if (!refused.empty())
            return refused;
        // A number text passes the checks at any size; one beyond what a
        // double holds would be stored as 0 while showing its text.
        const std::optional<double> parsed = ParseDouble(entry);
        // An empty entry passes and stores 0.0. A non-empty one that ParseDouble rejects is
        // refused.
        if (!entry.empty() && !parsed)
            return kInvalidFloatMessage;
        double value = parsed.value_or(0.0);
        // For example, "12.5" rounds to 13 and is stored and shown as "13". "-0.4" rounds to -0.0,
        // and the + 0.0 turns that into 0, shown as "0".
        if ((type == FF_DOLLARS_US || type == FF_DOLLARS_EURO) && !entry.empty()) {
            // Whole dollars: the rounded amount is stored and shown (an
            // amount that rounds to nothing is 0, not -0).
            value = std::round(value) + 0.0;
            entry = PrintNumber("%1.0f", value);
        }
        box.m_textValue = entry;
        box.m_numberValue = value;
        return {};
    }
    // The fraction, phone, zip and social security checks only set refused. Their entry, converted
    // where needed, is stored at the end only if the check passes.
    case FF_FRACTION_1: refused = CheckFraction(entry, cells); break;
    case FF_FRACTION_2: refused = CheckFraction2(entry, cells); break;
    case FF_PHONE_US:
    case FF_PHONE:
        entry = DotsToDashes(entry);
        refused = CheckPhone(entry);
        break;
    case FF_ZIP_US:
        entry = DotsToDashes(entry);
        refused = CheckZip5(entry);
        break;
    case FF_ZIP4_US:
        entry = DotsToDashes(entry);
        refused = CheckZip(entry);
        break;
    case FF_SOCIAL_SECURITY:
        entry = DotsToDashes(entry);
        refused = CheckSocialSecurity(entry);
        break;
    // Fixed e-mail fields pass both box counts to CheckEmail, while free ones are checked by
    // character mask. Without the verify flag, either kind stores the entry unchecked.
    case FF_EMAIL_FIXED:
        if (box.m_verify)
            refused = CheckEmail(entry, cells, box.m_boxCount2);
        break;
    case FF_EMAIL:
        if (box.m_verify)
            refused = CheckEmailAddress(box, entry);
        break;
    case FF_DATE_US:
    case FF_DATE_EURO:
    case FF_DATE_US_LONG:
    case FF_DATE_EURO_LONG:
    case FF_TIME: {
        // FF_TIME goes to ParseTimeText, and all four date formats go to the same ParseDateText.
        const std::optional<COleDateTime> when =
            box.m_fieldFormat == FF_TIME ? ParseTimeText(entry) : ParseDateText(entry);
        if (!when)
            return kBadDate;
        box.m_textValue = entry;
        box.m_dateValue = *when;
        return {};
    }
    // Any other field format stores the entry with no check.
    default: break;
    }
    if (!refused.empty())
        return refused;
    box.m_textValue = entry;
    return {};
}

// A multiple-selection box accepts an empty choice, which clears its values. The list is stored as
// given and is not compared with the box's labels.
std::string CommitCheckBoxValue(CCheckBox& box, const std::vector<std::string>& chosen)
{
    if (!box.m_multipleSelection && chosen.empty())
        return "Please select a checkbox value!";
    box.m_selectedValues = chosen;
    return {};
}

} // namespace formdb
