/*
 * Turns glyph sources into binary character-cell samples. Outline fonts are opened through
 * FreeType and rasterised to grey coverage, either padded for a cell (render) or placed relative
 * to a baseline pen position (renderPlaced). Hershey stroke fonts are parsed from text into point
 * lists, optionally varied by VaryStrokes and drawn with a round pen by DrawStrokes. RandomLayout
 * draws placement parameters and PlaceInCell maps a GreyImage into a Bitmap by inverse affine
 * mapping plus an elastic field, thresholds it, nudges its stroke width with Morph guided by
 * StrokeWidth, then cuts gaps and adds specks. Every random choice comes from the caller's Rng, so
 * the order of draws fixes the output for a seed.
 */
#include "render.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

namespace icrtrain {

// ---- outline fonts ---------------------------------------------------------

struct OutlineFont::Impl {
    // Each OutlineFont owns a FreeType library of its own; the destructor releases the face before
    // the library that created it.
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    ~Impl()
    {
        if (face)
            FT_Done_Face(face);
        if (library)
            FT_Done_FreeType(library);
    }
};

OutlineFont::OutlineFont() : m_impl(std::make_unique<Impl>()) {}
OutlineFont::~OutlineFont() = default;

// Opens face index 0 of the file; on failure error holds the reason and the name is left as it
// was.
bool OutlineFont::open(const std::filesystem::path& file, std::string& error)
{
    if (FT_Init_FreeType(&m_impl->library) != 0) {
        error = "FreeType cannot start";
        return false;
    }
    if (FT_New_Face(m_impl->library, file.c_str(), 0, &m_impl->face) != 0) {
        error = "cannot open font " + file.string();
        return false;
    }
    m_name = file.stem().string();
    return true;
}

bool OutlineFont::hasGlyph(char c) const
{
    // Glyph index 0 is FreeType's missing glyph; the cast to unsigned char makes codes above 127
    // look up their own code points rather than negative ones.
    return m_impl->face && FT_Get_Char_Index(m_impl->face, static_cast<unsigned char>(c)) != 0;
}

// FT_LOAD_NO_BITMAP skips embedded bitmap strikes so the outline is rendered at the exact pixel
// size; a failed load or an inkless glyph such as a space gives an empty image.
GreyImage OutlineFont::render(char c, int pixelSize) const
{
    FT_Face face = m_impl->face;
    if (!face || FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixelSize)) != 0 ||
        FT_Load_Char(face, static_cast<unsigned char>(c), FT_LOAD_RENDER | FT_LOAD_NO_BITMAP) != 0)
        return {};
    const FT_Bitmap& bm = face->glyph->bitmap;
    if (bm.width == 0 || bm.rows == 0)
        return {};
    constexpr int margin = 2;
    // Two pixels of zero coverage on every side, so a 10 x 14 glyph bitmap becomes a 14 x 18 image
    // and later bilinear sampling sees background around the ink.
    GreyImage img(static_cast<int>(bm.width) + 2 * margin, static_cast<int>(bm.rows) + 2 * margin);
    for (unsigned y = 0; y < bm.rows; ++y) {
        // Rows are pitch bytes apart, which can be more than width because of row padding.
        const unsigned char* row = bm.buffer + static_cast<long>(y) * bm.pitch;
        for (unsigned x = 0; x < bm.width; ++x) {
            float v = 0;
            // Mono bitmaps pack eight pixels per byte, most significant bit first: x = 10 reads
            // byte 1, shifted right by 5.
            if (bm.pixel_mode == FT_PIXEL_MODE_MONO)
                v = ((row[x / 8] >> (7 - x % 8)) & 1) ? 1.0f : 0.0f;
            else
                v = row[x] / 255.0f;
            img.at(static_cast<int>(x) + margin, static_cast<int>(y) + margin) = v;
        }
    }
    return img;
}

