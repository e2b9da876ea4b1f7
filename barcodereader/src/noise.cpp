/*
 * Removes black runs shorter than a limit from the bit rows of an ink bitmap. It can first close
 * short white gaps by inverting each row, filtering it and inverting it back. NoiseReduction
 * filters rows in place when the direction mask has a vertical bit. Otherwise it filters columns,
 * by turning the bitmap a quarter, filtering its rows and turning it back.
 */
#include "noise.h"

#include "bitmap.h"
#include "params.h"

namespace stavik {

void RemoveShortRuns(std::uint8_t* row, std::size_t n, int limit)
{
    if (limit <= 0)
        return; // no run is shorter than that
    const std::size_t bits = n * 8;
    std::size_t x = 0;
    while (x < bits) {
        // Bits are read most significant first: pixel 10 is byte 1, mask 0x20.
        if (!((row[x >> 3] >> (7 - (x & 7))) & 1)) {
            ++x;
            continue;
        }
        const std::size_t start = x;
        while (x < bits && ((row[x >> 3] >> (7 - (x & 7))) & 1))
            ++x;
        // A run that reaches the last bit of the stride (x == bits) is kept whatever its length.
        if (x < bits && x - start < static_cast<std::size_t>(limit))
            for (std::size_t k = start; k < x; ++k)
                row[k >> 3] &= static_cast<std::uint8_t>(~(0x80 >> (k & 7)));
    }
}

void FilterRowRuns(InkBitmap& b, bool closeGaps, int limit)
{
    for (int r = 0; r < b.height; ++r) {
        std::uint8_t* row = b.Row(r);
        // Inverting turns short white gaps into short black runs, so the same filter closes them
        // before the black runs are filtered.
        if (closeGaps) {
            for (std::size_t k = 0; k < b.stride; ++k)
                row[k] = static_cast<std::uint8_t>(~row[k]);
            RemoveShortRuns(row, b.stride, limit);
            for (std::size_t k = 0; k < b.stride; ++k)
                row[k] = static_cast<std::uint8_t>(~row[k]);
        }
        RemoveShortRuns(row, b.stride, limit);
    }
}

bool NoiseReduction(InkBitmap& b, const Params& p)
{
    const bool closeGaps = p.closeGaps != 0;
    if (p.directions & (2 | 8)) {
        FilterRowRuns(b, closeGaps, p.noiseLimit);
        return true;
    }
    InkBitmap columns;
    if (!RotateQuarter(b, columns))
        return false;
    FilterRowRuns(columns, closeGaps, p.noiseLimit);
    InkBitmap back;
    if (!RotateQuarterBack(columns, back))
        return false;
    // b is replaced only after both turns succeed, so a failure leaves it untouched.
    b = std::move(back);
    return true;
}

} // namespace stavik
