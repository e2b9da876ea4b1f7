/*
 * Carries out crftool's render and cells commands on a form that has already been read. Both first
 * check the page and resolution through ParsePageAndDpi, so a bad argument ends with status 1 and
 * a message before any drawing. Render then starts the GUI toolkit just long enough to draw the
 * page into a bitmap handle and save it as a PNG, and ends the toolkit on every return after it
 * started. Cells asks PrintedCells for the writable rectangles of the same page at the same
 * resolution and prints them, so both commands share one pixel grid.
 */
#include "pagecommands.h"

#include <iostream>
#include <optional>
#include <vector>

#include <wx/app.h>
#include <wx/init.h>

#include "formmodel/formsdoc.h"
#include "formmodel/pagerender.h"
#include "formmodel/printedcells.h"
#include "imaging/library/rasterimage.h"
#include "platform/numtext.h"
#include "platform/services/wxmessagebackend.h"

namespace {

struct PageAndDpi {
    int page = 0;
    int dpi = 0;
};

// The page (from 1) and the resolution, both whole numbers the form can be
// printed at; nothing after a message otherwise.
std::optional<PageAndDpi> ParsePageAndDpi(const CFormsDoc& form, const std::string& pageText, const std::string& dpiText)
{
    // Both values are parsed as long long before the range checks, so a very large number such as
    // 99999999999 is refused by the range check rather than cut down by the casts at the end.
    const std::optional<long long> page = ParseInt(pageText), dpi = ParseInt(dpiText);
    if (!page || *page < 1 || *page > form.m_pageCount) {
        std::cerr << "crftool: page \"" << pageText << "\" is not a page of the form (1 to " << form.m_pageCount
                  << ")\n";
        return std::nullopt;
    }
    // The limits bound the resolution to 10 to 2400 dpi; "72" passes, while "5" and "3000" both
    // give this message.
    if (!dpi || *dpi < 10 || *dpi > 2400) {
        std::cerr << "crftool: resolution \"" << dpiText << "\" is not a whole number of dpi from 10 to 2400\n";
        return std::nullopt;
    }
    // The casts to int keep every value, since page is at most m_pageCount and dpi at most 2400.
    return PageAndDpi{static_cast<int>(*page), static_cast<int>(*dpi)};
}

} // namespace

int RenderPageCommand(const CFormsDoc& form, const std::string& pageText, const std::string& dpiText,
                      const std::string& out, const char* programName)
{
    const std::optional<PageAndDpi> at = ParsePageAndDpi(form, pageText, dpiText);
    if (!at)
        return 1;
    // The page renderer draws with the GUI toolkit, which needs a display.
    constexpr const char* kNoDisplay = "crftool: render needs a display (DISPLAY or WAYLAND_DISPLAY) and there is none\n";
    // Checked before the toolkit starts; a failing wxEntryStart below is reported with the same
    // message and status.
    if (!DisplayAvailable()) {
        std::cerr << kNoDisplay;
        return 2;
    }
    // wxEntryStart takes arguments as main receives them: here a list holding only the program
    // name, ended by nullptr.
    char* argv[] = {const_cast<char*>(programName), nullptr};
    int argc = 1;
    wxApp::SetInstance(new wxApp);
    if (!wxEntryStart(argc, argv)) {
        std::cerr << kNoDisplay;
        return 2;
    }
    // Declared before the items, handle and image, so wxEntryCleanup runs on every return from
    // here on and only after those locals are destroyed.
    struct Cleanup {
        ~Cleanup() { wxEntryCleanup(); }
    } cleanup;

    // RenderPage takes plain item pointers; the form keeps ownership of its items.
    std::vector<CFormItem*> items;
    for (const auto& item : form.m_items)
        items.push_back(item.get());
    FormDrawContext ctx = form.MakeDrawContext();
    const GlobalHandle dib = RenderPage(items, form.Geometry(), ctx, at->page, at->dpi);
    CRasterImage image;
    // An empty handle and a bitmap the raster image cannot take are both reported as a page too
    // large to render.
    if (!dib || !image.CreateFromGlobalDib(dib.get())) {
        std::cerr << "crftool: page " << at->page << " at " << at->dpi << " dpi is too large to render\n";
        return 1;
    }
    if (!image.SaveToFile(out, RASTER_FORMAT_PNG)) {
        std::cerr << "crftool: " << out << ": " << image.LastError() << '\n';
        return 1;
    }
    return 0;
}

int PrintCellsCommand(const CFormsDoc& form, const std::string& pageText, const std::string& dpiText, std::ostream& out)
{
    const std::optional<PageAndDpi> at = ParsePageAndDpi(form, pageText, dpiText);
    if (!at)
        return 1;
    // Rectangles are printed in the order PrintedCells returns them, seven fields separated by
    // single spaces.
    for (const PrintedCell& c : PrintedCells(form, at->page, at->dpi))
        out << c.item << ' ' << c.kind << ' ' << c.index << ' ' << c.left << ' ' << c.top << ' ' << c.right << ' '
            << c.bottom << '\n';
    return 0;
}
