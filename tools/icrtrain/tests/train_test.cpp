// The training math: the feature basis and the network.
#include <gtest/gtest.h>

#include <cmath>

#include <sstream>

#include "loso.h"
#include "mlp.h"
#include "pca.h"
#include "rng.h"

using namespace icrtrain;

namespace {
constexpr int kLength = 200; // images of 200 pixels keep the tests quick
}

namespace {

// Images from two planted patterns: pattern A flips often, B rarely.
std::vector<std::uint8_t> PlantedImages(std::size_t n)
{
    std::vector<std::uint8_t> images(n * kLength);
    Rng rng(3);
    for (std::size_t s = 0; s < n; ++s) {
        const bool a = rng.chance(0.5), b = rng.chance(0.1);
        for (int j = 0; j < kLength; ++j) {
            std::uint8_t v = 0;
            if (j < 100)
                v = a;
            else if (j < 150)
                v = b;
            else
                v = rng.chance(0.02);
            images[s * kLength + static_cast<std::size_t>(j)] = v;
        }
    }
    return images;
}

} // namespace

TEST(FeatureBasis, FindsTheStrongestPatternFirstAndIsOrthonormal)
{
    const auto images = PlantedImages(3000);
    const FeatureBasis b = ComputeFeatureBasis(images, kLength, 4, 2);
    ASSERT_EQ(b.count, 4);
    EXPECT_GT(b.variance[0], b.variance[1]);
    EXPECT_GT(b.variance[1], b.variance[2]);
    // The first vector lies on pixels 0..99 (uniform weight 0.1), the second on 100..149.
    EXPECT_NEAR(b.vectors[5], 0.1, 0.01);
    EXPECT_NEAR(b.vectors[kLength + 120], 1 / std::sqrt(50.0), 0.01);
    for (int i = 0; i < 4; ++i)
        for (int k = 0; k < 4; ++k) {
            double dot = 0;
            for (int j = 0; j < kLength; ++j)
                dot += static_cast<double>(b.vectors[static_cast<std::size_t>(i * kLength + j)]) *
                       b.vectors[static_cast<std::size_t>(k * kLength + j)];
            EXPECT_NEAR(dot, i == k ? 1.0 : 0.0, 1e-5);
        }
    // Mean in the +-1 domain: a pixel inked about half the time averages near 0,
    // a background pixel near -1.
    EXPECT_NEAR(b.mean[0], 0.0, 0.1);
    EXPECT_NEAR(b.mean[180], -0.96, 0.02);
    EXPECT_NEAR(b.deviation[0], 1.0, 0.01);
}

TEST(FeatureBasis, ProjectionsAreCentredWithTheirVarianceAndThreadCountChangesNothing)
{
    const auto images = PlantedImages(2000);
    const FeatureBasis one = ComputeFeatureBasis(images, kLength, 3, 1);
    const FeatureBasis three = ComputeFeatureBasis(images, kLength, 3, 3);
    EXPECT_EQ(one.vectors, three.vectors);
    EXPECT_EQ(one.mean, three.mean);

    double sum[3] = {}, sq[3] = {};
    for (std::size_t s = 0; s < 2000; ++s) {
        float f[3];
        ProjectImage(one, images.data() + s * kLength, f);
        for (int i = 0; i < 3; ++i) {
            sum[i] += f[i];
            sq[i] += static_cast<double>(f[i]) * f[i];
        }
    }
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(sum[i] / 2000, 0.0, 1e-3);
        EXPECT_NEAR(sq[i] / 2000, one.variance[static_cast<std::size_t>(i)], 1e-3 * one.variance[0]);
    }
    EXPECT_THROW(ComputeFeatureBasis(std::vector<std::uint8_t>(kLength), kLength, 2, 1), std::invalid_argument);
}

