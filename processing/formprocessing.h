// The processing part of a form document: turns one registered and
// identified page into the values of the form's items. It works on a
// CFormsDoc held by reference and is owned beside it (the form's framework
// document in the program, the open form of an unattended run).
//
// The page driver walks the groups and then the ungrouped items that lie on
// the page and has each read by its class: text boxes part by part by field
// type through the cell pipeline (fieldrecognition.h), check-box groups line
// by line, barcode boxes through barcode.h, image boxes as a clip of the page.
// What the page does not yield is cleared, never kept from an earlier page
// or record. Messages (process warnings, calibration advice) go through the
// message service; no window is needed. Positions are inches.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "imaging/page/formimageprocessor.h"
#include "processing/dictionary.h"
#include "processing/enginevote.h"
#include "processing/fieldrecognition.h"
#include "processing/recognisers.h"

class CBarCodeBox;
class CCheckBox;
class CFormItem;
class CFormsDoc;
class CImageBox;
class CTextBox;

// The reading layout of a data item: its first cell (or box) relative to the
// form's "TopLeft1" mark with its cell count, size, gap and mask, and the
// item's recognition flag.
struct ItemFieldLayout {
    FieldLayout layout;
    int flag = 0;
};

class CFormProcessing {
public:
    // How one run of cells is read. The program reads the page through the
    // cell pipeline; tests give scripted readings.
    using FieldReader = std::function<processing::FieldReading(
        CFormImageProcessor& page, const processing::FieldRequest& request, std::string* rawText,
        std::vector<std::string>* candidates)>;

    explicit CFormProcessing(CFormsDoc& doc);
    CFormProcessing(const CFormProcessing&) = delete;
    CFormProcessing& operator=(const CFormProcessing&) = delete;

    CFormsDoc& Document() noexcept { return m_doc; }

    // The recognisers the characters go to (not owned; the hand-print engine
    // alone when none are set) and where the fields' dictionaries come from
    // (not owned; none by default).
    void SetRecognisers(const processing::Recognisers* recognisers) noexcept { m_recognisers = recognisers; }
    void SetDictionaries(processing::DictionarySource* dictionaries) noexcept { m_dictionaries = dictionaries; }
    void SetFieldReader(FieldReader reader) { m_reader = std::move(reader); }

    // Fills the items that lie on the page's page (its m_page, from 1) from
    // the page, marks the page processed, and gives the calibration advice
    // when the cleaning counters say so (ShowProcessWarnings). A group is
    // empty (stores no row) until a member gives a value on a page of the
    // copy; the copy starts with the first page processed while no page of
    // the form is marked processed. FALSE, with nothing filled, when the page
    // number is not a page of the form.
    BOOL ProcessScannedImage(CFormImageProcessor& page);

    // Reads one item from the page (originX, originY: the form position of
    // "TopLeft1"); raises cellCount by the cells the item covers and
    // missCount by its parts that gave nothing. Returns the number of parts
    // that yielded text (0 for image boxes, barcode boxes and other classes).
    int ProcessItemImage(CFormItem* item, CFormImageProcessor& page, double originX, double originY, int* cellCount,
                         int* missCount);

    // Whether the item belongs to page n (from 1): its top-left corner lies
    // on the page or in the gap below it.
    bool IsOnPage(const CFormItem* item, int n) const;
    // Leaves a data item without a value: no text, number, date, choice,
    // picture or symbol.
    static void ClearItemValue(CFormItem& item);
    // The items page processing fills on page n: groups' members first, then
    // the ungrouped items, form-ID boxes left out, each in its list order.
    std::vector<CFormItem*> PageItems(int n) const;

    // The reading layout of the first data item named name (case counts);
    // FALSE when there is none.
    BOOL GetFieldLayout(std::string_view name, ItemFieldLayout& out) const;

    // The confidence strings an item's parts were read with on the last page
    // processed (text boxes and check-box groups), joined by single blanks in
    // reading order: one entry per character read. Empty for other items.
    std::string ItemConfidences(const CFormItem* item) const;

    // The 0-based position of the one mark taken in a single-selection group,
    // -1 for none: with warnings off the last mark wins; with them on the
    // first stays at the second mark (which is reported once) and later ones
    // replace it; no mark at all is reported with warnings on.
    static int CheckRadioGroup(std::string_view marks, const std::string& fieldName, bool warn);

private:
    int ProcessTextBox(CTextBox& box, CFormImageProcessor& page, double x, double y, int* cellCount, int* missCount);
    int ProcessCheckBox(CCheckBox& box, CFormImageProcessor& page, double x, double y, int* cellCount,
                        int* missCount);
    void ProcessBarCodeBox(CBarCodeBox& box, CFormImageProcessor& page, double x, double y, int* cellCount);
    processing::FieldReading ReadField(CFormImageProcessor& page, const processing::FieldRequest& request,
                                       std::string* rawText, std::vector<std::string>* candidates);

    CFormsDoc& m_doc;
    const processing::Recognisers* m_recognisers = nullptr;
    processing::DictionarySource* m_dictionaries = nullptr;
    FieldReader m_reader;
    std::map<const CFormItem*, std::string> m_confidences;
};
