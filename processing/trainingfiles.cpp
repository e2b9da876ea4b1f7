/*
 * Adds one cell image as a sample to the class record of its field and cell, kept in one file per
 * engine whose name joins the field name, the cell index and the engine's extension.
 * TrainClassifier picks the record type by engine, and the shared template Train checks the
 * inputs, locks the folder, reads or starts the record, adds the sample and writes the whole
 * record back. TrainSecondary and TrainTertiary supply the program's own training folder. Every
 * outcome, a read or write failure included, comes back as a TrainOutcome with a result and, where
 * needed, a message.
 */
#include "processing/trainingfiles.h"

#include <system_error>

#include "common/programfolder.h"
#include "formmodel/formsdoc.h"
#include "platform/archive/archive.h"
#include "platform/filelock.h"
#include "platform/safefile.h"
#include "processing/charclass.h"
#include "processing/normalisation.h"

namespace processing {

namespace {

// A training file holds one record; anything this large is not one.
constexpr std::uintmax_t kMaxTrainingFileBytes = 64u << 20;

TrainOutcome Failed(std::string message)
{
    return {TrainResult::Failed, std::move(message)};
}

template <class Record>
TrainOutcome Train(const std::filesystem::path& folder, HGLOBAL image, std::string_view fieldName, int cellIndex,
                   std::string_view character)
{
    // An empty result is Skipped, the default of TrainOutcome; an invalid image and one wider or
    // taller than kMaxRecordSide below end the same way.
    if (!image || IsFormIdFieldName(fieldName) || character.empty())
        return {};
    if (!CheckIdentifier(fieldName, FALSE))
        return {TrainResult::Refused, "The field name \"" + std::string(fieldName) +
                                          "\" cannot name a training file (letters, digits and _ only, a letter "
                                          "first); its cells are not trained."};
    const CellImage cell(image);
    if (!cell.Valid())
        return {};
    const int width = static_cast<int>(cell.Width()), height = static_cast<int>(cell.Height());
    if (width > kMaxRecordSide || height > kMaxRecordSide)
        return {};

    std::error_code ec;
    // Errors go into ec and are not checked here.
    std::filesystem::create_directories(folder, ec);
    // Held from the read to the replace, so that no run writes back a record
    // that lacks another run's sample.
    const FileLock lock(folder.has_filename() ? folder : folder.parent_path());
    // For field "Age", cell 3 and the secondary engine this gives "Age3.apc"; "Age1" cell 2 and
    // "Age" cell 12 both give "Age12", which the stored name comparison below tells apart.
    const std::string fileName =
        std::string(fieldName) + std::to_string(cellIndex) + std::string(TrainingFileExtension(Record::kEngine));
    const std::filesystem::path path = folder / PathFromText(fileName);
    const std::string shown = TextFromPath(path);

    Record record;
    // An error from exists counts as no file, so a fresh record is started.
    if (std::filesystem::exists(path, ec)) {
        try {
            if (std::filesystem::file_size(path) > kMaxTrainingFileBytes)
                throw ArchiveError(ArchiveError::Kind::Malformed, "the file is far too large for a training file");
            const std::vector<BYTE> bytes = ReadArchiveFile(path);
            CArchive ar(bytes);
            record = ReadRecord<Record>(ar);
            // A trailing byte means the file is not exactly one record, so it is refused and left
            // untouched.
            if (ar.Remaining() != 0)
                throw ArchiveError(ArchiveError::Kind::Malformed, "bytes follow the class record");
        } catch (const std::exception& e) {
            return Failed("The training file " + shown + " cannot be read (" + e.what() +
                          "); the sample was not added and the file was left as it is.");
        }
        if (record.m_name != fieldName || record.m_character != character || record.m_width != width ||
            record.m_height != height)
            return {TrainResult::Dropped, {}};
    } else {
        record = StartRecord<Record>(std::string(fieldName), std::string(character), width, height);
    }

    // Checked before AddSample, so a record at its limit is changed neither in memory nor on disk.
    if (!CanTakeSample(record))
        return Failed("The training file " + shown +
                      " cannot take another sample (its sample count or sums are at their limit); the sample was "
                      "not added and the file was left as it is.");
    AddSample(record, cell);
    CArchive out;
    record.Store(out);
    // The whole record is rewritten, not appended, while the lock is still held until the function
    // returns.
    if (WriteFileReplacing(path, out.Bytes()) != FileReplace::Done)
        return Failed("The training file " + shown +
                      " could not be written; the sample was not added and the file keeps its earlier samples.");
    return {TrainResult::Added, {}};
}

} // namespace

std::filesystem::path TrainingFolder(int engine)
{
    // Any engine number other than kTertiaryEngine gives the secondary folder; the extension below
    // and TrainClassifier choose the same way.
    return PathFromText(
        DefaultFolder(engine == kTertiaryEngine ? "Training Files\\ThirdEngine" : "Training Files\\SecondEngine"));
}

std::string_view TrainingFileExtension(int engine) noexcept
{
    return engine == kTertiaryEngine ? ".apd" : ".apc";
}

TrainOutcome TrainClassifier(int engine, const std::filesystem::path& folder, HGLOBAL image, std::string_view fieldName,
                             int cellIndex, std::string_view character)
{
    if (engine == kTertiaryEngine)
        return Train<CTertiaryCharClass>(folder, image, fieldName, cellIndex, character);
    return Train<CSecondaryCharClass>(folder, image, fieldName, cellIndex, character);
}

TrainOutcome TrainSecondary(HGLOBAL image, std::string_view fieldName, int cellIndex, std::string_view character)
{
    return TrainClassifier(kSecondaryEngine, TrainingFolder(kSecondaryEngine), image, fieldName, cellIndex, character);
}

TrainOutcome TrainTertiary(HGLOBAL image, std::string_view fieldName, int cellIndex, std::string_view character)
{
    return TrainClassifier(kTertiaryEngine, TrainingFolder(kTertiaryEngine), image, fieldName, cellIndex, character);
}

} // namespace processing
