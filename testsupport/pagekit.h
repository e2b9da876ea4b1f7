// Synthetic scanned pages for tests and tools: a form page rendered as
// printed, filled in by "hand" (character images in cells, ticked check
// boxes, a barcode), then scanned through a seeded affine warp with noise and
// specks. The kit knows the exact transform it applied, so a test can compare
// what registration measures with the truth.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win32types.h"

class CBarCodeBox;
class CCheckBox;
class CFormsDoc;
class CRasterImage;
class CTextBox;

namespace pagekit {

// A small two-colour picture of one hand-written character: width x height
// bytes, rows from the top, 1 for ink.
struct GlyphImage {
    int width = 0;
    int height = 0;
    std::vector<BYTE> ink;

    bool InkAt(int x, int y) const { return ink[static_cast<std::size_t>(y) * width + x] != 0; }
    // A seven-segment digit 0-9 with strokes a fifth of its width thick:
    // easy to draw, and different digits share few pixels.
    static GlyphImage Digit(int digit);
    // A capital letter A-Z (either case asked) drawn as block capitals with
    // straight pen strokes; anything else gives an empty glyph.
    static GlyphImage Letter(char letter);
};

// The glyph stretched over a w x h grid with a margin of inset times the
// size on every side (nearest pixel), rows from the top, 1 for ink. This is
// how the kit writes a glyph into a cell.
std::vector<BYTE> ScaleGlyph(const GlyphImage& glyph, int w, int h, double inset);

// Cell rectangles in inches on the stacked form (the items' own coordinates).
struct InchRect {
    double left = 0, top = 0, right = 0, bottom = 0;
};
InchRect TextBoxCellRect(const CTextBox& box, int cell);
// Box index (0-based, label order) of a check-box group, as its drawing
// places it; unitsPerInch of the form.
InchRect CheckBoxRect(const CCheckBox& box, int index, int unitsPerInch);

struct PointD {
    double x = 0, y = 0;
};

// How a page is scanned. Rotations are clockwise as the page is seen.
struct ScanSettings {
    int quarterTurns = 0;        // 0 to 3
    double angleDegrees = 0;     // further rotation
    double scale = 1.0;          // printed-to-scanned size
    double shiftX = 0, shiftY = 0; // pixels, after rotation and scaling
    double noise = 0;            // share of pixels flipped, 0 to 1
    int specks = 0;              // black specks of 1 to 3 pixels radius, kept off the marks
    std::uint32_t seed = 1;
    bool whiteFirstPalette = false; // colour 0 white and bit 0 paper, as some scanners write
    // The registration marks printed anew by the scan as exact circles
    // around their scanned centres (a pixel is ink when its centre lies on a
    // stroke) instead of resampled with the page. markSpread widens (+) or
    // narrows (-) every stroke of a mark by that many pixels on each side, as
    // heavy or light printing and scanning do. markPhase, when 0 or more,
    // moves each centre by at most half a pixel to that fraction of a pixel
    // in x and y: 0.5 on a pixel's centre, 0 between four pixels.
    bool redrawMarks = false;
    double markSpread = 0;
    double markPhase = -1;
};

// What the warp did: out = A (x, y) + t on pixel coordinates whose pixel i
// spans [i, i + 1); the marks' centres in pixel indices of the scanned page
// (the pixel whose centre is nearest; x.5 between two pixels), as drawn, and
// the skew and scale registration should measure.
struct ScanTransform {
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    PointD topLeft, topRight, bottomLeft;
    double skewX = 0, skewY = 0;
    double scale = 1;
    int dpi = 0;
    PointD Map(double x, double y) const { return PointD{a * x + b * y + tx, c * x + d * y + ty}; }
};

// One printed page of a form, as ink on paper, ready to be filled in and
// scanned.
class SyntheticPage {
public:
    // Renders page `page` of the form at dpi with the form's page renderer
    // (the GUI must be up). Null when the page cannot be rendered. A pixel
    // is ink when its luminance is below inkThreshold: 128 takes the
    // renderer's half-covered edge pixels for paper; a higher threshold
    // prints them, as a printer's toner and a scanner's spread do.
    static std::unique_ptr<SyntheticPage> Render(const CFormsDoc& form, int page, int dpi, int inkThreshold = 128);

    int Width() const noexcept { return m_width; }
    int Height() const noexcept { return m_height; }
    int Dpi() const noexcept { return m_dpi; }
    bool InkAt(int x, int y) const { return m_ink[static_cast<std::size_t>(y) * m_width + x] != 0; }

