// The feature basis: principal components of normalised 32 x 32 character
// images taken as vectors of -1 (background) and +1 (ink), with the mean in
// that same domain. The engine projects a character as v . (s - mean).
#pragma once

#include <cstdint>
#include <vector>

namespace icrtrain {

constexpr int kPixels = 32 * 32;

struct FeatureBasis {
    int length = 0;               // pixels per image, kPixels for the engine
    int count = 0;                // basis vectors kept
    std::vector<float> mean;      // length, mean of the +-1 pixels
    std::vector<float> deviation; // length, their standard deviation
    std::vector<float> vectors;   // count x length, unit length, by falling variance
    std::vector<double> variance; // count, the variance along each vector
};

// images holds n x length bytes, 0 or 1. Exact co-occurrence counts make the
// result independent of the thread count.
FeatureBasis ComputeFeatureBasis(const std::vector<std::uint8_t>& images, int length, int count, int threads);

// out[i] = vectors[i] . (2 x - 1 - mean) for the length bytes of image.
void ProjectImage(const FeatureBasis& basis, const std::uint8_t* image, float* out);

} // namespace icrtrain
