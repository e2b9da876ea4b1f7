// The three files of one engine character set and their loaders and writers:
//   .evt  feature basis (binary, big-endian words, IEEE single floats)
//   .set  class map (text: a count line, then one single-byte label per line)
//   .wts  network weights (text: seven keyword lines, then the weights)
// Loaders check a file completely and throw icr::EngineError on any fault;
// numbers are read and written in the C locale.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace icr {

constexpr int BasisLength = 1024;   // 32 x 32 pixels
constexpr int MaxHiddenUnits = 1000;

// Set codes of the four character sets.
constexpr int SetDigit = 2;
constexpr int SetLower = 8;
constexpr int SetUpper = 32;
constexpr int SetMixed = 64;

// The .evt file as stored.
struct BasisFile {
    int count = 0;                 // basis vectors
    int length = BasisLength;      // components per vector
    std::vector<float> mean;       // length
    std::vector<float> stdv;       // length (read and not used)
    std::vector<float> vectors;    // count x length, vector after vector
};

// The basis as the transform uses it: 1024 rows of count values (row j holds
// component j of every vector, doubled), the mean's projections and the
// negated sums of each vector.
struct KlBasis {
    int count = 0;
    std::vector<float> basis;
    std::vector<float> klmu;
    std::vector<float> sume;
};

enum Activation : std::uint8_t { Sinusoid = 0, Sigmoid = 1, Linear = 2 };

struct MlpWeights {
    std::string purpose = "classifier";   // or "fitter"; not used
    int ninps = 0;
    int nhids = 0;
    int nouts = 0;
    std::uint8_t acfuncHids = Sigmoid;
    std::uint8_t acfuncOuts = Sigmoid;
    // Hidden unit by hidden unit ninps weights; nhids biases; output unit by
    // output unit nhids weights; nouts biases.
    std::vector<float> weights;
};

std::size_t weightCount(int ninps, int nhids, int nouts);

// The network's two weight matrices laid out for the products: units in
// blocks of PackedBlock, and within a block the weights of one input side by
// side, input after input; units that fill up the last block weigh nothing.
// Made once when a set is loaded; the products give exactly the sums of the
// unit-by-unit layout, each unit's dot product added up in double precision
// in input order.
constexpr int PackedBlock = 8;
struct PackedLayer {
    int units = 0;
    int inputs = 0;
    std::vector<float> blocks;   // ceil(units / PackedBlock) x inputs x PackedBlock
};
struct PackedMlp {
    PackedLayer hidden;
    PackedLayer output;
};
PackedMlp packMlp(const MlpWeights& net);

// One loaded character set; classMap[i] is the label of network output i.
struct CharSet {
    KlBasis basis;
    MlpWeights net;
    PackedMlp packed;   // packMlp(net)
    std::string classMap;
};

// "digit", "lower", "upper" or "mixed" by the first non-zero bit pair of the
// code (0x03, 0x0C, 0x30, 0xC0); null for a code without any.
const char* setFileStem(int code);
// "Digit", "Lower", "Upper" or "Mixed".
const char* setCaptionWord(int code);

// Parsers over the bytes of a file; name is the path the messages quote.
BasisFile parseBasis(std::span<const std::uint8_t> bytes, const std::string& name);
// Every line after the count line, line feed (and a carriage return before it) removed.
std::vector<std::string> parseListFile(std::string_view text, const std::string& name);
// A list whose every entry is one byte long, as a string of labels.
std::string parseClassMap(std::string_view text, const std::string& name);
MlpWeights parseWeights(std::string_view text, const std::string& name);

// A basis that cannot be opened gives "Unable to open file: PATH (ERROR:
// read_basis: PATH: fopen)".
BasisFile readBasis(const std::filesystem::path& path);
std::vector<std::string> readListFile(const std::filesystem::path& path);
std::string readClassMap(const std::filesystem::path& path);
MlpWeights readWeights(const std::filesystem::path& path);

KlBasis prepareBasis(const BasisFile& file);

// Checks that basis, network and class map belong together; the message names
// the set by its caption ("Extern C API - Loading Digit Character sets: ...").
void checkCharSet(const CharSet& set, int code);
// Reads and checks the three files of the set with the given code from the folder.
CharSet loadCharSet(int code, const std::filesystem::path& folder);

// Writers of the same formats, for the trainer. Each refuses values the loader
// would refuse and replaces the target only when the whole file was written.
void writeBasis(const std::filesystem::path& path, const BasisFile& file);
void writeClassMap(const std::filesystem::path& path, std::string_view labels);
void writeWeights(const std::filesystem::path& path, const MlpWeights& weights);

} // namespace icr
