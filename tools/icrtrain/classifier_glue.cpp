/*
 * Runs the program's own recognition path for the trainer. The constructor fills the set store
 * that both feature classifiers hold by reference. Read normalises one cell, runs the engines
 * chosen by engineMask and combines their readings with the program's vote. It keeps the first
 * character and its confidence.
 */
#include "classifier_glue.h"

#include "processing/characterrecognition.h"
#include "processing/confidence.h"
#include "processing/enginevote.h"
#include "processing/normalisation.h"

namespace icrtrain {

std::filesystem::path ClassifierSetsFolder(const std::filesystem::path& setsDir)
{
    std::error_code ec;
    // With the error_code overload, a missing or unreadable folder does not throw; it simply
    // counts as absent.
    if (std::filesystem::is_directory(setsDir / "Secondary", ec) ||
        std::filesystem::is_directory(setsDir / "Tertiary", ec))
        return setsDir;
    return std::filesystem::path(ORDAVO_SOURCE_DIR) / "data" / "charSets";
}

ProgramRecognisers::ProgramRecognisers(const std::filesystem::path& charSets)
{
    // m_sets is declared before the two classifiers, so the store exists when they are built; the
    // sets are loaded into it only here, afterwards.
    for (const int engine : {processing::kSecondaryEngine, processing::kTertiaryEngine}) {
        const auto folder = charSets / (engine == processing::kSecondaryEngine ? "Secondary" : "Tertiary");
        for (const std::string_view name : processing::kStartupCharSetNames)
            m_sets.Load(engine, name, folder);
    }
}

Answer ProgramRecognisers::Read(HGLOBAL cell, int mode, int engineMask, int charSetFlags, int fieldType)
{
    // The hand-print engine enters the dispatch as the exported icrProcessFieldBmp, next to the
    // two classifiers of this object.
    const processing::Recognisers recognisers{&icrProcessFieldBmp, &m_secondary, &m_tertiary, false};
    const GlobalHandle normalized(processing::NormalizeCharacter(cell, "Field", mode, fieldType));
    processing::PassReadings readings{};
    processing::RecognizeCharacter(recognisers, cell, normalized.get(),
                                   processing::CharacterRequest{mode, fieldType, engineMask, charSetFlags}, readings);
    const processing::FieldReading field = processing::CombineEngineResults(
        mode, false, std::move(readings), engineMask, charSetFlags, nullptr, nullptr, nullptr);
    Answer a;
    // A field that reads empty leaves the Answer at found = false.
    if (field.text.empty())
        return a;
    a.found = true;
    a.label = field.text[0];
    a.confidence = static_cast<float>(processing::ConfidenceValue(processing::ConfidenceEntry(field.confidences, 0)));
    return a;
}

} // namespace icrtrain
