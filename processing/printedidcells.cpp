#include "processing/printedidcells.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>
#include <vector>

#include "processing/cellimage.h"

namespace processing {

namespace {

constexpr double kRowTolerance = 1.0 / 8; // of the digits' height
constexpr double kStrokeRatio = 1.5;
constexpr long kSpeckRows = 4; // a speck has fewer pixels than a quarter of the cell's rows

// The ink of one cell: its top and bottom stored rows and the mean width of
// its strokes across.
struct CellInk {
    double top = 0, bottom = 0, stroke = 0;
};

// Whitens every group of touching ink pixels (sides or corners) of fewer
// than minPixels. A one-pixel stroke end stays with its digit.
void DropSpecks(const CellImage& image, long minPixels)
{
    const long w = image.Width(), h = image.Height();
    std::vector<bool> seen(static_cast<std::size_t>(w * h));
    std::vector<std::pair<long, long>> group, open;
    for (long row = 0; row < h; ++row)
        for (long col = 0; col < w; ++col) {
            if (!image.Ink(col, row) || seen[static_cast<std::size_t>(row * w + col)])
                continue;
            group.clear();
            open.assign(1, {col, row});
            seen[static_cast<std::size_t>(row * w + col)] = true;
            while (!open.empty()) {
                const auto [x, y] = open.back();
                open.pop_back();
                group.emplace_back(x, y);
                for (long ny = std::max(0L, y - 1); ny <= std::min(h - 1, y + 1); ++ny)
                    for (long nx = std::max(0L, x - 1); nx <= std::min(w - 1, x + 1); ++nx)
                        if (image.Ink(nx, ny) && !seen[static_cast<std::size_t>(ny * w + nx)]) {
                            seen[static_cast<std::size_t>(ny * w + nx)] = true;
                            open.emplace_back(nx, ny);
                        }
            }
            if (static_cast<long>(group.size()) < minPixels)
                for (const auto& [x, y] : group)
                    image.Row(y)[x] = 1;
        }
}

// The cell as printed. The field pipeline's cleaning takes thin stroke ends
// near a cell's edge for specks: at 200 dpi a printed 4, 7 or 9 lost up to
// a quarter of its height. So only pinholes are filled and specks dropped.
std::optional<CellInk> MeasureCell(CFormImageProcessor& page, const FieldLayout& cell)
{
    const GlobalHandle image(page.ExtractRegion8(cell.left, cell.top, cell.right, cell.bottom));
    page.FillGaps(image.get());
    const CellImage view(image.get());
    if (!view.Valid())
        return std::nullopt;
    DropSpecks(view, view.Height() / kSpeckRows);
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
