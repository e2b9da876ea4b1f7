// Test kit for Stavik (tests, benchmark and comparison tool only): draws one
// linear symbol (encoded by zint, or a patch code from its width table) on a
// white page at a given resolution, turns and degrades the page, and saves
// it as a 1-bit or grey TIFF or hands it out as a bitmap.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "stavik.h"

namespace stavik_testkit {

enum class Symbology { Code39, Code128, Itf, Ean13, Ean8, UpcA, UpcE, Patch };

const char* TypeName(Symbology s); // as Stavik reports it

struct SymbolSpec {
    Symbology symbology = Symbology::Code128;
    std::string data;            // zint input (patch codes: "I", "II", "III", "IV", "VI" or "T")
    double moduleInches = 0.013; // narrow element
    double heightInches = 0.6;
};

// One sample symbol of each symbology with the text Stavik reports for it
// when check digits are kept (parameter 21) and UPC-A is on (19). A patch
// code read on a page turned by 180 or 270 degrees shows its mirror code.
struct Sample {
    Symbology symbology;
    const char* data;
    const char* text;
    double moduleInches;
    const char* turnedText; // by 180 and 270 degrees, when it differs
};
const std::vector<Sample>& StandardSamples();

// Element widths of the symbol, bar first, in units of half a module (patch
// codes: narrow 2, wide 5). Empty with a reason when zint refuses the data.
std::vector<int> EncodeElements(const SymbolSpec& spec, std::string* error = nullptr);

// Grey page, rows from the top, 0 black and 255 white.
struct GreyPage {
    int width = 0;
    int height = 0;
    int dpi = 0;
    std::vector<std::uint8_t> pixels;
    std::uint8_t& At(int x, int y) { return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)]; }
    std::uint8_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)]; }
};

GreyPage BlankPage(double widthInches, double heightInches, int dpi);

// Draws the symbol with its top-left corner at (x, y) inches, edges
// anti-aliased; each bar grows by barGrowPixels (negative: shrinks).
// Returns the symbol's pixel rectangle left, top, right, bottom.
struct PixelRect {
    int left = 0, top = 0, right = 0, bottom = 0;
};
PixelRect DrawSymbol(GreyPage& page, const SymbolSpec& spec, double xInches, double yInches, double barGrowPixels = 0);

// Quarter turns clockwise.
GreyPage Rotate(const GreyPage& page, int quarterTurns);

struct Degradation {
    double noise = 0;       // standard deviation of grey noise, plus noise / 4000 share of black and white specks
    double skewDegrees = 0; // small rotation about the page centre
    double blurSigma = 0;   // Gaussian blur, pixels
    std::uint32_t seed = 1;
};
GreyPage Degrade(const GreyPage& page, const Degradation& d);

// Saving: 1-bit pages are thresholded at 128 and written min-is-white with
// Group 4 (or the given compression); grey pages min-is-black (or
// min-is-white when asked) with LZW, or as colour pages of three equal
// samples (RGB, stored as YCbCr under JPEG). dpi 0 writes no resolution.
// Pages are in strips, or in square tiles when a tile size is given.
struct TiffOptions {
    bool oneBit = true;
    bool minIsWhite = true;    // for grey pages: photometric 0
    int compression = 0;       // 0: Group 4 for 1 bit, LZW for grey
    bool writeResolution = true;
    bool colour = false;       // for grey pages: RGB in place of one sample
    std::uint32_t tileSize = 0; // a multiple of 16; 0: strips
};
bool WriteTiff(const std::string& path, const std::vector<GreyPage>& pages, const TiffOptions& options);

// The page as a caller's bitmap: 8-bit grey or 1-bit (set bit paper), rows
// bottom first padded to 4 bytes. The bits live in `storage`.
StavikBitmap ToBitmap(const GreyPage& page, int bitsPixel, std::vector<std::uint8_t>& storage);

} // namespace stavik_testkit
