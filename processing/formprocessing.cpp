/*
 * Reads the form items of one registered page into the document's values. ProcessScannedImage
 * finds the page number, clears a new copy's values, then has ProcessItemImage shift each item's
 * form position into the page's frame and dispatch it by class to the check-box, barcode, image or
 * text readers. Every reading goes through ReadField or the scripted reader when one is set, and
 * per-page state (cleaning counters, confidence strings, the page's link to the document) is reset
 * before the items are read.
 */
#include "processing/formprocessing.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "common/settings.h"
#include "common/strings.h"
#include "formmodel/formsdoc.h"
#include "platform/db/fields.h"
#include "platform/services/messagebox.h"
#include "processing/barcode.h"
#include "processing/confidence.h"
#include "processing/leadingnumber.h"

using processing::FieldReading;
using processing::FieldRequest;

namespace {

constexpr char kCalibrationAdvice[] =
    "Calibration of image brightess and/or form dropout color should\n"
    "improve image recognition accuracy. Print a calibration form\n"
    "and follow the instructions on the card to help calibrate for your\n"
    "hardware configuration and choice of pencil or pen to write with.\n\n"
    "Image recognition is tuned for a scanner resolution of 300 DPI.\n"
    "Higher or lower settings may decrease image recognition accuracy.";

// A default-constructed set, built once on first use and shared by every instance that was given
// no recognisers of its own.
const processing::Recognisers& HandPrintOnly()
{
    static const processing::Recognisers recognisers{};
    return recognisers;
}

} // namespace

CFormProcessing::CFormProcessing(CFormsDoc& doc) : m_doc(doc) {}

FieldReading CFormProcessing::ReadField(CFormImageProcessor& page, const FieldRequest& request, std::string* rawText,
                                        std::vector<std::string>* candidates)
{
    // A scripted reader, when set, replaces the recognisers entirely.
    if (m_reader)
        return m_reader(page, request, rawText, candidates);
    return processing::RecognizeField(page, m_recognisers ? *m_recognisers : HandPrintOnly(), request, rawText,
                                      candidates);
}

BOOL CFormProcessing::ProcessScannedImage(CFormImageProcessor& page)
{
    double markX = 0, markY = 0;
    // The form position of "TopLeft1" is subtracted from every item's position, so readings are
    // made relative to the mark.
    m_doc.GetRegMarkPos("TopLeft1", &markX, &markY);
    // A page text with no leading digits gives 0, which is rejected below before anything is
    // marked or cleared.
    const int n = processing::LeadingInt(page.m_page);
    if (n < 1 || static_cast<std::size_t>(n) > m_doc.m_pageProcessed.size())
        return FALSE;
    // Groups of a copy may lie on any of its pages: emptiness is judged over
    // the whole copy, or a later page would empty the groups of an earlier one.
    const bool copyStarts =
        std::none_of(m_doc.m_pageProcessed.begin(), m_doc.m_pageProcessed.end(), [](BYTE done) { return done != 0; });
    // Marked only after copyStarts is taken, so the current page does not count against itself.
    m_doc.m_pageProcessed[static_cast<std::size_t>(n - 1)] = 1;
    // A new copy starts with no values on its other pages: the document may
    // have shown another record (a database window the page joined), whose
    // values would otherwise be stored with this copy.
    if (copyStarts)
        for (const auto& item : m_doc.m_items)
            if (IsDataItem(item.get()) && !IsFormIdItem(item.get()) && !IsOnPage(item.get(), n))
                ClearItemValue(*item);
    // The cleaning counters and cells accumulate over every item of this page to give the per-cell
    // means below.
    page.m_speckleCount = 0;
    page.m_fillCount = 0;
    m_confidences.clear();
    // The cell reader finds a text box's character names (training) through
    // the form the page is read into.
    struct LinkedForm {
        CFormImageProcessor& page;
        CFormsDoc* before;
        ~LinkedForm() { page.m_formDoc = before; }
    } linked{page, std::exchange(page.m_formDoc, &m_doc)};
    int cells = 0;

    for (const auto& group : m_doc.m_groups) {
        int sum = 0;
        int misses = 0;
        for (CFormItem* member : group->m_members)
            if (IsOnPage(member, n))
                sum += ProcessItemImage(member, page, markX, markY, &cells, &misses);
        // A group is reset to empty only when a copy starts; a value found on an earlier page of
        // the copy keeps it non-empty.
        if (copyStarts)
            group->m_empty = TRUE;
        if (sum != 0)
            group->m_empty = FALSE;
    }
    int misses = 0;
    for (const auto& item : m_doc.m_items) {
        if (item->HasGroup() || IsFormIdItem(item.get()) || !IsOnPage(item.get(), n))
            continue;
        ProcessItemImage(item.get(), page, markX, markY, &cells, &misses);
    }

    // Integer means per cell, 0 with no cells; for example, 500 fills over 20 cells give 25, above
    // 20, so the advice is shown.
    const int meanFills = cells > 0 ? page.m_fillCount / cells : 0;
    const int meanSpeckles = cells > 0 ? page.m_speckleCount / cells : 0;
    if (GetSettingInt(Setting::ShowProcessWarnings) != 0 && (meanFills > 20 || meanSpeckles > 40))
        ShowMessage(kCalibrationAdvice, MB_OK | MB_ICONEXCLAMATION);
    return TRUE;
}

