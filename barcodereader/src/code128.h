// Code 128 symbol matching, apart from the row reader for its tests.
#pragma once

#include <array>
#include <cstdint>

namespace stavik {

// Element widths in modules of the values 0 to 106; a 0 seventh element
// means the value has six.
extern const std::array<std::array<std::uint8_t, 7>, 107> kCode128Patterns;

// The value of the seven runs at p measured in modules of `module` (only the
// start values 103-105 when startOnly), or -1 when no value fits.
int MatchCode128Symbol(const int* w, int m, int p, float module, bool startOnly);

} // namespace stavik
