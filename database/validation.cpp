/*
 * Validates user-entered text against simple formats, each public check returning an empty string
 * on acceptance or a message naming the first rule broken. ASCII character tests feed three shared
 * checkers: CheckClass for letter and alphanumeric classes, CheckThreeParts for dash- or
 * dot-separated phone and social security numbers, and CheckFractionOf for numerator/denominator
 * text. Composite checks reuse simpler ones: CheckEmail calls CheckAlphaNumeric and CheckLetters,
 * CheckZip calls CheckZip5, and CheckFormatPattern hands each character to a class check. A length
 * limit of -1 means no limit, and splitting and number parsing come from SplitString, ParseInt and
 * ParseDouble.
 */
#include "database/validation.h"

#include <cstdio>
#include <optional>
#include <vector>

#include "common/strings.h"
#include "platform/numtext.h"

namespace {

// Plain ASCII range tests, so results do not depend on the locale and a negative char is simply
// refused.
bool IsDigit(char c) noexcept
{
    return c >= '0' && c <= '9';
}
bool IsUpper(char c) noexcept
{
    return c >= 'A' && c <= 'Z';
}
bool IsLower(char c) noexcept
{
    return c >= 'a' && c <= 'z';
}
bool IsLetter(char c) noexcept
{
    return IsUpper(c) || IsLower(c);
}
bool IsPunctuation(char c) noexcept
{
    // Casting to unsigned char makes bytes above 127 compare as 128 to 255, outside every range
    // below.
    const auto u = static_cast<unsigned char>(c);
    // The four ranges cover printable ASCII except space, digits and letters, e.g. '!' (33)
    // through '~' (126).
    return (u >= 33 && u <= 47) || (u >= 58 && u <= 64) || (u >= 91 && u <= 96) || (u >= 123 && u <= 126);
}

bool TooLong(std::string_view text, int limit) noexcept
{
    // -1 switches the check off; any other negative limit makes every text too long, and 0 refuses
    // any non-empty text. The size is widened to long long so the comparison stays signed.
    return limit != -1 && static_cast<long long>(text.size()) > limit;
}

std::string Printf(const char* format, int value)
{
    char buf[256];
    // snprintf cuts off output longer than the buffer and always ends it with a terminator.
    std::snprintf(buf, sizeof buf, format, value);
    return buf;
}

std::string LengthMessage(int limit)
{
    return Printf("String contains more then %d characters!", limit);
}

// Digits only, with allowSign a "+" or "-" first (a lone sign passes).
bool IntegerChars(std::string_view text, bool allowSign) noexcept
{
    // An empty text passes, so emptiness is left to callers. A sign counts only at index 0, so
    // "-1" fails when allowSign is false and "1-" fails either way.
    for (std::size_t i = 0; i < text.size(); ++i)
        if (!IsDigit(text[i]) && !(allowSign && i == 0 && (text[i] == '+' || text[i] == '-')))
            return false;
    return true;
}

bool DigitsOnly(std::string_view text) noexcept
{
    // Same scan with no sign allowed: "" passes, "+5" fails.
    return IntegerChars(text, false);
}

// A whole decimal number: sign, digits with at most one point and at least
// one digit, and with allowExponent an exponent; nothing before or after.
bool IsNumberText(std::string_view s, bool allowExponent) noexcept
{
    // Trace for "-1.5e3": the sign is skipped, "1" and "5" count as digits around the point, "e"
    // takes the exponent "3", and i ends at the size, so it passes.
    std::size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        ++i;
    std::size_t digits = 0;
    while (i < s.size() && IsDigit(s[i]))
        ++i, ++digits;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && IsDigit(s[i]))
            ++i, ++digits;
    }
    // Digits on either side of the point count, so ".5" and "5." pass but "", "+" and "." fail.
    if (digits == 0)
        return false;
    if (allowExponent && i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-'))
            ++i;
        const std::size_t start = i;
        while (i < s.size() && IsDigit(s[i]))
            ++i;
        // An exponent needs a digit after its optional sign: "1e" and "1e+" fail.
        if (i == start)
            return false;
    }
    // Anything left over fails, e.g. "0.0.0" stops at its second point and "12abc" at 'a'.
    return i == s.size();
}

bool IsZero(std::string_view s) noexcept
{
    // Text that ParseDouble gives no value for is not counted as zero.
    const auto v = ParseDouble(s);
    return v && *v == 0.0;
}

