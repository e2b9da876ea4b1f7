#include "processing/printedidcells.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "processing/cellimage.h"
#include "processing/fieldrecognition.h"

namespace processing {

namespace {

constexpr double kRowTolerance = 1.0 / 8; // of the digits' height
constexpr double kStrokeRatio = 1.5;

// The ink of one cell: its top and bottom stored rows and the mean width of
// its strokes across.
struct CellInk {
    double top = 0, bottom = 0, stroke = 0;
};

std::optional<CellInk> MeasureCell(CFormImageProcessor& page, const FieldLayout& cell)
{
    const GlobalHandle image = CutCell(page, cell);
    const CellImage view(image.get());
    if (!view.Valid())
        return std::nullopt;
    const InkBox ink = MeasureInk(view);
    if (ink.count == 0)
        return std::nullopt;
    return CellInk{static_cast<double>(ink.maxY), static_cast<double>(ink.minY),
                   static_cast<double>(ink.count) / static_cast<double>(ink.runs)};
}

double Median(std::vector<double> values)
{
    const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

} // namespace

bool LeadingCellsPrinted(CFormImageProcessor& page, const FieldLayout& box, int leading)
{
    if (leading < 0 || leading >= box.cells)
        return false;
    std::vector<std::optional<CellInk>> cells;
    FieldLayout cell = box;
    for (int i = 0; i < box.cells; ++i) {
        cells.push_back(MeasureCell(page, cell));
        NextBoxRect(cell);
    }
    std::vector<double> tops, bottoms, strokes;
    for (auto it = cells.begin() + leading; it != cells.end(); ++it)
        if (*it) {
            tops.push_back((*it)->top);
            bottoms.push_back((*it)->bottom);
            strokes.push_back((*it)->stroke);
        }
    if (tops.empty())
        return false;
    const CellInk printed{Median(tops), Median(bottoms), Median(strokes)};
    const double tolerance = std::max(1.0, (printed.top - printed.bottom + 1) * kRowTolerance);
    return std::all_of(cells.begin(), cells.begin() + leading, [&](const std::optional<CellInk>& ink) {
        return ink && std::abs(ink->top - printed.top) <= tolerance &&
               std::abs(ink->bottom - printed.bottom) <= tolerance && ink->stroke <= printed.stroke * kStrokeRatio &&
               ink->stroke * kStrokeRatio >= printed.stroke;
    });
}

} // namespace processing
