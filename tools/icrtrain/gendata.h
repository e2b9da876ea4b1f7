// Builds the training and test images of the four character sets into a
// cache folder, the same bytes for the same seed and inputs.
//
// Layout under the output folder, one sub-folder per label:
//   digit/train/D/pack.pbm       npm digits (training four fifths, distorted
//                                copies) and synthetic digits
//   digit/test/D/NNNNN.pbm       the held-out fifth of the npm digits
//   digit/test-synthetic/D/...   held-out synthetic digits
//   upper/styles/STYLE/L/pack.pbm  synthetic letters of one hand-print style
//                                (a font family or a Hershey family)
//   upper/test/L/NNNNN.pbm       held-out samples, every style alike
//   lower/styles, lower/test     likewise
#pragma once

#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <string>
#include <vector>

#include "bitmap.h"
#include "render.h"

namespace icrtrain {

// One hand-print style of the letter data: the faces of one font family, or
// the fonts of one Hershey family (drawn with stroke-level variation).
struct LetterStyle {
    std::string name;
    std::vector<std::filesystem::path> outlineFonts;
    std::vector<std::filesystem::path> strokeFonts;
};

struct GenOptions {
    std::filesystem::path mnistDir; // holds 0.json .. 9.json
    std::filesystem::path out;
    std::uint64_t seed = 20261212;
    int threads = 4;
    int mnistCopies = 16;     // copies of each training digit, the first undistorted
    int synthDigits = 2500;   // synthetic training digits per class
    int letterPerStyle = 250; // synthetic training letters per class and style
    int letterTestPerStyle = 8; // held-out letters per class and style
    int synthTest = 200;      // held-out synthetic digits per class
    bool digits = true;       // which sets to build
    bool letters = true;
    std::vector<std::filesystem::path> outlineFonts; // the digits' glyph sources
    std::vector<std::filesystem::path> strokeFonts;
    std::vector<LetterStyle> letterStyles;
};

// The font files of the four hand-print font packages and the Hershey fonts
// that the synthetic digits use, those of them that exist on this machine.
std::vector<std::filesystem::path> DefaultOutlineFonts();
std::vector<std::filesystem::path> DefaultStrokeFonts();

// The letter styles: every family of the Debian hand-print font packages and
// the Latin Hershey families, those whose files exist on this machine.
std::vector<LetterStyle> DefaultLetterStyles();

// Makes synthetic hand print of one character. Holds its own FreeType
// faces: one maker per thread.
class GlyphMaker {
public:
    // varyStrokes draws stroke-font glyphs with stroke-level variation.
    GlyphMaker(const std::vector<std::filesystem::path>& outlineFonts,
               const std::vector<StrokeFont>& strokeFonts, bool varyStrokes = false);
    // distortion 0..1 scales every random change; false when no font has c.
    bool make(char c, Rng& rng, double distortion, Bitmap& out);
    std::size_t outlineFontCount() const { return m_outline.size(); }

private:
    std::vector<std::unique_ptr<OutlineFont>> m_outline;
    const std::vector<StrokeFont>& m_strokes;
    bool m_varyStrokes;
};

// Places an npm digit in a cell.
Bitmap MakeMnistSample(const GreyImage& digit, Rng& rng, double distortion);

int GenerateData(const GenOptions& options, std::ostream& log);

// A form-ID digit as a form prints it in its value font and a scanner reads
// it back: the 0.1875-inch cell at dpi, the point size the text box picks for
// that cell, the line centred in the cell and the digit centred across it.
// variation 0 gives the exact print; 1 adds registration error and print
// darkness.
Bitmap MakeFormIdDigit(const OutlineFont& font, char digit, int dpi, Rng& rng, double variation);

// Writes digit/train-formid (every resolution from 200 to 600 dpi in steps of
// 50, perVariant samples each) and digit/test-formid (200, 300, 400 and
// 600 dpi) under out.
int GenerateFormIdData(const std::filesystem::path& font, const std::filesystem::path& out,
                       std::uint64_t seed, int perVariant, std::ostream& log);

} // namespace icrtrain
