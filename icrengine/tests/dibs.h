// Packed DIBs for the engine tests, built from engine images (1 = ink).
#pragma once

#include <cstring>

#include "icrengine/support.h"
#include "platform/dib.h"

namespace fixtures {

// The defaults build an 8-bit, bottom-up DIB at 300 dpi with black at palette index 0 and an exact
// image size.
struct DibOptions {
    int bits = 8;
    bool topDown = false;
    bool inkAtZero = true;        // palette: index 0 black, 1 white (else swapped)
    bool fillSizeImage = true;    // biSizeImage = rows x stride, else 0
    LONG xPels = 11811;           // 300 dpi
    LONG yPels = 11811;
    long shortenBy = 0;           // bytes cut off the block's end
};

// Builds a packed DIB in a zero-filled GHND block: a 40-byte header, a two-entry palette for 8
// bits or fewer, then the rows. The caller owns the returned handle.
inline HGLOBAL makeDib(const icr::Image& img, const DibOptions& o = {})
{
    BITMAPINFOHEADER h;
    h.biWidth = img.width;
    // A negative height marks rows stored top to bottom.
    h.biHeight = o.topDown ? -img.height : img.height;
    h.biBitCount = static_cast<WORD>(o.bits);
    h.biClrUsed = o.bits <= 8 ? 2 : 0;
    h.biXPelsPerMeter = o.xPels;
    h.biYPelsPerMeter = o.yPels;
    const std::size_t stride = DibRowBytes(img.width, o.bits);
    const std::size_t rowsBytes = stride * static_cast<std::size_t>(img.height);
    h.biSizeImage = o.fillSizeImage ? static_cast<DWORD>(rowsBytes) : 0;
    // shortenBy shrinks the block below what its header describes.
    const std::size_t size = 40 + DibPaletteSize(&h) + rowsBytes - static_cast<std::size_t>(o.shortenBy);
    HGLOBAL dib = GlobalAlloc(GHND, size);
    auto* p = static_cast<BYTE*>(GlobalLock(dib));
    std::memcpy(p, &h, sizeof h);
    if (o.bits <= 8) {
        const RGBQUAD black{0, 0, 0, 0};
        const RGBQUAD white{255, 255, 255, 0};
        auto* pal = reinterpret_cast<RGBQUAD*>(p + 40);
        pal[0] = o.inkAtZero ? black : white;
        pal[1] = o.inkAtZero ? white : black;
    }
    const BYTE inkIndex = o.inkAtZero ? 0 : 1;
    BYTE* bits = p + 40 + DibPaletteSize(&h);
    for (int y = 0; y < img.height; ++y) {
        // Bottom-up DIBs store image row y at row height - 1 - y. For example, in a 3-row image,
        // row 0 is stored last.
        const std::size_t stored = static_cast<std::size_t>(o.topDown ? y : img.height - 1 - y);
        // Rows whose bytes would pass the end of a shortened block are not written.
        if ((stored + 1) * stride > size - 40 - DibPaletteSize(&h))
            continue;
        BYTE* row = bits + stored * stride;
        for (int x = 0; x < img.width; ++x) {
            const bool ink = img.at(x, y) != 0;
            switch (o.bits) {
            case 1: {
                const BYTE index = ink ? inkIndex : static_cast<BYTE>(1 - inkIndex);
                // The block starts zero-filled, so only 1 bits need setting. Bit 0x80 is the
                // leftmost pixel of each byte.
                if (index)
                    row[x / 8] = static_cast<BYTE>(row[x / 8] | (0x80 >> (x % 8)));
                break;
            }
            case 8: row[x] = ink ? inkIndex : static_cast<BYTE>(1 - inkIndex); break;
            // 24-bit rows have no palette: ink is black (0) and background white (255) in all
            // three bytes.
            case 24: std::memset(row + 3 * x, ink ? 0 : 255, 3); break;
            }
        }
    }
    GlobalUnlock(dib);
    return dib;
}

} // namespace fixtures
