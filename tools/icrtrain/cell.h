// A character cell the way the page reader hands it to the hand-print engine:
// cut from the page as an 8-bit packed DIB (one byte per pixel, 0 ink,
// 1 white, rows bottom-up, two-entry colour table), then cleaned by filling
// pinholes and removing specks.
#pragma once

#include "bitmap.h"
#include "platform/globalmem.h"

namespace icrtrain {

// The cleaning passes, in place on the DIB's rows (stored order, bottom row
// first, 0 ink and 1 white). Each returns the number of pixels it changed.
int FillGaps(BYTE* rows, int width, int height, int stride);
int Despeckle(BYTE* rows, int width, int height, int stride, int band);

// Builds the cleaned 8-bit cell DIB of a bitmap scanned at dpi dots per inch.
GlobalHandle MakeCellDib(const Bitmap& image, int dpi);

// The bitmap of an 8-bit or 1-bit DIB (zero byte or clear bit is ink).
Bitmap BitmapFromDib(HGLOBAL dib);

} // namespace icrtrain
