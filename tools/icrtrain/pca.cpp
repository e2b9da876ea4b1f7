/*
 * Finds the principal directions of binary images stored as bytes, length per image, where a 0
 * byte is blank and ink is +1. Images are cut into chunks of 4096, and each worker thread adds
 * exact integer co-occurrence counts into its own matrix. The counts are summed and turned into
 * the covariance of the ±1 values, which is then eigen-decomposed. The count largest eigenvectors,
 * each with a fixed sign, form a FeatureBasis with their eigenvalues and the per-pixel mean and
 * deviation. ProjectImage projects one image onto that basis.
 */
#include "pca.h"

#include <Eigen/Dense>

#include <cmath>
#include <stdexcept>

#include "parallel.h"

namespace icrtrain {

FeatureBasis ComputeFeatureBasis(const std::vector<std::uint8_t>& images, int length, int count, int threads)
{
    // Bytes beyond a whole number of images are ignored.
    const std::size_t n = length > 0 ? images.size() / static_cast<std::size_t>(length) : 0;
    if (n < 2 || count < 1 || count > length)
        throw std::invalid_argument("feature basis needs two images and 1..length vectors");
    const int len = length;

    // Co-occurrence counts of ink, chunk by chunk: each chunk's float product of
    // 0/1 values is an exact integer, and integers add up in any order.
    constexpr std::size_t kChunk = 4096;
    // Rounds up: 10000 images make 3 chunks.
    const std::size_t chunks = (n + kChunk - 1) / kChunk;
    const int workers = std::max(1, threads);
    std::vector<Eigen::Matrix<std::int64_t, Eigen::Dynamic, Eigen::Dynamic>> together(
        static_cast<std::size_t>(workers), Eigen::Matrix<std::int64_t, Eigen::Dynamic, Eigen::Dynamic>::Zero(len, len));
    ParallelFor(chunks, workers, [&](std::size_t c, int t) {
        const std::size_t first = c * kChunk, rows = std::min(kChunk, n - first);
        Eigen::MatrixXf x(static_cast<Eigen::Index>(rows), len);
        for (std::size_t r = 0; r < rows; ++r)
            for (int j = 0; j < len; ++j)
                x(static_cast<Eigen::Index>(r), j) = images[(first + r) * len + static_cast<std::size_t>(j)];
        // Per chunk, each entry counts at most 4096 images, well within the 2^24 range where
        // floats hold integers exactly for 0/1 bytes. Rounding then gives exact counts that sum to
        // the same total in any thread order.
        Eigen::MatrixXf product = x.transpose() * x;
        together[static_cast<std::size_t>(t)] += product.array().round().cast<std::int64_t>().matrix();
    });
    Eigen::Matrix<std::int64_t, Eigen::Dynamic, Eigen::Dynamic> counts = together[0];
    for (std::size_t t = 1; t < together.size(); ++t)
        counts += together[t];

    // With p the ink rates: E[s_i s_j] = 4 p_ij - 2 p_i - 2 p_j + 1 for s = 2x - 1.
    const double dn = static_cast<double>(n);
    // The diagonal of the counts holds each pixel's ink count, so counts(j, j) / n is its ink
    // rate.
    Eigen::VectorXd p(len);
    for (int j = 0; j < len; ++j)
        p(j) = static_cast<double>(counts(j, j)) / dn;
    Eigen::VectorXd mean = 2 * p.array() - 1;
    Eigen::MatrixXd cov(len, len);
    // Example: with p_i = p_j = p_ij = 0.5 the expectation is 2 - 1 - 1 + 1 = 1 and the means are
    // 0, so the covariance is 1.
    for (int i = 0; i < len; ++i)
        for (int j = 0; j < len; ++j)
            cov(i, j) = 4 * static_cast<double>(counts(i, j)) / dn - 2 * p(i) - 2 * p(j) + 1 - mean(i) * mean(j);

    Eigen::SelfAdjointEigenSolver<Eigen::MatrixXd> solver(cov);
    if (solver.info() != Eigen::Success)
        throw std::runtime_error("eigen decomposition failed");

    FeatureBasis b;
    b.length = length;
    b.count = count;
    b.mean.resize(len);
    b.deviation.resize(len);
    for (int j = 0; j < len; ++j) {
        b.mean[static_cast<std::size_t>(j)] = static_cast<float>(mean(j));
        // max guards against small negative variances left by rounding.
        b.deviation[static_cast<std::size_t>(j)] = static_cast<float>(std::sqrt(std::max(0.0, cov(j, j))));
    }
    b.vectors.resize(static_cast<std::size_t>(count) * len);
    // i = 0 takes the last column, the largest eigenvalue.
    for (int i = 0; i < count; ++i) {
        const int col = len - 1 - i; // eigenvalues come in rising order
        Eigen::VectorXd v = solver.eigenvectors().col(col);
        // A fixed sign: the largest component positive.
        Eigen::Index arg;
        // Eigenvectors are only defined up to sign, so making the largest-magnitude component
        // positive keeps the basis, and every projection, the same between runs.
        v.cwiseAbs().maxCoeff(&arg);
        if (v(arg) < 0)
            v = -v;
        for (int j = 0; j < len; ++j)
            b.vectors[static_cast<std::size_t>(i) * len + static_cast<std::size_t>(j)] = static_cast<float>(v(j));
        b.variance.push_back(solver.eigenvalues()(col));
    }
    return b;
}

// Maps each nonzero byte to +1 and 0 to -1, subtracts the mean, and takes the dot product with
// each basis vector. image must hold length bytes and out room for count floats.
void ProjectImage(const FeatureBasis& basis, const std::uint8_t* image, float* out)
{
    const int len = basis.length;
    for (int i = 0; i < basis.count; ++i) {
        const float* v = basis.vectors.data() + static_cast<std::size_t>(i) * len;
        double sum = 0;
        for (int j = 0; j < len; ++j)
            sum += static_cast<double>(v[j]) * ((image[j] ? 1.0 : -1.0) - basis.mean[static_cast<std::size_t>(j)]);
        out[i] = static_cast<float>(sum);
    }
}

} // namespace icrtrain
