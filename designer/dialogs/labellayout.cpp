/*
 * Measures check-box labels and turns their sizes into proposed spacings. MeasureLabels draws each
 * label in a scaled copy of the label font on a one-pixel memory DC and reports the largest width
 * and height in inches. ComputeLabelLayout adds a gap to those and formats the Spacing and Line
 * Spacing texts for the label's position and direction.
 */
#include "designer/dialogs/labellayout.h"

#include <algorithm>

#include <wx/bitmap.h>
#include <wx/dcmemory.h>

#include "designer/dialogs/attribdialog.h"
#include "formmodel/checkbox.h"
#include "platform/dc/wxdc.h"
#include "platform/numtext.h"

namespace formdialogs {

LabelLayout ComputeLabelLayout(double widest, double tallest, double boxHeight, int position, bool vertical,
                               bool metric)
{
    // g is the gap between box and label: 0.1 in, or the same 0.254 in centimetres when metric.
    double W = widest, H = tallest, g = 0.1;
    if (metric) {
        W *= kToCm;
        H *= kToCm;
        g = 0.254;
    }
    const bool aboveOrBelow = position == 0 || position == 1;
    // A label taller than the box beside it needs the excess plus the gap: H 0.3, boxHeight 0.15
    // and g 0.1 give 0.25, and a label no taller than the box gets just g.
    const double beside = std::max(H - boxHeight + g, g);
    if (!vertical) {
        if (aboveOrBelow)
            return {FormatTrimmed(W), FormatFixed(g + H, 3)};
        return {FormatTrimmed(g + W), FormatTrimmed(beside)};
    }
    if (aboveOrBelow)
        return {FormatTrimmed(g + H), FormatTrimmed(g + W)};
    return {FormatTrimmed(beside), FormatTrimmed(g + W)};
}

void MeasureLabels(const std::vector<std::string>& labels, const LOGFONT& labelFont, double ppi, double& widest,
                   double& tallest)
{
    widest = tallest = 0;
    wxBitmap bitmap(1, 1);
    wxMemoryDC mem(bitmap);
    CWxDC dc(mem, ppi, ppi, false);
    LOGFONT lf = labelFont;
    // Scaled by ten, the way the check box draws it, and clamped so the product cannot overflow
    // LONG.
    lf.lfHeight = std::clamp<LONG>(lf.lfHeight * 10, -100000, 100000);
    CFont font;
    font.CreateFontIndirect(lf);
    const CFont previous = dc.SelectObject(font);
    for (const std::string& label : labels) {
        // Each "\\" starts another line.
        const auto count = static_cast<double>(std::count(label.begin(), label.end(), '\\') + 1);
        // Height starts at a blank's height so an empty label still counts one line; after the
        // loop, the last line's height stands for every line.
        int width = 0, height = dc.GetTextExtent(" ").cy;
        for (const std::string& line : SplitTokens(label, "\\")) {
            const SIZE extent = dc.GetTextExtent(line);
            width = std::max(width, static_cast<int>(extent.cx));
            height = extent.cy;
        }
        // Dividing by CDC::kUnitsPerInch turns the extents into inches.
        const double w = width / static_cast<double>(CDC::kUnitsPerInch);
        const double h = count * height / CDC::kUnitsPerInch;
        widest = std::max(widest, w);
        tallest = std::max(tallest, h);
    }
    dc.SelectObject(previous);
}

} // namespace formdialogs
