// The recognisers the program reads its pages with: the hand-print engine and
// the two trainable classifiers over one store of character sets. The store
// starts empty; LoadStartupSets fills it from the program folder, as start-up
// does. The window's application object holds one for the whole run, and so
// does every job that reads pages without it, so that a page gives the same
// values and confidences with and without a display.
//
// Neither copyable nor movable: the recognisers point at the classifiers,
// and the classifiers at the store.
#pragma once

#include "processing/charsets.h"
#include "processing/classifiers.h"
#include "processing/recognisers.h"

namespace processing {

class ProgramRecognisers {
public:
    ProgramRecognisers() = default;
    ProgramRecognisers(const ProgramRecognisers&) = delete;
    ProgramRecognisers& operator=(const ProgramRecognisers&) = delete;

    // The start-up sets of both classifiers (each damaged set skipped and said).
    void LoadStartupSets() { m_charSets.LoadStartupSets(); }

    CCharSetStore& CharSets() noexcept { return m_charSets; }
    Recognisers& Get() noexcept { return m_recognisers; }
    const Recognisers& Get() const noexcept { return m_recognisers; }

private:
    CCharSetStore m_charSets;
    FeatureClassifier m_secondary{kSecondaryEngine, m_charSets};
    FeatureClassifier m_tertiary{kTertiaryEngine, m_charSets};
    Recognisers m_recognisers{&icrProcessFieldBmp, &m_secondary, &m_tertiary, false};
};

} // namespace processing
