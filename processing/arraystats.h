// Small statistics over int arrays that the classifier features take of
// their line measures.
#pragma once

#include <span>

namespace processing {

// Mean of the elements at positions n/3 to 2n/3 - 1 (integer division): the
// middle third of an array the caller has sorted. 0 when that range is empty.
double TrimmedMean(std::span<const int> sorted) noexcept;

// Number of elements at least threshold.
int CountAtLeast(std::span<const int> values, double threshold) noexcept;

} // namespace processing
