// Characters written into a form's cell the way a line of writing holds
// them: a capital fills a share of the cell, and every other glyph keeps its
// size and height relative to the capitals (a point sits small on the
// baseline, a hyphen small in the middle, an accent above the capital).
// The engine's data builder blows each glyph up to the cell instead, which
// suits letters and digits but not punctuation.
#pragma once

#include <filesystem>
#include <memory>
#include <vector>

#include "bitmap.h"
#include "render.h"
#include "rng.h"

namespace classtrain {

// A glyph in its line: coverage, the pen position on the baseline inside the
// image, and the capital height, all in image pixels.
struct LineGlyph {
    icrtrain::GreyImage image;
    double baseX = 0, baseY = 0;
    double capHeight = 0;
};

// How a glyph is written into its cell.
struct LineLayout {
    int dpi = 300;
    int cellWidth = 60, cellHeight = 60;
    double capHeight = 40; // pixels
    double rotation = 0, shear = 0;
    double offsetX = 0, offsetY = 0; // of the capitals' centre from the cell's
    double threshold = 0.5;
    int grow = 0; // pen widening (dilations)
};

// A cell of a form printed at one of the usual resolutions and a layout for
// it: hand print (distortion 1 for the full range, 0 for a plain upright
// glyph) or machine print (small turns and print darkness only).
LineLayout HandLayout(icrtrain::Rng& rng, double distortion);
LineLayout PrintLayout(icrtrain::Rng& rng);

// Writes the glyph into a new cell (1 ink).
icrtrain::Bitmap PlaceInLine(const LineGlyph& glyph, const LineLayout& layout);

// Glyph sources: outline fonts (FreeType) and Hershey stroke fonts, each
// giving a glyph at the capital height asked for. Not shareable between
// threads.
class LineFonts {
public:
    LineFonts(const std::vector<std::filesystem::path>& outline, const std::vector<icrtrain::StrokeFont>& strokes);
    // The fonts that have c; indexes 0 .. outline count - 1 are outline fonts.
    std::vector<int> FontsWith(char c) const;
    // c of font index at about capHeight pixels; penWidth for stroke fonts.
    bool Render(int font, char c, double capHeight, double penWidth, LineGlyph& out) const;
    std::size_t OutlineCount() const { return m_outline.size(); }

private:
    std::vector<std::unique_ptr<icrtrain::OutlineFont>> m_outline;
    std::vector<double> m_capRatio; // capital height over the em of each outline font
    const std::vector<icrtrain::StrokeFont>& m_strokes;
};

} // namespace classtrain