OutlineFont::Placed OutlineFont::renderPlaced(char c, double em, double shiftX, double shiftY) const
{
    Placed p;
    FT_Face face = m_impl->face;
    if (!face)
        return p;
    // The shift goes in as 26.6 fixed point (0.25 pixel becomes 16); y is negated because
    // FreeType's y axis points up while shiftY moves the glyph down.
    FT_Vector delta{static_cast<FT_Pos>(std::lround(shiftX * 64)), static_cast<FT_Pos>(-std::lround(shiftY * 64))};
    // The transform stays on the face until reset, so it is cleared straight after loading,
    // whether or not the load worked, to keep later renders unshifted.
    FT_Set_Transform(face, nullptr, &delta);
    // At 72 dpi one point is one pixel, so em*64 is the em in 26.6 pixels; hinting is off so
    // fractional sizes and shifts are not snapped to the grid.
    const bool ok = FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(std::lround(em * 64)), 72, 72) == 0 &&
                    FT_Load_Char(face, static_cast<unsigned char>(c), FT_LOAD_RENDER | FT_LOAD_NO_BITMAP |
                                                                       FT_LOAD_NO_HINTING) == 0;
    FT_Set_Transform(face, nullptr, nullptr);
    if (!ok)
        return p;
    const FT_GlyphSlot g = face->glyph;
    const FT_Bitmap& bm = g->bitmap;
    // bitmap_left and bitmap_top are the offset of the bitmap's top-left pixel from the pen
    // origin, top counted upwards; the advance is converted from 26.6 to pixels.
    p.left = g->bitmap_left;
    p.top = g->bitmap_top;
    p.advance = g->advance.x / 64.0;
    // No margin here, unlike render; an inkless glyph gives a 0 x 0 image but still reports its
    // advance.
    p.image = GreyImage(static_cast<int>(bm.width), static_cast<int>(bm.rows));
    for (unsigned y = 0; y < bm.rows; ++y) {
        const unsigned char* row = bm.buffer + static_cast<long>(y) * bm.pitch;
        for (unsigned x = 0; x < bm.width; ++x)
            p.image.at(static_cast<int>(x), static_cast<int>(y)) =
                bm.pixel_mode == FT_PIXEL_MODE_MONO ? (((row[x / 8] >> (7 - x % 8)) & 1) ? 1.0f : 0.0f)
                                                    : row[x] / 255.0f;
    }
    return p;
}

double OutlineFont::ascentRatio() const
{
    FT_Face face = m_impl->face;
    // Falls back to 0.8 when there is no face or units_per_EM is 0, which avoids dividing by zero.
    return face && face->units_per_EM ? static_cast<double>(face->ascender) / face->units_per_EM : 0.8;
}

double OutlineFont::lineHeightRatio() const
{
    FT_Face face = m_impl->face;
    // FreeType's descender is negative, so ascender minus descender is the full line extent; falls
    // back to 1.0.
    return face && face->units_per_EM ? static_cast<double>(face->ascender - face->descender) / face->units_per_EM
                                      : 1.0;
}

// ---- stroke fonts ----------------------------------------------------------

bool StrokeFont::hasGlyph(char c) const
{
    // glyphs[0] is code 32, so only codes 32 to 127 can have a glyph.
    const int i = static_cast<unsigned char>(c) - 32;
    return i >= 0 && i < 96 && !glyphs[static_cast<std::size_t>(i)].empty();
}

