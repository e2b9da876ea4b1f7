#include "icrengine/network.h"

#include <cmath>

#include "platform/numtext.h"

namespace icr {

std::vector<float> plusMinusOneVector(const std::uint8_t* entry)
{
    std::vector<float> v(BasisLength);
    for (int j = 0; j < BasisLength; ++j)
        v[static_cast<std::size_t>(j)] = entry[j] ? 1.0f : -1.0f;
    return v;
}

std::vector<float> klTransformSet8(const ImgSet& set, const KlBasis& kl)
{
    if (set.depth != 8)
        fatal("kl_transform_set8", "ImgSet entries must be depth 8");
    if (set.entw != 32 || set.enth != 32)
        fatal("kl_transform_set8", "ImgSet entries must be 32 X 32");
    const std::size_t n = static_cast<std::size_t>(kl.count);
    if (kl.basis.size() != n * BasisLength || kl.klmu.size() != n || kl.sume.size() != n)
        fatal("kl_transform_set8", "basis is not prepared");
    std::vector<float> features(static_cast<std::size_t>(set.entries) * n);
    for (int k = 0; k < set.entries; ++k) {
        float* v = features.data() + static_cast<std::size_t>(k) * n;
        for (std::size_t i = 0; i < n; ++i)
            v[i] = kl.sume[i];
        const std::uint8_t* e = set.entry(k);
        for (std::size_t j = 0; j < BasisLength; ++j)
            if (e[j]) {
                const float* row = kl.basis.data() + j * n;
                for (std::size_t i = 0; i < n; ++i)
                    v[i] += row[i];
            }
        for (std::size_t i = 0; i < n; ++i)
            v[i] -= kl.klmu[i];
    }
    return features;
}

void applyActivation(std::span<float> values, int code, const char* layer)
{
    switch (code) {
    case Sinusoid:
        for (float& x : values)
            x = static_cast<float>((std::sin(0.5 * x) + 1.0) * 0.5);
        break;
    case Sigmoid:
        for (float& x : values)
            x = x < -1000000.0f ? 0.0f : static_cast<float>(1.0 / (1.0 + std::exp(-static_cast<double>(x))));
        break;
    case Linear:
        for (float& x : values)
            x = 0.25f * x;
        break;
    default:
        fatal("runmlp", "unsupported " + std::string(layer) + " " + FormatInt(code) +
                            ".\nSupported codes are LINEAR (2), SIGMOID (1), and SINUSOID (0).");
    }
}

namespace {

// result[u] += sum over k of weights[u x len + k] x x[k], accumulated in double.
void addProducts(const float* weights, int units, std::span<const float> x, float* result)
{
    const std::size_t len = x.size();
    for (int u = 0; u < units; ++u) {
        const float* w = weights + static_cast<std::size_t>(u) * len;
        double dot = 0.0;
        for (std::size_t k = 0; k < len; ++k)
            dot += static_cast<double>(w[k]) * x[k];
        result[u] = static_cast<float>(result[u] + dot);
    }
}

} // namespace

int runMlp(const MlpWeights& net, std::span<const float> features, std::vector<float>& outputs)
{
    if (net.nhids > MaxHiddenUnits)
        fatal("runmlp", "nhids, " + FormatInt(net.nhids) + ", is > MAX_NHIDS, defined as 1000 in runmlp");
    if (net.nhids < 1 || net.nouts < 1 || static_cast<int>(features.size()) != net.ninps ||
        net.weights.size() != weightCount(net.ninps, net.nhids, net.nouts))
        fatal("runmlp", "network does not match its input");
    const float* w = net.weights.data();
    const std::size_t hiddenWeights = static_cast<std::size_t>(net.nhids) * static_cast<std::size_t>(net.ninps);
    const float* hiddenBias = w + hiddenWeights;
    const float* outWeights = hiddenBias + net.nhids;
    const float* outBias = outWeights + static_cast<std::size_t>(net.nouts) * static_cast<std::size_t>(net.nhids);

    float hidden[MaxHiddenUnits];
    std::copy(hiddenBias, hiddenBias + net.nhids, hidden);
    addProducts(w, net.nhids, features, hidden);
    applyActivation(std::span(hidden, static_cast<std::size_t>(net.nhids)), net.acfuncHids, "acfunc_hids_code");

    outputs.assign(outBias, outBias + net.nouts);
    addProducts(outWeights, net.nouts, std::span<const float>(hidden, static_cast<std::size_t>(net.nhids)), outputs.data());
    applyActivation(outputs, net.acfuncOuts, "acfunc_outs_code");

    int winner = 0;
    for (int o = 1; o < net.nouts; ++o)
        if (outputs[static_cast<std::size_t>(o)] > outputs[static_cast<std::size_t>(winner)])
            winner = o;
    return winner;
}

void mlpClassify(const MlpWeights& net, std::span<const float> features, int count, std::vector<int>& classes,
                 std::vector<float>& confidences)
{
    classes.clear();
    confidences.clear();
    const std::size_t n = static_cast<std::size_t>(net.ninps);
    if (count < 0 || features.size() != n * static_cast<std::size_t>(count))
        fatal("mlpclassify", "feature rows do not match the network's inputs");
    std::vector<float> outputs;
    for (int k = 0; k < count; ++k) {
        const int c = runMlp(net, features.subspan(static_cast<std::size_t>(k) * n, n), outputs);
        classes.push_back(c);
        confidences.push_back(outputs[static_cast<std::size_t>(c)]);
    }
}

} // namespace icr
