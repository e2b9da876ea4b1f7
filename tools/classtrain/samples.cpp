/*
 * Generates extra training and test packs of rendered glyph images, and reads labelled image
 * folders back. GenerateExtraData loads the hand-print outline and stroke fonts and the
 * machine-print faces, and builds a pair of LineFonts for each worker thread. Then, for each kind,
 * split and label, it renders images in parallel, drops the ones with no ink and writes a single
 * PBM pack. Each image has its own random stream, keyed by seed, kind, split, label and index.
 * LabelFolder and FolderLabel map characters to folder names and back, and ListLabelFiles,
 * ReadPack and ReadClassFolder use that naming to collect packs into labelled images in sorted
 * order.
 */
#include "samples.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <memory>
#include <ostream>

#include "gendata.h"
#include "linerender.h"
#include "parallel.h"
#include "processing/trainingcharacter.h"

namespace classtrain {

namespace fs = std::filesystem;
using icrtrain::Bitmap;
using icrtrain::Rng;

namespace {

// One family of generated classes: the folder name under the output folder, which font set renders
// it, and the characters it holds, each becoming one class.
struct Kind {
    const char* name;
    bool hand; // hand print in the engine's fonts, else machine print
    std::string labels;
};

// The kinds in the fixed order GenerateExtraData walks them; that index is part of every sample's
// random stream, so reordering this list changes every generated image.
std::vector<Kind> Kinds()
{
    std::string digits, upper, lower;
    for (char c = '0'; c <= '9'; ++c)
        digits += c;
    for (char c = 'A'; c <= 'Z'; ++c)
        upper += c;
    for (char c = 'a'; c <= 'z'; ++c)
        lower += c;
    const std::string accented = std::string(kAccentedLower) + std::string(kAccentedUpper);
    return {
        {"hand-punctuation", true, std::string(processing::kPunctuationCharacters)},
        {"hand-accented", true, accented},
        {"print-digit", false, digits},
        {"print-upper", false, upper},
        {"print-lower", false, lower},
        {"print-accented", false, accented},
    };
}

// Creates any missing parent folders before writing, because each pack sits several new folder
// levels deep under the output folder.
bool WritePack(const fs::path& file, const std::vector<Bitmap>& images, std::string& error)
{
    fs::create_directories(file.parent_path());
    return icrtrain::WritePbmFile(file, images, error);
}

// Packs kind (offset by 16) into the top byte, split into the next byte, the label's unsigned code
// at bit 32 and the index in the low bits. For example, kind 2, split 1, label 'A' and index 5
// give (18 << 56) ^ (1 << 48) ^ (0x41 << 32) ^ 5. Fields stay apart while the index is below 2^32.
std::uint64_t StreamId(int kind, int split, char label, std::size_t index)
{
    return (static_cast<std::uint64_t>(kind + 16) << 56) ^ (static_cast<std::uint64_t>(split) << 48) ^
           (static_cast<std::uint64_t>(static_cast<unsigned char>(label)) << 32) ^ index;
}

// One sample of c: a font that has it, a layout, the glyph in its line.
Bitmap MakeSample(const LineFonts& fonts, bool hand, char c, Rng& rng)
{
    // When no font has c, or rendering fails, an empty Bitmap comes back; GenerateExtraData
    // removes images whose ink count is zero.
    const std::vector<int> candidates = fonts.FontsWith(c);
    if (candidates.empty())
        return {};
    const int font = candidates[static_cast<std::size_t>(rng.below(static_cast<int>(candidates.size())))];
    const LineLayout layout = hand ? HandLayout(rng, 1.0) : PrintLayout(rng);
    // The glyph is drawn large and scaled down into the cell.
    const double capHeight = std::clamp(3 * layout.capHeight, 24.0, 360.0);
    // The pen is a random fraction of the dpi, scaled by the same factor as the enlarged glyph, so
    // it keeps its relative weight after scaling down: capHeight 20 becomes 60, and 0.02 × 300 dpi
    // × 3 gives 18.
    const double pen = rng.uniform(0.012, 0.032) * layout.dpi * capHeight / layout.capHeight;
    LineGlyph glyph;
    if (!fonts.Render(font, c, capHeight, pen, glyph))
        return {};
    return PlaceInLine(glyph, layout);
}

} // namespace

// Sorted so that font indices, and with them the images drawn from a given seed, do not depend on
// directory order; a missing folder gives an empty list, not an error.
std::vector<fs::path> LiberationFonts()
{
    std::vector<fs::path> out;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator("/usr/share/fonts/truetype/liberation", ec))
        if (e.path().extension() == ".ttf")
            out.push_back(e.path());
    std::sort(out.begin(), out.end());
    return out;
}

