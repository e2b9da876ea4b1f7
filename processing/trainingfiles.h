// Training files of the trainable classifiers: one class record per text box
// field and cell, "Training Files/SecondEngine/<field><cell>.apc" for the
// secondary and "Training Files/ThirdEngine/<field><cell>.apd" for the
// tertiary, below the program folder. Each sample of a processed page in
// training mode is added to its cell's file.
//
// A sample is added only to a file whose record has the same class name,
// character and image size; any other sample of that path is dropped and the
// file stays as it was. Every save goes through a temporary file that
// replaces the old one only when complete, so a failed write loses no earlier
// sample. Runs of the program training at the same time take turns: each
// sample is read, added and saved under a lock on FOLDER.lock beside the
// training folder (see filelock.h), so every sample reported added stays in
// the file, and the folder holds the training files alone. Nothing here
// throws: a damaged file (among them one whose sample count or sums can take
// no further sample), a file that cannot be written and a field name that is
// not an identifier (it could lead out of the training folder) are results
// with a text for the user.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "platform/globalmem.h"

namespace processing {

// The training folder of an engine (2 or 4) below the program folder.
std::filesystem::path TrainingFolder(int engine);
// ".apc" for engine 2, ".apd" for engine 4.
std::string_view TrainingFileExtension(int engine) noexcept;

enum class TrainResult {
    Added,   // the sample was added to the cell's file (a new file for the first)
    Dropped, // the cell's file holds another class, character or image size
    Skipped, // nothing to train: no image, a form-ID field, no character
    Refused, // the field name cannot name a file
    Failed,  // the file is damaged or could not be written
};

struct TrainOutcome {
    TrainResult result = TrainResult::Skipped;
    std::string message; // for Refused and Failed
};

// Adds one normalised character image (8-bit, 0 ink) of the cell cellIndex
// of the field fieldName, standing for character, to the engine's training
// file in folder.
TrainOutcome TrainClassifier(int engine, const std::filesystem::path& folder, HGLOBAL image, std::string_view fieldName,
                             int cellIndex, std::string_view character);

// The same into the program's training folders (TrainSecondary, TrainTertiary).
TrainOutcome TrainSecondary(HGLOBAL image, std::string_view fieldName, int cellIndex, std::string_view character);
TrainOutcome TrainTertiary(HGLOBAL image, std::string_view fieldName, int cellIndex, std::string_view character);

} // namespace processing
