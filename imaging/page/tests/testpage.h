// Small two-colour pages drawn directly, for the processor's tests, and a
// temporary settings profile.
#pragma once

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>

#include "imaging/library/rasterimage.h"
#include "testsupport/profilesandbox.h"

namespace testpage {

// A white 1-bit page of w x h pixels at dpi; whiteFirst puts white at colour 0.
inline std::unique_ptr<CRasterImage> Blank(int w, int h, int dpi, bool whiteFirst = false)
{
    auto page = std::make_unique<CRasterImage>();
    page->Create(w, h, 1);
    page->SetPaletteEntry(0, whiteFirst ? 255 : 0, whiteFirst ? 255 : 0, whiteFirst ? 255 : 0);
    page->SetPaletteEntry(1, whiteFirst ? 0 : 255, whiteFirst ? 0 : 255, whiteFirst ? 0 : 255);
    page->FillBits(whiteFirst ? 0x00 : 0xFF);
    page->SetHorzDpi(dpi);
    page->SetVertDpi(dpi);
    return page;
}

// Sets pixel (x, y), y from the top, to ink or paper (the page's darker
// colour or its lighter one).
inline void Put(CRasterImage& page, long x, long y, bool ink)
{
    BYTE* row = page.RowBits(page.Height() - 1 - y);
    const BYTE bit = static_cast<BYTE>(0x80 >> (x & 7));
    if (ink == (page.InkIndex() == 1))
        row[x >> 3] |= bit;
    else
        row[x >> 3] &= static_cast<BYTE>(~bit);
}

// A registration mark centred on pixel (cx, cy): a dot of radius 0.01 in and
// rings from 0.03 to 0.04 and from 0.06 to 0.07 in.
// scale: the mark printed larger or smaller.
inline void Mark(CRasterImage& page, double cx, double cy, int dpi, double scale = 1)
{
    const int reach = static_cast<int>(0.07 * dpi * scale) + 2;
    for (int y = -reach; y <= reach; ++y)
        for (int x = -reach; x <= reach; ++x) {
            const double r = std::hypot(x, y) / dpi / scale;
            const long px = static_cast<long>(cx) + x, py = static_cast<long>(cy) + y;
            if (px < 0 || py < 0 || px >= page.Width() || py >= page.Height())
                continue;
            if (r <= 0.01 || (r >= 0.03 && r <= 0.04) || (r >= 0.06 && r <= 0.07))
                Put(page, px, py, true);
        }
}

using ::ProfileSandbox;

} // namespace testpage
