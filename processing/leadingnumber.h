// Numbers read from the front of a text as the C library's atoi and atof
// read them (blanks skipped, a sign, then as many digits as follow, for atof
// with a decimal point and an exponent such as "1.5E3"; nothing readable
// gives 0), but always in the C locale and without overflow.
#pragma once

#include <string_view>

namespace processing {

int LeadingInt(std::string_view text) noexcept;
double LeadingDouble(std::string_view text) noexcept;

} // namespace processing
