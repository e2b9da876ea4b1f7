// The text checks of typed values and of the dialogs' fields. Each returns
// the message to show when the text is refused, or an empty string when it
// passes; the caller shows the message (the views and dialogs do). Lengths
// count every character, sign and blanks included; a limit of -1 is none.
// Character classes are ASCII: letters A-Z and a-z, digits 0-9.
// (The identifier check is the form model's CheckIdentifier.)
#pragma once

#include <string>
#include <string_view>

// Digits, with allowSign a leading "+" or "-"; "NONE" and "None" pass.
std::string CheckInteger(std::string_view text, int limit, bool allowSign);
// A number ("12.5", "-1e3"); nothing else may follow it.
std::string CheckDouble(std::string_view text, int limit);
// A plain decimal number with at most intLimit characters before the point
// and decLimit after it; a zero only as "0", "0.", ".0", "0.0" or "0.00".
std::string CheckFloat(std::string_view text, int intLimit, int decLimit);
std::string CheckLetters(std::string_view text, bool allowBlanks, int limit);
std::string CheckUpper(std::string_view text, bool allowBlanks, int limit);
std::string CheckLower(std::string_view text, bool allowBlanks, int limit);
std::string CheckAlphaNumeric(std::string_view text, bool allowBlanks, int limit);
std::string CheckPunctuation(std::string_view text, bool allowBlanks, int limit);
// Letters, digits and ".-_@".
std::string CheckAlnumExtras(std::string_view text, int limit);
// name@isp.ext: name and ISP letters and digits, extension at most 3 letters.
std::string CheckEmail(std::string_view text, int nameLimit, int ispLimit);
std::string CheckPhone(std::string_view text);
std::string CheckSocialSecurity(std::string_view text);
std::string CheckZip5(std::string_view text);
std::string CheckZip(std::string_view text);
// numerator/denominator with a one-digit (Fraction2: two-digit) denominator.
std::string CheckFraction(std::string_view text, int numeratorLimit);
std::string CheckFraction2(std::string_view text, int numeratorLimit);
// Formatted fields: each character of the pattern checks the entry's
// character at its place (M letter, U upper case, L lower case, N digit or
// sign, P punctuation, X letter or digit; any other pattern character takes
// any character). An entry shorter than the pattern is not checked.
std::string CheckFormatPattern(std::string_view text, std::string_view pattern);

// The dialogs' data checks.
std::string DDV_MinChars(std::string_view text, int minimum);
// Digits within [minimum, maximum] (no range when they are equal), or "NONE"/"None".
std::string DDV_IntRangeOrNone(std::string_view text, int minimum, int maximum);
// The message for a number no double holds.
inline constexpr const char* kInvalidFloatMessage = "Please enter a valid floating point number!";
// A number that a double holds, within [minimum, maximum] (no range when they
// are equal); zero only as "0.0".
std::string DDV_FloatRange(std::string_view text, double minimum, double maximum);
