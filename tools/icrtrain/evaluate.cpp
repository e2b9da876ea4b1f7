/*
 * Scores a recogniser over labelled images and prints the result. Evaluate calls the recogniser
 * once per image and tallies totals, per-level counts and (truth, answer) confusions into an
 * EvalResult. PrintReport formats those tallies as fixed lines ending with the accuracy.
 */
#include "evaluate.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <ostream>

namespace icrtrain {

int ConfidenceLevel(float confidence)
{
    // Each boundary belongs to the higher level: 0.33 is level 2, 0.66 is level 3.
    if (confidence < 0.33f)
        return 1;
    if (confidence < 0.66f)
        return 2;
    return 3;
}

EvalResult Evaluate(const std::vector<LabelledImage>& images, bool foldCase,
                    const std::function<Answer(const Bitmap&)>& recognise)
{
    auto fold = [&](char c) {
        return foldCase ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c;
    };
    EvalResult r;
    for (const auto& li : images) {
        const Answer a = recognise(li.image);
        ++r.total;
        const char truth = fold(li.label);
        // An unanswered image counts in total and as a confusion with ' ', but in no confidence
        // level.
        if (!a.found) {
            ++r.unanswered;
            ++r.confusions[{truth, ' '}];
            continue;
        }
        const int level = ConfidenceLevel(a.confidence);
        ++r.levelCount[level];
        // With foldCase, truth 'a' and answer 'A' both become 'A' and count as correct.
        if (fold(a.label) == truth) {
            ++r.correct;
            ++r.levelCorrect[level];
        } else {
            ++r.confusions[{truth, fold(a.label)}];
        }
    }
    return r;
}

void PrintReport(const EvalResult& r, std::ostream& out, int confusionLines)
{
    char line[160];
    std::snprintf(line, sizeof line, "images: %ld, correct: %ld, no answer: %ld\n", r.total, r.correct,
                  r.unanswered);
    out << line;
    static const char* names[] = {"", "level 1 (< 0.33) ", "level 2 (< 0.66) ", "level 3 (>= 0.66)"};
    for (int level = 1; level <= 3; ++level) {
        const long n = r.levelCount[level];
        // Level shares are taken of all images, unanswered ones included, so when some went
        // unanswered the three shares sum to less than 100%.
        std::snprintf(line, sizeof line, "%s: %6.2f%% of answers, %6.2f%% correct (%ld of %ld)\n",
                      names[level], r.total ? 100.0 * n / r.total : 0.0,
                      n ? 100.0 * r.levelCorrect[level] / n : 0.0, r.levelCorrect[level], n);
        out << line;
    }
    std::vector<std::pair<long, std::pair<char, char>>> pairs;
    for (const auto& [key, count] : r.confusions)
        pairs.push_back({count, key});
    // Most frequent first; the stable sort keeps equal counts in the map's (truth, answer) order.
    std::stable_sort(pairs.begin(), pairs.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    if (!pairs.empty())
        out << "confusions (written -> read: count):\n";
    // At most confusionLines pairs are printed and the rest are left out.
    for (int i = 0; i < static_cast<int>(pairs.size()) && i < confusionLines; ++i) {
        const auto& [count, key] = pairs[static_cast<std::size_t>(i)];
        if (key.second == ' ')
            std::snprintf(line, sizeof line, "  %c -> (none): %ld\n", key.first, count);
        else
            std::snprintf(line, sizeof line, "  %c -> %c: %ld\n", key.first, key.second, count);
        out << line;
    }
    std::snprintf(line, sizeof line, "accuracy: %.2f%%\n", r.accuracy());
    out << line;
}

} // namespace icrtrain