void CFormProcessing::ClearItemValue(CFormItem& item)
{
    // Cast order matters for the capture branch: barcode boxes are capture items and also lose
    // their decoded text and symbology.
    if (auto* t = dynamic_cast<CTextBox*>(&item)) {
        t->m_textValue.clear();
        t->m_recognizedText.clear();
        t->m_recognizedList.clear();
        t->m_numberValue = 0.0;
        t->m_longValue = 0;
        t->m_dateValue = COleDateTime{0.0, COleDateTime::null};
    } else if (auto* c = dynamic_cast<CCheckBox*>(&item)) {
        c->m_selectedValues.clear();
    } else if (auto* capture = dynamic_cast<CCaptureItem*>(&item)) {
        capture->m_image.reset();
        if (auto* barcode = dynamic_cast<CBarCodeBox*>(&item)) {
            barcode->m_decodedText.clear();
            barcode->m_symbology.clear();
        }
    }
}

bool CFormProcessing::IsOnPage(const CFormItem* item, int n) const
{
    double ix = 0, iy = 0;
    GetItemPosition(*item, ix, iy);
    // Item positions are inches; the page extents are in document units.
    const double x = ix * m_doc.m_unitsPerInch, y = iy * m_doc.m_unitsPerInch;
    // Pages are stacked vertically with a gap: with height 1100 and gap 50, page 2 spans units
    // 1150 up to 2300, so an item at y 1200 belongs to it.
    const double pitch = static_cast<double>(m_doc.m_height) + kPageGap;
    const double top = (n - 1) * pitch;
    return x >= 0 && x < m_doc.m_width && y >= top && y < top + pitch;
}

std::vector<CFormItem*> CFormProcessing::PageItems(int n) const
{
    std::vector<CFormItem*> items;
    for (const auto& group : m_doc.m_groups)
        for (CFormItem* member : group->m_members)
            if (IsOnPage(member, n))
                items.push_back(member);
    for (const auto& item : m_doc.m_items)
        if (!item->HasGroup() && !IsFormIdItem(item.get()) && IsOnPage(item.get(), n) && IsDataItem(item.get()))
            items.push_back(item.get());
    return items;
}

int CFormProcessing::ProcessItemImage(CFormItem* item, CFormImageProcessor& page, double originX, double originY,
                                      int* cellCount, int* missCount)
{
    if (!item)
        return 0;
    const int pageIndex = processing::LeadingInt(page.m_page) - 1;
    // The page pitch in inches; for example, 100 units per inch, height 1100 and gap 50 give 11.5.
    const double pageSpan = (m_doc.m_height + static_cast<double>(kPageGap)) / m_doc.m_unitsPerInch;
    double ix = 0, iy = 0;
    GetItemPosition(*item, ix, iy);
    const double x = ix - originX;
    // Moves the item into its page's own frame: on page 2 an item at form y 13.0 with the mark at
    // 0.5 is read at 13.0 − 0.5 − 11.5 = 1.0.
    const double y = iy - originY - pageIndex * pageSpan;

    // Classes are tried in this order and the first successful cast decides; other classes yield 0
    // and count no cells.
    if (auto* check = dynamic_cast<CCheckBox*>(item))
        return ProcessCheckBox(*check, page, x, y, cellCount, missCount);
    if (auto* image = dynamic_cast<CImageBox*>(item)) {
        if (cellCount)
            ++*cellCount;
        // An image box counts as one cell and keeps a clip of its rectangle.
        image->m_image.reset(page.ExtractRegion1(x, y, x + image->m_width, y + image->m_height));
        return 0;
    }
    if (auto* code = dynamic_cast<CBarCodeBox*>(item)) {
        ProcessBarCodeBox(*code, page, x, y, cellCount);
        return 0;
    }
    if (auto* text = dynamic_cast<CTextBox*>(item))
        return ProcessTextBox(*text, page, x, y, cellCount, missCount);
    return 0;
}