bool ParseStrokeFont(const std::string& text, StrokeFont& font, std::string& error)
{
    // Glyph records may be wrapped over several lines; line ends are not part
    // of the coordinates.
    std::size_t pos = 0;
    // Reads the next coordinate character, skipping line ends so a record wrapped over lines reads
    // as one.
    auto nextChar = [&](char& c) {
        while (pos < text.size() && (text[pos] == '\n' || text[pos] == '\r'))
            ++pos;
        if (pos >= text.size())
            return false;
        c = text[pos++];
        return true;
    };
    // Cleared first so a reused font keeps no glyphs from an earlier parse.
    for (auto& g : font.glyphs)
        g.clear();
    int glyph = 0;
    for (;;) {
        while (pos < text.size() && (text[pos] == '\n' || text[pos] == '\r'))
            ++pos;
        if (pos >= text.size())
            break;
        // A record header is 8 characters: five that are ignored, then a three-character vertex
        // count.
        if (text.size() - pos < 8) {
            error = "glyph record cut short";
            return false;
        }
        // Spaces in the count are skipped, so "  9" reads as 9 and " 12" as 12.
        const std::string countText = text.substr(pos + 5, 3);
        pos += 8;
        int count = 0;
        for (char c : countText) {
            if (c == ' ')
                continue;
            if (c < '0' || c > '9') {
                error = "bad vertex count";
                return false;
            }
            count = count * 10 + (c - '0');
        }
        // The first vertex pair is always the bearings, so a count below 1 cannot form a record.
        if (count < 1) {
            error = "bad vertex count";
            return false;
        }
        std::vector<Stroke> strokes;
        Stroke current;
        for (int i = 0; i < count; ++i) {
            char a = 0, b = 0;
            if (!nextChar(a) || !nextChar(b)) {
                error = "glyph record cut short";
                return false;
            }
            if (i == 0)
                continue; // left and right bearing
            // The pair " R" lifts the pen, ending the current stroke; repeated lifts store no
            // empty strokes.
            if (a == ' ' && b == 'R') {
                if (!current.empty())
                    strokes.push_back(std::move(current));
                current.clear();
                continue;
            }
            // Coordinates are letters offset from 'R', so 'R' is 0, 'M' is -5 and 'W' is +5.
            current.push_back({static_cast<float>(a - 'R'), static_cast<float>(b - 'R')});
        }
        if (!current.empty())
            strokes.push_back(std::move(current));
        // Records fill slots in file order, whatever number their header holds; records past the
        // 96th are read but dropped.
        if (glyph < 96)
            font.glyphs[static_cast<std::size_t>(glyph)] = std::move(strokes);
        ++glyph;
    }
    if (glyph == 0) {
        error = "no glyphs";
        return false;
    }
    return true;
}

bool LoadStrokeFont(const std::filesystem::path& file, StrokeFont& font, std::string& error)
{
    // Read in binary so the parser sees and skips any carriage returns itself; the name is set
    // even when parsing fails.
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = "cannot open " + file.string();
        return false;
    }
    std::ostringstream ss;
    ss << in.rdbuf();
    font.name = file.stem().string();
    return ParseStrokeFont(ss.str(), font, error);
}

double StrokeHeight(const std::vector<Stroke>& strokes)
{
    float minY = 1e9f, maxY = -1e9f;
    for (const auto& s : strokes)
        for (const auto& p : s) {
            minY = std::min(minY, p.y);
            maxY = std::max(maxY, p.y);
        }
    // For no points the span is -2e9, so the result is 1, as is any span below one unit.
    return std::max(1.0f, maxY - minY);
}

