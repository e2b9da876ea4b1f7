/*
 * Reads a form's form-wide settings into FormAttributes and writes them back. ReadFormAttributes
 * converts the page size from form units to inches and looks it up in the static page-size table.
 * ApplyFormAttributes stores the fields and deletes the items of removed pages through
 * ItemsDeletedWithPages. It then resizes the page and rebuilds registration marks, title texts and
 * form-ID boxes before marking the form modified and refreshing its views. The dialog counts with
 * the same ItemsDeletedWithPages before asking, so the confirmation and the deletion see one list.
 */
#include "designer/dialogs/formattributes.h"

#include <cmath>
#include <set>

#include "formmodel/formsdoc.h"
#include "platform/numtext.h"
#include "shell/devicehelpers.h"

namespace formdialogs {

const std::array<PageSize, 12>& PageSizes() noexcept
{
    // Built on the first call; widths and heights are thousandths of an inch, and the entry at
    // kCustomSize has zero sizes.
    static const std::array<PageSize, 12> sizes{{
        {"Letter (8.5x11)", 8500, 11000, 1, 8.5, 11, false},
        {"1/2 Letter (8.5x5.5)", 8500, 5500, 1, 8.5, 5.5, false},
        {"Legal (8.5x14)", 8500, 14000, 1, 8.5, 14, false},
        {"Landscape Letter (11x8.5)", 11000, 8500, 2, 11, 8.5, false},
        {"Landscape 1/2 Letter (11x4.25)", 11000, 4250, 2, 11, 4.25, false},
        {"Landscape Legal (14x8.5)", 14000, 8500, 2, 14, 8.5, false},
        {"US Index Card (4x6)", 4000, 6000, 1, 4, 6, false},
        {"US Index Card (5x8)", 5000, 8000, 1, 5, 8, false},
        {"A4 (21x29.7)", 8267, 11692, 1, 21, 29.7, true},
        {"A5 (14.8x21)", 5826, 8267, 1, 14.8, 21, true},
        {"B5 (18.2x25.7)", 7165, 10118, 1, 18.2, 25.7, true},
        {"Custom Size", 0, 0, 1, 0, 0, false},
    }};
    return sizes;
}

int PageSizeIndex(int width, int height) noexcept
{
    // Compares whole units exactly over every entry but Custom Size: 8500 by 11000 gives 0, while
    // 8500 by 11001 gives kCustomSize.
    for (int i = 0; i < kCustomSize; ++i)
        if (PageSizes()[static_cast<std::size_t>(i)].width == width &&
            PageSizes()[static_cast<std::size_t>(i)].height == height)
            return i;
    return kCustomSize;
}

FormAttributes ReadFormAttributes(const CFormsDoc& doc)
{
    FormAttributes a;
    // A non-positive unit count falls back to 1000 per inch so the division is defined; 8500 units
    // at 1000 per inch is 8.5.
    const double upi = doc.m_unitsPerInch > 0 ? doc.m_unitsPerInch : 1000;
    a.title = doc.m_formTitle;
    a.formId = doc.GetFormIDNumber();
    a.formIdBorder = !doc.m_plainFormIdBoxes;
    // The form's raw size is compared with the table's 1000-per-inch values.
    a.pageSize = PageSizeIndex(doc.m_width, doc.m_height);
    a.width = doc.m_width / upi;
    a.height = doc.m_height / upi;
    a.left = doc.m_leftMargin;
    a.top = doc.m_topMargin;
    a.right = doc.m_rightMargin;
    a.bottom = doc.m_bottomMargin;
    a.pages = doc.m_pageCount;
    a.valueFont = doc.m_valueFont;
    a.databaseName = doc.m_databaseName;
    a.password = doc.m_password;
    a.guids = doc.m_createGuids != FALSE;
    a.borderWidth = doc.m_formBorderWidth;
    a.borderColor = doc.m_formBorderColor;
    a.snap = doc.m_snapToGrid != FALSE;
    a.showGrid = doc.m_showGrid != FALSE;
    a.gridSize = doc.m_gridSize;
    a.showEvery = doc.m_gridShowEvery;
    // Any value other than 1 reads as inches.
    a.metric = doc.m_metricUnits == 1;
    return a;
}

ItemsOfRemovedPages ItemsDeletedWithPages(const CFormsDoc& doc, int pages)
{
    // True when the item lies on any page after the kept ones: keeping 2 of 4 pages tests pages 3
    // and 4.
    const auto beyond = [&doc, pages](const CFormItem* item) {
        for (int p = pages + 1; p <= doc.m_pageCount; ++p)
            if (doc.IsItemOnPage(item, p))
                return true;
        return false;
    };
    ItemsOfRemovedPages removed;
    // Keeps an item from being listed twice when several members of one group lie past the kept
    // pages.
    std::set<const CFormItem*> taken;
    for (const auto& item : doc.m_items) {
        if (!beyond(item.get()) || taken.contains(item.get()))
            continue;
        if (!item->HasGroup()) {
            removed.items.push_back(item.get());
            taken.insert(item.get());
            continue;
        }
        // The members a group's deletion takes.
        if (const CItemGroup* group = doc.FindGroup(item->GetGroupName()))
            for (CFormItem* member : group->m_members)
                if (member->m_editable && doc.IndexOf(member) >= 0 && taken.insert(member).second) {
                    removed.items.push_back(member);
                    removed.onKeptPages += beyond(member) ? 0 : 1;
                }
    }
    return removed;
}

void ApplyFormAttributes(CFormsDoc& doc, const FormAttributes& a,
                         const std::function<void(const std::string& name, const std::string& password)>& changeDatabase)
{
    const int oldWidth = doc.m_width, oldHeight = doc.m_height;
    doc.m_gridSize = a.gridSize;
    doc.m_gridShowEvery = a.showEvery;
    doc.m_leftMargin = a.left;
    doc.m_topMargin = a.top;
    doc.m_rightMargin = a.right;
    doc.m_bottomMargin = a.bottom;
    doc.m_showGrid = a.showGrid;
    doc.m_snapToGrid = a.snap;
    // Compared before the new name is stored below.
    if (a.databaseName != doc.m_databaseName)
        doc.SetItemsChanged();
    // Runs before the fields below are assigned, so the test sees the old name and password.
    if (changeDatabase && (a.databaseName != doc.m_databaseName || a.password != doc.m_password))
        changeDatabase(a.databaseName, a.password);
    doc.m_password = a.password;
    doc.m_databaseName = a.databaseName;
    doc.m_formBorderColor = a.borderColor;
    doc.m_formBorderWidth = a.borderWidth;
    doc.m_plainFormIdBoxes = !a.formIdBorder;
    doc.m_metricUnits = a.metric;
    if (a.guids != (doc.m_createGuids != FALSE))
        doc.SetItemsChanged();
    doc.m_createGuids = a.guids;

    // The items of removed pages go, a grouped one with its whole group.
    for (CFormItem* item : ItemsDeletedWithPages(doc, a.pages).items)
        if (doc.IndexOf(item) >= 0)
            doc.DeleteItemOrGroup(nullptr, item);
    doc.m_pageCount = a.pages;
    // One entry per page, and at least one even for a count of zero.
    doc.m_pageProcessed.assign(static_cast<std::size_t>(std::max(a.pages, 1)), 0);

    const double upi = doc.m_unitsPerInch > 0 ? doc.m_unitsPerInch : 1000;
    int orientation = 1;
    if (a.pageSize == kCustomSize) {
        // To the nearest unit: a length back from its shown text (and from
        // centimetres) lies a hair off the whole number of units it was.
        doc.m_width = static_cast<int>(std::lround(upi * a.width));
        doc.m_height = static_cast<int>(std::lround(upi * a.height));
        // A custom page wider than 8.5 in counts as landscape.
        orientation = a.width > 8.5 ? 2 : 1;
    } else {
        const PageSize& size = PageSizes()[static_cast<std::size_t>(a.pageSize)];
        // Scales the 1000-per-inch table to the form's unit: Letter at 600 units per inch becomes
        // 5100 by 6600.
        doc.m_width = static_cast<int>(std::lround(size.width * upi / 1000));
        doc.m_height = static_cast<int>(std::lround(size.height * upi / 1000));
        orientation = size.orientation;
    }
    AskPageOrientation(orientation == 2 ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT, true);

    // Removed and recreated after the size change, so the marks follow the new page.
    doc.RemoveRegMarks();
    doc.CreateRegMarks();
    for (const char* name : {"FormNameBox", "FormNameText"})
        if (CFormItem* item = doc.FindItem(name))
            doc.DeleteItemOrGroup(nullptr, item);

    if (a.title != doc.m_formTitle) {
        doc.m_formTitle = a.title;
        // Runs over the new page count: each page's title text is updated, deleted when the title
        // is cleared, or added when missing.
        for (int page = 1; page <= doc.m_pageCount; ++page) {
            auto* text = dynamic_cast<CText*>(doc.FindItem("FormTitle" + std::to_string(page)));
            if (text && !a.title.empty()) {
                text->m_text = a.title;
                text->m_recalc = TRUE;
            } else if (text) {
                doc.DeleteItemOrGroup(nullptr, text);
            } else if (!a.title.empty()) {
                doc.AddFormTitle(a.title, page);
            }
        }
    }
    doc.m_valueFont = a.valueFont;
    // The second argument is true when the width or height differs from its value at the start of
    // this call.
    doc.UpdateFormIDNumberBoxes(a.formId, doc.m_width != oldWidth || doc.m_height != oldHeight);
    doc.SetModifiedFlag(TRUE);
    doc.UpdateAllViews();
}

} // namespace formdialogs
