// Reading the colours of an uncompressed DIB pixel by pixel, for the device
// contexts that draw DIBs themselves. Internal to the device-context layer.
#pragma once

#include <cstddef>

#include "platform/dib.h"
#include "platform/win32types.h"

struct DibReader {
    const BITMAPINFOHEADER* info;
    const BYTE* bits;
    const RGBQUAD* colours;
    DWORD colourCount;
    std::size_t stride;
    LONG rows;

    // Over a header whose colour table follows it and the pixel rows.
    DibReader(const BITMAPINFOHEADER* header, const void* pixels) noexcept
        : info(header),
          bits(static_cast<const BYTE*>(pixels)),
          colours(reinterpret_cast<const RGBQUAD*>(reinterpret_cast<const BYTE*>(header) + header->biSize)),
          colourCount(header->biClrUsed ? header->biClrUsed
                                        : (header->biBitCount <= 8 ? (1u << header->biBitCount) : 0u)),
          stride(DibRowBytes(header->biWidth, header->biBitCount)),
          rows(header->biHeight < 0 ? -header->biHeight : header->biHeight)
    {
    }

    // Row topDownRow counted from the top of the picture.
    const BYTE* Row(LONG topDownRow) const noexcept
    {
        const LONG stored = info->biHeight < 0 ? topDownRow : rows - 1 - topDownRow;
        return bits + stride * static_cast<std::size_t>(stored);
    }

    // Red, green and blue of pixel x of a row into rgb[0..2].
    void Pixel(const BYTE* row, LONG x, BYTE* rgb) const noexcept
    {
        unsigned index = 0;
        switch (info->biBitCount) {
        case 1: index = (row[x >> 3] >> (7 - (x & 7))) & 1; break;
        case 4: index = (row[x >> 1] >> ((x & 1) ? 0 : 4)) & 0xF; break;
        case 8: index = row[x]; break;
        case 24: rgb[0] = row[x * 3 + 2]; rgb[1] = row[x * 3 + 1]; rgb[2] = row[x * 3]; return;
        case 32: rgb[0] = row[x * 4 + 2]; rgb[1] = row[x * 4 + 1]; rgb[2] = row[x * 4]; return;
        default: break;
        }
        if (index < colourCount) {
            rgb[0] = colours[index].rgbRed;
            rgb[1] = colours[index].rgbGreen;
            rgb[2] = colours[index].rgbBlue;
        } else {
            rgb[0] = rgb[1] = rgb[2] = 0;
        }
    }
};
