/*
 * Rasterises one page of a stacked form into a 24-bit bottom-up DIB, and turns such a DIB into a
 * 1-bit black-and-white one. RenderPage draws the items into a wx memory bitmap through a device
 * context scaled from form units to pixels, then copies the pixels into a freshly allocated DIB.
 * ThresholdDib reads that 24-bit layout and writes bits by luminance. allocDib builds the
 * zero-filled block and header for both.
 */
#include "formmodel/pagerender.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/image.h>

#include "formmodel/formitem.h"
#include "platform/dc/wxdc.h"
#include "platform/dib.h"

namespace {

// 39.37... is inches per metre; 300 dpi gives 11811 pixels per metre.
LONG pelsPerMeter(int dpi) { return static_cast<LONG>(std::floor(dpi * 39.37007874015748 + 0.5)); }

// GHND zero-fills the block, so compression, palette and pixels start as zero.
GlobalHandle allocDib(LONG w, LONG h, WORD bits, int dpi, DWORD colours)
{
    const std::size_t rows = DibRowBytes(w, bits) * static_cast<std::size_t>(h);
    GlobalHandle dib(GlobalAlloc(GHND, sizeof(BITMAPINFOHEADER) + colours * sizeof(RGBQUAD) + rows));
    if (!dib)
        return dib;
    GlobalLockGuard<BITMAPINFOHEADER> hdr(dib.get());
    hdr->biSize = sizeof(BITMAPINFOHEADER);
    hdr->biWidth = w;
    hdr->biHeight = h;
    hdr->biPlanes = 1;
    hdr->biBitCount = bits;
    hdr->biSizeImage = static_cast<DWORD>(rows);
    hdr->biXPelsPerMeter = hdr->biYPelsPerMeter = pelsPerMeter(dpi);
    hdr->biClrUsed = colours;
    return dib;
}

} // namespace

GlobalHandle RenderPage(const std::vector<CFormItem*>& items, const PageGeometry& geometry, FormDrawContext& ctx,
                        int page, int dpi)
{
    // Pages outside 1 to pageCount, dpi outside 10 to 2400 and non-positive geometry give an empty
    // handle.
    if (page < 1 || page > geometry.pageCount || dpi < 10 || dpi > 2400 || geometry.unitsPerInch <= 0
        || geometry.width <= 0 || geometry.height <= 0)
        return {};
    const double u = geometry.unitsPerInch;
    // Example: a width of 8500 units at 1000 units per inch and 300 dpi gives 2550 pixels.
    const long long w = std::llround(geometry.width * static_cast<double>(dpi) / u);
    const long long h = std::llround(geometry.height * static_cast<double>(dpi) / u);
    // The page's top in the stacked form must be a device-context coordinate.
    const long long pageTop = geometry.PageTop(page);
    // The pixel count is capped at 100 million; pageTop must fit the LONG scroll origin.
    if (w <= 0 || h <= 0 || w * h > 400LL * 1000 * 1000 / 4 || pageTop > INT32_MAX)
        return {};

    wxBitmap bitmap(static_cast<int>(w), static_cast<int>(h), 24);
    if (!bitmap.IsOk())
        return {};
    {
        wxMemoryDC mem(bitmap);
        mem.SetBackground(*wxWHITE_BRUSH);
        mem.Clear();
        // One form unit is dpi / u pixels; the device context counts per 1000 units.
        const double perThousand = dpi * static_cast<double>(CDC::kUnitsPerInch) / u;
        CWxDC dc(mem, perThousand, perThousand, true);
        dc.SetAttachment(&ctx);
        // Scrolling to the page's top puts that top at pixel row 0, so items of other pages fall
        // outside the bitmap.
        dc.SetScrollOrigin(POINT{0, static_cast<LONG>(pageTop)});
        ctx.unitsPerInch = geometry.unitsPerInch;
        // Null entries are skipped; items draw in list order, later ones over earlier ones.
        for (CFormItem* item : items)
            if (item)
                item->Draw(&dc);
    }
    // The pixels are only there once the bitmap has left the memory DC.
    const wxImage image = bitmap.ConvertToImage();

    // A 24-bit DIB has no colour table, hence 0 colours.
    GlobalHandle dib = allocDib(static_cast<LONG>(w), static_cast<LONG>(h), 24, dpi, 0);
    if (!dib)
        return dib;
    GlobalLockGuard<BITMAPINFOHEADER> hdr(dib.get());
    BYTE* bits = DibBits(hdr.get());
    const std::size_t stride = DibRowBytes(w, 24);
    const unsigned char* rgb = image.GetData();
    for (long long y = 0; y < h; ++y) {
        // wxImage rows are RGB top-down, while DIB rows are BGR bottom-up: image row 0 goes to the
        // last stored row with red and blue swapped.
        BYTE* row = bits + stride * static_cast<std::size_t>(h - 1 - y); // bottom row first
        const unsigned char* in = rgb + static_cast<std::size_t>(y * w * 3);
        for (long long x = 0; x < w; ++x) {
            row[x * 3] = in[x * 3 + 2];
            row[x * 3 + 1] = in[x * 3 + 1];
            row[x * 3 + 2] = in[x * 3];
        }
    }
    return dib;
}

GlobalHandle ThresholdDib(HGLOBAL dib24, int threshold)
{
    if (!dib24)
        return {};
    GlobalLockGuard<BITMAPINFOHEADER> src(dib24);
    // Null, malformed, non-24-bit or top-down input gives an empty handle.
    if (!src || !DibIsWellFormed(src.get(), GlobalSize(dib24)) || src->biBitCount != 24 || src->biHeight <= 0)
        return {};
    const LONG w = src->biWidth, h = src->biHeight;
    const int dpi = static_cast<int>(std::lround(src->biXPelsPerMeter / 39.37007874015748));
    GlobalHandle out = allocDib(w, h, 1, dpi, 2);
    if (!out)
        return out;
    GlobalLockGuard<BITMAPINFOHEADER> dst(out.get());
    // The exact values are copied over, since the rounded dpi above could shift them slightly.
    dst->biXPelsPerMeter = src->biXPelsPerMeter;
    dst->biYPelsPerMeter = src->biYPelsPerMeter;
    auto* palette = reinterpret_cast<RGBQUAD*>(reinterpret_cast<BYTE*>(dst.get()) + sizeof(BITMAPINFOHEADER));
    // Index 0 is black and index 1 is white, so the zero-filled bits start black and only light
    // pixels are set.
    palette[0] = RGBQUAD{0, 0, 0, 0};
    palette[1] = RGBQUAD{0xFF, 0xFF, 0xFF, 0};
    const BYTE* in = DibBits(src.get());
    BYTE* outBits = DibBits(dst.get());
    const std::size_t inStride = DibRowBytes(w, 24), outStride = DibRowBytes(w, 1);
    const long limit = static_cast<long>(threshold) * 1000;
    for (LONG y = 0; y < h; ++y) {
        const BYTE* s = in + inStride * static_cast<std::size_t>(y);
        BYTE* d = outBits + outStride * static_cast<std::size_t>(y);
        for (LONG x = 0; x < w; ++x) {
            // The weights sum to 1000 over blue, green and red. Example: (B,G,R) = (100,200,50)
            // gives 143750, which is at least 128000 at threshold 128, so the pixel is white.
            const long lum = 114L * s[x * 3] + 587L * s[x * 3 + 1] + 299L * s[x * 3 + 2];
            if (lum >= limit)
                d[x >> 3] = static_cast<BYTE>(d[x >> 3] | (0x80 >> (x & 7)));
        }
    }
    return out;
}
