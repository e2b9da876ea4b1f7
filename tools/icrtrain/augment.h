// Derived training samples for the hand-print styles that others do not
// teach: hollow (outline) letters made from solid ones, narrow forms made by
// squeezing a glyph across while its pen keeps its width, and letters whose
// proportions are moved as another hand would draw them. They work on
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

// The glyph with its proportions changed as another hand would draw it: the
// ink box's middle moved up or down and left or right by up to strength of
// its size (a high or low waist, a wide or narrow left half), and its
// uprights bowed by up to half that, each drawn from rng. strength is at
// most 0.45.
Bitmap WarpGlyph(const Bitmap& cell, double strength, Rng& rng);

struct AugmentOptions {
    double hollow = 0;          // share of the samples that get a hollow copy
    double squeeze = 0;         // share that get a narrowed copy (45 to 80 % of the width)
    double warp = 0;            // share that get a copy of other proportions; above 1, copies per sample
    double warpStrength = 0.18; // see WarpGlyph
    std::uint64_t seed = 20261212;
    int threads = 1;
    bool any() const { return hollow > 0 || squeeze > 0 || warp > 0; }
};

// Derived copies of samples, in sample order; from[k] is the index of the
// sample that copy k was made from. The same seed gives the same copies.
struct DerivedSamples {
    std::vector<LabelledImage> images;
    std::vector<std::size_t> from;
};
DerivedSamples DeriveSamples(const std::vector<LabelledImage>& samples, const AugmentOptions& options);

} // namespace icrtrain
