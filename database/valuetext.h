// Numbers of a record as the user sees them. Each field type has its own
// format ("%3.2f" for dollars and cents, "%W.Pg" cut to W characters for a
// floating-point field of W cells); a number that the format would cut or
// round is shown in full instead (the shortest text that reads back as it),
// so the value shown is always the value stored.
#pragma once

#include <string>

namespace formdb {

// The number printed with a printf format for one double ("%3.1f").
std::string PrintNumber(const char* format, double value);
// formatted when it reads back as value, else the shortest text that does.
std::string ShownNumber(double value, const std::string& formatted);
// A floating-point field of that many cells: "%W.Wg", cut to its first W
// characters when cut is set, blanks trimmed from both ends.
std::string FloatingPointText(double value, int cells, bool cut);

} // namespace formdb
