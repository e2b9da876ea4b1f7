// Derived training samples for the hand-print styles that others do not
// teach: hollow (outline) letters made from solid ones, and narrow forms made
// by squeezing a glyph across while its pen keeps its width. They work on
// the cell bitmaps, before the engine's own normalisation, so the network
// learns them as recognition will see them.
#pragma once

#include <cstdint>
#include <vector>

#include "bitmap.h"
#include "rng.h"

namespace icrtrain {

// The letter drawn as its outline: the strokes thickened, then hollowed so
// that only a contour about one pen wide stays. Empty when the strokes are
// too thin to hollow in this cell.
Bitmap HollowGlyph(const Bitmap& cell, Rng& rng);

// The glyph squeezed across about its ink centre to factor (0..1) of its
// width, its upright strokes grown back to the pen width they had.
Bitmap SqueezeGlyph(const Bitmap& cell, double factor);

struct AugmentOptions {
    double hollow = 0;  // share of the samples that get a hollow copy
    double squeeze = 0; // share that get a narrowed copy (45 to 80 % of the width)
    std::uint64_t seed = 20261212;
    int threads = 1;
    bool any() const { return hollow > 0 || squeeze > 0; }
};

// Derived copies of samples, in sample order; from[k] is the index of the
// sample that copy k was made from. The same seed gives the same copies.
struct DerivedSamples {
    std::vector<LabelledImage> images;
    std::vector<std::size_t> from;
};
DerivedSamples DeriveSamples(const std::vector<LabelledImage>& samples, const AugmentOptions& options);

} // namespace icrtrain
