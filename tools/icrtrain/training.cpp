/*
 * Trains one character set from labelled cell images. Samples are mapped to class indices, turned
 * into cell DIBs in parallel batches and normalised one at a time through the caller's Normaliser.
 * A feature basis is then computed over an evenly spread subset of the training images, every
 * image is projected onto it, and the network is trained on those projections. Samples held back
 * by position are used only to report accuracy. NormaliseSamples feeds TrainNormalised, and
 * TrainCharSet chains the two.
 */
#include "training.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <ostream>
#include <stdexcept>

#include "cell.h"
#include "evaluate.h"
#include "parallel.h"

namespace icrtrain {

const CharSetSpec* FindCharSet(const std::string& name)
{
    // The mixed set lists only upper-case letters and folds case, so 'a' and 'A' train the same
    // output.
    static const CharSetSpec sets[] = {
        {"digit", 0x002, "0123456789", false},
        {"lower", 0x008, "abcdefghijklmnopqrstuvwxyz", false},
        {"upper", 0x020, "ABCDEFGHIJKLMNOPQRSTUVWXYZ", false},
        {"mixed", 0x040, "ABCDEFGHIJKLMNOPQRSTUVWXYZ", true},
    };
    for (const auto& s : sets)
        if (s.name == name)
            return &s;
    return nullptr;
}

int ClassOf(const CharSetSpec& spec, char label)
{
    // Folding happens before the lookup, so under mixed, 'q' becomes 'Q' and gets class 16.
    if (spec.foldCase)
        label = static_cast<char>(std::toupper(static_cast<unsigned char>(label)));
    const auto pos = spec.classes.find(label);
    // The class is the label's position in classes: under digit, '7' gives 7.
    return pos == std::string::npos ? -1 : static_cast<int>(pos);
}

namespace {

double Seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

} // namespace

NormalisedSamples NormaliseSamples(const CharSetSpec& spec, const std::vector<LabelledImage>& samples,
                                   const Normaliser& normalise, const TrainOptions& o, std::ostream& log)
{
    const auto start = std::chrono::steady_clock::now();
    // Class of each sample; labels outside the set are skipped.
    std::vector<int> classOf(samples.size(), -1);
    long skipped = 0;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        classOf[i] = ClassOf(spec, samples[i].label);
        // A sample whose label is outside the set keeps -1 and is counted here.
        skipped += classOf[i] < 0;
    }
    if (skipped)
        log << skipped << " samples with labels outside the set skipped\n";

    // Cells to normalised images. The engine keeps global state while it
    // reads a cell, so this runs on one thread; building the DIBs does not.
    NormalisedSamples out;
    // This reserves enough for the case where every sample survives; skipped and blank samples
    // only leave it unused.
    out.images.reserve(samples.size() * kPixels);
    long blank = 0;
    constexpr std::size_t kBatch = 2048;
    // Batches bound how many DIBs are alive at once: 5000 samples run as 2048, 2048 and 904.
    for (std::size_t first = 0; first < samples.size(); first += kBatch) {
        const std::size_t n = std::min(kBatch, samples.size() - first);
        std::vector<GlobalHandle> dibs(n);
        // Only samples in the set get a DIB. The others keep a default handle, which the check
        // below skips without counting it as blank.
        ParallelFor(n, o.threads, [&](std::size_t i, int) {
            if (classOf[first + i] >= 0)
                dibs[i] = MakeCellDib(samples[first + i].image, o.dpi);
        });
        std::uint8_t norm[kPixels];
        for (std::size_t i = 0; i < n; ++i) {
            if (!dibs[i])
                continue;
            // A cell that normalises to nothing is counted as blank and dropped. images, labels
            // and source grow only together, so they stay parallel.
            if (!normalise(dibs[i].get(), spec.mode, norm)) {
                ++blank;
                continue;
            }
            out.images.insert(out.images.end(), norm, norm + kPixels);
            out.labels.push_back(classOf[first + i]);
            // source lets a caller map each kept sample back to its index in the input.
            out.source.push_back(first + i);
        }
    }
    log << out.size() << " samples normalised, " << blank << " read as blank (" << Seconds(start) << " s)\n";
    return out;
}