// The shared shape of the letter classes: blanks first refused on their own.
std::string CheckClass(std::string_view text, bool allowBlanks, int limit, bool (*ok)(char), const char* noSpaces,
                       const char* invalid)
{
    // Characters are judged in order, so the first blank or bad character picks the message;
    // allowed blanks still count toward the length.
    for (char c : text) {
        if (c == ' ') {
            if (!allowBlanks)
                return noSpaces;
            continue;
        }
        if (!ok(c))
            return invalid;
    }
    // Length is checked only after every character passes, so "ab1" with limit 2 gets the class
    // message, not the length message.
    return TooLong(text, limit) ? LengthMessage(limit) : std::string();
}

bool IsAlnum(char c) noexcept
{
    return IsLetter(c) || IsDigit(c);
}

std::vector<std::string> Split(std::string_view text, std::string_view separator)
{
    std::vector<std::string> parts;
    SplitString(parts, text, separator);
    return parts;
}

// Three parts of digits: at most a, b and c digits each.
std::string CheckThreeParts(std::string_view text, int a, int b, int c, const char* wrongCount,
                            const char* const messages[3])
{
    // Empty text is accepted without looking for separators.
    if (text.empty())
        return {};
    std::vector<std::string> parts = Split(text, "-");
    // Fewer than three dash parts send the text back to be split on dots, which lets
    // "123.456.7890" through.
    if (parts.size() < 3)
        parts = Split(text, ".");
    if (parts.size() != 3)
        return wrongCount;
    const int limits[3] = {a, b, c};
    for (int i = 0; i < 3; ++i)
        if (!DigitsOnly(parts[static_cast<std::size_t>(i)]) || TooLong(parts[static_cast<std::size_t>(i)], limits[i]))
            return messages[i];
    return {};
}

std::string CheckFractionOf(std::string_view text, int numeratorLimit, int denominatorDigits)
{
    if (text.empty())
        return {};
    const std::vector<std::string> parts = Split(text, "/");
    // Exactly one slash is required: "12" gives one part and is refused.
    if (parts.size() != 2)
        return "Invalid fraction number!";
    // The numerator may carry a sign and is checked first, so "1a/34" reports the numerator
    // although the denominator is too long as well.
    if (!IntegerChars(parts[0], true) || TooLong(parts[0], numeratorLimit))
        return Printf("Numerator is not a valid integer\nor is longer than %d characters!", numeratorLimit);
    if (!DigitsOnly(parts[1]) || TooLong(parts[1], denominatorDigits))
        return Printf("Denominator is not a valid integer\nor is longer than %d characters!", denominatorDigits);
    return {};
}

} // namespace

std::string CheckInteger(std::string_view text, int limit, bool allowSign)
{
    // The literal "NONE" or "None" means no value and passes; other casings go through the digit
    // check.
    if (text == "NONE" || text == "None")
        return {};
    // Characters are checked before length, so "12a" reports an invalid integer; the length
    // includes the sign, so "-1234" is five characters, over a limit of 4.
    if (!IntegerChars(text, allowSign))
        return "Please enter a valid integer!";
    if (TooLong(text, limit))
        return Printf("Decimal number contains more then %d characters!", limit);
    return {};
}

std::string CheckDouble(std::string_view text, int limit)
{
    // Empty text skips the shape check; sign, point and exponent are allowed and all count toward
    // the limit.
    if (!text.empty() && !IsNumberText(text, true))
        return "Double number contains one or more invalid characters!";
    if (TooLong(text, limit))
        return Printf("Number contains more then %d characters!", limit);
    return {};
}

std::string CheckFloat(std::string_view text, int intLimit, int decLimit)
{
    static const char* const kFormat = "Please enter a valid floating point number format!";
    if (text.empty())
        return {};
    // No exponent here, so "1e3" is refused.
    if (!IsNumberText(text, false))
        return kFormat;
    // A value equal to zero passes only in the listed spellings: "0." passes, while "00", "-0" and
    // "0.000" are refused.
    if (IsZero(text) && !(text == "0.00" || text == "0.0" || text == "0." || text == ".0" || text == "0"))
        return kFormat;
    const std::vector<std::string> parts = Split(text, ".");
    // With limits 3 and 2, "1234.5" fails on "1234" and "12.345" on "345"; a leading sign counts
    // toward the first part.
    if (!parts.empty() && TooLong(parts[0], intLimit))
        return Printf("Floating point mantissa contains more then %d characters!", intLimit);
    if (parts.size() == 2 && TooLong(parts[1], decLimit))
        return Printf("Floating point decimal contains more then %d characters!", decLimit);
    return {};
}