GreyImage DrawStrokes(const std::vector<Stroke>& strokes, double scale, double penWidth)
{
    float minX = 1e9f, minY = 1e9f, maxX = -1e9f, maxY = -1e9f, maxPen = 1.0f;
    for (const auto& s : strokes)
        for (const auto& p : s) {
            minX = std::min(minX, p.x);
            maxX = std::max(maxX, p.x);
            minY = std::min(minY, p.y);
            maxY = std::max(maxY, p.y);
            maxPen = std::max(maxPen, p.pen);
        }
    // No points at all leaves minX above maxX, giving an empty image.
    if (minX > maxX)
        return {};
    // The radius is at least half a pixel; the margin adds the widest pen factor and 3 pixels so
    // the disc's soft edge stays inside: pen 3, factor 1.2 gives a margin of 4.8, and 10 font
    // units at scale 2 make a width of ceil(20 + 9.6) = 30.
    const double r = std::max(0.5, penWidth / 2);
    const double margin = r * maxPen + 3;
    const int w = static_cast<int>(std::ceil((maxX - minX) * scale + 2 * margin));
    const int h = static_cast<int>(std::ceil((maxY - minY) * scale + 2 * margin));
    GreyImage img(w, h);
    // Font units to pixels, the box's minimum landing at the margin; y stays downward.
    auto map = [&](const StrokePoint& p) {
        return std::pair<double, double>{(p.x - minX) * scale + margin, (p.y - minY) * scale + margin};
    };
    // A segment whose pen radius runs from ra at a to rb at b.
    auto segment = [&](double ax, double ay, double bx, double by, double ra, double rb) {
        const double reach = std::max(ra, rb);
        // Only pixels within reach plus one of the segment's box can be touched, clipped to the
        // image.
        const int x0 = std::max(0, static_cast<int>(std::floor(std::min(ax, bx) - reach - 1)));
        const int x1 = std::min(w - 1, static_cast<int>(std::ceil(std::max(ax, bx) + reach + 1)));
        const int y0 = std::max(0, static_cast<int>(std::floor(std::min(ay, by) - reach - 1)));
        const int y1 = std::min(h - 1, static_cast<int>(std::ceil(std::max(ay, by) + reach + 1)));
        const double dx = bx - ax, dy = by - ay;
        const double len2 = dx * dx + dy * dy;
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) {
                const double px = x + 0.5, py = y + 0.5;
                // Each pixel centre is projected onto the segment and clamped to its ends; a
                // zero-length segment measures from its single point.
                double t = len2 > 0 ? ((px - ax) * dx + (py - ay) * dy) / len2 : 0;
                t = std::clamp(t, 0.0, 1.0);
                const double ex = ax + t * dx - px, ey = ay + t * dy - py;
                const double d = std::sqrt(ex * ex + ey * ey);
                const double rad = ra == rb ? ra : ra + (rb - ra) * t;
                // Coverage ramps over one pixel: radius 1.5 at distance 1.8 gives 0.2; the maximum
                // with earlier segments keeps overlaps from adding up.
                const float cov = static_cast<float>(std::clamp(rad + 0.5 - d, 0.0, 1.0));
                img.at(x, y) = std::max(img.at(x, y), cov);
            }
    };
    for (const auto& s : strokes) {
        // A one-point stroke is drawn as a dot.
        if (s.size() == 1) {
            auto [x, y] = map(s[0]);
            segment(x, y, x, y, r * s[0].pen, r * s[0].pen);
        }
        for (std::size_t i = 1; i < s.size(); ++i) {
            auto [ax, ay] = map(s[i - 1]);
            auto [bx, by] = map(s[i]);
            segment(ax, ay, bx, by, r * s[i - 1].pen, r * s[i].pen);
        }
    }
    return img;
}