TrainedSet TrainNormalised(const CharSetSpec& spec, const NormalisedSamples& samples,
                           const std::vector<std::size_t>& use, const TrainOptions& o, std::ostream& log)
{
    const auto start = std::chrono::steady_clock::now();
    std::vector<std::size_t> chosen = use;
    if (chosen.empty())
        for (std::size_t i = 0; i < samples.size(); ++i)
            chosen.push_back(i);
    const std::size_t total = chosen.size();
    // The limit counts chosen samples, before the validation split.
    if (total < 100)
        throw std::runtime_error("too few samples to train " + spec.name);

    // Every n-th sample is held back to watch the training.
    std::vector<std::size_t> trainIdx, checkIdx;
    // The split goes by position in chosen, not by sample index. With validationEvery 20,
    // positions 0, 20, 40 and so on are checked. With validationEvery of zero or less, everything
    // trains and checkIdx stays empty.
    for (std::size_t i = 0; i < total; ++i)
        (o.validationEvery > 0 && i % static_cast<std::size_t>(o.validationEvery) == 0 ? checkIdx : trainIdx)
            .push_back(chosen[i]);

    // Basis over an evenly spread subset of the training images.
    std::vector<std::uint8_t> basisImages;
    // The step is rounded up so at most basisSamples images are taken: 300000 training images with
    // 120000 allowed gives step 3, so 100000 images.
    const std::size_t step = std::max<std::size_t>(1, (trainIdx.size() + o.basisSamples - 1) / o.basisSamples);
    for (std::size_t k = 0; k < trainIdx.size(); k += step)
        basisImages.insert(basisImages.end(), samples.image(trainIdx[k]), samples.image(trainIdx[k]) + kPixels);
    TrainedSet result;
    result.classes = spec.classes;
    result.basis = ComputeFeatureBasis(basisImages, kPixels, o.features, o.threads);
    // Frees the copied images before the projections are built.
    basisImages = {};
    // The log shows the kept vectors' summed variance as a share of the summed squares of
    // deviation.
    double kept = 0, all = 0;
    for (std::size_t i = 0; i < result.basis.variance.size(); ++i)
        kept += result.basis.variance[i];
    for (float d : result.basis.deviation)
        all += static_cast<double>(d) * d;
    log << "basis: " << o.features << " vectors keep " << 100.0 * kept / all << "% of the variance ("
        << Seconds(start) << " s)\n";

    // Each sample becomes one column of features rows. Each parallel task writes only its own
    // column and label.
    auto project = [&](const std::vector<std::size_t>& idx, Eigen::MatrixXf& x, std::vector<int>& y) {
        x.resize(o.features, static_cast<Eigen::Index>(idx.size()));
        y.resize(idx.size());
        ParallelFor(idx.size(), o.threads, [&](std::size_t k, int) {
            ProjectImage(result.basis, samples.image(idx[k]), x.col(static_cast<Eigen::Index>(k)).data());
            y[k] = samples.labels[idx[k]];
        });
    };
    Eigen::MatrixXf xTrain, xCheck;
    std::vector<int> yTrain, yCheck;
    project(trainIdx, xTrain, yTrain);
    project(checkIdx, xCheck, yCheck);

    // Reports overall accuracy on the held-back samples, plus the share of answers at confidence
    // level 3 and their accuracy.
    auto check = [&](const Mlp& net, double& acc, double& share3, double& acc3) {
        long right = 0, n3 = 0, right3 = 0;
        for (std::size_t k = 0; k < yCheck.size(); ++k) {
            float conf = 0;
            const int c = net.classify(xCheck.col(static_cast<Eigen::Index>(k)).data(), &conf);
            right += c == yCheck[k];
            if (ConfidenceLevel(conf) == 3) {
                ++n3;
                right3 += c == yCheck[k];
            }
        }
        // The floor of 1 keeps an empty validation set from dividing by zero; all three results
        // are then 0.
        const double n = std::max<std::size_t>(1, yCheck.size());
        acc = 100.0 * right / n;
        share3 = 100.0 * n3 / n;
        acc3 = n3 ? 100.0 * right3 / n3 : 0;
    };
    result.net = TrainMlp(xTrain, yTrain, static_cast<int>(spec.classes.size()), o.mlp, [&](int epoch, double loss) {
        // Progress is logged every fifth epoch and at the last one.
        if (epoch % 5 == 0 || epoch == o.mlp.epochs)
            log << "epoch " << epoch << ": loss " << loss << " (" << Seconds(start) << " s)\n";
    });
    check(result.net, result.validationAccuracy, result.validationLevel3Share, result.validationLevel3Accuracy);
    log << "validation: " << result.validationAccuracy << "% correct; level 3 holds "
        << result.validationLevel3Share << "% of answers, " << result.validationLevel3Accuracy << "% correct\n";
    return result;
}

TrainedSet TrainCharSet(const CharSetSpec& spec, const std::vector<LabelledImage>& samples,
                        const Normaliser& normalise, const TrainOptions& o, std::ostream& log)
{
    return TrainNormalised(spec, NormaliseSamples(spec, samples, normalise, o, log), {}, o, log);
}

int ClassifyNormalised(const TrainedSet& set, const std::uint8_t* image, float* confidence)
{
    // Projects onto the trained basis exactly as training did, then lets the network pick the
    // class.
    std::vector<float> features(static_cast<std::size_t>(set.basis.count));
    ProjectImage(set.basis, image, features.data());
    return set.net.classify(features.data(), confidence);
}

} // namespace icrtrain
