// The trainer's use of the hand-print engine: its own steps from a cell DIB
// to the normalised character, its writers for the three set files, and
// the exported load and recognise functions.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "evaluate.h"
#include "platform/globalmem.h"
#include "training.h"

namespace icrtrain {

// The engine's steps for a one-character cell of the given mode: the DIB
// converted, its blobs found, specks dropped and the rest merged by the
// single-character rule, normalised to 32 x 32 and slant-corrected.
bool EngineNormalise(HGLOBAL cell, int mode, std::uint8_t* image);

// Writes name.evt, name.set and name.wts into folder.
bool WriteCharSetFiles(const std::filesystem::path& folder, const std::string& name, const TrainedSet& set,
                       std::string& error);

// icrLoadCharSets on folder (once per process).
void EngineLoad(const std::filesystem::path& folder);
// icrProcessFieldBmp of one cell: its first character and confidence.
Answer EngineRecognise(HGLOBAL cell, int mode);

} // namespace icrtrain
