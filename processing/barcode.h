// Reading the barcode of a barcode box: the clipped region of the page goes
// to zxing-cpp, which the program links here and nowhere else.
//
// Only the number of symbols matters beyond one, so the reader looks for one
// symbol at a time: it reads one, blanks the bars it found and reads again;
// a second reading with the first one's text, symbology and place is that
// symbol again, not another.
// An Interleaved 2 of 5 symbol counts only when it lies wholly in the box:
// when at both ends of the line it is read along more paper lies between its
// bars and the box's edge than its widest space, for such a symbol cut by
// the edge can read as a shorter text (it has no check character). One that
// comes nearer is blanked and the box searched again, as if it were not
// there. Other symbologies are taken as read: a cut one reads as nothing.
// (zxing-cpp 1.4 ends the process when asked for all symbols of a picture
// that holds several identical linear symbols side by side; reading one at
// a time never takes that path.)
#pragma once

#include <string>

#include "platform/globalmem.h"

namespace processing {

struct BarcodeReading {
    int count = 0;          // 0, 1, or 2 for two or more
    std::string text;       // of the one symbol, when count is 1
    std::string symbology;  // its symbology name ("Code128", "QRCode", ...)
};

// Reads the symbols of a packed DIB (1 or 8 bits with a colour table, or 24
// bits; ink is the darker colour). A null or malformed block reads nothing.
BarcodeReading ReadBarcodes(HGLOBAL dib);

} // namespace processing
