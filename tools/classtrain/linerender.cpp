/*
 * Makes synthetic character cells. HandLayout and PrintLayout draw a resolution, a cell size and
 * how the glyph is turned, sheared, moved and inked. PlaceInLine then maps a LineGlyph into a
 * fresh cell by such a layout, anchored at the capitals' middle. LineFonts yields that LineGlyph
 * from outline fonts and, after them in one index range, from stroke fonts, both scaled so the
 * capital H reaches the asked height.
 */
#include "linerender.h"

#include <algorithm>
#include <cmath>

namespace classtrain {

using icrtrain::Bitmap;
using icrtrain::GreyImage;
using icrtrain::Rng;

namespace {

// Six entries for rng.below(6); 300 is listed twice.
constexpr int kDpis[] = {200, 240, 300, 300, 400, 600};

// w is in inches: w = 0.25 at 300 dpi gives a cell 75 pixels wide and 71 to 101 pixels high.
void Cell(Rng& rng, LineLayout& l)
{
    l.dpi = kDpis[rng.below(6)];
    const double w = rng.uniform(0.18, 0.32);
    l.cellWidth = static_cast<int>(w * l.dpi);
    l.cellHeight = static_cast<int>(w * rng.uniform(0.95, 1.35) * l.dpi);
}

} // namespace

LineLayout HandLayout(Rng& rng, double distortion)
{
    // At d = 0 the layout is plain: capitals at 0.6 of the cell, no turn, shear or offset, and
    // threshold 0.5. The turn is in radians, at most 2.5 * 0.07 = 0.175 at d = 1.
    const double d = std::clamp(distortion, 0.0, 1.0);
    LineLayout l;
    Cell(rng, l);
    l.capHeight = (d > 0 ? rng.uniform(0.45, 0.8) : 0.6) * l.cellHeight;
    l.rotation = std::clamp(rng.normal(), -2.5, 2.5) * 0.07 * d;
    l.shear = rng.uniform(-0.3, 0.3) * d;
    l.offsetX = rng.uniform(-0.08, 0.08) * l.cellWidth * d;
    l.offsetY = rng.uniform(-0.08, 0.08) * l.cellHeight * d;
    l.threshold = d > 0 ? rng.uniform(0.35, 0.6) : 0.5;
    l.grow = rng.chance(0.3 * d) ? 1 : 0;
    return l;
}

// No shear or pen widening here; turns reach at most 0.025 radians.
LineLayout PrintLayout(Rng& rng)
{
    LineLayout l;
    Cell(rng, l);
    l.capHeight = rng.uniform(0.5, 0.72) * l.cellHeight;
    l.rotation = std::clamp(rng.normal(), -2.5, 2.5) * 0.01;
    l.offsetX = rng.uniform(-0.05, 0.05) * l.cellWidth;
    l.offsetY = rng.uniform(-0.05, 0.05) * l.cellHeight;
    l.threshold = rng.uniform(0.4, 0.6);
    return l;
}

Bitmap PlaceInLine(const LineGlyph& g, const LineLayout& l)
{
    Bitmap cell(std::max(1, l.cellWidth), std::max(1, l.cellHeight));
    // The ink box covers pixels with coverage of 0.3 or more; with no ink, x1 stays -1 and the
    // cell is returned empty.
    int x0 = g.image.width, y0 = g.image.height, x1 = -1, y1 = -1;
    for (int y = 0; y < g.image.height; ++y)
        for (int x = 0; x < g.image.width; ++x)
            if (g.image.at(x, y) >= 0.3f) {
                x0 = std::min(x0, x);
                x1 = std::max(x1, x);
                y0 = std::min(y0, y);
                y1 = std::max(y1, y);
            }
    if (x1 < 0 || g.capHeight <= 0)
        return cell;
    // The ink's middle across, the capitals' middle down.
    const double refX = (x0 + x1 + 1) / 2.0, refY = g.baseY - g.capHeight / 2;
    double s = l.capHeight / g.capHeight;
    const double c = std::cos(l.rotation), sn = std::sin(l.rotation);
    // Maps a glyph point to its offset from the anchor: scale about the reference point, shear x
    // by y, then rotate. It is linear, so scaling its output by fit matches scaling s.
    auto forward = [&](double gx, double gy, double& ox, double& oy) {
        const double px = (gx - refX) * s, py = (gy - refY) * s;
        const double qx = px + l.shear * py;
        ox = c * qx - sn * py;
        oy = sn * qx + c * py;
    };
    // Keep the whole glyph inside the cell: smaller if need be, then moved.
    double minX = 1e9, maxX = -1e9, minY = 1e9, maxY = -1e9;
    // The ink box's four corners, with far edges at x1 + 1 and y1 + 1, bound the transformed
    // glyph.
    for (const double gx : {double(x0), double(x1 + 1)})
        for (const double gy : {double(y0), double(y1 + 1)}) {
            double ox, oy;
            forward(gx, gy, ox, oy);
            minX = std::min(minX, ox);
            maxX = std::max(maxX, ox);
            minY = std::min(minY, oy);
            maxY = std::max(maxY, oy);
        }
    const double margin = 2;
    // fit only ever shrinks: a 90 pixel extent in a 75 pixel wide cell gives 71 / 90, about 0.79,
    // leaving two pixels on each side.
    const double fit = std::min({1.0, (cell.width - 2 * margin) / std::max(maxX - minX, 1e-6),
                                 (cell.height - 2 * margin) / std::max(maxY - minY, 1e-6)});
    s *= fit;
    minX *= fit;
    maxX *= fit;
    minY *= fit;
    maxY *= fit;
    double cx = cell.width / 2.0 + l.offsetX, cy = cell.height / 2.0 + l.offsetY;
    // The anchor is clamped so that every transformed corner stays margin pixels inside the cell.
    cx = std::clamp(cx, margin - minX, cell.width - margin - maxX);
    cy = std::clamp(cy, margin - minY, cell.height - margin - maxY);

    const double is = 1.0 / s;
    for (int y = 0; y < cell.height; ++y)
        for (int x = 0; x < cell.width; ++x) {
            double sum = 0;
            for (int a = 0; a < 2; ++a)
                for (int b = 0; b < 2; ++b) {
                    // Four subsamples per pixel, at a quarter and three quarters across and down,
                    // are mapped back into the glyph; their mean coverage against the threshold
                    // decides the ink.
                    const double ox = x + (b + 0.5) / 2 - cx, oy = y + (a + 0.5) / 2 - cy;
                    // Undo the rotation, then the shear, then the scale.
                    const double qx = c * ox + sn * oy, py = -sn * ox + c * oy;
                    const double px = qx - l.shear * py;
                    sum += icrtrain::Bilinear(g.image, refX + px * is, refY + py * is);
                }
            cell.at(x, y) = sum / 4 >= l.threshold ? 1 : 0;
        }
    for (int k = 0; k < l.grow; ++k)
        cell = icrtrain::Morph(cell, true);
    return cell;
}

LineFonts::LineFonts(const std::vector<std::filesystem::path>& outline,
                     const std::vector<icrtrain::StrokeFont>& strokes)
    : m_strokes(strokes)
{
    // Fonts that fail to open, lack an H or draw an empty H are all skipped before either push,
    // keeping m_outline and m_capRatio matched index for index.
    for (const auto& file : outline) {
        auto font = std::make_unique<icrtrain::OutlineFont>();
        std::string error;
        if (!font->open(file, error) || !font->hasGlyph('H'))
            continue;
        // An H 70 pixels high at an em of 100 gives a ratio of 0.7.
        const auto h = font->renderPlaced('H', 100, 0, 0);
        if (h.image.height == 0)
            continue;
        m_capRatio.push_back(h.image.height / 100.0);
        m_outline.push_back(std::move(font));
    }
}

std::vector<int> LineFonts::FontsWith(char c) const
{
    std::vector<int> fonts;
    for (std::size_t i = 0; i < m_outline.size(); ++i)
        if (m_outline[i]->hasGlyph(c))
            fonts.push_back(static_cast<int>(i));
    // Stroke fonts need an H too, because Render measures their capitals from it; their indexes
    // follow the outline ones.
    for (std::size_t i = 0; i < m_strokes.size(); ++i)
        if (m_strokes[i].hasGlyph(c) && m_strokes[i].hasGlyph('H'))
            fonts.push_back(static_cast<int>(m_outline.size() + i));
    return fonts;
}

bool LineFonts::Render(int font, char c, double capHeight, double penWidth, LineGlyph& out) const
{
    if (font < 0)
        return false;
    const auto index = static_cast<std::size_t>(font);
    if (index < m_outline.size()) {
        // A ratio of 0.7 and a capHeight of 40 give an em of about 57.1.
        const double em = capHeight / m_capRatio[index];
        const auto placed = m_outline[index]->renderPlaced(c, em, 0, 0);
        if (placed.image.width == 0)
            return false;
        out.image = placed.image;
        out.baseX = -placed.left;
        out.baseY = placed.top;
        out.capHeight = capHeight;
        return true;
    }
    const icrtrain::StrokeFont& f = m_strokes[index - m_outline.size()];
    auto glyphOf = [&](char g) -> const std::vector<icrtrain::Stroke>& {
        // Stroke glyphs are stored from the space character on, so c sits at glyphs[c - 32].
        return f.glyphs[static_cast<std::size_t>(static_cast<unsigned char>(g) - 32)];
    };
    auto spanY = [](const std::vector<icrtrain::Stroke>& strokes, float& lo, float& hi) {
        lo = 1e9f;
        hi = -1e9f;
        for (const auto& s : strokes)
            for (const auto& p : s) {
                lo = std::min(lo, p.y);
                hi = std::max(hi, p.y);
            }
    };
    float capTop, baseline, glyphTop, glyphBottom;
    spanY(glyphOf('H'), capTop, baseline);
    spanY(glyphOf(c), glyphTop, glyphBottom);
    // Refused when the H has no height, or when c has no points, since its span then stays at 1e9
    // over -1e9.
    if (baseline <= capTop || glyphTop > glyphBottom)
        return false;
    const double scale = capHeight / (baseline - capTop);
    out.image = icrtrain::DrawStrokes(glyphOf(c), scale, penWidth);
    if (out.image.width == 0)
        return false;
    const double margin = std::max(0.5, penWidth / 2) + 3;
    out.baseX = 0;
    // An H over 20 units at a capHeight of 40 gives a scale of 2. With a pen width of 3 the margin
    // is 4.5, so a glyph whose top lies 2 units above the baseline gets baseY = 2 * 2 + 4.5 = 8.5.
    out.baseY = (baseline - glyphTop) * scale + margin;
    out.capHeight = capHeight;
    return true;
}

} // namespace classtrain
