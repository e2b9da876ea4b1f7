/*
 * Trains and runs a network with one hidden layer of sigmoid units and sigmoid outputs. TrainMlp
 * standardises each input feature and shuffles the samples every epoch. It trains with mini-batch
 * gradient steps that use momentum, weight decay and a rate falling along a half cosine. It then
 * folds the standardisation back into the first layer and writes every weight into flat row-by-row
 * arrays. Mlp::run evaluates those arrays directly on raw features, and classify picks the
 * greatest output.
 */
#include "mlp.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <stdexcept>

#include "rng.h"

namespace icrtrain {

namespace {

// Inputs below -1e6 give 0 without calling exp; elsewhere it is the logistic curve, so x = 0 gives
// 0.5.
float Sigmoid(double x)
{
    return x < -1000000.0 ? 0.0f : static_cast<float>(1.0 / (1.0 + std::exp(-x)));
}

} // namespace

void Mlp::run(const float* x, float* outputs) const
{
    std::vector<float> hidden(static_cast<std::size_t>(nhids));
    for (int h = 0; h < nhids; ++h) {
        // Hidden unit h reads the h-th run of ninps floats, the row-major layout TrainMlp writes;
        // x must hold ninps values and outputs room for nouts. Sums are kept in double and stored
        // as float.
        const float* w = hiddenWeights.data() + static_cast<std::size_t>(h) * ninps;
        double sum = 0;
        for (int i = 0; i < ninps; ++i)
            sum += static_cast<double>(w[i]) * x[i];
        hidden[static_cast<std::size_t>(h)] = Sigmoid(hiddenBias[static_cast<std::size_t>(h)] + sum);
    }
    for (int o = 0; o < nouts; ++o) {
        // Output o reads the o-th run of nhids floats, in the same layout as the hidden weights.
        const float* w = outputWeights.data() + static_cast<std::size_t>(o) * nhids;
        double sum = 0;
        for (int h = 0; h < nhids; ++h)
            sum += static_cast<double>(w[h]) * hidden[static_cast<std::size_t>(h)];
        outputs[o] = Sigmoid(outputBias[static_cast<std::size_t>(o)] + sum);
    }
}

int Mlp::classify(const float* x, float* confidence) const
{
    std::vector<float> out(static_cast<std::size_t>(nouts));
    run(x, out.data());
    // Only a strictly greater output replaces best, so ties keep the lower index: outputs {0.2,
    // 0.9, 0.9} give 1.
    int best = 0;
    for (int o = 1; o < nouts; ++o)
        if (out[static_cast<std::size_t>(o)] > out[static_cast<std::size_t>(best)])
            best = o;
    // confidence may be null when only the index is wanted.
    if (confidence)
        *confidence = out[static_cast<std::size_t>(best)];
    return best;
}

Mlp TrainMlp(const Eigen::MatrixXf& inputs, const std::vector<int>& labels, int classes,
             const MlpOptions& o, const std::function<void(int, double)>& progress)
{
    // Each column is one sample, so n counts samples and d counts features.
    const Eigen::Index n = inputs.cols(), d = inputs.rows();
    if (n == 0 || static_cast<std::size_t>(n) != labels.size() || classes < 2 || o.hidden < 1)
        throw std::invalid_argument("training needs samples, one label each, and two classes");
    for (int l : labels)
        if (l < 0 || l >= classes)
            throw std::invalid_argument("label outside the classes");

    // Standardise.
    Eigen::VectorXf mean = inputs.rowwise().mean();
    // Features are standardised to zero mean and unit variance: a row with variance 4 gets scale
    // 0.5.
    Eigen::VectorXf scale(d);
    for (Eigen::Index i = 0; i < d; ++i) {
        const float var = (inputs.row(i).array() - mean(i)).square().mean();
        // A feature that is constant has variance at or below 1e-12, so it keeps scale 1 and
        // becomes all zeros rather than dividing by zero.
        scale(i) = var > 1e-12f ? 1.0f / std::sqrt(var) : 1.0f;
    }
    Eigen::MatrixXf z = (inputs.colwise() - mean).array().colwise() * scale.array();

    Rng rng(o.seed);
    const int H = o.hidden, C = classes;
    Eigen::MatrixXf w1(H, d), w2(C, H);
    // Weights are normal draws divided by the square root of the fan-in: with d = 784 their spread
    // is 1/28.
    for (Eigen::Index i = 0; i < w1.size(); ++i)
        w1.data()[i] = static_cast<float>(rng.normal() / std::sqrt(static_cast<double>(d)));
    for (Eigen::Index i = 0; i < w2.size(); ++i)
        w2.data()[i] = static_cast<float>(rng.normal() / std::sqrt(static_cast<double>(H)));
    Eigen::VectorXf b1 = Eigen::VectorXf::Zero(H);
    // Each output starts near 1/C while the weights contribute little, the share of ones in its
    // targets: C = 10 gives bias -log 9 and sigmoid 1/(1 + 9) = 0.1.
    Eigen::VectorXf b2 = Eigen::VectorXf::Constant(C, static_cast<float>(-std::log(C - 1.0)));
    Eigen::MatrixXf vw1 = Eigen::MatrixXf::Zero(H, d), vw2 = Eigen::MatrixXf::Zero(C, H);
    Eigen::VectorXf vb1 = Eigen::VectorXf::Zero(H), vb2 = Eigen::VectorXf::Zero(C);

    std::vector<Eigen::Index> order(static_cast<std::size_t>(n));
    std::iota(order.begin(), order.end(), 0);
    // A batch option below 1 is treated as 1.
    const int B = std::max(1, o.batch);
    Eigen::MatrixXf xb(d, B), t(C, B);
    for (int epoch = 0; epoch < o.epochs; ++epoch) {
        // Shuffles order in place from the end, swapping each position with the one drawn by
        // rng.below(i), so every epoch visits the samples in a new order.
        for (std::size_t i = order.size(); i > 1; --i)
            std::swap(order[i - 1], order[static_cast<std::size_t>(rng.below(static_cast<int>(i)))]);
        // Half cosine schedule: with 40 epochs, epoch 0 uses the full rate, epoch 20 uses half,
        // and epoch 39 uses about 0.0015 of it.
        const double rate = o.rate * 0.5 * (1 + std::cos(3.141592653589793 * epoch / o.epochs));
        double loss = 0;
        for (Eigen::Index start = 0; start < n; start += B) {
            // The last batch takes what is left: n = 100 with B = 64 gives 64, then 36.
            const Eigen::Index m = std::min<Eigen::Index>(B, n - start);
            xb.resize(d, m);
            // Targets are one-hot columns: 1 at the sample's label and 0 elsewhere.
            t.setZero(C, m);
            for (Eigen::Index k = 0; k < m; ++k) {
                const Eigen::Index s = order[static_cast<std::size_t>(start + k)];
                xb.col(k) = z.col(s);
                t(labels[static_cast<std::size_t>(s)], k) = 1;
            }
            Eigen::MatrixXf h = ((w1 * xb).colwise() + b1).unaryExpr([](float v) { return Sigmoid(v); });
            Eigen::MatrixXf y = ((w2 * h).colwise() + b2).unaryExpr([](float v) { return Sigmoid(v); });
            // The binary cross-entropy is summed over every output and sample. The 1e-7 keeps the
            // log finite when y reaches 0 or 1, and progress divides the sum by n.
            loss -= (t.array() * (y.array() + 1e-7f).log() + (1 - t.array()) * (1 - y.array() + 1e-7f).log()).sum();
            // With sigmoid outputs and cross-entropy, the gradient at the pre-activation is simply
            // y - t. Dividing by m makes each step the batch mean.
            Eigen::MatrixXf dy = (y - t) / static_cast<float>(m);
            // Backpropagates through the hidden sigmoid, whose derivative is h(1 - h).
            Eigen::MatrixXf dh = ((w2.transpose() * dy).array() * h.array() * (1 - h.array())).matrix();
            const float lr = static_cast<float>(rate), mu = static_cast<float>(o.momentum);
            // The decay shrinks weights, but not biases, by a factor tied to the rate: rate 0.2
            // and decay 1e-4 give 0.99998 per step.
            const float keep = static_cast<float>(1 - rate * o.decay);
            // dh was computed from w2 before this step, so both layers take the gradient of the
            // same forward pass; updating w2 before computing dh would change the first layer's
            // step.
            vw2 = mu * vw2 - lr * (dy * h.transpose());
            vb2 = mu * vb2 - lr * dy.rowwise().sum();
            vw1 = mu * vw1 - lr * (dh * xb.transpose());
            vb1 = mu * vb1 - lr * dh.rowwise().sum();
            w2 = keep * w2 + vw2;
            b2 += vb2;
            w1 = keep * w1 + vw1;
            b1 += vb1;
        }
        // Reports the 1-based epoch and the mean loss per sample.
        if (progress)
            progress(epoch + 1, loss / static_cast<double>(n));
    }

    // Fold the standardisation into the first layer: w (x - m) s = (w s) x - (w s) m.
    Mlp net;
    net.ninps = static_cast<int>(d);
    net.nhids = H;
    net.nouts = C;
    // Scales column i by scale(i), so that w1x x + b1x equals w1 ((x - mean) scale) + b1 for raw
    // inputs.
    Eigen::MatrixXf w1x = w1.array().rowwise() * scale.transpose().array();
    Eigen::VectorXf b1x = b1 - w1x * mean;
    // Flattens the matrices row by row, the order run reads.
    for (int h = 0; h < H; ++h)
        for (Eigen::Index i = 0; i < d; ++i)
            net.hiddenWeights.push_back(w1x(h, i));
    net.hiddenBias.assign(b1x.data(), b1x.data() + H);
    for (int c = 0; c < C; ++c)
        for (int h = 0; h < H; ++h)
            net.outputWeights.push_back(w2(c, h));
    net.outputBias.assign(b2.data(), b2.data() + C);
    return net;
}

} // namespace icrtrain
