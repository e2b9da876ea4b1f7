// The bitmap pipeline shared by TIFF pages and the caller's bitmaps: the
// bitmap is reduced to ink (a copy; the source is never written), filtered,
// and scanned by the horizontal and the rotated pass as the direction mask
// (parameter 28) says.
#pragma once

#include "stavik.h"

namespace stavik {

struct Session;

// photometric as in TIFF (0: a set bit or a high grey value is dark). A dpi
// that is not at least 1 is taken as 300. Returns the number of reported
// symbols of the read so far, or STAVIK_ERR_LAYOUT / STAVIK_ERR_MEMORY.
int ReadBitmap(Session& s, const StavikBitmap& bitmap, float dpi, int photometric);

} // namespace stavik
