/*
 * Wraps a locked 8-bit DIB block as a CellImage, measures its ink, and allocates blank images
 * shaped after a model. A CellImage holds the lock for its whole lifetime. It fills its pointers
 * and sizes only once the header passes the checks, so Header, Colours and the pixel accessors
 * need Valid() first. MeasureInk and NewCellImage both read through that view.
 */
#include "processing/cellimage.h"

#include <algorithm>
#include <cstring>

#include "platform/dib.h"

namespace processing {

CellImage::CellImage(HGLOBAL dib) noexcept : m_lock(dib)
{
    BITMAPINFOHEADER* head = m_lock.get();
    // A top-down, non-8-bit or malformed block stays invalid with zero width and height, so loops
    // over Width() and Height() do nothing.
    if (!head || head->biBitCount != 8 || head->biHeight <= 0 || !DibIsWellFormed(head, GlobalSize(dib)))
        return;
    m_head = head;
    m_bits = DibBits(head);
    m_width = head->biWidth;
    m_height = head->biHeight;
    m_stride = DibRowBytes(m_width, 8);
}

const RGBQUAD* CellImage::Colours() const noexcept
{
    return reinterpret_cast<const RGBQUAD*>(reinterpret_cast<const BYTE*>(m_head) + m_head->biSize);
}

InkBox MeasureInk(const CellImage& image)
{
    InkBox box;
    box.minX = image.Width() - 1;
    box.minY = image.Height() - 1;
    for (long row = 0; row < image.Height(); ++row) {
        // Runs restart on each row, so an upright stroke crossing five rows counts five runs.
        bool inRun = false;
        for (long col = 0; col < image.Width(); ++col) {
            const bool ink = image.Ink(col, row);
            if (ink) {
                ++box.count;
                if (!inRun)
                    ++box.runs;
                box.minX = std::min(box.minX, col);
                box.maxX = std::max(box.maxX, col);
                box.minY = std::min(box.minY, row);
                box.maxY = std::max(box.maxY, row);
            }
            inRun = ink;
        }
    }
    return box;
}

HGLOBAL NewCellImage(const CellImage& model, long w, long h, BYTE fill)
{
    w = std::max(w, 1L);
    h = std::max(h, 1L);
    const std::size_t stride = DibRowBytes(w, 8);
    const std::size_t size = sizeof(BITMAPINFOHEADER) + 2 * sizeof(RGBQUAD) + stride * static_cast<std::size_t>(h);
    GlobalHandle block(GlobalAlloc(GHND, size));
    GlobalLockGuard<BYTE> out(block.get());
    if (!out)
        return nullptr;
    BITMAPINFOHEADER head = model.Header();
    head.biSize = sizeof(BITMAPINFOHEADER);
    head.biWidth = w;
    head.biHeight = h;
    head.biSizeImage = static_cast<DWORD>(stride * static_cast<std::size_t>(h));
    head.biClrUsed = 2;
    std::memcpy(out.get(), &head, sizeof head);
    RGBQUAD colours[2] = {RGBQUAD{0, 0, 0, 0}, RGBQUAD{255, 255, 255, 0}};
    // The model's own colours are copied only when its table holds two entries or the count is 0;
    // any other count gets black and white.
    if (model.Header().biClrUsed == 2 || model.Header().biClrUsed == 0)
        std::memcpy(colours, model.Colours(), sizeof colours);
    std::memcpy(out.get() + sizeof head, colours, sizeof colours);
    std::memset(out.get() + sizeof head + sizeof colours, fill, stride * static_cast<std::size_t>(h));
    // Ownership of the block passes to the caller only here.
    return block.release();
}

} // namespace processing
