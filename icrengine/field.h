// Recognition of one field or cell image: the packed DIB conversion, the mode
// dispatch over the four character sets, the single-character rule, the
// result strings and the check-box ink measure.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "icrengine/blobs.h"
#include "icrengine/datafiles.h"
#include "icrengine/support.h"
#include "platform/globalmem.h"

namespace icr {

// Bits of the mode word.
constexpr int ModeDigits = 0x001;
constexpr int ModeDigit = 0x002;
constexpr int ModeLowers = 0x004;
constexpr int ModeLower = 0x008;
constexpr int ModeUppers = 0x010;
constexpr int ModeUpper = 0x020;
constexpr int ModeMixed = 0x040;      // single character
constexpr int ModeMixeds = 0x080;     // segmented field
constexpr int ModeRoundBox = 0x100;
constexpr int ModeSquareBox = 0x200;

// The largest field the engine reads: an A3 sheet (297 x 420 mm) at 600 dpi,
// the highest resolution the program takes a page at, in either orientation.
// The largest form page (8.5 x 14 in) fits it even at the 1.1 scale that
// registration still accepts; anything bigger cannot be cut from a page.
constexpr int MaxFieldShortSide = 7016;
constexpr int MaxFieldLongSide = 9921;

// An engine image (1 ink, 0 background, top row first) from a packed DIB of
// any uncompressed depth, bottom-up or top-down. Ink is a pixel whose colour
// (through the colour table at 8 bits and below) is darker than mid-grey,
// whatever its index. Row offsets come from width, height and depth and are
// checked against the block; the header's image size is not used. A DIB larger
// than MaxFieldShortSide x MaxFieldLongSide (either way round) is refused.
Image convertDibToImage(HGLOBAL dib);

// Reduces the blobs of a one-character cell to one: each blob after the first
// is merged into the first when it is large enough or lies inside the margins,
// else dropped. Digits use the looser thresholds. The first blob is built once
// from all that join, the same blob as merging them one at a time.
void keepSingleCharacter(BlobList& blobs, int width, int height, bool digits);
// The rule above for one blob of a width x height cell.
bool joinsSingleCharacter(const Blob& b, int width, int height, bool digits);

struct FieldResult {
    std::string labels;        // one character per recognised character
    std::string confidences;   // "%4.2f" entries separated by single blanks
    int count = 0;
};

// Labels from the class map and confidences clamped to 0.00-1.00.
FieldResult stringResults(const std::string& classMap, const std::vector<int>& classes, const std::vector<float>& confidences);

// "1" or "0" with its confidence, from the share of ink against 0.84 of the
// box (square) or 0.21 pi of it (round).
FieldResult processCheckBoxField(int mode, const Image& img, const Rect& rect);

// The character path of one set: blobs, single-character rule or
// segmentation, normalisation, slant correction, features and network.
// A blank image (getCharsFromImage) gives an empty result.
FieldResult recognizeCharacters(const Image& img, const CharSet& set, bool single, bool segmented, bool digits);
// The same path from the blobs already found in a field of the given size.
FieldResult recognizeBlobs(FieldBlobs found, int width, int height, const CharSet& set, bool single, bool segmented,
                           bool digits);

struct LoadedSets {
    CharSet digit, lower, upper, mixed;
};
// Chooses the path by the first of 0x003, 0x00C, 0x030, 0x300, 0x0C0 that the
// mode holds; nothing for a mode without any of them.
std::optional<FieldResult> processField(const Image& img, int mode, const LoadedSets& sets);

} // namespace icr
