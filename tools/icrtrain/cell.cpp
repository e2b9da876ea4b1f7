/*
 * Converts between the trainer's bitmaps and the 8-bit cell DIBs the page reader passes to
 * recognition. MakeCellDib allocates a movable global block with header, two-entry colour table
 * and bottom-up rows. It fills the block from the bitmap, then runs the page reader's gap filling
 * and despeckling on it. BitmapFromDib reads such a DIB, or a 1-bit one, back into a bitmap.
 */
#include "cell.h"

#include <cmath>
#include <cstring>

#include "imaging/page/formimageprocessor.h"
#include "platform/dib.h"

namespace icrtrain {

namespace {

// Pixel bytes are palette indices: 0 picks the black entry, 1 the white one.
constexpr BYTE kInk = 0;
constexpr BYTE kWhite = 1;

} // namespace

GlobalHandle MakeCellDib(const Bitmap& image, int dpi)
{
    const int w = image.width, h = image.height;
    const int stride = static_cast<int>(DibRowBytes(w, 8));
    const std::size_t bytes = sizeof(BITMAPINFOHEADER) + 2 * sizeof(RGBQUAD) +
                              static_cast<std::size_t>(stride) * h;
    GlobalHandle dib(GlobalAlloc(GHND, bytes));
    // When allocation fails, the null handle is returned and nothing else is done.
    if (!dib)
        return dib;
    GlobalLockGuard<BYTE> lock(dib.get());
    auto* hdr = reinterpret_cast<BITMAPINFOHEADER*>(lock.get());
    hdr->biSize = sizeof(BITMAPINFOHEADER);
    hdr->biWidth = w;
    hdr->biHeight = h;
    hdr->biPlanes = 1;
    hdr->biBitCount = 8;
    hdr->biSizeImage = static_cast<DWORD>(stride) * h;
    // Converts dots per inch to pixels per metre, rounded to nearest: 300 dpi gives 11811.
    const LONG ppm = static_cast<LONG>(std::floor(dpi * 39.37007874015748 + 0.5));
    hdr->biXPelsPerMeter = ppm;
    hdr->biYPelsPerMeter = ppm;
    hdr->biClrUsed = 2;
    auto* palette = reinterpret_cast<RGBQUAD*>(lock.get() + sizeof(BITMAPINFOHEADER));
    palette[0] = RGBQUAD{0, 0, 0, 0};
    palette[1] = RGBQUAD{255, 255, 255, 0};
    BYTE* rows = DibBits(hdr);
    for (int y = 0; y < h; ++y) {
        // DIB rows are stored bottom-up, so bitmap row 0 goes into the last DIB row.
        BYTE* r = rows + static_cast<std::size_t>(h - 1 - y) * stride;
        for (int x = 0; x < w; ++x)
            r[x] = image.at(x, y) ? kInk : kWhite;
    }
    // The page reader's own cleaning, so training sees the cells recognition sees.
    if (w >= 3 && h >= 3) {
        // Cells narrower or shorter than 3 pixels are returned uncleaned.
        CFormImageProcessor cleaner;
        cleaner.FillGaps(dib.get());
        cleaner.Despeckle(dib.get(), 12);
    }
    return dib;
}

Bitmap BitmapFromDib(HGLOBAL dib)
{
    GlobalLockGuard<BYTE> lock(dib);
    // A handle that cannot be locked yields an empty bitmap.
    if (!lock)
        return {};
    const auto* hdr = reinterpret_cast<const BITMAPINFOHEADER*>(lock.get());
    const int w = DibWidth(hdr), h = DibHeight(hdr);
    const int bits = hdr->biBitCount;
    Bitmap b(w, h);
    const BYTE* rows = DibBits(hdr);
    const std::size_t stride = DibRowBytes(w, bits);
    for (int y = 0; y < h; ++y) {
        const BYTE* r = rows + static_cast<std::size_t>(h - 1 - y) * stride;
        for (int x = 0; x < w; ++x) {
            // In a 1-bit DIB a set bit is background. For deeper pixels only the first byte of
            // each pixel is tested, at x times the bytes per pixel, so a 24-bit row is read at
            // byte 3x.
            if (bits == 1)
                b.at(x, y) = ((r[x / 8] >> (7 - x % 8)) & 1) ? 0 : 1;
            else
                b.at(x, y) = r[x * ((bits + 7) / 8)] == 0 ? 1 : 0;
        }
    }
    return b;
}

} // namespace icrtrain
