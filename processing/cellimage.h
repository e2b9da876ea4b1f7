// Cell and character images as the field pipeline handles them: 8-bit packed
// DIBs in movable global memory, one byte per pixel, 0 ink and 1 white, rows
// bottom-up (stored row 0 is the bottom of the image), with a two-entry
// colour table.
#pragma once

#include "platform/globalmem.h"
#include "platform/win32types.h"

namespace processing {

// A locked view of an 8-bit image. Not Valid() for a null handle or a block
// that is not a well-formed bottom-up 8-bit DIB; such an image has no pixels.
class CellImage {
public:
    explicit CellImage(HGLOBAL dib) noexcept;
    CellImage(const CellImage&) = delete;
    CellImage& operator=(const CellImage&) = delete;

    bool Valid() const noexcept { return m_head != nullptr; }
    long Width() const noexcept { return m_width; }
    long Height() const noexcept { return m_height; }
    // Stored row (0 = bottom), Width() bytes.
    BYTE* Row(long row) const noexcept { return m_bits + static_cast<std::size_t>(row) * m_stride; }
    bool Ink(long col, long row) const noexcept { return Row(row)[col] == 0; }
    const BITMAPINFOHEADER& Header() const noexcept { return *m_head; }
    // The two colours that follow the header.
    const RGBQUAD* Colours() const noexcept;

private:
    GlobalLockGuard<BITMAPINFOHEADER> m_lock;
    BITMAPINFOHEADER* m_head = nullptr;
    BYTE* m_bits = nullptr;
    long m_width = 0, m_height = 0;
    std::size_t m_stride = 0;
};

// Ink count, ink box and horizontal runs of ink of an image, in stored rows.
// The box starts inverted (minima at the far side, maxima 0), so an image
// without ink has maxY 0. count / runs is the mean width of the strokes
// across.
struct InkBox {
    long count = 0;
    long runs = 0;
    long minX = 0, maxX = 0, minY = 0, maxY = 0;
};
InkBox MeasureInk(const CellImage& image);

// A new w x h 8-bit image (w and h at least 1) with every pixel set to fill;
// its header copies the model's fields other than the size, and its colour
// table the model's two colours. Null when out of memory.
HGLOBAL NewCellImage(const CellImage& model, long w, long h, BYTE fill);

} // namespace processing
