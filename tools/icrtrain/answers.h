// Every answer of the engine's exported field function over a sample of
// labelled cells, as text: one line per cell with its folder, mode, index,
// labels and confidence string. Two builds of the engine that read the same
// sets alike print the same text.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace icrtrain {

struct SampleCase {
    const char* folder; // under the sample root, one sub-folder per label
    int mode;           // engine mode word
};

// The committed sample of tests/data/shipped and the modes it is read in.
const std::vector<SampleCase>& ShippedSampleCases();

// Recognises every cell of every case (cells made by MakeCellDib at 300 dpi)
// with the sets already loaded. False with a message when a folder cannot be
// read.
bool RecordAnswers(const std::filesystem::path& sampleRoot, const std::vector<SampleCase>& cases,
                   std::string& text, std::string& error);

} // namespace icrtrain
