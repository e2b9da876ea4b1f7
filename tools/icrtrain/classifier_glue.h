// The program's recognisers for the trainer's evaluation: the hand-print
// engine (its sets loaded with EngineLoad) and the two trainable classifiers
// over the sets of a charSets folder (its Secondary and Tertiary folders, the
// names the program loads at start-up), one cell read through the program's
// own normalisation, dispatch and vote.
#pragma once

#include <filesystem>

#include "evaluate.h"
#include "platform/globalmem.h"
#include "processing/classifiers.h"

namespace icrtrain {

// The folder the classifiers' sets are read from for an evaluation with the
// engine's sets in setsDir: setsDir when it holds a Secondary or Tertiary
// folder, else the sets shipped in the source tree's data/charSets.
std::filesystem::path ClassifierSetsFolder(const std::filesystem::path& setsDir);

class ProgramRecognisers {
public:
    // Loads the classifier sets below charSets; a damaged set is reported
    // on standard error and left out.
    explicit ProgramRecognisers(const std::filesystem::path& charSets);
    ProgramRecognisers(const ProgramRecognisers&) = delete;
    ProgramRecognisers& operator=(const ProgramRecognisers&) = delete;

    const processing::CCharSetStore& Sets() const noexcept { return m_sets; }

    // Reads one cell (as MakeCellDib cuts it) of a field of character-type
    // mask mode, character-set flags charSetFlags and field type fieldType (0
    // text) with the recognisers of engineMask (1, 2, 4 or 7): the field's
    // first character and its confidence; nothing when the field reads empty.
    Answer Read(HGLOBAL cell, int mode, int engineMask, int charSetFlags = 0, int fieldType = 0);

private:
    processing::CCharSetStore m_sets;
    processing::FeatureClassifier m_secondary{processing::kSecondaryEngine, m_sets};
    processing::FeatureClassifier m_tertiary{processing::kTertiaryEngine, m_sets};
};

} // namespace icrtrain
