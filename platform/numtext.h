// Numbers as text in the C locale, whatever the process locale is: the form of
// every number in our data files and engine files.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// Shortest text that reads back to the same double ("0.5", "1e-07").
std::string FormatDouble(double value);
// printf-style fixed notation with the given number of decimals ("%.*f").
std::string FormatFixed(double value, int decimals);
std::string FormatInt(long long value);

// Whole-string parses: leading and trailing blanks are allowed, anything else
// is not. Infinities and NaN are refused.
std::optional<double> ParseDouble(std::string_view text);
std::optional<long long> ParseInt(std::string_view text);