void CFormProcessing::ProcessBarCodeBox(CBarCodeBox& box, CFormImageProcessor& page, double x, double y,
                                        int* cellCount)
{
    if (cellCount)
        ++*cellCount;
    box.m_image.reset(page.ExtractRegion1(x, y, x + box.m_width, y + box.m_height));
    const processing::BarcodeReading reading = processing::ReadBarcodes(box.m_image.get());
    // The decoded text goes into a plain text column of the form's table; a
    // longer one (a two-dimensional symbol carries thousands of characters)
    // could not be saved and would take the rest of the record with it, so
    // it is no usable reading.
    if (reading.count == 1 && reading.text.size() <= static_cast<std::size_t>(db::kMaxTextSize)) {
        box.m_decodedText = reading.text;
        box.m_symbology = reading.symbology;
        return;
    }
    // No usable reading: the box holds no barcode text, not the previous page's.
    box.m_decodedText.clear();
    box.m_symbology.clear();
    // Uses the document's warning flag, not the ShowProcessWarnings setting.
    if (m_doc.m_showProcessWarnings)
        ShowMessage("Invalid barcode image for barcode " + box.GetDisplayName(), MB_OK | MB_ICONEXCLAMATION);
}

int CFormProcessing::ProcessCheckBox(CCheckBox& box, CFormImageProcessor& page, double x, double y, int* cellCount,
                                     int* missCount)
{
    std::vector<std::string> labels;
    // Each ';'-separated label is one box, so the label count is the cell count.
    SplitString(labels, box.m_labels, ";");
    const int n = static_cast<int>(labels.size());
    const int perLineSetting = std::max(box.m_boxesPerLine, 1);
    // Rows needed: 7 labels at 3 per line give 3 lines.
    const int lines = static_cast<int>(std::ceil(static_cast<double>(n) / perLineSetting));
    if (cellCount)
        *cellCount += n;

    std::string marks, confidences;
    int remaining = n;
    int perLine = perLineSetting;
    for (int line = 0; line < lines; ++line) {
        // The last line takes only what is left: with 7 labels and 3 per line the lines read 3, 3
        // and 1 boxes.
        if (remaining - perLine < 0)
            perLine = remaining;
        else
            remaining -= perLineSetting;
        FieldRequest request;
        request.fieldName = box.m_fieldName;
        request.layout.left = x;
        request.layout.top = y;
        request.layout.right = x + box.m_boxWidth;
        request.layout.bottom = y + box.m_boxHeight;
        request.layout.cells = perLine;
        request.layout.cellWidth = box.m_boxWidth;
        request.layout.cellHeight = box.m_boxHeight;
        request.layout.gap = box.m_spacing;
        request.layout.vertical = box.m_vertical;
        request.layout.mask = box.m_boxShapeCode;
        request.layout.checkWidth = box.m_boxWidth;
        request.layout.checkHeight = box.m_boxHeight;
        request.fieldTypeCode = 24;
        request.useDictionary = false;
        request.engineMask = box.m_engineMask;
        request.charSetFlags = 0;
        const FieldReading reading = m_reader ? m_reader(page, request, nullptr, nullptr)
                                              : processing::RecognizeFieldImpl(
                                                    page, m_recognisers ? *m_recognisers : HandPrintOnly(), request);
        // Only lines that read something add marks, so a silent line shifts later marks toward
        // earlier labels.
        if (reading.Count() >= 1) {
            marks += reading.text;
            confidences += reading.confidences + " ";
        }
        // Horizontal groups advance down by row; vertical ones advance right by column.
        if (!box.m_vertical)
            y += box.m_lineSpacing + box.m_boxHeight;
        else
            x += box.m_lineSpacing + box.m_boxWidth;
    }
    // Confidence is judged on the blank-terminated string; the final blank is dropped only for the
    // stored copy.
    box.m_confidence = processing::ConfidenceLevel(confidences, box.m_boxShapeCode);
    if (!confidences.empty())
        confidences.pop_back();
    m_confidences[&box] = confidences;

    box.m_selectedValues.clear();
    auto miss = [missCount] {
        if (missCount)
            ++*missCount;
        return 0;
    };
    if (marks.empty())
        return miss();
    if (box.m_multipleSelection) {
        // Each character reading as 1 selects the label at its position; marks beyond the labels
        // are ignored.
        for (std::size_t i = 0; i < marks.size(); ++i)
            if (processing::LeadingInt(std::string_view(&marks[i], 1)) == 1 && i < labels.size())
                box.m_selectedValues.push_back(labels[i]);
        return box.m_selectedValues.empty() ? miss() : 1;
    }
    // Radio warnings are given only for boxes outside groups.
    const bool warn = m_doc.m_showProcessWarnings && !box.HasGroup();
    const int k = CheckRadioGroup(marks, box.m_fieldName, warn);
    if (k < 0)
        return miss();
    // A mark position past the labels still counts as a hit but selects nothing.
    if (static_cast<std::size_t>(k) < labels.size())
        box.m_selectedValues.push_back(labels[static_cast<std::size_t>(k)]);
    return 1;
}

