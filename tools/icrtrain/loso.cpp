/*
 * Scores leave-one-style-out folds and prints their report. LeaveOneStyleOut runs one fold per
 * held-out style side by side, each picking its training and reading samples, training a set on
 * one thread and filling its own StyleScore, so folds share only the log and its lock.
 * PrintLosoReport then reads each fold's confusion matrix for its most frequent mistakes and ends
 * with the worst and mean accuracy.
 */
#include "loso.h"

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <ostream>
#include <sstream>

#include "parallel.h"

namespace icrtrain {

double LosoResult::mean() const
{
    double sum = 0;
    for (const auto& s : styles)
        sum += s.accuracy();
    // No styles gives 0 rather than dividing by zero.
    return styles.empty() ? 0.0 : sum / static_cast<double>(styles.size());
}

// The first style of the lowest accuracy wins ties, since the test is strict; null when there are
// no styles.
const StyleScore* LosoResult::worst() const
{
    const StyleScore* w = nullptr;
    for (const auto& s : styles)
        if (!w || s.accuracy() < w->accuracy())
            w = &s;
    return w;
}

LosoResult LeaveOneStyleOut(const CharSetSpec& spec, const NormalisedSamples& samples,
                            const std::vector<int>& styleOf, const std::vector<std::string>& styleNames,
                            const LosoOptions& options, std::ostream& log, const std::vector<long>& derivedFrom)
{
    // An empty derivedFrom means every sample is the style's own.
    auto derived = [&](std::size_t i) { return !derivedFrom.empty() && derivedFrom[i] >= 0; };
    std::vector<std::size_t> held;
    for (std::size_t s = 0; s < styleNames.size(); ++s)
        if (options.only.empty() ||
            std::find(options.only.begin(), options.only.end(), styleNames[s]) != options.only.end())
            held.push_back(s);
    LosoResult result;
    result.styles.resize(held.size());
    result.classes = spec.classes;
    std::mutex logLock;
    TrainOptions fold = options.train;
    // Parallelism comes from running the folds side by side, so each fold trains on one thread.
    fold.threads = 1;
    const std::size_t classes = spec.classes.size();
    ParallelFor(held.size(), options.train.threads, [&](std::size_t h, int) {
        const std::size_t s = held[h];
        std::vector<std::size_t> train, read;
        // Up to the cap of each style and class, spread evenly over its samples.
        std::vector<long> count(styleNames.size() * classes, 0), rank(count.size(), 0);
        auto key = [&](std::size_t i) {
            return static_cast<std::size_t>(styleOf[i]) * classes + static_cast<std::size_t>(samples.labels[i]);
        };
        for (std::size_t i = 0; i < samples.size(); ++i)
            count[key(i)] += !derived(i);
        std::vector<char> trained(samples.size(), 0);
        for (std::size_t i = 0; i < samples.size(); ++i) {
            if (derived(i))
                continue;
            const std::size_t k = key(i);
            const bool heldOut = styleOf[i] == static_cast<int>(s);
            const long cap = heldOut ? options.readPerClass : options.trainPerClass;
            const long r = rank[k]++;
            // Keeps exactly cap of count samples, one each time floor(r*cap/count) steps up: count
            // 10, cap 4 keeps ranks 2, 4, 7 and 9.
            if (cap > 0 && cap < count[k] && (r + 1) * cap / count[k] == r * cap / count[k])
                continue;
            (heldOut ? read : train).push_back(i);
            // Records which own samples this fold trains on, so their derived copies can follow
            // them.
            trained[i] = !heldOut;
        }
        for (std::size_t i = 0; i < samples.size(); ++i)
            if (derived(i) && trained[static_cast<std::size_t>(derivedFrom[i])])
                train.push_back(i);
        StyleScore& score = result.styles[h];
        score.style = styleNames[s];
        // A fold with nothing to read or under 100 training samples keeps only its style name and
        // a zero score.
        if (read.empty() || train.size() < 100)
            return;
        // The training's progress goes to a discarded stream so parallel folds do not interleave
        // it in the log.
        std::ostringstream quiet;
        const TrainedSet set = TrainNormalised(spec, samples, train, fold, quiet);
        score.confusion.assign(classes * classes, 0);
        for (std::size_t i : read) {
            float confidence = 0;
            const int answer = ClassifyNormalised(set, samples.image(i), &confidence);
            score.correct += answer == samples.labels[i];
            ++score.confusion[static_cast<std::size_t>(samples.labels[i]) * classes + static_cast<std::size_t>(answer)];
            ++score.total;
        }
        // Serialises the folds' report lines.
        std::lock_guard<std::mutex> lock(logLock);
        char line[160];
        std::snprintf(line, sizeof line, "%s without %s: %.2f%% of %ld\n", spec.name.c_str(), score.style.c_str(),
                      score.accuracy(), score.total);
        log << line << std::flush;
    });
    return result;
}

void PrintLosoReport(const LosoResult& r, std::ostream& out)
{
    char line[160];
    for (const auto& s : r.styles) {
        std::snprintf(line, sizeof line, "  %-20s %6.2f%% (%ld of %ld)", s.style.c_str(), s.accuracy(), s.correct,
                      s.total);
        out << line;
        // The five most frequent wrong answers, "K>X 31".
        std::vector<std::size_t> wrong;
        const std::size_t n = r.classes.size();
        // Off-diagonal cells are the wrong answers; the n test skips everything when there are no
        // class labels.
        for (std::size_t k = 0; k < s.confusion.size() && n; ++k)
            if (k / n != k % n && s.confusion[k] > 0)
                wrong.push_back(k);
        // Stable, so equal counts stay in truth-major order.
        std::stable_sort(wrong.begin(), wrong.end(),
                         [&](std::size_t a, std::size_t b) { return s.confusion[a] > s.confusion[b]; });
        for (std::size_t j = 0; j < std::min<std::size_t>(5, wrong.size()); ++j)
            out << ' ' << r.classes[wrong[j] / n] << '>' << r.classes[wrong[j] % n] << ' ' << s.confusion[wrong[j]];
        out << '\n';
    }
    const StyleScore* w = r.worst();
    // With no styles the line shows 0 and "-".
    std::snprintf(line, sizeof line, "worst: %.2f%% (%s), mean: %.2f%%\n", w ? w->accuracy() : 0.0,
                  w ? w->style.c_str() : "-", r.mean());
    out << line;
}

} // namespace icrtrain
