// The layout the check box dialog proposes for its labels: from the largest
// label width and height it sets the spacing between boxes and between lines
// so that the labels fit beside or below their boxes.
#pragma once

#include <string>
#include <vector>

#include "platform/win32types.h"

namespace formdialogs {

struct LabelLayout {
    std::string spacing;     // as the Spacing field shows it
    std::string lineSpacing; // as the Line Spacing field shows it
};

// widest and tallest: the largest label width and height in inches; boxHeight:
// Size Y in the form's unit; position 0 Top, 1 Bottom, 2 Right, 3 Left.
LabelLayout ComputeLabelLayout(double widest, double tallest, double boxHeight, int position, bool vertical,
                               bool metric);

// The largest width and height, in inches, of the labels drawn in the label
// font (its height x 10 in 1/1000 inch, as the check box draws it) on a
// screen of ppi pixels per inch. A label of several lines ("\" between them)
// is as wide as its widest line and as tall as its lines.
void MeasureLabels(const std::vector<std::string>& labels, const LOGFONT& labelFont, double ppi, double& widest,
                   double& tallest);

} // namespace formdialogs
