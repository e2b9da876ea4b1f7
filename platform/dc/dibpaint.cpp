#include "platform/dc/dibpaint.h"

#include <cmath>
#include <vector>

#include "platform/dib.h"
#include "platform/dibunpack.h"

BOOL CreateDibPalette(HGLOBAL dib, CPalette& palette)
{
    if (!dib)
        return FALSE;
    GlobalLockGuard<BITMAPINFOHEADER> lock(dib);
    if (!lock)
        return FALSE;
    const BITMAPINFOHEADER* h = lock.get();
    const std::size_t blockSize = GlobalSize(dib);
    const bool core = h->biSize == sizeof(BITMAPCOREHEADER);
    if (blockSize < sizeof(BITMAPCOREHEADER) || (!core && blockSize < sizeof(BITMAPINFOHEADER)))
        return FALSE;

    DWORD colours;
    WORD bits;
    if (core) {
        bits = reinterpret_cast<const BITMAPCOREHEADER*>(h)->bcBitCount;
        colours = 0;
    } else {
        bits = h->biBitCount;
        colours = static_cast<WORD>(h->biClrUsed);
        if (h->biClrUsed != 0 && colours == 0)
            return FALSE;
    }
    if (colours == 0) {
        switch (bits) {
        case 1: colours = 2; break;
        case 4: colours = 16; break;
        case 8: colours = 256; break;
        default: return FALSE; // true-colour pictures have no palette
        }
    }
    if (colours > 256)
        return FALSE;
    const std::size_t entrySize = core ? 3 : 4;
    const std::size_t tableStart = core ? sizeof(BITMAPCOREHEADER) : h->biSize;
    if (tableStart > blockSize || (blockSize - tableStart) / entrySize < colours)
        return FALSE;

    const BYTE* table = reinterpret_cast<const BYTE*>(h) + tableStart;
    std::vector<PALETTEENTRY> entries(colours);
    for (DWORD i = 0; i < colours; ++i) {
        const BYTE* e = table + i * entrySize; // blue, green, red
        entries[i] = PALETTEENTRY{e[2], e[1], e[0], 0};
    }
    return palette.CreatePalette(entries);
}

namespace {

int paintPlainDib(CDC& dc, const RECT& dest, HGLOBAL dib, const RECT& source, const CPalette* palette)
{
    GlobalLockGuard<BITMAPINFOHEADER> lock(dib);
    if (!lock || !DibIsWellFormed(lock.get(), GlobalSize(dib)))
        return 0;
    const BITMAPINFOHEADER* h = lock.get();
    const BYTE* pixels = DibBits(h);

    CPalette previous;
    if (palette)
        previous = dc.SelectPalette(*palette, TRUE);
    dc.SetStretchBltMode(COLORONCOLOR);

    // Copied without stretching only when the destination covers exactly as
    // many device pixels as the source has; in any other mapping the picture
    // is stretched to the destination's logical size.
    const RECT device = dc.LPtoDP(dest);
    const LONG rows = h->biHeight < 0 ? -h->biHeight : h->biHeight;
    // The source's lower-left row, counted from the bottom of a bottom-up picture.
    const LONG srcY = h->biHeight < 0 ? source.top : h->biHeight - source.bottom;
    int result;
    if (device.Width() == source.Width() && device.Height() == source.Height()) {
        result = dc.SetDIBitsToDevice(dest.left, dest.top, static_cast<DWORD>(source.Width()),
                                      static_cast<DWORD>(source.Height()), source.left,
                                      srcY, 0, static_cast<UINT>(rows), pixels, h,
                                      DIB_RGB_COLORS);
    } else {
        result = dc.StretchDIBits(dest.left, dest.top, dest.Width(), dest.Height(), source.left,
                                  srcY, source.Width(), source.Height(), pixels, h,
                                  DIB_RGB_COLORS, SRCCOPY);
    }
    if (palette)
        dc.SelectPalette(previous, TRUE);
    return result;
}

} // namespace

int PaintDib(CDC& dc, const RECT& dest, HGLOBAL dib, const RECT& source, const CPalette* palette)
{
    if (!dib)
        return 0;
    bool packed = false;
    {
        GlobalLockGuard<BITMAPINFOHEADER> lock(dib);
        packed = DibNeedsUnpacking(lock.get(), GlobalSize(dib));
    }
    if (!packed)
        return paintPlainDib(dc, dest, dib, source, palette);
    // Run-length, bit-field and 16-bit pictures are painted from plain rows
    // made for this call; the block itself stays as it was given.
    const GlobalHandle plain(UnpackDib(dib));
    return plain ? paintPlainDib(dc, dest, plain.get(), source, palette) : 0;
}
