// Synthetic hand print: glyph sources (outline fonts through FreeType,
// Hershey stroke fonts drawn with a round pen, scanned grey digits) and the
// distortion that places one of them in a character cell.
#pragma once

#include <array>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bitmap.h"
#include "rng.h"

namespace icrtrain {

// Ink coverage 0..1, rows top to bottom.
struct GreyImage {
    int width = 0;
    int height = 0;
    std::vector<float> value;

    GreyImage() = default;
    GreyImage(int w, int h) : width(w), height(h), value(static_cast<std::size_t>(w) * h, 0.0f) {}
    float& at(int x, int y) { return value[static_cast<std::size_t>(y) * width + x]; }
    float at(int x, int y) const { return value[static_cast<std::size_t>(y) * width + x]; }
};

// One outline font file opened through FreeType. Not shareable between threads.
class OutlineFont {
public:
    OutlineFont();
    ~OutlineFont();
    OutlineFont(const OutlineFont&) = delete;
    OutlineFont& operator=(const OutlineFont&) = delete;

    bool open(const std::filesystem::path& file, std::string& error);
    bool hasGlyph(char c) const;
    // Renders c with an em of pixelSize pixels; empty when the glyph has no ink.
    GreyImage render(char c, int pixelSize) const;

    // A glyph as text drawing places it: coverage, the offset of its top-left
    // pixel from the pen position on the baseline (y upwards), and the advance.
    struct Placed {
        GreyImage image;
        int left = 0;
        int top = 0;
        double advance = 0;
    };
    // em in pixels (fractional), shifted right and down by a fraction of a pixel.
    Placed renderPlaced(char c, double em, double shiftX, double shiftY) const;
    // Ascent and descent of a line over the em, as text metrics measure them.
    double ascentRatio() const;
    double lineHeightRatio() const;
    const std::string& name() const { return m_name; }

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
    std::string m_name;
};

struct StrokePoint {
    float x, y;
    float pen = 1.0f; // pen width here as a share of the nominal width (pressure)
};
using Stroke = std::vector<StrokePoint>;

// A Hershey font in its text form (.jhf): one glyph per line for the codes
// 32 to 127, each a list of pen-down strokes in font units (y downwards).
struct StrokeFont {
    std::string name;
    std::array<std::vector<Stroke>, 96> glyphs;

    bool hasGlyph(char c) const;
};
bool ParseStrokeFont(const std::string& text, StrokeFont& font, std::string& error);
// Height of a glyph's points in font units, at least 1.
double StrokeHeight(const std::vector<Stroke>& strokes);
bool LoadStrokeFont(const std::filesystem::path& file, StrokeFont& font, std::string& error);

// Draws a glyph with a round pen of the given width (pixels), the glyph scaled
// by scale pixels per font unit. The width follows each point's pen factor,
// blended along every segment.
GreyImage DrawStrokes(const std::vector<Stroke>& strokes, double scale, double penWidth);

// The same glyph as another writer's hand would draw it: every stroke moved
// a little as a whole, its control points moved on their own, its ends drawn
// on or cut short, its corners now and then rounded, and the pen's pressure
// changing smoothly along it. amount 0..1 scales every change; 0 returns the
// strokes as they are.
std::vector<Stroke> VaryStrokes(const std::vector<Stroke>& strokes, Rng& rng, double amount);

// How one sample is placed in its cell. Lengths in cell pixels.
struct CellLayout {
    int dpi = 300;
    int cellWidth = 60;
    int cellHeight = 60;
    double inkHeight = 40;     // height the glyph's ink box is scaled to
    double aspect = 1.0;       // extra horizontal scale
    double rotation = 0.0;     // radians
    double shear = 0.0;        // x shift per unit of y
    double offsetX = 0.0;      // of the ink centre from the cell centre
    double offsetY = 0.0;
    double elastic = 0.0;      // displacement amplitude, a share of inkHeight
    double threshold = 0.5;    // coverage that counts as ink
    double penWidth = 0;       // stroke width to reach, pixels; 0 keeps the glyph's
    int breaks = 0;            // pen gaps cut across the strokes
    int specks = 0;            // dots of dirt in the cell
};

// Draws a random layout for a sample: the cell of a form printed at one of
// the usual resolutions, the glyph with its slant, rotation, size, stroke
// and damage. distortion 0 gives a plain, upright, centred glyph.
CellLayout RandomLayout(Rng& rng, double distortion, bool smallLetter);

// Renders src (ink box found at coverage 0.3) into a cell by the layout.
Bitmap PlaceInCell(const GreyImage& src, const CellLayout& layout, Rng& rng);

// The coverage of src at (x, y), pixel centres at half units, bilinear; 0
// outside the image.
float Bilinear(const GreyImage& src, double x, double y);
// One 4-neighbour dilation (grow) or erosion (shrink).
Bitmap Morph(const Bitmap& in, bool grow);
// Mean stroke width in pixels: ink pixels over half the boundary pixels; 0
// for an empty bitmap.
double StrokeWidth(const Bitmap& b);

} // namespace icrtrain
