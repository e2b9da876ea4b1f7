/*
 * Two stateless statistics over int spans, independent of each other.
 */
#include "processing/arraystats.h"

namespace processing {

double TrimmedMean(std::span<const int> sorted) noexcept
{
    const std::size_t n = sorted.size();
    // For n = 7, first is 2 and end is 4, so sorted[2] and sorted[3] are averaged; for n = 1 the
    // range is empty.
    const std::size_t first = n / 3, end = 2 * n / 3;
    if (first >= end)
        return 0;
    double sum = 0;
    for (std::size_t i = first; i < end; ++i)
        sum += sorted[i];
    return sum / static_cast<double>(end - first);
}

int CountAtLeast(std::span<const int> values, double threshold) noexcept
{
    int n = 0;
    for (const int v : values)
        n += static_cast<double>(v) >= threshold;
    return n;
}

} // namespace processing