int CFormProcessing::CheckRadioGroup(std::string_view marks, const std::string& fieldName, bool warn)
{
    int result = -1;
    bool warned = false;
    // With warnings on, marks "1011" give 0 at first, the mark at 2 is reported and skipped, and
    // the mark at 3 gives 3; with them off the result is 3.
    for (std::size_t i = 0; i < marks.size(); ++i) {
        if (marks[i] != '1')
            continue;
        if (result == -1 || !warn || warned) {
            result = static_cast<int>(i);
        } else {
            ShowMessage("Warning multiple radio buttons checked for " + fieldName + "!", MB_OK | MB_ICONEXCLAMATION);
            warned = true;
        }
    }
    if (result == -1 && warn)
        ShowMessage("Warning no radio buttons checked for " + fieldName + "!", MB_OK | MB_ICONEXCLAMATION);
    return result;
}

std::string CFormProcessing::ItemConfidences(const CFormItem* item) const
{
    const auto it = m_confidences.find(item);
    // Items not read on the last page processed have no entry and give an empty string.
    return it == m_confidences.end() ? std::string() : it->second;
}

BOOL CFormProcessing::GetFieldLayout(std::string_view name, ItemFieldLayout& out) const
{
    double markX = 0, markY = 0;
    m_doc.GetRegMarkPos("TopLeft1", &markX, &markY);
    // Items are scanned in list order; the first text box, check box or capture item with the
    // exact name wins.
    for (const auto& item : m_doc.m_items) {
        FieldLayout l;
        if (auto* t = dynamic_cast<const CTextBox*>(item.get()); t && t->m_name == name) {
            out.flag = t->m_recognitionFlag;
            l.mask = t->m_recognitionMask;
            l.left = t->m_x - markX;
            l.top = t->m_y - markY;
            // Right and bottom bound the first cell only; the cell count and gap describe the
            // rest.
            l.right = l.left + t->m_cellWidth;
            l.bottom = l.top + t->m_cellHeight;
            l.cells = t->m_boxCount;
            l.cellWidth = t->m_cellWidth;
            l.cellHeight = t->m_cellHeight;
            l.gap = t->m_cellGap;
            l.vertical = t->m_vertical;
        } else if (auto* c = dynamic_cast<const CCheckBox*>(item.get()); c && c->m_name == name) {
            out.flag = c->m_recognitionFlag;
            // The mask is chosen by the box shape, square or not.
            l.mask = c->m_squareShape ? 512 : 256;
            l.left = c->m_x - markX;
            l.top = c->m_y - markY;
            l.right = l.left + c->m_boxWidth;
            l.bottom = l.top + c->m_boxHeight;
            std::vector<std::string> labels;
            SplitString(labels, c->m_labels, ";");
            // One cell per ';'-separated label, as in ProcessCheckBox.
            l.cells = static_cast<int>(labels.size());
            l.cellWidth = l.checkWidth = c->m_boxWidth;
            l.cellHeight = l.checkHeight = c->m_boxHeight;
            l.gap = c->m_spacing;
            l.vertical = c->m_vertical;
        } else if (auto* b = dynamic_cast<const CCaptureItem*>(item.get()); b && b->m_name == name) {
            out.flag = 0;
            // Capture items are one cell covering the whole item, with no recognition flag.
            l.mask = b->m_reserved;
            l.left = b->m_x - markX;
            l.top = b->m_y - markY;
            l.right = l.left + b->m_width;
            l.bottom = l.top + b->m_height;
            l.cells = 1;
            l.cellWidth = b->m_width;
            l.cellHeight = b->m_height;
        } else {
            continue;
        }
        out.layout = l;
        return TRUE;
    }
    return FALSE;
}
