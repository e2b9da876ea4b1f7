// Training one character set of the hand-print engine from labelled cell
// images: each sample goes through the engine's own steps to its normalised
// 32 x 32 image, the feature basis is taken over those images and the
// network trained on their projections.
#pragma once

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

#include "bitmap.h"
#include "mlp.h"
#include "pca.h"
#include "platform/globalmem.h"

namespace icrtrain {

struct CharSetSpec {
    std::string name;    // file names: name.evt, name.set, name.wts
    int mode;            // the engine mode word of a one-character cell
    std::string classes; // class labels in output order
    bool foldCase;       // letters of either case train their upper-case class
};

// digit, lower, upper or mixed; null for any other name.
const CharSetSpec* FindCharSet(const std::string& name);

// The output a sample of this label trains; -1 for a label outside the set.
int ClassOf(const CharSetSpec& spec, char label);

// Turns a cell DIB into the normalised, slant-corrected 32 x 32 image
// (kPixels bytes, 1 ink) exactly as recognition does; false when recognition
// would find no character in the cell.
using Normaliser = std::function<bool(HGLOBAL cell, int mode, std::uint8_t* image)>;

struct TrainOptions {
    int features = 80;
    MlpOptions mlp;
    int threads = 4;
    std::size_t basisSamples = 120000; // at most this many images for the basis
    int validationEvery = 20;          // every n-th sample is kept for validation
    int dpi = 300;                     // resolution written into the cell DIBs
};

struct TrainedSet {
    FeatureBasis basis;
    Mlp net;
    std::string classes;
    double validationAccuracy = 0;   // percent
    double validationLevel3Share = 0;
    double validationLevel3Accuracy = 0;
};

// Samples as the network sees them: each cell normalised to 32 x 32 and its
// class; cells read as blank and labels outside the set are left out.
struct NormalisedSamples {
    std::vector<std::uint8_t> images; // kPixels bytes per sample
    std::vector<int> labels;          // class index per sample
    std::vector<std::size_t> source;  // index of each sample in the input
    std::size_t size() const { return labels.size(); }
    const std::uint8_t* image(std::size_t i) const { return images.data() + i * kPixels; }
};
NormalisedSamples NormaliseSamples(const CharSetSpec& spec, const std::vector<LabelledImage>& samples,
                                   const Normaliser& normalise, const TrainOptions& options, std::ostream& log);

// Trains on the chosen samples (all when use is empty).
TrainedSet TrainNormalised(const CharSetSpec& spec, const NormalisedSamples& samples,
                           const std::vector<std::size_t>& use, const TrainOptions& options, std::ostream& log);

// Both steps.
TrainedSet TrainCharSet(const CharSetSpec& spec, const std::vector<LabelledImage>& samples,
                        const Normaliser& normalise, const TrainOptions& options, std::ostream& log);

// The class the trained set gives a normalised image, and its confidence.
int ClassifyNormalised(const TrainedSet& set, const std::uint8_t* image, float* confidence);

} // namespace icrtrain
