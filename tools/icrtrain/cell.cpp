#include "cell.h"

#include <cmath>
#include <cstring>

#include "platform/dib.h"

namespace icrtrain {

namespace {

constexpr BYTE kInk = 0;
constexpr BYTE kWhite = 1;

struct Neighbours {
    int edgeWhite;   // of left, right, above, below
    int cornerWhite; // of the four diagonal neighbours
};

Neighbours CountWhite(const BYTE* rows, int x, int y, int stride)
{
    const BYTE* r = rows + static_cast<std::size_t>(y) * stride;
    const BYTE* below = r - stride;
    const BYTE* above = r + stride;
    Neighbours n{0, 0};
    n.edgeWhite = (r[x - 1] != kInk) + (r[x + 1] != kInk) + (below[x] != kInk) + (above[x] != kInk);
    n.cornerWhite = (below[x - 1] != kInk) + (below[x + 1] != kInk) + (above[x - 1] != kInk) +
                    (above[x + 1] != kInk);
    return n;
}

} // namespace

int FillGaps(BYTE* rows, int width, int height, int stride)
{
    int changed = 0;
    for (int y = 0; y < height; ++y) {
        BYTE* r = rows + static_cast<std::size_t>(y) * stride;
        for (int x = 0; x < width; ++x) {
            if (y == 0 || y == height - 1 || x == 0 || x == width - 1) {
                r[x] = kWhite;
                continue;
            }
            if (r[x] == kInk)
                continue;
            const Neighbours n = CountWhite(rows, x, y, stride);
            if ((n.edgeWhite <= 2 && n.cornerWhite == 0) || (n.edgeWhite <= 1 && n.cornerWhite <= 2)) {
                r[x] = kInk;
                ++changed;
            }
        }
    }
    return changed;
}

int Despeckle(BYTE* rows, int width, int height, int stride, int band)
{
    int changed = 0;
    for (int y = 0; y < height; ++y) {
        BYTE* r = rows + static_cast<std::size_t>(y) * stride;
        for (int x = 0; x < width; ++x) {
            if (y < 2 || y == height - 1 || x == 0 || x == width - 1) {
                if (r[x] == kInk)
                    ++changed;
                r[x] = kWhite;
                continue;
            }
            if (r[x] != kInk)
                continue;
            const Neighbours n = CountWhite(rows, x, y, stride);
            const bool nearEdge = y < band || y > height - band - 1 || x < band || x > width - band - 1;
            bool clear;
            if (nearEdge)
                clear = (n.edgeWhite >= 1 && n.cornerWhite == 4) ||
                        (n.edgeWhite >= 2 && n.cornerWhite >= 3) ||
                        (n.edgeWhite == 3 && n.cornerWhite >= 2);
            else
                clear = n.edgeWhite + n.cornerWhite >= 6;
            if (clear) {
                r[x] = kWhite;
                ++changed;
            }
        }
    }
    return changed;
}

GlobalHandle MakeCellDib(const Bitmap& image, int dpi)
{
    const int w = image.width, h = image.height;
    const int stride = static_cast<int>(DibRowBytes(w, 8));
    const std::size_t bytes = sizeof(BITMAPINFOHEADER) + 2 * sizeof(RGBQUAD) +
                              static_cast<std::size_t>(stride) * h;
    GlobalHandle dib(GlobalAlloc(GHND, bytes));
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
    const LONG ppm = static_cast<LONG>(std::floor(dpi * 39.37007874015748 + 0.5));
    hdr->biXPelsPerMeter = ppm;
    hdr->biYPelsPerMeter = ppm;
    hdr->biClrUsed = 2;
    auto* palette = reinterpret_cast<RGBQUAD*>(lock.get() + sizeof(BITMAPINFOHEADER));
    palette[0] = RGBQUAD{0, 0, 0, 0};
    palette[1] = RGBQUAD{255, 255, 255, 0};
    BYTE* rows = DibBits(hdr);
    for (int y = 0; y < h; ++y) {
        BYTE* r = rows + static_cast<std::size_t>(h - 1 - y) * stride;
        for (int x = 0; x < w; ++x)
            r[x] = image.at(x, y) ? kInk : kWhite;
    }
    if (w >= 3 && h >= 3) {
        FillGaps(rows, w, h, stride);
        Despeckle(rows, w, h, stride, 12);
    }
    return dib;
}

Bitmap BitmapFromDib(HGLOBAL dib)
{
    GlobalLockGuard<BYTE> lock(dib);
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
            if (bits == 1)
                b.at(x, y) = ((r[x / 8] >> (7 - x % 8)) & 1) ? 0 : 1;
            else
                b.at(x, y) = r[x * ((bits + 7) / 8)] == 0 ? 1 : 0;
        }
    }
    return b;
}

} // namespace icrtrain
