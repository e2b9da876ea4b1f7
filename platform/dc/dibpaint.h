// Painting packed DIBs on a device context, and their display palettes.
#pragma once

#include "platform/dc/dc.h"
#include "platform/dc/gdi.h"
#include "platform/globalmem.h"

// Builds a palette from the colour table of a 1, 4 or 8-bit packed DIB.
// FALSE, leaving the palette untouched, for a null handle, a true-colour
// picture or an empty colour table.
BOOL CreateDibPalette(HGLOBAL dib, CPalette& palette);

// Paints the source rectangle (pixels, top-down) of a packed DIB into the
// logical destination rectangle, stretching when the sizes differ. Any kind
// of packed DIB is painted: run-length, bit-field and 16-bit pictures are
// unpacked for the call (dibunpack.h), leaving the block as it is. The
// palette, when given, is selected as a background palette for the call.
// Returns the rows painted; 0 for a null handle or a block that does not
// hold the picture its header describes.
int PaintDib(CDC& dc, const RECT& dest, HGLOBAL dib, const RECT& source, const CPalette* palette);
