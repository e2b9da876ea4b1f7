// A character cell the way the page reader hands it to the hand-print engine:
// cut from the page as an 8-bit packed DIB (one byte per pixel, 0 ink,
// 1 white, rows bottom-up, two-entry colour table), then cleaned by filling
// pinholes and removing specks.
#pragma once

#include "bitmap.h"
#include "platform/globalmem.h"

namespace icrtrain {

// Builds the cleaned 8-bit cell DIB of a bitmap scanned at dpi dots per inch.
GlobalHandle MakeCellDib(const Bitmap& image, int dpi);

// The bitmap of an 8-bit or 1-bit DIB (zero byte or clear bit is ink).
Bitmap BitmapFromDib(HGLOBAL dib);

} // namespace icrtrain