namespace {

// Three classes, Gaussian clusters, inputs on very different scales.
void Clusters(std::size_t n, std::uint64_t seed, Eigen::MatrixXf& x, std::vector<int>& y)
{
    Rng rng(seed);
    x.resize(4, static_cast<Eigen::Index>(n));
    y.resize(n);
    const float centres[3][2] = {{0, 0}, {3, 0}, {0, 3}};
    for (std::size_t s = 0; s < n; ++s) {
        const int c = rng.below(3);
        y[s] = c;
        const auto k = static_cast<Eigen::Index>(s);
        x(0, k) = static_cast<float>(centres[c][0] + 0.5 * rng.normal());
        x(1, k) = static_cast<float>(1000 * (centres[c][1] + 0.5 * rng.normal()) + 500);
        x(2, k) = static_cast<float>(rng.normal()); // noise
        x(3, k) = 7;                                // constant
    }
}

} // namespace

TEST(Network, LearnsSeparableClassesWithConfidencesInRangeAndIsReproducible)
{
    Eigen::MatrixXf x, xt;
    std::vector<int> y, yt;
    Clusters(3000, 1, x, y);
    Clusters(600, 2, xt, yt);
    MlpOptions o;
    o.hidden = 12;
    o.epochs = 15;
    o.seed = 9;
    double firstLoss = 0, lastLoss = 0;
    const Mlp net = TrainMlp(x, y, 3, o, [&](int e, double loss) {
        if (e == 1)
            firstLoss = loss;
        lastLoss = loss;
    });
    EXPECT_LT(lastLoss, firstLoss);
    ASSERT_EQ(net.hiddenWeights.size(), 12u * 4);
    ASSERT_EQ(net.outputWeights.size(), 3u * 12);
    int right = 0, sure = 0, sureRight = 0;
    for (std::size_t s = 0; s < yt.size(); ++s) {
        float conf = -1;
        const int c = net.classify(xt.col(static_cast<Eigen::Index>(s)).data(), &conf);
        ASSERT_GE(conf, 0.0f);
        ASSERT_LE(conf, 1.0f);
        right += c == yt[s];
        if (conf >= 0.66f) {
            ++sure;
            sureRight += c == yt[s];
        }
    }
    EXPECT_GE(right, 600 * 0.97);
    EXPECT_GE(sureRight, sure * 0.99);
    EXPECT_GE(sure, 500);

    const Mlp again = TrainMlp(x, y, 3, o);
    EXPECT_EQ(again.hiddenWeights, net.hiddenWeights);
    EXPECT_EQ(again.outputBias, net.outputBias);
}

TEST(Network, RefusesInconsistentInput)
{
    Eigen::MatrixXf x = Eigen::MatrixXf::Zero(2, 3);
    MlpOptions o;
    EXPECT_THROW(TrainMlp(x, {0, 1}, 2, o), std::invalid_argument);
    EXPECT_THROW(TrainMlp(x, {0, 1, 2}, 2, o), std::invalid_argument);
    EXPECT_THROW(TrainMlp(x, {0, 0, 0}, 1, o), std::invalid_argument);
}

#include <sstream>

#include "evaluate.h"
#include "training.h"

