// Check-digit and parity rules of the EAN/UPC family, apart from the row
// reader so they can be tested on their own. A digit keeps the set it was
// read in (L, or G when `g`).
#pragma once

#include <string>

namespace stavik {

struct EanDigit {
    int digit = 0;
    bool g = false;
};

// digits13[0] receives the first digit from the sets of digits 2 to 6; true
// when that set pattern exists, digit 1 and digits 7 to 12 are in set L and
// the check sum holds.
bool CheckEan13Parity(EanDigit* digits13);
// Twelve digits as read (both halves); tries them reversed with swapped sets
// when they fail as read. text receives all 13 digits.
bool CheckEan13(EanDigit* digits12, std::string& text);
// Eight digits as read, then reversed with swapped sets.
bool CheckEan8(EanDigit* digits8, std::string& text);
// Six digits of a UPC-E symbol: text receives the 11-digit UPC-A form and the
// check digit that the parity pattern gives, when that check holds.
// The digits are taken only as read: a row read from the symbol's right end
// meets the six-element end guard first, after which no digits line up, so
// six digits that pass only reversed are no UPC-E symbol (they are the first
// half of an EAN-13 symbol read backwards).
bool ExpandUpcE(const EanDigit* digits6, std::string& text);

} // namespace stavik
