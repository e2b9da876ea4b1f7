/*
 * Tests the network and feature stages against values worked out independently. It covers a
 * forward pass through a two-layer perceptron, its linear, tie and error cases, the packed form's
 * sums against plain per-unit dot products, and the basis projection of 32 x 32 entries. The flat
 * weights run hidden weights unit by unit, then hidden biases, then output weights, then output
 * biases, which is how the reference in the packed test reads them.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "fixtures.h"
#include "icrengine/network.h"

using namespace icr;
using namespace fixtures;

namespace {

// Two inputs, two hidden units and three outputs: 4 hidden weights, 2 hidden biases, 6 output
// weights and 3 output biases make the 15 values below.
MlpWeights smallNet()
{
    MlpWeights w;
    w.ninps = 2;
    w.nhids = 2;
    w.nouts = 3;
    w.acfuncHids = Sinusoid;
    w.acfuncOuts = Sigmoid;
    w.weights = {1, 2, -1, 0.5f, 0.1f, -0.2f, 1, 1, 2, -1, -1, 3, 0, 0.5f, -0.5f};
    return w;
}

} // namespace

TEST(Network, ForwardPassMatchesIndependentValues)
{
    std::vector<float> out;
    const std::vector<float> x{0.5f, -1.0f};
    const int winner = runMlp(smallNet(), x, out);
    // Worked out separately: hidden sin-activations of -1.4 and -1.2, then sigmoids.
    ASSERT_EQ(out.size(), 3u);
    EXPECT_NEAR(out[0], 0.597622821912306, 1e-6);
    EXPECT_NEAR(out[1], 0.6543246396475131, 1e-6);
    EXPECT_NEAR(out[2], 0.4937866032462163, 1e-6);
    EXPECT_EQ(winner, 1);

    std::vector<int> classes;
    std::vector<float> conf;
    // Given the same input followed by a second of zeros, the first result must agree with runMlp:
    // winner 1, with that output as its confidence.
    mlpClassify(smallNet(), std::vector<float>{0.5f, -1.0f, 0.0f, 0.0f}, 2, classes, conf);
    EXPECT_EQ(classes[0], 1);
    EXPECT_FLOAT_EQ(conf[0], out[1]);
}

TEST(Network, LinearLayersTiesAndLimits)
{
    MlpWeights w = smallNet();
    w.acfuncHids = Linear;
    w.acfuncOuts = Linear;
    // The hidden layer is the identity. Outputs 0 and 1 both copy hidden unit 0, output 2 copies
    // hidden unit 1, and every bias is zero.
    w.weights = {1, 0, 0, 1, 0, 0, 1, 0, 1, 0, 0, 1, 0, 0, 0};   // outputs 0 and 1 equal
    std::vector<float> out;
    // Each linear layer scales by a quarter here: (4, 8) becomes hidden (1, 2) and outputs (0.25,
    // 0.25, 0.5), so output 2 wins; (4, 0) gives (0.25, 0.25, 0).
    EXPECT_EQ(runMlp(w, std::vector<float>{4.0f, 8.0f}, out), 2);
    EXPECT_FLOAT_EQ(out[0], 0.25f);   // 0.25 x (0.25 x 4)
    EXPECT_FLOAT_EQ(out[2], 0.5f);
    EXPECT_EQ(runMlp(w, std::vector<float>{4.0f, 0.0f}, out), 0);   // tie: the lower index wins

    // Code 7 is not among the supported ones, so the pass throws with the text below.
    w.acfuncOuts = 7;
    try {
        runMlp(w, std::vector<float>{1.0f, 1.0f}, out);
        FAIL();
    } catch (const EngineError& e) {
        EXPECT_STREQ(e.what(), "ERROR: runmlp: unsupported acfunc_outs_code 7.\n"
                               "Supported codes are LINEAR (2), SIGMOID (1), and SINUSOID (0).");
    }
    w = smallNet();
    // A hidden layer of 1001 units and an input shorter than ninps are both refused with
    // EngineError.
    w.nhids = 1001;
    EXPECT_THROW(runMlp(w, std::vector<float>{1.0f, 1.0f}, out), EngineError);
    EXPECT_THROW(runMlp(smallNet(), std::vector<float>{1.0f}, out), EngineError);
}

TEST(Network, PackedProductsGiveExactlyTheUnitByUnitSums)
{
    // Sizes that leave part of the last block of eight empty, and weights of
    // mixed magnitudes so that a different order of the adds would show.
    for (const auto [ninps, nhids, nouts] : {std::array{37, 13, 5}, std::array{120, 500, 26}, std::array{1, 1, 2}}) {
        MlpWeights w;
        w.ninps = ninps;
        w.nhids = nhids;
        w.nouts = nouts;
        w.acfuncHids = Sigmoid;
        w.acfuncOuts = Linear;
        // weightCount gives the length of the flat layout; for 1 x 1 x 2 that is 1 + 1 + 2 + 2 =
        // 6.
        for (std::size_t i = 0; i < weightCount(ninps, nhids, nouts); ++i)
            w.weights.push_back(static_cast<float>(std::sin(i * 0.37) * std::pow(10.0, static_cast<int>(i % 7) - 3)));
        std::vector<float> x;
        for (int k = 0; k < ninps; ++k)
            x.push_back(static_cast<float>(std::cos(k * 1.3) * (k % 3 ? 250.0 : 0.001)));

        // The straightforward form: each dot product in double, in input order.
        auto layer = [](const float* weights, const float* bias, int units, const std::vector<float>& in) {
            std::vector<float> r(bias, bias + units);
            for (int u = 0; u < units; ++u) {
                double dot = 0.0;
                for (std::size_t k = 0; k < in.size(); ++k)
                    dot += static_cast<double>(weights[static_cast<std::size_t>(u) * in.size() + k]) * in[k];
                r[static_cast<std::size_t>(u)] = static_cast<float>(r[static_cast<std::size_t>(u)] + dot);
            }
            return r;
        };
        const float* hw = w.weights.data();
        // Hidden biases follow the ninps x nhids hidden weights, output weights follow those
        // biases, and output biases follow the nouts x nhids output weights.
        const float* hb = hw + static_cast<std::size_t>(ninps) * nhids;
        std::vector<float> hidden = layer(hw, hb, nhids, x);
        applyActivation(hidden, Sigmoid, "acfunc_hids_code");
        const float* ow = hb + nhids;
        const std::vector<float> expect = layer(ow, ow + static_cast<std::size_t>(nouts) * nhids, nouts, hidden);

        std::vector<float> out;
        // The packed pass must match exactly, since EXPECT_EQ allows no tolerance; the linear
        // output's quarter scale is applied to the reference.
        runMlp(w, packMlp(w), x, out);
        ASSERT_EQ(out.size(), expect.size());
        for (std::size_t o = 0; o < out.size(); ++o)
            EXPECT_EQ(out[o], 0.25f * expect[o]) << ninps << " x " << nhids << " x " << nouts << ", output " << o;
    }
}

TEST(FeatureTransform, PixelsEnterAsPlusAndMinusOne)
{
    const std::string bytes = tinyBasis();
    const BasisFile file = parseBasis(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), "tiny");
    const KlBasis kl = prepareBasis(file);

    ImgSet set = allocImgSet("", 8, 0, 32, 32, 3);
    std::fill(set.entry(1), set.entry(1) + 512, 1);          // upper half inked
    for (int j = 0; j < 1024; j += 3)                        // a scattered pattern
        set.entry(2)[j] = 1;
    set.entries = 3;
    const std::vector<float> f = klTransformSet8(set, kl);
    ASSERT_EQ(f.size(), 6u);
    // Empty: sume - klmu = -1 - 0.5.
    EXPECT_FLOAT_EQ(f[0], -1.5f);
    EXPECT_FLOAT_EQ(f[1], -1.5f);
    // Entry 1's inked upper half projects on vector 0 as 512 x (1/512) - 0.5 = 0.5, and its blank
    // lower half gives -1.5 on vector 1. Results run two per entry, in entry order.
    EXPECT_FLOAT_EQ(f[2], 0.5f);
    EXPECT_FLOAT_EQ(f[3], -1.5f);
    // Any pattern: sum of (2x - 1) v minus the mean's projection.
    const std::vector<float> pm = plusMinusOneVector(set.entry(2));
    for (int i = 0; i < 2; ++i) {
        double expect = 0.0;
        for (int j = 0; j < 1024; ++j)
            expect += pm[j] * file.vectors[i * 1024 + j] - 0.5 * file.vectors[i * 1024 + j];
        EXPECT_NEAR(f[4 + i], expect, 1e-5);
    }

    ImgSet odd = allocImgSet("", 8, 0, 16, 16, 1);
    // Entries of 16 x 16 do not fill the 1024 components of the basis and are refused.
    EXPECT_THROW(klTransformSet8(odd, kl), EngineError);
}
