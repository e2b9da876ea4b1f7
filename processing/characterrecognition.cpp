/*
 * Sends one character image to the hand-print engine and the two trainable classifiers, and
 * appends each selected recogniser's answer to its reading. RecognizeCharacter either trains the
 * selected classifiers and returns, or chooses a punctuation scheme from the run mask and field
 * type. It then asks the secondary classifier, whose answer can settle the character, then the
 * tertiary, then the hand-print engine unless the character is settled.
 * RecognizeFormattedCharacter turns one format letter into a run mask. For 'X' it reads the
 * character under four masks and keeps a single-class pass whose hand-print entry beats the mixed
 * one.
 */
#include "processing/characterrecognition.h"

#include <array>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/cp1252.h"

namespace processing {

namespace {

constexpr int kFloatingPoint = 21;
constexpr int kEmailAddress = 18;
constexpr int kPhone = 19;

bool Has(int engineMask, RecogniserIndex r)
{
    return (engineMask & kEngineBits[r]) != 0;
}

// How the classifiers are asked about one character.
struct Punctuation {
    enum Kind {
        Offered, // asked with a punctuation set whatever the engine mask; accepted symbols settle the character
        Plain,   // a "P" cell: asked with the plain set, and that settles it
        None,    // no punctuation: asked with the run mask when selected
    } kind = None;
    int mask = 0;
    std::string_view accepted;
};

// The order of the checks settles overlaps: a digit run in a floating-point field gets the float
// set, and a digit run in an email field gets the email set. The phone set applies only to runs
// that are not digits.
Punctuation ChoosePunctuation(int z, int code)
{
    const bool digits = z == 1 || z == 2;
    if (digits && code == kFloatingPoint)
        return {Punctuation::Offered, z | kFloatPunctuationSet, "+-.dDeE"};
    if (code == kEmailAddress)
        return {Punctuation::Offered, z | kEmailPunctuationSet, "@.-_"};
    if (digits)
        return {Punctuation::Offered, z | kNumberPunctuationSet, "+-"};
    if (code == kPhone)
        return {Punctuation::Offered, z | kNumberPunctuationSet, "+.-"};
    if (z == kPunctuationSet)
        return {Punctuation::Plain, kPunctuationSet, {}};
    return {Punctuation::None, z, {}};
}

ClassifierAnswer Ask(TrainableClassifier* classifier, HGLOBAL normalized, int mask, int charSetFlags)
{
    return classifier ? classifier->Classify(normalized, mask, charSetFlags) : ClassifierAnswer{};
}

void Append(Reading& reading, const ClassifierAnswer& answer)
{
    AppendAnswer(reading, answer.character, FormatConfidence(answer.confidence));
}

struct FreeString {
    void operator()(char* p) const { std::free(p); }
};

// The hand-print engine's answer, every character it found with its entry;
// a blank with "1.00" when it found none.
void ReadHandPrint(HandPrintEngine engine, HGLOBAL cellImage, int mode, Reading& reading)
{
    char* labels = nullptr;
    char* confidences = nullptr;
    int count = 0;
    if (engine && cellImage)
        engine(cellImage, 0, mode, &labels, &confidences, &count);
    // Both strings are freed with std::free on every way out, including the early return.
    const std::unique_ptr<char, FreeString> ownLabels(labels), ownConfidences(confidences);
    // strnlen is bounded by count, so with count 3 and a zero byte as the second label, only one
    // character is read.
    const int found = labels && count > 0 ? static_cast<int>(strnlen(labels, static_cast<std::size_t>(count))) : 0;
    if (found == 0) {
        AppendAnswer(reading, ' ', kNoAnswerEntry);
        return;
    }
    const std::string_view entries = confidences ? std::string_view(confidences) : std::string_view();
    for (int i = 0; i < found; ++i) {
        const std::string_view entry = ConfidenceEntry(entries, i);
        // An entry whose length is not four is replaced, so each label still gets exactly one
        // entry.
        AppendAnswer(reading, labels[i], entry.size() == 4 ? entry : kMissingEntry);
    }
}

} // namespace

int HandPrintMode(int mask) noexcept
{
    if (mask == 1024)
        return 0x40;
    if (mask == 2048)
        return 0x80;
    return mask;
}

void RecognizeCharacter(const Recognisers& recognisers, HGLOBAL cellImage, HGLOBAL normalized,
                        const CharacterRequest& request, PassReadings& readings)
{
    const int e = request.engineMask;
    // Training appends nothing, so every reading keeps its size.
    if (recognisers.training) {
        for (const RecogniserIndex r : {kSecondary, kTertiary}) {
            TrainableClassifier* classifier = r == kSecondary ? recognisers.secondary : recognisers.tertiary;
            if (Has(e, r) && classifier)
                classifier->Train(normalized, request.fieldName, request.position, request.trainingCharacter);
        }
        return;
    }
    const Punctuation p = ChoosePunctuation(request.runMask, request.fieldTypeCode);
    bool handled = false;

    // Secondary classifier, with the punctuation set of the field.
    switch (p.kind) {
    case Punctuation::Offered: {
        // The secondary classifier is asked even when it is not selected, because its answer
        // decides whether the hand-print engine runs; the answer is appended only when it is
        // selected.
        const ClassifierAnswer a = Ask(recognisers.secondary, normalized, p.mask, request.charSetFlags);
        if (Has(e, kSecondary))
            Append(readings[kSecondary], a);
        // An accepted symbol also goes into the hand-print reading, in place of the engine's own
        // answer.
        if (p.accepted.find(a.character) != std::string_view::npos) {
            if (Has(e, kHandPrint))
                Append(readings[kHandPrint], a);
            handled = true;
        }
        break;
    }
    case Punctuation::Plain: {
        const ClassifierAnswer a = Ask(recognisers.secondary, normalized, p.mask, request.charSetFlags);
        if (Has(e, kSecondary))
            Append(readings[kSecondary], a);
        if (Has(e, kHandPrint))
            Append(readings[kHandPrint], a);
        handled = true;
        break;
    }
    case Punctuation::None:
        if (Has(e, kSecondary))
            Append(readings[kSecondary], Ask(recognisers.secondary, normalized, p.mask, request.charSetFlags));
        break;
    }

    // Tertiary classifier, with the same set; it never settles a character.
    if (Has(e, kTertiary))
        Append(readings[kTertiary], Ask(recognisers.tertiary, normalized, p.mask, request.charSetFlags));

    // Hand-print engine, unless the punctuation stage settled the character.
    if (Has(e, kHandPrint) && !handled)
        ReadHandPrint(recognisers.handPrint, cellImage, HandPrintMode(request.runMask), readings[kHandPrint]);
}

void RecognizeFormattedCharacter(const Recognisers& recognisers, HGLOBAL cellImage, HGLOBAL normalized,
                                 std::string_view format, int position, const CharacterRequest& request,
                                 PassReadings& readings)
{
    // A position outside the format adds nothing to any reading.
    if (position < 0 || position >= static_cast<int>(format.size()))
        return;
    CharacterRequest run = request;
    auto read = [&](int mask, PassReadings& into) {
        run.runMask = mask;
        RecognizeCharacter(recognisers, cellImage, normalized, run, into);
    };
    // Letters other than M, U, L, N, P and X add no answer; X outside training falls through to
    // the four-way comparison.
    switch (Cp1252ToUpper(format[static_cast<std::size_t>(position)])) {
    case 'M': read(64, readings); return;
    case 'U': read(32, readings); return;
    case 'L': read(8, readings); return;
    case 'N': read(2, readings); return;
    case 'P': read(kPunctuationSet, readings); return;
    case 'X':
        if (recognisers.training) {
            read(64, readings);
            return;
        }
        break;
    default: return;
    }

    // Where this character lands in each reading (one answer per recogniser).
    std::array<int, 3> at{};
    for (int r = 0; r < 3; ++r)
        at[r] = readings[r].Size();
    // The digit, lower and upper passes go into fresh readings, so their answers sit at index 0.
    PassReadings digit, lower, upper;
    read(64, readings);
    read(2, digit);
    read(8, lower);
    read(32, upper);

    const std::string m(readings[kHandPrint].EntryAt(at[kHandPrint]));
    const std::string d(digit[kHandPrint].EntryAt(0)), l(lower[kHandPrint].EntryAt(0)), u(upper[kHandPrint].EntryAt(0));
    // Entries are compared as strings: with m "0.60", d "0.90", l "0.70" and u "0.50", the digit
    // pass wins. A pass must beat m strictly, so a tie keeps the mixed answer.
    const PassReadings* chosen = nullptr;
    if (d > m && d > l && d > u)
        chosen = &digit;
    else if (l > m && l > u)
        chosen = &lower;
    else if (u > m)
        chosen = &upper;
    if (!chosen)
        return;
    for (int r = 0; r < 3; ++r) {
        // A recogniser that is not selected, or that added nothing for this character, keeps its
        // reading untouched.
        if (!Has(request.engineMask, static_cast<RecogniserIndex>(r)) || readings[r].Size() == at[r])
            continue;
        const Reading& from = (*chosen)[r];
        // The chosen pass's first answer replaces the mixed one at the recorded index; an empty
        // chosen reading gives kMissingEntry.
        SetAnswer(readings[r], at[r], from.At(0), from.Empty() ? kMissingEntry : from.EntryAt(0));
    }
}

} // namespace processing
