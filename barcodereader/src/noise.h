// The run-length noise filter: black runs shorter than a limit are removed
// along the bars, across the direction of the scan passes that follow.
#pragma once

#include <cstddef>
#include <cstdint>

namespace stavik {

struct InkBitmap;
struct Params;

// Clears every black run shorter than `limit` pixels that ends at a white
// pixel in the n x 8 bits of row (most significant bit first); a run that
// reaches the end of the row stays.
void RemoveShortRuns(std::uint8_t* row, std::size_t n, int limit);

// Filters every row of b; with closeGaps first closes white gaps shorter
// than the limit.
void FilterRowRuns(InkBitmap& b, bool closeGaps, int limit);

// Runs the filter along the bars: along rows when the direction mask has a
// vertical direction, else along columns. False when memory runs out (the
// bitmap is then unchanged).
bool NoiseReduction(InkBitmap& b, const Params& params);

} // namespace stavik
