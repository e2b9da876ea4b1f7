// The recognisers a field's characters go to: the hand-print engine, reached
// through its exported field function, and the two trainable classifiers
// (engine codes 2 and 4), reached through the interface below. The
// application fills one Recognisers at start-up with the classifiers it owns
// and switches its training mode; tests fill theirs with fakes.
#pragma once

#include <string_view>

#include "icrengine/icr.h"
#include "platform/globalmem.h"

namespace processing {

// Punctuation sets of the trainable classifiers, as bits added to a
// character-type mask: "Punctuation", "Email Punctuation", "Number
// Punctuation", "Float Punctuation".
inline constexpr int kPunctuationSet = 0x10000;
inline constexpr int kEmailPunctuationSet = 0x20000;
inline constexpr int kNumberPunctuationSet = 0x40000;
inline constexpr int kFloatPunctuationSet = 0x80000;

// One classifier's answer for one character: a blank with confidence 1.0
// when it found nothing.
struct ClassifierAnswer {
    char character = ' ';
    double confidence = 1.0;
};

// A trainable classifier: engine code 2 (secondary) or 4 (tertiary).
class TrainableClassifier {
public:
    virtual ~TrainableClassifier() = default;
    // Reads one normalised 60 x 76 character image (8-bit packed DIB, 0 ink,
    // 1 white; null for a blank cell or a form-ID field) against the loaded
    // sets that the mask selects: a character-type mask (1 .. 2048), a
    // check-box mask (256, 512: "1" marked, "0" empty), optionally with
    // punctuation-set bits. charSetFlags: the field's Extended (1) and
    // Standard Font (2) variants. Without a loaded set it answers a blank.
    virtual ClassifierAnswer Classify(HGLOBAL normalized, int mask, int charSetFlags) = 0;
    // Training mode: adds the normalised image of cell cellIndex of the field
    // fieldName (the name the cell pipeline reads, part word included) as a
    // sample of character to what the classifier learns from. Never throws;
    // problems are reported to the user.
    virtual void Train(HGLOBAL normalized, std::string_view fieldName, int cellIndex, std::string_view character) = 0;
};

// The hand-print engine's field function (icrProcessFieldBmp or a stand-in).
using HandPrintEngine = void (*)(HGLOBAL dib, int reserved, int mode, char** labels, char** confidences, int* count);

// The recognisers one page is read with; the classifiers are not owned. A
// classifier that is not there answers every character with a blank. While
// training is set, the characters of a page train the selected classifiers
// instead of being read (form identification reads with a copy that has it
// cleared).
struct Recognisers {
    HandPrintEngine handPrint = &icrProcessFieldBmp;
    TrainableClassifier* secondary = nullptr;
    TrainableClassifier* tertiary = nullptr;
    bool training = false;
};

} // namespace processing
