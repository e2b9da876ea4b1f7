/*
 * Implements both trainable feature classifiers with one template. Recognize measures the
 * normalised image along the record type's two line families, turns away blank images and answers
 * check boxes by their ink share. It then scores every same-sized record of each candidate set
 * with ScoreRecord and keeps the best two in a Search, whose gap and winning distance give the
 * confidence. A Profile holds the weights and switches that set the secondary and tertiary apart,
 * and FeatureClassifier dispatches classification and training by its engine code.
 */
#include "processing/classifiers.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "platform/cp1252.h"
#include "platform/services/messagebox.h"
#include "processing/trainingfiles.h"

namespace processing {

namespace {

// Weights of one measure: added to u (times the distance) when the image's
// value lies outside the record's range, to d when inside.
struct Weight {
    double out, in;
};

// One classifier's weights for the six measures. The stroke weight is applied once per group and
// the other five once per line.
struct Profile {
    Weight stroke, ink, white, runs, lead, trail;
    double gapScale; // confidence per unit of u between runner-up and winner
    bool blankTest;  // the secondary passes near-blank images by
};

// The two profiles differ only in the in-range weights of stroke, ink and runs, in the confidence
// scale and in the blank test.
constexpr Profile kSecondary{{60, 2}, {30, 2}, {30, 1}, {30, 1}, {5, 2}, {5, 2}, 7.983394539358135e-05, true};
constexpr Profile kTertiary{{60, 1}, {30, 1}, {30, 1}, {30, 2}, {5, 2}, {5, 2}, 0.00010239606799098914, false};

constexpr ClassifierAnswer kBlank{' ', 1.0};

bool IsCheckBoxMask(int mask) noexcept
{
    return mask == 256 || mask == 512;
}

// The punctuation bits leave the mask; the last one tested wins.
int TakePunctuation(int& mask) noexcept
{
    // Every set punctuation bit is cleared, even those that a later bit in the list overrides.
    int selector = 0;
    for (const int bit : {kPunctuationSet, kEmailPunctuationSet, kNumberPunctuationSet, kFloatPunctuationSet})
        if (mask & bit) {
            mask &= ~bit;
            selector = bit;
        }
    return selector;
}

struct Score {
    double u = 0, d = 0;
    void Add(const Weight& w, double x, double mean, double min, double max)
    {
        // Runs of 3 against a record with mean 1.5 and range 1..2, under the secondary's {30, 1},
        // add 30 × 1.5 = 45 to u; a value of 2 would add 1 × 0.5 = 0.5 to d.
        const double e = std::abs(x - mean);
        if (x < min || x > max)
            u += w.out * e;
        else
            d += w.in * e;
    }
};

void ScoreGroup(Score& s, const Profile& p, const GroupMeasures& image, const LineGroupStats& r, double n)
{
    // Indexing the record's per-line arrays by the image's line index relies on equal line counts.
    // The width and height match in Recognize gives that, since line counts depend on size only.
    for (std::size_t i = 0; i < image.lines.size(); ++i) {
        const LineMeasures& m = image.lines[i];
        s.Add(p.ink, m.normInk, r.inkSum[i] / n, r.inkMin[i], r.inkMax[i]);
        s.Add(p.white, m.normWhite, r.whiteSum[i] / n, r.whiteMin[i], r.whiteMax[i]);
        s.Add(p.runs, m.runs, r.runsSum[i] / n, r.runsMin[i], r.runsMax[i]);
        s.Add(p.lead, m.lead, r.leadSum[i] / n, r.leadMin[i], r.leadMax[i]);
        s.Add(p.trail, m.trail, r.trailSum[i] / n, r.trailMin[i], r.trailMax[i]);
    }
}

template <class Record>
Score ScoreRecord(const Profile& p, const GroupMeasures& g1, const GroupMeasures& g2, const Record& r)
{
    Score s;
    // n is the record's sample count. The per-line sums become means by dividing by it, while the
    // stored stroke values are compared as they stand.
    const double n = r.m_samples;
    s.Add(p.stroke, g1.stroke, r.m_group1.stroke, r.m_group1.strokeMin, r.m_group1.strokeMax);
    s.Add(p.stroke, g2.stroke, r.m_group2.stroke, r.m_group2.strokeMin, r.m_group2.strokeMax);
    ScoreGroup(s, p, g1, r.m_group1, n);
    ScoreGroup(s, p, g2, r.m_group2, n);
    return s;
}

// Winner and runner-up of one search.
struct Search {
    char best = ' ';
    Score bestScore;
    std::optional<char> runnerUp; // empty until a record has been examined
    Score runnerUpScore{100000.0, 0};
    bool first = true;