std::vector<Stroke> VaryStrokes(const std::vector<Stroke>& strokes, Rng& rng, double amount)
{
    const double a = std::clamp(amount, 0.0, 1.0);
    // amount 0 or less returns an unchanged copy, so the input pen factors survive only here.
    if (a <= 0)
        return strokes;
    // All offsets scale with the glyph's height: at 21 font units and amount 1 a stroke shifts
    // with sigma 0.525 and each point with 0.294.
    const double size = StrokeHeight(strokes);
    auto gauss = [&](double sigma) { return static_cast<float>(std::clamp(rng.normal(), -2.5, 2.5) * sigma); };
    // One pressure for the whole glyph, then a smooth walk along each stroke.
    const double pressure = std::exp(std::clamp(rng.normal(), -2.0, 2.0) * 0.12 * a);
    std::vector<Stroke> out;
    out.reserve(strokes.size());
    for (const auto& src : strokes) {
        Stroke s = src;
        const float shiftX = gauss(0.025 * size * a), shiftY = gauss(0.025 * size * a);
        for (auto& p : s) {
            p.x += shiftX + gauss(0.014 * size * a);
            p.y += shiftY + gauss(0.014 * size * a);
        }
        if (s.size() >= 2) {
            // Ends drawn on (factor > 0) or cut short (< 0) along the end segment.
            auto moveEnd = [&](StrokePoint& end, const StrokePoint& next) {
                // A positive factor pushes the end away from its neighbour, a negative one pulls
                // it in, by at most 35 % of the end segment; with two points the back moves
                // relative to the already moved front.
                const double f = rng.uniform(-0.35, 0.35) * a;
                end.x = static_cast<float>(end.x + (end.x - next.x) * f);
                end.y = static_cast<float>(end.y + (end.y - next.y) * f);
            };
            moveEnd(s.front(), s[1]);
            moveEnd(s.back(), s[s.size() - 2]);
            // A quick hand rounds corners: one corner-cutting pass.
            if (s.size() >= 3 && rng.chance(0.5 * a)) {
                // Each segment is replaced by its quarter and three-quarter points with the ends
                // kept, so n points become 2n: three points give six.
                Stroke round;
                round.push_back(s.front());
                for (std::size_t i = 0; i + 1 < s.size(); ++i) {
                    const StrokePoint& p = s[i];
                    const StrokePoint& q = s[i + 1];
                    round.push_back({0.75f * p.x + 0.25f * q.x, 0.75f * p.y + 0.25f * q.y, p.pen});
                    round.push_back({0.25f * p.x + 0.75f * q.x, 0.25f * p.y + 0.75f * q.y, q.pen});
                }
                round.push_back(s.back());
                s = std::move(round);
            }
        }
        // Every point's pen is overwritten here, after any rounding, with pressure times a walk
        // held between 0.7 and 1.4.
        double walk = 1.0;
        for (auto& p : s) {
            walk = std::clamp(walk + rng.normal() * 0.1 * a, 0.7, 1.4);
            p.pen = static_cast<float>(pressure * walk);
        }
        out.push_back(std::move(s));
    }
    return out;
}

// ---- placing a glyph in a cell ---------------------------------------------

CellLayout RandomLayout(Rng& rng, double distortion, bool smallLetter)
{
    static constexpr int kDpis[] = {200, 240, 300, 300, 400, 600};
    const double d = std::clamp(distortion, 0.0, 1.0);
    CellLayout l;
    // 300 appears twice in the table, so it is drawn twice as often as the others.
    l.dpi = kDpis[rng.below(6)];
    const double cellW = rng.uniform(0.18, 0.32);
    const double cellH = cellW * rng.uniform(0.95, 1.35);
    // Cell sizes are in inches times dpi: 0.25 inch at 300 dpi is 75 pixels; even with distortion
    // 0 the resolution and cell size stay random.
    l.cellWidth = static_cast<int>(cellW * l.dpi);
    l.cellHeight = static_cast<int>(cellH * l.dpi);
    const double fill = d > 0 ? (smallLetter ? rng.uniform(0.35, 0.8) : rng.uniform(0.45, 0.85))
                              : (smallLetter ? 0.5 : 0.65);
    l.inkHeight = fill * l.cellHeight;
    // Clamped at 2.5 sigma, the aspect stays between about 0.74 and 1.35 and the rotation within
    // 0.175 radians at full distortion.
    l.aspect = std::exp(std::clamp(rng.normal(), -2.5, 2.5) * 0.12 * d);
    l.rotation = std::clamp(rng.normal(), -2.5, 2.5) * 0.07 * d;
    l.shear = rng.uniform(-0.4, 0.4) * d;
    l.offsetX = rng.uniform(-0.1, 0.1) * l.cellWidth * d;
    l.offsetY = rng.uniform(-0.1, 0.1) * l.cellHeight * d;
    l.elastic = rng.uniform(0.0, 0.045) * d;
    l.threshold = d > 0 ? rng.uniform(0.35, 0.6) : 0.5;
    // A pen of 0.3 to 0.8 mm at the scan resolution.
    l.penWidth = d > 0 ? rng.uniform(0.012, 0.032) * l.dpi : 0.0;
    l.breaks = rng.chance(0.15 * d) ? 1 : 0;
    l.specks = rng.chance(0.2 * d) ? 1 + rng.below(2) : 0;
    return l;
}