TEST(Evaluation, CountsLevelsConfusionsAndMissingAnswers)
{
    // The "recogniser" reads its answer from the image width: 1 answers 'a' at
    // 0.9, 2 answers 'b' at 0.5, 3 answers 'A' at 0.2, 4 answers nothing.
    auto recognise = [](const Bitmap& b) {
        switch (b.width) {
        case 1: return Answer{true, 'a', 0.9f};
        case 2: return Answer{true, 'b', 0.5f};
        case 3: return Answer{true, 'A', 0.2f};
        default: return Answer{};
        }
    };
    std::vector<LabelledImage> images = {
        {'a', Bitmap(1, 1)}, {'a', Bitmap(2, 1)}, {'a', Bitmap(3, 1)}, {'a', Bitmap(4, 1)}, {'b', Bitmap(2, 1)}};
    const EvalResult exact = Evaluate(images, false, recognise);
    EXPECT_EQ(exact.total, 5);
    EXPECT_EQ(exact.correct, 2);
    EXPECT_EQ(exact.unanswered, 1);
    EXPECT_EQ(exact.levelCount[1], 1);
    EXPECT_EQ(exact.levelCount[2], 2);
    EXPECT_EQ(exact.levelCount[3], 1);
    EXPECT_EQ(exact.levelCorrect[2], 1);
    EXPECT_EQ((exact.confusions.at({'a', 'b'})), 1);
    EXPECT_EQ((exact.confusions.at({'a', 'A'})), 1);
    EXPECT_EQ((exact.confusions.at({'a', ' '})), 1);

    const EvalResult folded = Evaluate(images, true, recognise);
    EXPECT_EQ(folded.correct, 3);
    EXPECT_EQ(folded.levelCorrect[1], 1);

    std::ostringstream out;
    PrintReport(exact, out);
    const std::string text = out.str();
    EXPECT_NE(text.find("a -> (none): 1"), std::string::npos);
    EXPECT_EQ(text.substr(text.size() - 17), "accuracy: 40.00%\n");

    // Boundaries of the levels.
    EXPECT_EQ(ConfidenceLevel(0.3299f), 1);
    EXPECT_EQ(ConfidenceLevel(0.33f), 2);
    EXPECT_EQ(ConfidenceLevel(0.66f), 3);
}

TEST(CharSets, ClassesOfTheFourSetsAndTheMixedSetFoldsCase)
{
    const CharSetSpec* digit = FindCharSet("digit");
    const CharSetSpec* upper = FindCharSet("upper");
    const CharSetSpec* mixed = FindCharSet("mixed");
    ASSERT_TRUE(digit && upper && mixed && FindCharSet("lower"));
    EXPECT_EQ(FindCharSet("alpha"), nullptr);
    EXPECT_EQ(digit->mode, 0x002);
    EXPECT_EQ(mixed->mode, 0x040);
    EXPECT_EQ(ClassOf(*digit, '7'), 7);
    EXPECT_EQ(ClassOf(*digit, 'a'), -1);
    EXPECT_EQ(ClassOf(*upper, 'c'), -1);
    EXPECT_EQ(ClassOf(*mixed, 'c'), 2);
    EXPECT_EQ(ClassOf(*mixed, 'C'), 2);
    EXPECT_EQ(ClassOf(*mixed, '3'), -1);
    EXPECT_EQ(mixed->classes.size(), 26u);
}

namespace {

// A 32 x 32 sample of class 0 or 1: its ink in the top or bottom half, or in
// the left or right half.
void AddSample(NormalisedSamples& samples, std::vector<int>& styleOf, int style, int label, bool acrossHalves,
               Rng& rng)
{
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const bool first = acrossHalves ? x < 16 : y < 16;
            const bool ink = (first == (label == 0)) ? rng.chance(0.8) : rng.chance(0.1);
            samples.images.push_back(ink ? 1 : 0);
        }
    samples.labels.push_back(label);
    samples.source.push_back(samples.source.size());
    styleOf.push_back(style);
}

// Four styles of two classes, 120 samples each. Styles a, b and d draw class
// 0 in the top half and class 1 in the bottom half; style c draws them in
// the left and right halves, which no other style shows.
void AddFourStyles(NormalisedSamples& samples, std::vector<int>& styleOf, Rng& rng)
{
    for (int style = 0; style < 4; ++style)
        for (int n = 0; n < 120; ++n)
            AddSample(samples, styleOf, style, n % 2, style == 2, rng);
}

LosoOptions SmallLoso()
{
    LosoOptions o;
    o.train.features = 6;
    o.train.mlp.hidden = 6;
    o.train.mlp.epochs = 20;
    o.train.threads = 2;
    return o;
}

} // namespace

