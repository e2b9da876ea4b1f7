// Accuracy of a recogniser over labelled character images: overall, per
// confidence level (below 0.33, below 0.66, the rest) and the most frequent
// confusions.
#pragma once

#include <functional>
#include <iosfwd>
#include <map>
#include <utility>
#include <vector>

#include "bitmap.h"

namespace icrtrain {

struct Answer {
    bool found = false; // false: the recogniser gave nothing
    char label = 0;
    float confidence = 0;
};

struct EvalResult {
    long total = 0;
    long correct = 0;
    long unanswered = 0;
    long levelCount[4] = {};   // by confidence level 1..3 (index 0 unused)
    long levelCorrect[4] = {};
    std::map<std::pair<char, char>, long> confusions; // (truth, answer) -> count; answer ' ' for none

    double accuracy() const { return total ? 100.0 * correct / total : 0.0; }
};

// The confidence level of a confidence: 1 below 0.33, 2 below 0.66, else 3.
int ConfidenceLevel(float confidence);

// Runs recognise over every image. foldCase compares letters without case
// (the mixed set answers upper case for both).
EvalResult Evaluate(const std::vector<LabelledImage>& images, bool foldCase,
                    const std::function<Answer(const Bitmap&)>& recognise);

// The report; its last line is "accuracy: N.NN%".
void PrintReport(const EvalResult& result, std::ostream& out, int confusionLines = 20);

} // namespace icrtrain