// Returns 0 when every pack is written, and 1 at the first failure; packs already written stay on
// disk.
int GenerateExtraData(const ExtraOptions& o, std::ostream& log)
{
    // Hand print in every font of the engine's trainer: the digits' sources
    // and those of the letter styles.
    std::vector<fs::path> handFaces = icrtrain::DefaultOutlineFonts(), strokeFiles = icrtrain::DefaultStrokeFonts();
    for (const auto& style : icrtrain::DefaultLetterStyles()) {
        handFaces.insert(handFaces.end(), style.outlineFonts.begin(), style.outlineFonts.end());
        strokeFiles.insert(strokeFiles.end(), style.strokeFonts.begin(), style.strokeFonts.end());
    }
    // Fonts shared by several styles are listed once, in sorted order, so a font's index is the
    // same on every run.
    for (auto* list : {&handFaces, &strokeFiles}) {
        std::sort(list->begin(), list->end());
        list->erase(std::unique(list->begin(), list->end()), list->end());
    }
    std::vector<icrtrain::StrokeFont> strokes;
    for (const auto& f : strokeFiles) {
        icrtrain::StrokeFont font;
        std::string error;
        if (!icrtrain::LoadStrokeFont(f, font, error)) {
            log << "classtrain: " << error << '\n';
            return 1;
        }
        strokes.push_back(std::move(font));
    }
    // Machine print uses only outline faces.
    const std::vector<icrtrain::StrokeFont> noStrokes;
    const std::vector<fs::path> printFaces = LiberationFonts();
    if (printFaces.empty()) {
        log << "classtrain: no Liberation fonts (fonts-liberation)\n";
        return 1;
    }
    const int threads = std::max(1, o.threads);
    std::vector<std::unique_ptr<LineFonts>> hand, print;
    // One LineFonts per worker for each font set; ParallelFor's thread index t picks the worker's
    // own instance.
    for (int t = 0; t < threads; ++t) {
        hand.push_back(std::make_unique<LineFonts>(handFaces, strokes));
        print.push_back(std::make_unique<LineFonts>(printFaces, noStrokes));
    }
    log << "fonts: " << hand[0]->OutlineCount() << " hand-print outline, " << strokes.size() << " stroke, "
        << print[0]->OutlineCount() << " machine print\n";

    const std::vector<Kind> kinds = Kinds();
    for (std::size_t k = 0; k < kinds.size(); ++k) {
        const Kind& kind = kinds[k];
        for (const int split : {0, 1}) {
            const std::size_t count = static_cast<std::size_t>(split == 0 ? o.train : o.test);
            for (const char c : kind.labels) {
                std::vector<Bitmap> images(count);
                icrtrain::ParallelFor(count, threads, [&](std::size_t i, int t) {
                    // A stream per sample keeps each image the same whatever thread draws it, or
                    // how many threads there are.
                    Rng rng = Rng::Stream(o.seed, StreamId(static_cast<int>(k), split, c, i));
                    const auto& fonts = kind.hand ? hand : print;
                    images[i] = MakeSample(*fonts[static_cast<std::size_t>(t)], kind.hand, c, rng);
                });
                // Blank renders are dropped, so a pack can hold fewer than train or test images,
                // but never none.
                images.erase(std::remove_if(images.begin(), images.end(), [](const Bitmap& b) { return b.inkCount() == 0; }),
                             images.end());
                if (images.empty()) {
                    log << "classtrain: no font of " << kind.name << " has the character " << LabelFolder(c) << '\n';
                    return 1;
                }
                const fs::path pack = o.out / kind.name / (split == 0 ? "train" : "test") / LabelFolder(c) / "pack.pbm";
                if (std::string error; !WritePack(pack, images, error)) {
                    log << "classtrain: " << error << '\n';
                    return 1;
                }
            }
        }
        log << kind.name << ": " << kind.labels.size() << " classes, " << o.train << " train and " << o.test
            << " test samples each\n";
    }
    return 0;
}

