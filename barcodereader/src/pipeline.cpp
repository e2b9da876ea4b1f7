/*
 * Runs one bitmap through the reader. It checks the dpi and the bitmap, reduces the bitmap to ink,
 * optionally filters noise, then scans with the horizontal pass and, by the mask and its result,
 * the rotated pass. The forward, reversed and rotated flags in s.read are set before each
 * ScanBitmapLines call, which reads them. rotated is cleared again on every path that set it.
 */
#include "pipeline.h"

#include <cmath>

#include "bitmap.h"
#include "noise.h"
#include "scanner.h"
#include "session.h"

namespace stavik {
namespace {

// Does nothing unless the log is open. Otherwise it dumps the padded bytes of the first stored
// row, then the bitmap's header fields.
void LogBitmap(Session& s, const StavikBitmap& b, float dpi, int photometric)
{
    DebugLog& log = s.log;
    if (!log.IsOpen())
        return;
    log.Printf("First Row = \n");
    const std::int64_t rowBytes = PaddedRowBytes(b);
    if (b.bmBits && b.bmHeight > 0)
        for (std::int64_t k = 0; k < rowBytes; ++k)
            log.Printf("%d ", static_cast<const std::uint8_t*>(b.bmBits)[k]);
    log.Printf("\n");
    log.Printf("_SVReadBarCodeFromBitmap: Start\n");
    log.Printf("\tWidth = %d\n", b.bmWidth);
    log.Printf("\tHeight = %d\n", b.bmHeight);
    log.Printf("\tWidth Bytes= %d\n", b.bmWidthBytes);
    log.Printf("\tPlanes = %d\n", b.bmPlanes);
    log.Printf("\tBitsPixel = %d\n", b.bmBitsPixel);
    log.Printf("\tResolution = %f\n", static_cast<double>(dpi));
    log.Printf("\tPhotometric = %d\n", photometric);
}

} // namespace

int ReadBitmap(Session& s, const StavikBitmap& bitmap, float dpi, int photometric)
{
    // !(dpi >= 1) also catches NaN, and infinity fails isfinite; both become 300.
    if (!(dpi >= 1.0f) || !std::isfinite(dpi))
        dpi = 300.0f;
    // Clamping before the cast keeps the int in range: 1e9 becomes 1000000.
    s.read.dpi = dpi > 1e6f ? 1000000 : static_cast<int>(dpi);
    // The width is stored before any check; merge copies it into new candidates as their page
    // width.
    s.read.lastWidth = bitmap.bmWidth;
    s.read.lastHeight = bitmap.bmHeight;
    LogBitmap(s, bitmap, dpi, photometric);

    if (bitmap.bmPlanes > 1) {
        s.read.error = STAVIK_ERR_LAYOUT;
        return STAVIK_ERR_LAYOUT;
    }
    // An empty or null bitmap is not an error; it returns the count reported so far.
    if (bitmap.bmWidth <= 0 || bitmap.bmHeight <= 0 || !bitmap.bmBits) {
        s.log.Printf("_SVReadBarCodeFromBitmap: End\n");
        return s.tables.reported;
    }

    s.log.Printf("_SVReadBarCodeFromBitmap: call _SVReduceColors\n");
    s.log.Printf("_SVReadBarCodeFromBitmap: call _SVFixPhotoMetric\n");
    InkBitmap ink;
    if (PrepareInk(bitmap, photometric, s.params.greyThreshold, ink) != 0) {
        s.read.error = STAVIK_ERR_MEMORY;
        return STAVIK_ERR_MEMORY;
    }

    const int mask = s.params.directions;
    const bool horizontal = mask & (1 | 4);
    const bool vertical = mask & (2 | 8);
    // The filter works along one direction only, so it runs only when just one of the two axes is
    // scanned.
    if (s.params.noiseLimit != 0 && !(horizontal && vertical)) {
        s.log.Printf("_SVReadBarCodeFromBitmap: call _SVNoiseReduction\n");
        if (!NoiseReduction(ink, s.params)) {
            s.read.error = STAVIK_ERR_MEMORY;
            return STAVIK_ERR_MEMORY;
        }
    }

    // count starts as the number already reported, which is what a read without a horizontal pass
    // returns if the rotated pass is skipped.
    int count = s.tables.reported;
    s.read.forward = s.read.reversed = s.read.rotated = false;
    if (horizontal) {
        s.read.forward = mask & 1;
        s.read.reversed = mask & 4;
        count = ScanBitmapLines(s, ink);
    }
    s.read.forward = s.read.reversed = false;
    s.read.rotated = true;
    // The rotated pass runs when multiple symbols are wanted, or when nothing has been reported
    // yet.
    if (vertical && (s.params.multiple != 0 || count == 0)) {
        s.read.forward = mask & 2;
        s.read.reversed = mask & 8;
        InkBitmap turned;
        if (!RotateQuarter(ink, turned)) {
            // rotated is cleared so that a failed read leaves no rotated flag behind.
            s.read.rotated = false;
            s.read.error = STAVIK_ERR_MEMORY;
            return STAVIK_ERR_MEMORY;
        }
        // The unrotated ink is freed before the second scan, so both copies are not held at once.
        ink = InkBitmap{};
        count = ScanBitmapLines(s, turned);
    }
    s.read.rotated = false;
    s.log.Printf("_SVReadBarCodeFromBitmap: call _SVFreeBitmap\n");
    s.log.Printf("_SVReadBarCodeFromBitmap: call free\n");
    s.log.Printf("_SVReadBarCodeFromBitmap: End\n");
    return count;
}

} // namespace stavik
