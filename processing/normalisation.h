// The 60 x 76 normalised character image that the trainable classifiers
// read, and the blank rules that decide whether a character image holds a
// character at all.
#pragma once

#include <string_view>

#include "platform/globalmem.h"

namespace processing {

inline constexpr long kNormalWidth = 60;
inline constexpr long kNormalHeight = 76;

// The character's ink box scaled onto 60 x 76 pixels (an 8-bit image, 0 ink,
// 1 white, header and colours like the character image's).
//
// Readings that may meet punctuation (the digit masks 1 and 2, the e-mail and
// phone types 18 and 19, the punctuation-set masks) take fainter glyphs, and a
// small mark there keeps half the height, placed in the low, middle or high
// band by where it stood in the cell.
//
// Null for a blank character image (no ink above the bottom row, or ink below
// 2.5 % of the area for the check-box masks 256 and 512, 0.5 % for readings
// that may meet punctuation, 1 % for any other), for a field whose name without
// its trailing digits is "FormIDNumber", and when the image cannot be
// allocated.
HGLOBAL NormalizeCharacter(HGLOBAL characterImage, std::string_view fieldName, int mask, int fieldTypeCode);

// True for the name of a form-ID field as the cell pipeline sees it:
// "FormIDNumber" followed by nothing but digits. Such cells are neither read
// by the classifiers nor trained.
bool IsFormIdFieldName(std::string_view fieldName) noexcept;

} // namespace processing
