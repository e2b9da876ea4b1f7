#include "processing/barcode.h"

#define ZX_USE_UTF8 1
#include <ZXing/ReadBarcode.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/cp1252.h"
#include "platform/dib.h"

namespace processing {

namespace {

// The picture as grey levels, rows from the top, 0 ink and 255 paper.
struct GreyPicture {
    int width = 0, height = 0;
    std::vector<std::uint8_t> pixels;

    bool Ink(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x] < 128; }
    void Blank(int x, int y) { pixels[static_cast<std::size_t>(y) * width + x] = 255; }
};

bool ToGrey(HGLOBAL dib, GreyPicture& out)
{
    GlobalLockGuard<BITMAPINFOHEADER> h(dib);
    if (!h || !DibIsWellFormed(h.get(), GlobalSize(dib)))
        return false;
    const int bits = h->biBitCount;
    if (bits != 1 && bits != 8 && bits != 24)
        return false;
    const LONG w = DibWidth(h.get()), hh = DibHeight(h.get());
    if (w <= 0 || hh <= 0)
        return false;
    const bool topDown = h->biHeight < 0;
    const auto* palette = reinterpret_cast<const RGBQUAD*>(reinterpret_cast<const BYTE*>(h.get()) + h->biSize);
    const int colours = bits <= 8 ? DibPaletteSize(h.get()) / 4 : 0;
    auto grey = [&](int index) -> std::uint8_t {
        if (index >= colours)
            return 0;
        const RGBQUAD c = palette[index];
        return static_cast<std::uint8_t>((306 * c.rgbRed + 601 * c.rgbGreen + 117 * c.rgbBlue) / 1024);
    };
    out.width = static_cast<int>(w);
    out.height = static_cast<int>(hh);
    out.pixels.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(hh), 255);
    const BYTE* rows = DibBits(h.get());
    const std::size_t stride = DibRowBytes(w, bits);
    for (LONG y = 0; y < hh; ++y) {
        const BYTE* row = rows + stride * static_cast<std::size_t>(topDown ? y : hh - 1 - y);
        std::uint8_t* target = out.pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(w);
        for (LONG x = 0; x < w; ++x) {
            std::uint8_t v;
            if (bits == 1)
                v = grey((row[x / 8] >> (7 - x % 8)) & 1);
            else if (bits == 8)
                v = grey(row[x]);
            else
                v = static_cast<std::uint8_t>((306 * row[3 * x + 2] + 601 * row[3 * x + 1] + 117 * row[3 * x]) / 1024);
            target[x] = v < 128 ? 0 : 255;
        }
    }
    return true;
}