float Bilinear(const GreyImage& src, double x, double y)
{
    // Pixel centres sit at half units, so x = 2.5 gives fx = 0 and reads pixel 2 exactly; outside
    // pixels read 0 so the image fades at its edges.
    x -= 0.5;
    y -= 0.5;
    const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
    const double fx = x - x0, fy = y - y0;
    auto v = [&](int xi, int yi) -> double {
        return (xi < 0 || yi < 0 || xi >= src.width || yi >= src.height) ? 0.0 : src.at(xi, yi);
    };
    return static_cast<float>((v(x0, y0) * (1 - fx) + v(x0 + 1, y0) * fx) * (1 - fy) +
                              (v(x0, y0 + 1) * (1 - fx) + v(x0 + 1, y0 + 1) * fx) * fy);
}

// One 4-neighbour dilation (grow) or erosion (shrink).
Bitmap Morph(const Bitmap& in, bool grow)
{
    // Reads only from in and writes to out, so one call is exactly one step whatever the scan
    // order; outside pixels count as background, so erosion trims ink touching the border.
    Bitmap out = in;
    for (int y = 0; y < in.height; ++y)
        for (int x = 0; x < in.width; ++x) {
            auto ink = [&](int xi, int yi) { return in.inside(xi, yi) && in.at(xi, yi); };
            const int n = ink(x - 1, y) + ink(x + 1, y) + ink(x, y - 1) + ink(x, y + 1);
            if (grow && !in.at(x, y) && n > 0)
                out.at(x, y) = 1;
            if (!grow && in.at(x, y) && n < 4)
                out.at(x, y) = 0;
        }
    return out;
}

double StrokeWidth(const Bitmap& b)
{
    long area = 0, edge = 0;
    for (int y = 0; y < b.height; ++y)
        for (int x = 0; x < b.width; ++x) {
            if (!b.at(x, y))
                continue;
            ++area;
            auto ink = [&](int xi, int yi) { return b.inside(xi, yi) && b.at(xi, yi); };
            if (!ink(x - 1, y) || !ink(x + 1, y) || !ink(x, y - 1) || !ink(x, y + 1))
                ++edge;
        }
    // Twice the area over the boundary count: a bar 4 wide and 60 long has 240 ink and 124
    // boundary pixels, giving about 3.87.
    return edge ? 2.0 * area / edge : 0.0;
}

