#include "processing/printedidcells.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <utility>
#include <vector>

#include "processing/cellimage.h"

namespace processing {

namespace {

constexpr double kRowTolerance = 1.0 / 8; // of the digits' height
constexpr double kStrokeRatio = 1.5;
constexpr long kSpeckRows = 4;
// The counters (closed holes) of the digits 0 to 9 as the form-ID font, the
// value font, prints them: its 4 is closed.
constexpr std::array<int, 10> kDigitCounters = {1, 0, 0, 0, 1, 0, 1, 0, 2, 1};

// The ink of one cell: its top and bottom stored rows, the mean width of its
// strokes across and the holes it closes.
struct CellInk {
    double top = 0, bottom = 0, stroke = 0;
    int counters = 0;
};

// Calls visit(group, atEdge) for each group of touching pixels of one kind:
// ink joined by sides or corners, paper by sides only, so that a counter a
// diagonal stroke closes is one. atEdge: the group reaches the image's edge.
template <class Visit>
void ForEachGroup(const CellImage& image, bool ink, Visit visit)
{
    const long w = image.Width(), h = image.Height();
    std::vector<bool> seen(static_cast<std::size_t>(w * h));
    std::vector<std::pair<long, long>> group, open;
    for (long row = 0; row < h; ++row)
        for (long col = 0; col < w; ++col) {
            if (image.Ink(col, row) != ink || seen[static_cast<std::size_t>(row * w + col)])
                continue;
            group.clear();
            open.assign(1, {col, row});
            seen[static_cast<std::size_t>(row * w + col)] = true;
            bool atEdge = false;
            while (!open.empty()) {
                const auto [x, y] = open.back();
                open.pop_back();
                group.emplace_back(x, y);
                atEdge = atEdge || x == 0 || y == 0 || x == w - 1 || y == h - 1;
                for (long ny = std::max(0L, y - 1); ny <= std::min(h - 1, y + 1); ++ny)
                    for (long nx = std::max(0L, x - 1); nx <= std::min(w - 1, x + 1); ++nx) {
                        const bool corner = nx != x && ny != y;
                        if ((corner && !ink) || image.Ink(nx, ny) != ink ||
                            seen[static_cast<std::size_t>(ny * w + nx)])
                            continue;
                        seen[static_cast<std::size_t>(ny * w + nx)] = true;
                        open.emplace_back(nx, ny);
                    }
            }
            visit(group, atEdge);
        }
}

double Median(std::vector<double> values)
{
    const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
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
    // A speck has fewer pixels than a quarter of the cell's rows; a one-pixel
    // stroke end stays with its digit.
    ForEachGroup(view, true, [&](const std::vector<std::pair<long, long>>& group, bool) {
        if (static_cast<long>(group.size()) < view.Height() / kSpeckRows)
            for (const auto& [x, y] : group)
                view.Row(y)[x] = 1;
    });
    const InkBox ink = MeasureInk(view);
    if (ink.count == 0)
        return std::nullopt;
    int counters = 0;
    ForEachGroup(view, false, [&](const std::vector<std::pair<long, long>>&, bool atEdge) { counters += !atEdge; });
    return CellInk{static_cast<double>(ink.maxY), static_cast<double>(ink.minY), static_cast<double>(ink.count) / static_cast<double>(ink.runs),
                   counters};
}

} // namespace

bool LeadingCellsPrinted(CFormImageProcessor& page, const FieldLayout& box, std::string_view digits)
{
    const int leading = static_cast<int>(digits.size());
    if (leading >= box.cells ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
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
    for (int i = 0; i < leading; ++i) {
        const std::optional<CellInk>& ink = cells[static_cast<std::size_t>(i)];
        if (!ink || std::abs(ink->top - printed.top) > tolerance || std::abs(ink->bottom - printed.bottom) > tolerance ||
            ink->stroke > printed.stroke * kStrokeRatio || ink->stroke * kStrokeRatio < printed.stroke ||
            ink->counters != kDigitCounters[static_cast<std::size_t>(digits[static_cast<std::size_t>(i)] - '0')])
            return false;
    }
    return true;
}

} // namespace processing
