/*
 * Turns normalised 32 × 32 characters into basis features and runs them through a two-layer
 * perceptron. klTransformSet8 uses the prepared basis from prepareBasis. runMlp evaluates one
 * feature row with the blocked layout from packMlp, and returns the index of the strongest output.
 * mlpClassify repeats runMlp over rows, reusing one output buffer. The unpacked overloads pack the
 * network on each call before evaluating.
 */
#include "icrengine/network.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/numtext.h"

namespace icr {

// Several instruction sets for the hot loops, chosen when the library loads.
// Every choice gives the same results: the adds are element by element in
// the same order, and a float product is exact in double, fused or not.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define ICR_HOT_LOOP __attribute__((target_clones("avx512f", "avx2", "default")))
#else
#define ICR_HOT_LOOP
#endif

namespace {

using Block = double __attribute__((vector_size(PackedBlock * sizeof(double))));
using BlockF = float __attribute__((vector_size(PackedBlock * sizeof(float))));

// result[u] += sum over k of w(u, k) x x[k], the sum taken in double in
// order of k, PackedBlock units at a time.
ICR_HOT_LOOP
void addProducts(const PackedLayer& layer, const float* x, float* result)
{
    // In blocks[], each block holds len rows of PackedBlock lanes, so a block starts at first ×
    // len.
    const std::size_t len = static_cast<std::size_t>(layer.inputs);
    for (int first = 0; first < layer.units; first += PackedBlock) {
        const float* w = layer.blocks.data() + static_cast<std::size_t>(first) * len;
        Block dot = {};
        for (std::size_t k = 0; k < len; ++k) {
            BlockF wk;
            // memcpy loads a block of lanes without depending on the vector type's alignment.
            std::memcpy(&wk, w + k * PackedBlock, sizeof wk);
            // Each lane keeps its own double sum over k in order. Zero padding lanes add nothing.
            dot += __builtin_convertvector(wk, Block) * static_cast<double>(x[k]);
        }
        const int n = std::min(PackedBlock, layer.units - first);
        // Only real units are written, so the padding lanes of the last partial block are
        // discarded. The bias already in result is added in double, and the total is rounded to
        // float once.
        for (int j = 0; j < n; ++j)
            result[first + j] = static_cast<float>(result[first + j] + dot[j]);
    }
}

ICR_HOT_LOOP
void addRow(float* v, const float* row, std::size_t n)
{
    // Additions are done in float, element by element.
    for (std::size_t i = 0; i < n; ++i)
        v[i] += row[i];
}

} // namespace


std::vector<float> plusMinusOneVector(const std::uint8_t* entry)
{
    std::vector<float> v(BasisLength);
    // Ink becomes +1 and background −1. klTransformSet8 computes that vector's projection minus
    // the mean without building it.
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
    // These sizes are the ones prepareBasis produces. Any other shape would make the row reads
    // below run out of range.
    if (kl.basis.size() != n * BasisLength || kl.klmu.size() != n || kl.sume.size() != n)
        fatal("kl_transform_set8", "basis is not prepared");
    std::vector<float> features(static_cast<std::size_t>(set.entries) * n);
    for (int k = 0; k < set.entries; ++k) {
        float* v = features.data() + static_cast<std::size_t>(k) * n;
        // The sum gives −Σv + 2·Σ over ink of v − mean·v, which equals Σ (±1 − mean) · v. For
        // example, one component with v = 0.5, mean 0.2 and an ink pixel gives −0.5 + 1.0 − 0.1 =
        // 0.4, which is (1 − 0.2) · 0.5.
        for (std::size_t i = 0; i < n; ++i)
            v[i] = kl.sume[i];
        const std::uint8_t* e = set.entry(k);
        // Only ink pixels cost work, one contiguous row of n additions each.
        for (std::size_t j = 0; j < BasisLength; ++j)
            if (e[j])
                addRow(v, kl.basis.data() + j * n, n);
        for (std::size_t i = 0; i < n; ++i)
            v[i] -= kl.klmu[i];
    }
    return features;
}

void applyActivation(std::span<float> values, int code, const char* layer)
{
    switch (code) {
    case Sinusoid:
        // The output always lies in [0, 1]. For example, x = 0 gives 0.5.
        for (float& x : values)
            x = static_cast<float>((std::sin(0.5 * x) + 1.0) * 0.5);
        break;
    case Sigmoid:
        // The sum is taken in double and gives 0.5 at x = 0. Inputs below −1e6 map straight to 0.
        for (float& x : values)
            x = x < -1000000.0f ? 0.0f : static_cast<float>(1.0 / (1.0 + std::exp(-static_cast<double>(x))));
        break;
    case Linear:
        // The linear code scales by a quarter and applies no clamping.
        for (float& x : values)
            x = 0.25f * x;
        break;
    // Any code other than 0, 1 or 2 is fatal. The layer name only labels the message.
    default:
        fatal("runmlp", "unsupported " + std::string(layer) + " " + FormatInt(code) +
                            ".\nSupported codes are LINEAR (2), SIGMOID (1), and SINUSOID (0).");
    }
}

int runMlp(const MlpWeights& net, const PackedMlp& packed, std::span<const float> features, std::vector<float>& outputs)
{
    // hidden is a fixed stack array of MaxHiddenUnits floats, so this bound must hold before it is
    // filled.
    if (net.nhids > MaxHiddenUnits)
        fatal("runmlp", "nhids, " + FormatInt(net.nhids) + ", is > MAX_NHIDS, defined as 1000 in runmlp");
    if (net.nhids < 1 || net.nouts < 1 || static_cast<int>(features.size()) != net.ninps ||
        net.weights.size() != weightCount(net.ninps, net.nhids, net.nouts))
        fatal("runmlp", "network does not match its input");
    if (packed.hidden.units != net.nhids || packed.hidden.inputs != net.ninps || packed.output.units != net.nouts ||
        packed.output.inputs != net.nhids)
        fatal("runmlp", "packed network does not match its weights");
    // Bias pointers follow the weightCount layout. Packed blocks hold only the weights.
    const float* w = net.weights.data();
    const std::size_t hiddenWeights = static_cast<std::size_t>(net.nhids) * static_cast<std::size_t>(net.ninps);
    const float* hiddenBias = w + hiddenWeights;
    const float* outBias = hiddenBias + net.nhids + static_cast<std::size_t>(net.nouts) * static_cast<std::size_t>(net.nhids);

    float hidden[MaxHiddenUnits];
    std::copy(hiddenBias, hiddenBias + net.nhids, hidden);
    addProducts(packed.hidden, features.data(), hidden);
    applyActivation(std::span(hidden, static_cast<std::size_t>(net.nhids)), net.acfuncHids, "acfunc_hids_code");

    // outputs is resized to nouts and starts from the output biases.
    outputs.assign(outBias, outBias + net.nouts);
    addProducts(packed.output, hidden, outputs.data());
    applyActivation(outputs, net.acfuncOuts, "acfunc_outs_code");

    // Ties go to the lower index, because only a strictly larger output replaces the winner.
    int winner = 0;
    for (int o = 1; o < net.nouts; ++o)
        if (outputs[static_cast<std::size_t>(o)] > outputs[static_cast<std::size_t>(winner)])
            winner = o;
    return winner;
}

int runMlp(const MlpWeights& net, std::span<const float> features, std::vector<float>& outputs)
{
    if (net.nhids > MaxHiddenUnits)
        fatal("runmlp", "nhids, " + FormatInt(net.nhids) + ", is > MAX_NHIDS, defined as 1000 in runmlp");
    // The network is packed on every call. The packed overload lets a caller pack once for many
    // rows.
    return runMlp(net, packMlp(net), features, outputs);
}

void mlpClassify(const MlpWeights& net, const PackedMlp& packed, std::span<const float> features, int count,
                 std::vector<int>& classes, std::vector<float>& confidences)
{
    classes.clear();
    confidences.clear();
    // features holds count rows of ninps values each, one after another. A count of 0 needs an
    // empty span and yields empty results.
    const std::size_t n = static_cast<std::size_t>(net.ninps);
    if (count < 0 || features.size() != n * static_cast<std::size_t>(count))
        fatal("mlpclassify", "feature rows do not match the network's inputs");
    std::vector<float> outputs;
    for (int k = 0; k < count; ++k) {
        // The confidence is the winner's activated output, for example 0.5 for a sigmoid input of
        // 0. The outputs buffer is reused from row to row.
        const int c = runMlp(net, packed, features.subspan(static_cast<std::size_t>(k) * n, n), outputs);
        classes.push_back(c);
        confidences.push_back(outputs[static_cast<std::size_t>(c)]);
    }
}

void mlpClassify(const MlpWeights& net, std::span<const float> features, int count, std::vector<int>& classes,
                 std::vector<float>& confidences)
{
    if (net.nhids > MaxHiddenUnits)
        fatal("runmlp", "nhids, " + FormatInt(net.nhids) + ", is > MAX_NHIDS, defined as 1000 in runmlp");
    // Packing happens once here and then covers every row.
    mlpClassify(net, packMlp(net), features, count, classes, confidences);
}

} // namespace icr