Bitmap PlaceInCell(const GreyImage& src, const CellLayout& l, Rng& rng)
{
    // An inkless source, judged at coverage 0.3, gives a blank cell at least 1 x 1.
    Bitmap cell(std::max(1, l.cellWidth), std::max(1, l.cellHeight));
    int x0 = src.width, y0 = src.height, x1 = -1, y1 = -1;
    for (int y = 0; y < src.height; ++y)
        for (int x = 0; x < src.width; ++x)
            if (src.at(x, y) >= 0.3f) {
                x0 = std::min(x0, x);
                x1 = std::max(x1, x);
                y0 = std::min(y0, y);
                y1 = std::max(y1, y);
            }
    if (x1 < 0)
        return cell;
    const double bw = x1 - x0 + 1, bh = y1 - y0 + 1;
    // The box spans [x0, x1 + 1), so its centre is in pixel-edge coordinates like Bilinear's.
    const double scx = (x0 + x1 + 1) / 2.0, scy = (y0 + y1 + 1) / 2.0;

    // Forward map from glyph to cell: rotate(shear(scale(p - centre))).
    const double sy = l.inkHeight / bh, sx = sy * l.aspect;
    const double c = std::cos(l.rotation), s = std::sin(l.rotation);
    double m00 = c * sx, m01 = (c * l.shear - s) * sy, m10 = s * sx, m11 = (s * l.shear + c) * sy;
    double extX = 0, extY = 0;
    // The four box corners through the forward map give the half-extents of the transformed glyph.
    for (int cx : {-1, 1})
        for (int cy : {-1, 1}) {
            const double px = cx * bw / 2, py = cy * bh / 2;
            extX = std::max(extX, std::abs(m00 * px + m01 * py));
            extY = std::max(extY, std::abs(m10 * px + m11 * py));
        }
    const double margin = 3;
    // The glyph is only ever shrunk, uniformly, to fit with 3 pixels to spare: half-width 30 in a
    // 60-pixel cell gives (30 - 3) / 30 = 0.9.
    const double fit = std::min({1.0, (cell.width / 2.0 - margin) / std::max(extX, 1e-6),
                                 (cell.height / 2.0 - margin) / std::max(extY, 1e-6)});
    m00 *= fit;
    m01 *= fit;
    m10 *= fit;
    m11 *= fit;
    extX *= fit;
    extY *= fit;
    // The offset is clamped so the fitted box stays inside the margin.
    const double cx = std::clamp(cell.width / 2.0 + l.offsetX, margin + extX, cell.width - margin - extX);
    const double cy = std::clamp(cell.height / 2.0 + l.offsetY, margin + extY, cell.height - margin - extY);
    const double det = m00 * m11 - m01 * m10;
    // The inverse matrix maps each cell sample back into the source.
    const double i00 = m11 / det, i01 = -m01 / det, i10 = -m10 / det, i11 = m00 / det;

    // Elastic displacement: smooth random field from a coarse grid.
    constexpr int G = 4;
    // A 5 x 5 grid of random offsets bilinearly spread over the cell; no numbers are drawn when
    // the amplitude is 0, which changes later draws from the same Rng.
    double gdx[G + 1][G + 1], gdy[G + 1][G + 1];
    const double amp = l.elastic * l.inkHeight;
    for (int i = 0; i <= G; ++i)
        for (int j = 0; j <= G; ++j) {
            gdx[i][j] = amp > 0 ? rng.normal() * amp : 0;
            gdy[i][j] = amp > 0 ? rng.normal() * amp : 0;
        }
    auto displacement = [&](double x, double y, double& dx, double& dy) {
        // Clamping just below G keeps ix + 1 within the grid.
        const double gx = std::clamp(x / cell.width * G, 0.0, G - 1e-9);
        const double gy = std::clamp(y / cell.height * G, 0.0, G - 1e-9);
        const int ix = static_cast<int>(gx), iy = static_cast<int>(gy);
        const double fx = gx - ix, fy = gy - iy;
        auto lerp = [&](double a[G + 1][G + 1]) {
            return (a[iy][ix] * (1 - fx) + a[iy][ix + 1] * fx) * (1 - fy) +
                   (a[iy + 1][ix] * (1 - fx) + a[iy + 1][ix + 1] * fx) * fy;
        };
        dx = lerp(gdx);
        dy = lerp(gdy);
    };

    const double scale = std::sqrt(std::abs(det));
    // sqrt of the determinant is the linear scale from source to cell; the more a glyph shrinks,
    // the more samples per pixel: scale 0.4 gives 3 x 3, always between 2 x 2 and 4 x 4.
    const int ss = std::clamp(static_cast<int>(std::ceil(1.0 / std::max(scale, 1e-6))), 2, 4);
    // Only pixels near the glyph's box can receive ink.
    const double reachX = extX + 4 * amp + 2, reachY = extY + 4 * amp + 2;
    const int yFrom = std::max(0, static_cast<int>(cy - reachY)), yTo = std::min(cell.height, static_cast<int>(cy + reachY) + 1);
    const int xFrom = std::max(0, static_cast<int>(cx - reachX)), xTo = std::min(cell.width, static_cast<int>(cx + reachX) + 1);
    for (int y = yFrom; y < yTo; ++y)
        for (int x = xFrom; x < xTo; ++x) {
            double sum = 0;
            for (int a = 0; a < ss; ++a)
                for (int b = 0; b < ss; ++b) {
                    const double qx = x + (b + 0.5) / ss, qy = y + (a + 0.5) / ss;
                    double dx, dy;
                    displacement(qx, qy, dx, dy);
                    // The displacement is taken off in cell space before the inverse map, which
                    // moves the ink by +d.
                    const double px = qx - cx - dx, py = qy - cy - dy;
                    sum += Bilinear(src, scx + i00 * px + i01 * py, scy + i10 * px + i11 * py);
                }
            cell.at(x, y) = sum / (ss * ss) >= l.threshold ? 1 : 0;
        }

    // Stroke width towards the pen's.
    if (l.penWidth > 0) {
        const double width = StrokeWidth(cell);
        if (width > 0) {
            // Each 4-neighbour dilation widens a stroke by about one pixel per side, hence the
            // halving: pen 9 over width 3 gives 3 dilations; pen 2 over width 5 rounds -1.5 to -2
            // and is clamped to one erosion.
            int steps = static_cast<int>(std::lround((l.penWidth - width) / 2));
            // Erosion is allowed only from width 4, so thin strokes are not erased.
            steps = std::clamp(steps, width >= 4 ? -1 : 0, 3);
            for (; steps > 0; --steps)
                cell = Morph(cell, true);
            if (steps < 0)
                cell = Morph(cell, false);
        }
    }

    // A pen gap across the strokes.
    const double unit = l.dpi / 200.0;
    for (int k = 0; k < l.breaks; ++k) {
        std::vector<std::pair<int, int>> inkAt;
        for (int y = 0; y < cell.height; ++y)
            for (int x = 0; x < cell.width; ++x)
                if (cell.at(x, y))
                    inkAt.emplace_back(x, y);
        if (inkAt.empty())
            break;
        // The band is centred on a random ink pixel so it always cuts something.
        const auto [px, py] = inkAt[static_cast<std::size_t>(rng.below(static_cast<int>(inkAt.size())))];
        const double angle = rng.uniform(0, 3.141592653589793);
        const double ux = std::cos(angle), uy = std::sin(angle);
        const double half = std::max(0.6, rng.uniform(0.5, 1.2) * unit);
        const double reach = 0.15 * l.inkHeight;
        for (int y = 0; y < cell.height; ++y)
            for (int x = 0; x < cell.width; ++x) {
                const double rx = x - px, ry = y - py;
                // Clears a band 2 x reach long along the random direction and 2 x half thick
                // across it, half at least 0.6 pixel.
                if (std::abs(rx * ux + ry * uy) <= reach && std::abs(-rx * uy + ry * ux) <= half)
                    cell.at(x, y) = 0;
            }
    }
    // Dirt.
    for (int k = 0; k < l.specks; ++k) {
        // Each speck is a disc of ink tested at pixel centres, placed anywhere in the cell, on or
        // off the glyph.
        const double r = rng.uniform(0.6, 1.6) * unit;
        const double sxp = rng.uniform(0, cell.width), syp = rng.uniform(0, cell.height);
        for (int y = 0; y < cell.height; ++y)
            for (int x = 0; x < cell.width; ++x)
                if ((x + 0.5 - sxp) * (x + 0.5 - sxp) + (y + 0.5 - syp) * (y + 0.5 - syp) <= r * r)
                    cell.at(x, y) = 1;
    }
    return cell;
}

} // namespace icrtrain
