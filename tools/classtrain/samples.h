// The samples the classifiers' sets are built from and tested on, beside the
// engine's own data: punctuation and accented letters in the hand-print fonts
// of the engine's data builder (the digits' and every letter style's), and
// digits, letters and accented letters in machine print (the Liberation faces
// of fonts-liberation, for the "Standard Font" sets). Same seed, same images.
//
// Layout under the output folder: KIND/train/LABEL/pack.pbm and
// KIND/test/LABEL/pack.pbm, KIND one of hand-punctuation, hand-accented,
// print-digit, print-upper, print-lower, print-accented; LABEL the character
// itself for letters and digits, else "x" and its code in two hex digits.
#pragma once

#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "bitmap.h"

namespace classtrain {

// The accented vowels of the Extended sets (cp1252), lower and upper case.
inline constexpr std::string_view kAccentedLower = "\xE4\xEB\xEF\xF6\xFC\xE1\xE9\xED\xF3\xFA\xE0\xE8\xEC\xF2\xF9"
                                                   "\xE2\xEA\xEE\xF4\xFB\xE3\xF5";
inline constexpr std::string_view kAccentedUpper = "\xC4\xCB\xCF\xD6\xDC\xC1\xC9\xCD\xD3\xDA\xC0\xC8\xCC\xD2\xD9"
                                                   "\xC2\xCA\xCE\xD4\xDB\xC3\xD5";

// The machine-print faces: every Liberation font file of this machine.
std::vector<std::filesystem::path> LiberationFonts();

struct ExtraOptions {
    std::filesystem::path out;
    std::uint64_t seed = 20261213;
    int threads = 3;
    int train = 600; // samples per class
    int test = 100;
};
int GenerateExtraData(const ExtraOptions& options, std::ostream& log);

// The folder name of a label, and the label of a folder name (0 when none).
std::string LabelFolder(char c);
char FolderLabel(std::string_view name);

// The label sub-folders of folder (named by LabelFolder) in name order, each
// with its .pbm files in name order; false with a message when folder is not
// a folder.
using LabelFiles = std::vector<std::pair<char, std::vector<std::filesystem::path>>>;
bool ListLabelFiles(const std::filesystem::path& folder, LabelFiles& out, std::string& error);
// Appends every image of a PBM file (several may follow each other); false
// with a message naming the file when it cannot be read.
bool ReadPack(const std::filesystem::path& file, std::vector<icrtrain::Bitmap>& out, std::string& error);

// Reads the labelled images of a folder laid out as above (sub-folders named
// by LabelFolder; packs and single images); false with a message on damage.
bool ReadClassFolder(const std::filesystem::path& folder, std::vector<icrtrain::LabelledImage>& out,
                     std::string& error);

} // namespace classtrain