// Blanks the symbol found at position: its bounding box widened by a few
// pixels across the line the reader followed, then grown along the bars
// while the lines across them still carry ink (the bars of a linear symbol
// run beyond the line the reader looked at), so a second symbol read
// afterwards is really another one. A symbol wider than high has upright
// bars and grows up and down; one higher than wide stands on its end and
// grows to the left and right.
void BlankSymbol(GreyPicture& picture, const ZXing::Position& position)
{
    int x0 = picture.width, x1 = -1, y0 = picture.height, y1 = -1;
    for (const auto& p : position) {
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
    const bool upright = x1 - x0 >= y1 - y0;
    const int margin = 3;
    x0 = std::clamp(x0 - (upright ? margin : 0), 0, picture.width - 1);
    x1 = std::clamp(x1 + (upright ? margin : 0), 0, picture.width - 1);
    y0 = std::clamp(y0 - (upright ? 0 : margin), 0, picture.height - 1);
    y1 = std::clamp(y1 + (upright ? 0 : margin), 0, picture.height - 1);
    auto rowHasInk = [&](int y) {
        for (int x = x0; x <= x1; ++x)
            if (picture.Ink(x, y))
                return true;
        return false;
    };
    auto columnHasInk = [&](int x) {
        for (int y = y0; y <= y1; ++y)
            if (picture.Ink(x, y))
                return true;
        return false;
    };
    if (upright) {
        while (y0 > 0 && rowHasInk(y0 - 1))
            --y0;
        while (y1 < picture.height - 1 && rowHasInk(y1 + 1))
            ++y1;
    } else {
        while (x0 > 0 && columnHasInk(x0 - 1))
            --x0;
        while (x1 < picture.width - 1 && columnHasInk(x1 + 1))
            ++x1;
    }
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            picture.Blank(x, y);
}

// Whether an Interleaved 2 of 5 symbol is cut by the picture's border at
// either end of the line it was read along. The reader takes the border for
// a quiet zone, and that symbology has neither a check character nor an end
// pattern that its data bars cannot form, so a cut symbol whose last bars
// happen to look like its end pattern reads as a shorter, wrong text (the
// other linear symbologies read here end in a pattern of their own or check
// their text, so a cut one reads as nothing). Between those bars and the
// border then lies at most a space of the symbol: a symbol with no more
// paper between an end and the border than its widest space (and at least a
// couple of pixels) is not wholly in the picture. The position's left and
// right corners are the ends along the reading direction, whichever way the
// symbol is turned; bars running up to the border across that direction do
// no harm.
bool CutInterleavedSymbol(const GreyPicture& picture, const ZXing::Result& result)
{
    if (result.format() != ZXing::BarcodeFormat::ITF)
        return false;
    const ZXing::Position& p = result.position();
    const double ax = (p.topLeft().x + p.bottomLeft().x) / 2.0, ay = (p.topLeft().y + p.bottomLeft().y) / 2.0;
    const double bx = (p.topRight().x + p.bottomRight().x) / 2.0, by = (p.topRight().y + p.bottomRight().y) / 2.0;
    const bool horizontal = std::abs(bx - ax) >= std::abs(by - ay);
    const int steps = static_cast<int>(std::max(std::abs(bx - ax), std::abs(by - ay)));
    int widestSpace = 0, run = 0;
    bool ink = false;
    for (int i = 0; i <= steps; ++i) {
        const double t = steps > 0 ? static_cast<double>(i) / steps : 0;
        const int x = std::clamp(static_cast<int>(std::lround(ax + t * (bx - ax))), 0, picture.width - 1);
        const int y = std::clamp(static_cast<int>(std::lround(ay + t * (by - ay))), 0, picture.height - 1);
        if (run > 0 && picture.Ink(x, y) != ink) {
            if (!ink)
                widestSpace = std::max(widestSpace, run);
            run = 0;
        }
        ink = picture.Ink(x, y);
        ++run;
    }
    const double low = horizontal ? std::min(ax, bx) : std::min(ay, by);
    const double high = horizontal ? std::max(ax, bx) : std::max(ay, by);
    const int size = horizontal ? picture.width : picture.height;
    const int margin = std::max(2, widestSpace + 1);
    return low <= margin || high >= size - 1 - margin;
}

} // namespace

BarcodeReading ReadBarcodes(HGLOBAL dib)
{
    BarcodeReading reading;
    GreyPicture picture;
    if (!ToGrey(dib, picture))
        return reading;
    ZXing::DecodeHints hints;
    hints.setTryHarder(true);
    hints.setTryRotate(true);
    hints.setBinarizer(ZXing::Binarizer::FixedThreshold);
    // One symbol at a time: a second one is all that is needed to know that
    // the box does not hold exactly one.
    // An Interleaved 2 of 5 symbol cut by the picture's border is no symbol
    // of the box: it is blanked and the box searched again, a few times at
    // most.
    ZXing::Result first;
    for (int attempt = 0; attempt < 4 && reading.count < 2; ++attempt) {
        const ZXing::ImageView view(picture.pixels.data(), picture.width, picture.height, ZXing::ImageFormat::Lum);
        const ZXing::Result result = ZXing::ReadBarcode(view, hints);
        if (!result.isValid())
            break;
        if (CutInterleavedSymbol(picture, result)) {
            BlankSymbol(picture, result.position());
            continue;
        }
        // The same text, symbology and place again is the first symbol, left
        // in the picture because its place could not be blanked (a MaxiCode
        // symbol comes back with all four corners at the picture's origin).
        if (reading.count == 1 && result.format() == first.format() && result.text() == first.text() &&
            result.position() == first.position())
            break;
        ++reading.count;
        if (reading.count == 1) {
            reading.text = Utf8ToCp1252(result.text());
            reading.symbology = ZXing::ToString(result.format());
            first = result;
        }
        BlankSymbol(picture, result.position());
    }
    if (reading.count != 1)
        reading.text.clear(), reading.symbology.clear();
    return reading;
}

} // namespace processing
