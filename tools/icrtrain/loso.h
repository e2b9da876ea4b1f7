// Leave-one-style-out: how well a character set reads a hand-print style it
// was never trained on. For every style in turn the set is trained on all
// the other styles and read on that one; the worst and the mean of those
// accuracies measure how the set generalises to new writers.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "training.h"

namespace icrtrain {

struct StyleScore {
    std::string style;
    long total = 0;
    long correct = 0;
    std::vector<long> confusion; // classes x classes: [truth * classes + answer]
    double accuracy() const { return total ? 100.0 * correct / total : 0.0; }
};

struct LosoResult {
    std::vector<StyleScore> styles; // in the order of the style names
    std::string classes;            // class labels, for the confusions
    double mean() const;            // of the styles' accuracies, each style weighing alike
    const StyleScore* worst() const;
};

struct LosoOptions {
    TrainOptions train;          // threads: folds side by side, each training on one
    int readPerClass = 0;        // samples of each class of the held-out style read; 0 all
    int trainPerClass = 0;       // samples of each class of every other style trained on; 0 all
    std::vector<std::string> only; // the styles to hold out; empty: every style
};

// samples holds every style's normalised samples; styleOf[i] is the index
// into styleNames of sample i. derivedFrom, when not empty, marks the samples
// made from another (hollow or narrowed copies): derivedFrom[i] is the index
// of that sample, -1 for one of the style's own. A derived sample is trained
// on whenever its source is, and never read.
LosoResult LeaveOneStyleOut(const CharSetSpec& spec, const NormalisedSamples& samples,
                            const std::vector<int>& styleOf, const std::vector<std::string>& styleNames,
                            const LosoOptions& options, std::ostream& log,
                            const std::vector<long>& derivedFrom = {});

// One line per style with its most frequent confusions, then the worst and
// the mean.
void PrintLosoReport(const LosoResult& result, std::ostream& out);

} // namespace icrtrain
