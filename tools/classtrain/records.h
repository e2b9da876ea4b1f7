// Class records from labelled samples, the way the program trains them: each
// sample is cut as a cell (cleaned like the page reader's cells), normalised
// to 60 x 76 by the cell pipeline's normaliser and added to a record by the
// program's trainer. The samples of one character are first grouped by
// likeness (seeded k-means over a coarse picture of the normalised image), and
// each group trains one record from its samples nearest the group's middle.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "bitmap.h"
#include "platform/globalmem.h"
#include "processing/charclass.h"

namespace classtrain {

// One normalised sample.
struct Normalised {
    char label = 0;
    GlobalHandle image; // 60 x 76, 8 bits, 0 ink
};

// Reads up to pool samples of each label (evenly spread over what the
// folders hold, in file order) from labelled folders (LabelFolder names);
// only labels in filter when it is not empty. Normalises them for a text
// field of mask mask and, when alsoType is not 0, also for a field of that
// type where that gives another image (a small letter in an e-mail field is
// normalised like punctuation); blank ones are left out. Labels in folder
// order.
bool ReadPool(const std::vector<std::filesystem::path>& folders, std::string_view filter, int pool, int mask,
              int alsoType, int threads, std::vector<Normalised>& out, std::string& error);

struct RecordOptions {
    int records = 8;  // groups (records) per character, fewer when there are fewer samples
    int samples = 3;  // samples per record, nearest the group's middle first; 0: all of the group
    std::uint64_t seed = 20261213;
    int threads = 3;
};

// The records of every label of the samples, label by label in the order the
// labels first occur, groups in a fixed order. The same samples and options
// give the same records whatever the thread count.
template <class Record>
std::vector<Record> BuildRecords(const std::vector<const Normalised*>& samples, const RecordOptions& options);

} // namespace classtrain
