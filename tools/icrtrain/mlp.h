// A one-hidden-layer perceptron with sigmoid hidden units and sigmoid
// outputs trained on 0/1 targets (cross-entropy per output), so that the
// winning output reads as a confidence between 0 and 1.
#pragma once

#include <Eigen/Dense>

#include <cstdint>
#include <functional>
#include <vector>

namespace icrtrain {

struct Mlp {
    int ninps = 0, nhids = 0, nouts = 0;
    std::vector<float> hiddenWeights; // nhids x ninps, unit by unit
    std::vector<float> hiddenBias;    // nhids
    std::vector<float> outputWeights; // nouts x nhids, unit by unit
    std::vector<float> outputBias;    // nouts

    // The outputs for one input vector (nouts values).
    void run(const float* x, float* outputs) const;
    // Index of the first greatest output; its value in *confidence.
    int classify(const float* x, float* confidence) const;
};

struct MlpOptions {
    int hidden = 160;
    int epochs = 40;
    int batch = 64;
    double rate = 0.2;      // at the start; falls along a half cosine to 0
    double momentum = 0.9;
    double decay = 1e-4;    // L2 weight decay, scaled by the rate
    std::uint64_t seed = 1;
};

// inputs: one sample per column. Inputs are standardised for training and
// the scaling folded back into the first layer, so the result takes the
// features as they come. progress(epoch, mean loss) after every epoch.
Mlp TrainMlp(const Eigen::MatrixXf& inputs, const std::vector<int>& labels, int classes,
             const MlpOptions& options, const std::function<void(int, double)>& progress = {});

} // namespace icrtrain