// Letters and digits name their own folder; any other byte becomes x and two upper-case hex
// digits, so '.' gives "x2E". The buffer of 8 holds the three characters and the terminator.
std::string LabelFolder(char c)
{
    const auto u = static_cast<unsigned char>(c);
    if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))
        return std::string(1, c);
    char name[8];
    std::snprintf(name, sizeof name, "x%02X", u);
    return name;
}

// Any one-character name is taken as its character. A three-character name needs an x and two
// upper-case hex digits; lower-case hex or any other name gives 0, and so does "x00".
char FolderLabel(std::string_view name)
{
    if (name.size() == 1)
        return name[0];
    if (name.size() == 3 && name[0] == 'x') {
        unsigned v = 0;
        for (const char h : name.substr(1)) {
            v <<= 4;
            if (h >= '0' && h <= '9')
                v |= static_cast<unsigned>(h - '0');
            else if (h >= 'A' && h <= 'F')
                v |= static_cast<unsigned>(h - 'A' + 10);
            else
                return 0;
        }
        return static_cast<char>(v);
    }
    return 0;
}

bool ListLabelFiles(const fs::path& folder, LabelFiles& out, std::string& error)
{
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) {
        error = "not a folder: " + folder.string();
        return false;
    }
    std::vector<fs::path> labels;
    // Folders whose name yields label 0 are skipped; errors while iterating are ignored.
    for (const auto& e : fs::directory_iterator(folder, ec))
        if (e.is_directory() && FolderLabel(e.path().filename().string()) != 0)
            labels.push_back(e.path());
    // Sorted by path, so folders come in byte order of their names: "x2E" falls between "w" and
    // "y", not beside the digits.
    std::sort(labels.begin(), labels.end());
    for (const auto& dir : labels) {
        std::vector<fs::path> files;
        for (const auto& e : fs::directory_iterator(dir, ec))
            if (e.is_regular_file() && e.path().extension() == ".pbm")
                files.push_back(e.path());
        std::sort(files.begin(), files.end());
        // Appends to out without clearing it, one entry per label folder, even when that folder
        // has no .pbm file.
        out.emplace_back(FolderLabel(dir.filename().string()), std::move(files));
    }
    return true;
}

bool ReadPack(const fs::path& file, std::vector<Bitmap>& out, std::string& error)
{
    std::ifstream in(file, std::ios::binary);
    std::string why;
    if (!in || !icrtrain::ReadPbmStream(in, out, why)) {
        // The reader's own reason is used when there is one.
        error = file.string() + ": " + (why.empty() ? "cannot read" : why);
        return false;
    }
    return true;
}

// Stops at the first pack that cannot be read; images appended from earlier packs stay in out.
bool ReadClassFolder(const fs::path& folder, std::vector<icrtrain::LabelledImage>& out, std::string& error)
{
    LabelFiles labels;
    if (!ListLabelFiles(folder, labels, error))
        return false;
    for (const auto& [label, files] : labels)
        for (const auto& f : files) {
            std::vector<Bitmap> images;
            if (!ReadPack(f, images, error))
                return false;
            for (auto& b : images)
                out.push_back({label, std::move(b)});
        }
    return true;
}

} // namespace classtrain