    void Offer(char c, const Score& s)
    {
        // The comparisons are strict, so on a full tie the earlier record stays; a displaced
        // winner becomes the runner-up.
        if (first || s.u < bestScore.u || (s.u == bestScore.u && s.d < bestScore.d)) {
            runnerUp = first ? std::nullopt : std::optional<char>(best);
            // After the first offer the runner-up score is zero, so with one record examined the
            // gap is not positive and only the distance term counts.
            runnerUpScore = first ? Score{} : bestScore;
            best = c;
            bestScore = s;
            first = false;
        } else if (!runnerUp || s.u < runnerUpScore.u || (s.u == runnerUpScore.u && s.d < runnerUpScore.d)) {
            runnerUp = c;
            runnerUpScore = s;
        }
    }

    double Confidence(double gapScale) const
    {
        // A runner-up that is the same letter in the other case makes the answer certain.
        if (runnerUp && Cp1252ToLower(*runnerUp) == Cp1252ToLower(best))
            return 1.0;
        // Distances that overflowed leave no gap (inf - inf is no number).
        const double gap = (runnerUpScore.u - bestScore.u) * gapScale;
        const double c1 = gap > 0 ? std::min(gap, 0.5) : 0.0;
        // c2 falls from 0.5 at u = 0 to 0 at u = 2000. A best u of 400 and a runner-up of 2400,
        // under the secondary's scale of about 8e-5, give c1 ≈ 0.16 and c2 = 0.4, a confidence of
        // about 0.56.
        const double c2 = std::clamp(0.5 - bestScore.u * 0.00025, 0.0, 0.5);
        return std::min(1.0, c1 + c2);
    }
};

template <class Record>
const std::vector<Record>& RecordsOf(const CCharSet& set);
template <>
const std::vector<CSecondaryCharClass>& RecordsOf(const CCharSet& set)
{
    return set.m_secondaryClasses;
}
template <>
const std::vector<CTertiaryCharClass>& RecordsOf(const CCharSet& set)
{
    return set.m_tertiaryClasses;
}

template <class Record>
ClassifierAnswer Recognize(const Profile& p, const CCharSetStore& store, HGLOBAL image, int mask, int charSetFlags)
{
    // The punctuation bits come off first so the check-box test sees the bare type mask. They are
    // added back for CandidateSetNames, which separates them again.
    const int punctuation = TakePunctuation(mask);
    const CellImage cell(image);
    if (!image || !cell.Valid())
        return IsCheckBoxMask(mask) ? ClassifierAnswer{'0', 1.0} : kBlank;
    const long w = cell.Width(), h = cell.Height();
    const double area = static_cast<double>(w) * static_cast<double>(h);

    const GroupMeasures g1 = MeasureGroup(cell, Record::kFamily1);
    // This blank test runs before the check-box test, so the secondary answers a blank rather than
    // "0" for a check box with almost no ink; the tertiary always reaches the ink test.
    if (p.blankTest && (h == 0 || g1.inkRuns < 2 || static_cast<double>(g1.inkTotal) < 0.01 * area))
        return kBlank;
    // The second family is measured only once the first has passed the blank test.
    const GroupMeasures g2 = MeasureGroup(cell, Record::kFamily2);
    if (p.blankTest && g2.inkRuns < 2)
        return kBlank;
    if (IsCheckBoxMask(mask))
        return {static_cast<double>(g1.inkTotal) >= 0.05 * area ? '1' : '0', 1.0};

    Search search;
    // Sets are searched in CandidateSetNames order, and a set the store lacks for this engine is
    // passed by. On ties a record from an earlier set wins, as Offer keeps the first.
    for (const std::string_view name : CandidateSetNames(mask | punctuation, charSetFlags)) {
        const CCharSet* set = store.Find(name, Record::kEngine);
        if (!set)
            continue;
        // Only the first character of a record's m_character is offered.
        for (const Record& r : RecordsOf<Record>(*set))
            if (r.m_width == w && r.m_height == h)
                search.Offer(r.m_character[0], ScoreRecord(p, g1, g2, r));
    }
    // When no candidate set has a record of this size, the answer is a blank with confidence 1.0.
    if (search.first)
        return kBlank;
    return {search.best, search.Confidence(p.gapScale)};
}

void AddLetterSets(std::vector<std::string_view>& names, bool upper, int flags)
{
    // Flag bit 1 adds the Extended set and bit 2 the Standard Font set. With both bits the
    // combined set is added too, always after the base set.
    names.push_back(upper ? "Uppercase Letters" : "Lowercase Letters");
    if (flags & 1)
        names.push_back(upper ? "Extended Uppercase Letters" : "Extended Lowercase Letters");
    if (flags & 2)
        names.push_back(upper ? "Standard Font Uppercase Letters" : "Standard Font Lowercase Letters");
    if ((flags & 3) == 3)
        names.push_back(upper ? "Standard Font Extended Uppercase Letters"
                              : "Standard Font Extended Lowercase Letters");
}

} // namespace

std::vector<std::string_view> CandidateSetNames(int mask, int charSetFlags)
{
    const int punctuation = TakePunctuation(mask);
    std::vector<std::string_view> names;
    // Masks not listed here, such as the check-box masks, search only the punctuation set, if
    // there is one.
    switch (mask) {
    case 1:
    case 2:
        names.push_back("Digits");
        if (charSetFlags & 2)
            names.push_back("Standard Font Digits");
        break;
    case 4:
    case 8: AddLetterSets(names, false, charSetFlags); break;
    case 16:
    case 32: AddLetterSets(names, true, charSetFlags); break;
    case 64:
    case 128:
    case 1024:
    case 2048:
        AddLetterSets(names, false, charSetFlags);
        AddLetterSets(names, true, charSetFlags);
        break;
    default: break;
    }
    switch (punctuation) {
    case kPunctuationSet: names.push_back("Punctuation"); break;
    case kEmailPunctuationSet: names.push_back("Email Punctuation"); break;
    case kNumberPunctuationSet: names.push_back("Number Punctuation"); break;
    case kFloatPunctuationSet: names.push_back("Float Punctuation"); break;
    default: break;
    }
    return names;
}

ClassifierAnswer RecognizeSecondary(const CCharSetStore& store, HGLOBAL image, int characterMask, int charSetFlags)
{
    return Recognize<CSecondaryCharClass>(kSecondary, store, image, characterMask, charSetFlags);
}

ClassifierAnswer RecognizeTertiary(const CCharSetStore& store, HGLOBAL image, int characterMask, int charSetFlags)
{
    return Recognize<CTertiaryCharClass>(kTertiary, store, image, characterMask, charSetFlags);
}

ClassifierAnswer FeatureClassifier::Classify(HGLOBAL normalized, int mask, int charSetFlags)
{
    // Any engine code other than the tertiary's goes to the secondary.
    return m_engine == kTertiaryEngine ? RecognizeTertiary(m_store, normalized, mask, charSetFlags)
                                       : RecognizeSecondary(m_store, normalized, mask, charSetFlags);
}

void FeatureClassifier::Train(HGLOBAL normalized, std::string_view fieldName, int cellIndex, std::string_view character)
{
    const TrainOutcome outcome = m_engine == kTertiaryEngine
                                     ? TrainTertiary(normalized, fieldName, cellIndex, character)
                                     : TrainSecondary(normalized, fieldName, cellIndex, character);
    // m_reported belongs to this classifier, so it never shows a message text twice; an empty
    // message shows nothing.
    if (!outcome.message.empty() && m_reported.insert(outcome.message).second)
        ShowMessage(outcome.message, MB_OK | MB_ICONEXCLAMATION);
}

} // namespace processing
