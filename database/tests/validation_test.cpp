/*
 * Checks the text validators table by table: each row names a case, wraps one validator call with
 * its arguments in a closure, and gives the exact message expected back, where an empty message
 * means the input is accepted. One loop runs every closure and compares its result with the
 * expected text, so adding a case is one more row. The rows pin both which rule fires first and
 * the exact wording and line breaks of each message, so any change to a message string must be
 * mirrored here.
 */
#include <gtest/gtest.h>

#include <functional>

#include "database/validation.h"

namespace {

struct Case {
    // Label streamed into the failure output so a mismatch names its row.
    const char* what;
    // A closure rather than a function pointer because the validators take different parameters;
    // each row binds its own arguments and yields only the message.
    std::function<std::string()> check;
    const char* message; // "" passes
};

// Several rows fix boundary rules rather than plain passes: "-1234" fails a limit of 4 because the
// sign counts as a character, and a lone "+" counts as an integer when a sign is allowed. Text
// shorter than its pattern passes unchecked, and text longer than it passes once the leading
// characters match.
TEST(Validation, ChecksAnswerWithTheirMessages)
{
    // Zero is accepted only in listed spellings: "0." passes CheckFloat while "00" does not, and
    // DDV_FloatRange takes "0.0" but refuses "0". Limits are maxima, so "12-456-7890" is a valid
    // phone number. In "int range huge" the 20 digits exceed 18, so no value is parsed and the
    // text is reported as out of range rather than as not an integer. "1e400" and "-1e400" have a
    // valid number shape yet are expected to be refused even with the range switched off.
    const Case cases[] = {
        {"integer -123 in 4", [] { return CheckInteger("-123", 4, true); }, ""},
        {"integer -1234 in 4", [] { return CheckInteger("-1234", 4, true); },
         "Decimal number contains more then 4 characters!"},
        {"integer 12a", [] { return CheckInteger("12a", 4, true); }, "Please enter a valid integer!"},
        {"integer None", [] { return CheckInteger("None", 2, false); }, ""},
        {"integer sign refused", [] { return CheckInteger("-1", -1, false); }, "Please enter a valid integer!"},
        {"integer lone sign", [] { return CheckInteger("+", -1, true); }, ""},
        {"double 12abc", [] { return CheckDouble("12abc", -1); },
         "Double number contains one or more invalid characters!"},
        {"double 1.5e3", [] { return CheckDouble("-1.5e3", -1); }, ""},
        {"double 0.0.0", [] { return CheckDouble("0.0.0", -1); },
         "Double number contains one or more invalid characters!"},
        {"double too long", [] { return CheckDouble("12345", 4); }, "Number contains more then 4 characters!"},
        {"float 12.34", [] { return CheckFloat("12.34", 3, 2); }, ""},
        {"float 12.5", [] { return CheckFloat("12.5", 3, 2); }, ""},
        {"float 12.345", [] { return CheckFloat("12.345", 3, 2); },
         "Floating point decimal contains more then 2 characters!"},
        {"float 1234.5", [] { return CheckFloat("1234.5", 3, 2); },
         "Floating point mantissa contains more then 3 characters!"},
        {"float 00", [] { return CheckFloat("00", 3, 2); }, "Please enter a valid floating point number format!"},
        {"float 0.", [] { return CheckFloat("0.", 3, 2); }, ""},
        {"float 12abc", [] { return CheckFloat("12abc", 9, 2); }, "Please enter a valid floating point number format!"},
        {"letters blank", [] { return CheckLetters("ab c", false, -1); },
         "Please enter a valid string [a-Z], no spaces!"},
        {"letters digit", [] { return CheckLetters("ab1", true, -1); }, "Please enter a valid string [a-Z]!"},
        {"letters long", [] { return CheckLetters("abc", true, 2); }, "String contains more then 2 characters!"},
        {"upper", [] { return CheckUpper("ABc", true, -1); }, "Please enter a valid string [A-Z]!"},
        {"lower", [] { return CheckLower("a b", false, -1); }, "Please enter a valid string [a-z], no spaces!"},
        {"alnum", [] { return CheckAlphaNumeric("a-1", true, -1); },
         "Please enter a valid alpha numeric string [a-Z][0-9]!"},
        {"punctuation", [] { return CheckPunctuation("!a", false, -1); },
         "Invalid non-alphanumeric characters in string!"},
        {"punctuation long first", [] { return CheckPunctuation("!a!", false, 2); },
         "String contains more then 2 characters!"},
        {"extras +", [] { return CheckAlnumExtras("a+b@c.d", -1); },
         "String contains invalid characters, must be alphanumeric except for \".-_@\"!"},
        {"email ok", [] { return CheckEmail("abcdef@isps.com", 8, 6); }, ""},
        {"email dot in name", [] { return CheckEmail("ab.cd@isps.com", 8, 6); },
         "Email name is not a valid alphanumeric string\nor is longer than 8 characters!"},
        {"email extension", [] { return CheckEmail("abc@isps.info", 8, 6); },
         "Extension (com,org,net,...) is not valid\n or is longer than 3 characters!"},
        {"email no at", [] { return CheckEmail("abc.com", 8, 6); }, "Invalid emial address specified!"},
        {"phone ten digits", [] { return CheckPhone("1234567890"); }, "Invalid phone number!"},
        {"phone short area", [] { return CheckPhone("12-456-7890"); }, ""},
        {"phone dots", [] { return CheckPhone("123.456.7890"); }, ""},
        {"phone number", [] { return CheckPhone("123-456-78901"); },
         "Phone number is invalid\nor does not have 4 characters!"},
        {"ssn middle", [] { return CheckSocialSecurity("123-456-7890"); },
         "Social security middle number is invalid\nor does not have 2 characters!"},
        {"zip5", [] { return CheckZip5("123456"); }, "ZipCode is not a valid integer\nor is longer then 5 characters."},
        {"zip+4", [] { return CheckZip("12345-6789"); }, ""},
        {"zip+4 suffix", [] { return CheckZip("12345-67890"); },
         "ZipCode suffix is not a valid integer\nor is longer then 4 characters."},
        {"zip parts", [] { return CheckZip("1-2-3"); }, "ZipCode is not valid!"},
        {"fraction", [] { return CheckFraction("12/3", 2); }, ""},
        {"fraction denominator", [] { return CheckFraction("12/34", 2); },
         "Denominator is not a valid integer\nor is longer than 1 characters!"},
        {"fraction numerator", [] { return CheckFraction("1a/3", 2); },
         "Numerator is not a valid integer\nor is longer than 2 characters!"},
        {"fraction2", [] { return CheckFraction2("12/34", 2); }, ""},
        {"fraction parts", [] { return CheckFraction("12", 2); }, "Invalid fraction number!"},
        {"pattern ok", [] { return CheckFormatPattern("AB123", "UUNNN"); }, ""},
        {"pattern lower", [] { return CheckFormatPattern("ab123", "UUNNN"); },
         "String does not match specified format: UUNNN"},
        {"pattern short", [] { return CheckFormatPattern("AB1", "UUNNN"); }, ""},
        {"pattern longer", [] { return CheckFormatPattern("AB1234", "UUNNN"); }, ""},
        {"min chars", [] { return DDV_MinChars("ab", 3); }, "Please enter at least 3 characters."},
        {"int range off", [] { return DDV_IntRangeOrNone("99999", 0, 0); }, ""},
        {"int range", [] { return DDV_IntRangeOrNone("11", 1, 10); }, "Please enter a number between 1 and 10"},
        {"int range sign", [] { return DDV_IntRangeOrNone("-1", -5, 10); }, "Please enter a valid integer!"},
        {"int range huge", [] { return DDV_IntRangeOrNone("99999999999999999999", 1, 10); },
         "Please enter a number between 1 and 10"},
        {"float range zero", [] { return DDV_FloatRange("0", 0, 1); }, "Please enter a valid floating point number!"},
        {"float range 0.0", [] { return DDV_FloatRange("0.0", 0, 1); }, ""},
        {"float range garbage", [] { return DDV_FloatRange("0.5x", 0, 1); },
         "Please enter a valid floating point number!"},
        {"float range", [] { return DDV_FloatRange("1.5", 0, 1); },
         "Please enter a number between 0.000000 and 1.000000"},
        {"float range off", [] { return DDV_FloatRange("1.5", 0, 0); }, ""},
        {"float beyond a number", [] { return DDV_FloatRange("1e400", 0, 0); },
         "Please enter a valid floating point number!"},
        {"float range beyond a number", [] { return DDV_FloatRange("-1e400", -1, 1); },
         "Please enter a valid floating point number!"},
    };
    // EXPECT_EQ compares the returned std::string with the C string by content and does not stop
    // the test, so every row runs and each failure is reported with its label.
    for (const Case& c : cases)
        EXPECT_EQ(c.check(), c.message) << c.what;
}

} // namespace
