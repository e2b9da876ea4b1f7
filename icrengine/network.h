// Feature transform onto a character set's basis and its multi-layer
// perceptron classifier.
#pragma once

#include <span>
#include <vector>

#include "icrengine/datafiles.h"
#include "icrengine/support.h"

namespace icr {

// The 1024 pixels of a 32 x 32 entry as -1 (background) and +1 (ink): the
// vectors a basis is built on.
std::vector<float> plusMinusOneVector(const std::uint8_t* entry);

// One row of kl.count features per entry of a set of 32 x 32 entries.
std::vector<float> klTransformSet8(const ImgSet& set, const KlBasis& kl);

// Applies an activation function in place.
void applyActivation(std::span<float> values, int code, const char* layer);

// Runs the network on one feature vector; fills the outputs (nouts values)
// and returns the first output with the greatest value. packed is
// packMlp(net); the form without it packs the network for this call.
int runMlp(const MlpWeights& net, const PackedMlp& packed, std::span<const float> features,
           std::vector<float>& outputs);
int runMlp(const MlpWeights& net, std::span<const float> features, std::vector<float>& outputs);

// Class index and confidence (the winner's output) of each feature row.
void mlpClassify(const MlpWeights& net, const PackedMlp& packed, std::span<const float> features, int count,
                 std::vector<int>& classes, std::vector<float>& confidences);
void mlpClassify(const MlpWeights& net, std::span<const float> features, int count, std::vector<int>& classes,
                 std::vector<float>& confidences);

} // namespace icr
