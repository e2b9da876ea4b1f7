#include "formmodel/printedcells.h"

#include <cmath>

#include "formmodel/checkbox.h"
#include "formmodel/formsdoc.h"
#include "formmodel/items.h"
#include "formmodel/textbox.h"

std::vector<PrintedCell> PrintedCells(const CFormsDoc& form, int page, int dpi)
{
    std::vector<PrintedCell> cells;
    const PageGeometry geometry = form.Geometry();
    if (page < 1 || page > geometry.pageCount || dpi < 10 || dpi > 2400 || geometry.unitsPerInch <= 0)
        return cells;
    const double u = geometry.unitsPerInch;
    const double scale = dpi / u;
    const double top = static_cast<double>(geometry.PageTop(page));
    // Whole pixels inside the rectangle, which is in form units on the stacked form.
    // An item is on the page where its first rectangle begins.
    auto onPage = [&](const std::vector<RECT>& rects) {
        return !rects.empty() && rects.front().top >= top && rects.front().top < top + geometry.height;
    };
    // The device draws a rectangle's right and bottom edges a pixel inside
    // them, and rounds a pen's edge to whole pixels, so a pen may cover the
    // pixel its inner edge starts on: a pixel of margin keeps the inside
    // clear of both.
    auto add = [&](const std::string& name, const char* kind, int index, const RECT& r, int inset, int margin) {
        PrintedCell c{name, kind, index};
        c.left = static_cast<int>(std::ceil((r.left + inset) * scale)) + margin;
        c.top = static_cast<int>(std::ceil((r.top + inset - top) * scale)) + margin;
        c.right = static_cast<int>(std::floor((r.right - inset) * scale)) - 1;
        c.bottom = static_cast<int>(std::floor((r.bottom - inset - top) * scale)) - 1;
        if (c.right > c.left && c.bottom > c.top)
            cells.push_back(std::move(c));
    };
    for (const auto& owned : form.m_items) {
        const CFormItem* item = owned.get();
        if (const auto* text = dynamic_cast<const CTextBox*>(item)) {
            const std::vector<RECT> rects = text->CellRects(u);
            if (!onPage(rects))
                continue;
            for (std::size_t i = 0; i < rects.size(); ++i)
                add(item->m_name, "cell", static_cast<int>(i), rects[i], PrintedOutlineInset(text->m_lineWidth), 1);
        } else if (const auto* check = dynamic_cast<const CCheckBox*>(item)) {
            const std::vector<RECT> rects = check->BoxRects(u);
            if (!onPage(rects))
                continue;
            const int inset = PrintedOutlineInset(check->m_lineWidth);
            for (std::size_t i = 0; i < rects.size(); ++i) {
                RECT r = rects[i];
                if (!check->m_squareShape) {
                    // A round box: the rectangle inscribed in the ellipse inside the outline.
                    const double k = (1.0 - 1.0 / std::sqrt(2.0)) / 2.0;
                    const LONG dx = static_cast<LONG>(std::ceil(k * (r.right - r.left - 2 * inset)));
                    const LONG dy = static_cast<LONG>(std::ceil(k * (r.bottom - r.top - 2 * inset)));
                    r = RECT{r.left + dx, r.top + dy, r.right - dx, r.bottom - dy};
                }
                add(item->m_name, "checkbox", static_cast<int>(i), r, inset, 1);
            }
        } else if (const auto* capture = dynamic_cast<const CCaptureItem*>(item)) {
            // The area inside its pen, which is centred on the area's edge;
            // the border is drawn outside it.
            const std::optional<RECT> area = PrintedCaptureArea(*capture, u);
            if (!area || !onPage({*area}))
                continue;
            add(item->m_name, dynamic_cast<const CBarCodeBox*>(item) ? "barcode" : "image", 0, *area,
                (capture->m_penWidth + 1) / 2, 1);
        }
    }
    return cells;
}