    // Writes a glyph into a rectangle given in the form's inches (on the
    // stacked form; the rectangle must lie on this page), with a margin of
    // 15 per cent. The cell's pixel rectangle is that of the page transform.
    void WriteGlyph(const InchRect& rect, const GlyphImage& glyph);
    void WriteCharacter(const CTextBox& box, int cell, const GlyphImage& glyph);
    // Writes the digits of text into equal slots across the rectangle, a
    // blank leaving its slot empty: "12 3" written into one free cell.
    void WriteDigits(const InchRect& rect, std::string_view text);
    // Crosses the box with two strokes as a hand would tick it.
    void TickCheckBox(const CCheckBox& box, int index);
    // A barcode drawn by the zint library, centred in the rectangle with
    // whole pixels per module where it fits. symbology: a zint code (20 is
    // Code 128). False with a reason when zint refuses the data.
    bool PlaceBarcode(const InchRect& rect, int symbology, const std::string& data, std::string* error = nullptr);

    // The page as printed (no warp), 1 bit.
    std::unique_ptr<CRasterImage> Printed() const;
    // The page as scanned, 1 bit at the page's resolution; transform gets
    // what was done.
    std::unique_ptr<CRasterImage> Scan(const ScanSettings& settings, ScanTransform* transform = nullptr) const;

private:
    SyntheticPage() = default;
    int PixelX(double inchX) const;
    int PixelY(double inchY) const;
    void Disc(double cx, double cy, double radius);
    void Stroke(double x0, double y0, double x1, double y1, double width);

    int m_width = 0, m_height = 0, m_dpi = 0;
    int m_unitsPerInch = 1000;
    double m_pageTop = 0; // inches of the stacked form above this page
    PointD m_marks[3];    // TopLeft, TopRight, BottomLeft centres, pixels
    std::vector<BYTE> m_ink;
};

// A small form for tests: a 4.5 x 5.5 in page (default margins) with its
// three marks; a five-cell digit field "Digits" at (0.8, 1.5) in, cells of
// 0.4 x 0.5 in with 0.1 in gaps, drawn in the drop-out colour; a square
// check-box group "Answer" of three boxes of 0.2 in at (0.8, 2.6) in, 0.6 in
// apart; and a barcode box "Code" of 3 x 0.8 in at (0.8, 3.4) in.
std::unique_ptr<CFormsDoc> MakeSampleForm();
// Adds the kit's barcode box "Code" of 3 x 0.8 in at (0.8, y) in, drawn in
// the drop-out colour.
CBarCodeBox* AddCodeBox(CFormsDoc& form, double y);
// Adds a one-cell free digit field "Free" of 1.6 x 0.45 in at (0.8, 4.3) in,
// below the sample form's barcode box, for digits written with spaces
// (WriteDigits).
CTextBox* AddFreeDigitField(CFormsDoc& form);
// Adds a phone field "Phone" (digits, punctuation read by the classifiers) of
// cells 0.3 x 0.4 in, 0.08 in apart, at (0.8, 4.4) in, below the road form's
// barcode box, read by the recognisers of engineMask.
CTextBox* AddPhoneField(CFormsDoc& form, int cells, int engineMask);

// An empty form of the given pages, each width x height thousandths of an
// inch, with its three marks in black and the form-ID boxes of formId: what
// the kit's road form and the benchmarks' forms start from.
std::unique_ptr<CFormsDoc> MakeMarkedForm(int width, int height, int pages, const std::string& formId);

// A form of the given pages for the whole road: 4.5 x 5.5 in pages with
// their marks and form-ID boxes of formId; on every page a five-cell digit
// field "Digits" ("Digits2", ... on the later pages of a form of several
// pages) at 1.2 in below the page's top; on page 1 also a six-cell upper-case
// text field "Name", a check-box group "Answer" (Yes, No, Maybe) and a
// barcode box "Code". Every field is read by the hand-print engine alone.
std::unique_ptr<CFormsDoc> MakeRoadForm(const std::string& formId, int pages = 1);

// Saves pages as one multi-page TIFF file (Group 4).
bool SavePages(const std::vector<CRasterImage*>& pages, const std::filesystem::path& path, std::string* error = nullptr);

// Saves an image in any of the library's formats (RASTER_FORMAT_...):
// TIFF as Group 4, JPEG as 8-bit grey. False with the library's reason in
// error.
bool SavePage(CRasterImage& image, const std::filesystem::path& path, int type, std::string* error = nullptr);

} // namespace pagekit