std::string CheckLetters(std::string_view text, bool allowBlanks, int limit)
{
    return CheckClass(text, allowBlanks, limit, IsLetter, "Please enter a valid string [a-Z], no spaces!",
                      "Please enter a valid string [a-Z]!");
}

std::string CheckUpper(std::string_view text, bool allowBlanks, int limit)
{
    return CheckClass(text, allowBlanks, limit, IsUpper, "Please enter a valid string [A-Z], no spaces!",
                      "Please enter a valid string [A-Z]!");
}

std::string CheckLower(std::string_view text, bool allowBlanks, int limit)
{
    return CheckClass(text, allowBlanks, limit, IsLower, "Please enter a valid string [a-z], no spaces!",
                      "Please enter a valid string [a-z]!");
}

std::string CheckAlphaNumeric(std::string_view text, bool allowBlanks, int limit)
{
    return CheckClass(text, allowBlanks, limit, IsAlnum, "Please enter a valid string [a-Z][0-9], no spaces!",
                      "Please enter a valid alpha numeric string [a-Z][0-9]!");
}

std::string CheckPunctuation(std::string_view text, bool allowBlanks, int limit)
{
    // Unlike CheckClass, length comes before the characters, so "!a!" with limit 2 gets the length
    // message; allowed blanks need no message of their own.
    if (TooLong(text, limit))
        return LengthMessage(limit);
    for (char c : text)
        if (!IsPunctuation(c) && !(allowBlanks && c == ' '))
            return "Invalid non-alphanumeric characters in string!";
    return {};
}

std::string CheckAlnumExtras(std::string_view text, int limit)
{
    // Length is checked before characters here too.
    if (TooLong(text, limit))
        return LengthMessage(limit);
    for (char c : text)
        if (!IsAlnum(c) && c != '.' && c != '-' && c != '_' && c != '@')
            return "String contains invalid characters, must be alphanumeric except for \".-_@\"!";
    return {};
}

std::string CheckEmail(std::string_view text, int nameLimit, int ispLimit)
{
    static const char* const kInvalid = "Invalid emial address specified!";
    if (text.empty())
        return {};
    const std::vector<std::string> parts = Split(text, "@");
    // Exactly one '@' is required.
    if (parts.size() != 2)
        return kInvalid;
    // The name must be letters and digits with no blanks, so a dot in the name is refused; the
    // message quotes the limit whatever the cause.
    if (!CheckAlphaNumeric(parts[0], false, nameLimit).empty())
        return Printf("Email name is not a valid alphanumeric string\nor is longer than %d characters!", nameLimit);
    const std::vector<std::string> domain = Split(parts[1], ".");
    // The domain must be exactly one name and one extension: "mail.isp.com" has three parts and is
    // refused as invalid.
    if (domain.size() != 2)
        return kInvalid;
    if (!CheckAlphaNumeric(domain[0], false, ispLimit).empty())
        return Printf("ISP name is not a valid alphanumeric string\nor is longer than %d characters!", ispLimit);
    // The extension must be letters only, at most three, so "info" fails.
    if (!CheckLetters(domain[1], false, 3).empty())
        return "Extension (com,org,net,...) is not valid\n or is longer than 3 characters!";
    return {};
}

std::string CheckPhone(std::string_view text)
{
    static const char* const kParts[3] = {"AreaCode is invalid\nor does not have 3 characters!",
                                          "Prefix is invalid\nor does not have 3 characters!",
                                          "Phone number is invalid\nor does not have 4 characters!"};
    // Area code and prefix at most 3 digits, number at most 4.
    return CheckThreeParts(text, 3, 3, 4, "Invalid phone number!", kParts);
}

std::string CheckSocialSecurity(std::string_view text)
{
    static const char* const kParts[3] = {"Social security prefix is invalid\nor does not have 3 characters!",
                                          "Social security middle number is invalid\nor does not have 2 characters!",
                                          "Social security suffix is invalid\nor does not have 4 characters!"};
    // The middle part allows at most 2 digits, so "123-456-7890" fails there.
    return CheckThreeParts(text, 3, 2, 4, "Invalid Social Security number!", kParts);
}

std::string CheckZip5(std::string_view text)
{
    // Empty passes; otherwise digits only, at most five.
    if (text.empty() || (DigitsOnly(text) && !TooLong(text, 5)))
        return {};
    return "ZipCode is not a valid integer\nor is longer then 5 characters.";
}