TEST(LeaveOneStyleOut, ReadsEachStyleWithASetTrainedWithoutIt)
{
    // Style c, held out, reads near chance: no other style draws like it.
    const CharSetSpec spec{"test", 0x002, "01", false};
    NormalisedSamples samples;
    std::vector<int> styleOf;
    Rng rng(11);
    AddFourStyles(samples, styleOf, rng);
    LosoOptions o = SmallLoso();
    std::ostringstream log;
    const LosoResult r = LeaveOneStyleOut(spec, samples, styleOf, {"a", "b", "c", "d"}, o, log);
    ASSERT_EQ(r.styles.size(), 4u);
    for (int s : {0, 1, 3}) {
        EXPECT_EQ(r.styles[static_cast<std::size_t>(s)].total, 120);
        EXPECT_GE(r.styles[static_cast<std::size_t>(s)].accuracy(), 95.0) << r.styles[static_cast<std::size_t>(s)].style;
    }
    EXPECT_LT(r.styles[2].accuracy(), 80.0);
    ASSERT_NE(r.worst(), nullptr);
    EXPECT_EQ(r.worst()->style, "c");
    double sum = 0;
    for (const auto& s : r.styles)
        sum += s.accuracy();
    EXPECT_DOUBLE_EQ(r.mean(), sum / 4);
    // Every answer lands in the style's confusion table, the right ones on its diagonal,
    // and the report names the most frequent wrong answer beside the style.
    for (const auto& s : r.styles) {
        ASSERT_EQ(s.confusion.size(), 4u);
        EXPECT_EQ(s.confusion[0] + s.confusion[1] + s.confusion[2] + s.confusion[3], s.total);
        EXPECT_EQ(s.confusion[0] + s.confusion[3], s.correct);
    }
    const auto& c = r.styles[2].confusion;
    const std::string top = c[1] >= c[2] ? "0>1 " + std::to_string(c[1]) : "1>0 " + std::to_string(c[2]);
    std::ostringstream report;
    PrintLosoReport(r, report);
    const std::string text = report.str();
    const auto line = text.find("  c ");
    ASSERT_NE(line, std::string::npos) << text;
    EXPECT_NE(text.substr(line, text.find('\n', line) - line).find(top), std::string::npos) << text;

    // One style held out, a few samples of each class read.
    o.only = {"b"};
    o.readPerClass = 10;
    o.trainPerClass = 30;
    const LosoResult one = LeaveOneStyleOut(spec, samples, styleOf, {"a", "b", "c", "d"}, o, log);
    ASSERT_EQ(one.styles.size(), 1u);
    EXPECT_EQ(one.styles[0].style, "b");
    EXPECT_EQ(one.styles[0].total, 20);
}

TEST(LeaveOneStyleOut, DerivedCopiesTrainWithTheirSourceAndAreNeverRead)
{
    // Styles a, b and d as above, c drawn across the halves; besides them,
    // copies drawn across the halves made from the samples of one style.
    // Copies of a teach the others c's construction; copies of c leave with c.
    const CharSetSpec spec{"test", 0x002, "01", false};
    struct Case {
        int copiesOf;
        bool cReadsWell;
    };
    for (const Case c : {Case{0, true}, Case{2, false}}) {
        NormalisedSamples samples;
        std::vector<int> styleOf;
        Rng rng(11);
        AddFourStyles(samples, styleOf, rng);
        std::vector<long> derivedFrom(samples.size(), -1);
        for (int n = 0; n < 120; ++n) {
            const long from = c.copiesOf * 120 + n;
            AddSample(samples, styleOf, c.copiesOf, samples.labels[static_cast<std::size_t>(from)], true, rng);
            derivedFrom.push_back(from);
        }
        LosoOptions o = SmallLoso();
        o.only = {"c"};
        std::ostringstream log;
        const LosoResult r = LeaveOneStyleOut(spec, samples, styleOf, {"a", "b", "c", "d"}, o, log, derivedFrom);
        ASSERT_EQ(r.styles.size(), 1u);
        EXPECT_EQ(r.styles[0].total, 120) << "copies of " << c.copiesOf;
        if (c.cReadsWell)
            EXPECT_GE(r.styles[0].accuracy(), 90.0);
        else
            EXPECT_LT(r.styles[0].accuracy(), 80.0);
    }
}