std::string CheckZip(std::string_view text)
{
    if (text.empty())
        return {};
    const std::vector<std::string> parts = Split(text, "-");
    // The first part is checked before the part count, so "123456-1" gets the five-digit message
    // while "1-2-3" passes this step and fails on count.
    if (std::string first = CheckZip5(parts.empty() ? std::string() : parts[0]); !first.empty())
        return first;
    // A code with no suffix passes here.
    if (parts.size() <= 1)
        return {};
    if (parts.size() > 2)
        return "ZipCode is not valid!";
    // The suffix allows at most four digits: "67890" fails.
    if (!DigitsOnly(parts[1]) || TooLong(parts[1], 4))
        return "ZipCode suffix is not a valid integer\nor is longer then 4 characters.";
    return {};
}

std::string CheckFraction(std::string_view text, int numeratorLimit)
{
    // Denominator of at most one digit: "12/3" passes, "12/34" fails.
    return CheckFractionOf(text, numeratorLimit, 1);
}

std::string CheckFraction2(std::string_view text, int numeratorLimit)
{
    // Denominator of at most two digits: "12/34" passes.
    return CheckFractionOf(text, numeratorLimit, 2);
}

std::string CheckFormatPattern(std::string_view text, std::string_view pattern)
{
    // Text shorter than the pattern is accepted without any check, and characters past the
    // pattern's end are never looked at: "AB1" and "AB1234" both pass "UUNNN".
    if (text.size() < pattern.size())
        return {};
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const std::string_view c = text.substr(i, 1);
        std::string refused;
        switch (pattern[i]) {
        // Each class check runs with blanks allowed, so a space matches M, U, L, P and X.
        case 'M': case 'm': refused = CheckLetters(c, true, -1); break;
        case 'U': case 'u': refused = CheckUpper(c, true, -1); break;
        case 'L': case 'l': refused = CheckLower(c, true, -1); break;
        // 'N' goes through CheckInteger with a sign allowed, so a digit, '+' or '-' matches, but a
        // space does not.
        case 'N': case 'n': refused = CheckInteger(c, -1, true); break;
        case 'P': case 'p': refused = CheckPunctuation(c, true, -1); break;
        case 'X': case 'x': refused = CheckAlphaNumeric(c, true, -1); break;
        default: break; // any character
        }
        if (!refused.empty())
            return "String does not match specified format: " + std::string(pattern);
    }
    return {};
}

std::string DDV_MinChars(std::string_view text, int minimum)
{
    // A minimum of zero or less never fails.
    if (static_cast<long long>(text.size()) < minimum)
        return Printf("Please enter at least %d characters.", minimum);
    return {};
}

std::string DDV_IntRangeOrNone(std::string_view text, int minimum, int maximum)
{
    if (text == "NONE" || text == "None")
        return {};
    // Only digits: a sign is refused even when the range holds negatives, so "-1" against -5 to 10
    // is invalid. Empty text passes and is parsed as 0.
    if (!DigitsOnly(text))
        return "Please enter a valid integer!";
    // Equal bounds switch the range off, so "99999" with 0 and 0 passes.
    if (minimum == maximum)
        return {};
    // Digits only: a number beyond the range of any int is outside the range too.
    const std::optional<long long> value = text.size() > 18 ? std::nullopt : ParseInt(text.empty() ? "0" : text);
    if (!value || *value < minimum || *value > maximum) {
        char buf[128];
        std::snprintf(buf, sizeof buf, "Please enter a number between %d and %d", minimum, maximum);
        return buf;
    }
    return {};
}

std::string DDV_FloatRange(std::string_view text, double minimum, double maximum)
{
    // The exponent form is allowed; zero passes only as "0.0", so "0", "0.00" and "-0.0" are
    // refused, and trailing text such as "0.5x" fails the shape check.
    if (!IsNumberText(text, true) || (IsZero(text) && text != "0.0"))
        return kInvalidFloatMessage;
    // A number beyond what a double holds is refused too.
    const std::optional<double> value = ParseDouble(text);
    if (!value)
        return kInvalidFloatMessage;
    // Equal bounds switch the range off; a failed range prints both bounds with %f at six
    // decimals, e.g. "between 0.000000 and 1.000000".
    if (minimum != maximum && (*value < minimum || *value > maximum)) {
        char buf[256];
        std::snprintf(buf, sizeof buf, "Please enter a number between %f and %f", minimum, maximum);
        return buf;
    }
    return {};
}
