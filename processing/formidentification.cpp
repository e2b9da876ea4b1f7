#include "processing/formidentification.h"

#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/files.h"
#include "formmodel/formcatalogue.h"
#include "formmodel/formsdoc.h"
#include "imaging/library/rasterimage.h"
#include "platform/services/messagebox.h"
#include "processing/dictionary.h"
#include "processing/fieldrecognition.h"
#include "processing/formprocessing.h"
#include "processing/leadingnumber.h"
#include "processing/printedidcells.h"

namespace processing {

const char kUnidentifiedPageText[] =
    "Unable to recognize or read the form ID number from image!\n\n"
    "Tips:\n"
    "1) Insure the form is properly positioned in the scanner\n"
    "   and that form formed identification number is visible in\n"
    "   the scanned image. Check the Show Scanned Image menu button\n"
    "   under the scanner menu to show the image after scanning.\n"
    "2) Calibrate the application for your printer/scanner. See the Help.\n"
    "3) Use a scanner resolution of 300 DPI for best results.\n"
    "4) Insure your scanner brightness setting is properly adjusted.\n"
    "   If set to dark the image may not be readable.\n";

namespace {

constexpr double kMinScale = 0.9;
constexpr double kMaxScale = 1.1;
constexpr std::size_t kShortestIdBox = 5; // four ID digits and one page digit
constexpr std::size_t kLongestIdBox = 6;  // four ID digits and two page digits

void Report(const std::string& text, bool quiet = false)
{
    if (!quiet)
        ShowMessage(text, MB_OK | MB_ICONEXCLAMATION);
}

// What reading one candidate form gave.
enum class Candidate { Matched, NoMatch, Skipped };

// The form-ID readings of one page. Forms made from one layout have their
// form-ID boxes in the same place, and a box read at the same place and
// scales reads the same, so each place is read once.
class PageReadings {
public:
    PageReadings(const Recognisers& recognisers, const Dictionary& ids) : m_recognisers(recognisers), m_ids(ids) {}

    std::string Read(CFormImageProcessor& processor, const FieldLayout& layout)
    {
        for (const Reading& r : m_readings)
            if (r.layout == layout && r.scaleX == processor.m_scaleX && r.scaleY == processor.m_scaleY)
                return r.text;
        FieldRequest request;
        request.fieldName = "FormIDNumber"; // the boxes of all pages are read alike
        request.layout = layout;
        request.fieldTypeCode = 2;
        request.useDictionary = true;
        request.engineMask = 1;
        request.charSetFlags = 0;
        request.dictionary = &m_ids;
        std::string text = RecognizeField(processor, m_recognisers, request).text;
        m_readings.push_back({layout, processor.m_scaleX, processor.m_scaleY, text});
        return text;
    }

private:
    struct Reading {
        FieldLayout layout;
        double scaleX, scaleY;
        std::string text;
    };
    const Recognisers& m_recognisers;
    const Dictionary& m_ids;
    std::vector<Reading> m_readings;
};

// The boxes that can still take the page: those of more than longerThan
// cells and fewer than shorterThan.
struct WantedBoxes {
    std::size_t longerThan = 0;
    std::size_t shorterThan = std::numeric_limits<std::size_t>::max();
};

// What one form made of the page.
struct Match {
    std::string file, formId, page;
    double scaleX = 1, scaleY = 1;
    std::size_t cells = 0;
    bool shown = true; // the page shows the digits of the cells a shorter box lacks
};

// Tries one form on the page; on a match, *match says which page of it and
// what its box showed. Only the wanted boxes are read; once a page is claimed
// (quiet), a form that cannot be tried is left unreported.
Candidate TryForm(CFormImageProcessor& processor, const std::string& path, PageReadings& readings,
                  const WantedBoxes& wanted, bool quiet, Match* match)
{
    processor.m_formFile = path;
    CFormsDoc form;
    try {
        form.LoadFile(path);
    } catch (const std::exception&) {
        Report("Can't open document: " + path, quiet);
        return Candidate::Skipped;
    }
    double spanX = 0, spanY = 0;
    if (!form.GetRegMarkSpan(&spanX, &spanY)) {
        Report("Can't locate form size in document: " + path, quiet);
        return Candidate::Skipped;
    }
    processor.SetScaleFromSpan(spanX, spanY);
    if (processor.m_scaleX < kMinScale || processor.m_scaleX > kMaxScale || processor.m_scaleY < kMinScale ||
        processor.m_scaleY > kMaxScale)
        return Candidate::NoMatch;

    const CFormProcessing layouts(form);
    const int pageCount = form.m_pageCount;
    for (int p = 1; p <= pageCount; ++p) {
        std::string name = "FormIDNumber" + std::to_string(p);
        ItemFieldLayout field;
        if (!layouts.GetFieldLayout(name, field)) {
            if (pageCount != 1) {
                // A page without its form-ID box cannot be told; the others can.
                continue;
            }
            name = "FormIDNumber";
            if (!layouts.GetFieldLayout(name, field)) {
                Report("Can't locate form field info in document: " + path, quiet);
                return Candidate::Skipped;
            }
        }
        // The page's own marks stand in for the page-1 marks.
        const double shift = (p - 1) * (form.m_height + static_cast<double>(kPageGap)) / form.m_unitsPerInch;
        field.layout.top -= shift;
        field.layout.bottom -= shift;

        processor.m_formId = form.GetFormIDNumber();
        processor.m_page = std::to_string(p);
        if (processor.m_formId.empty()) {
            Report("Invalid form ID number: " + path, quiet);
            return Candidate::Skipped;
        }

        field.layout.vertical = FALSE;
        const std::size_t boxCells = 4 + form.FormIdPageText(p).size();
        if (boxCells <= wanted.longerThan || boxCells >= wanted.shorterThan)
            continue;
        const std::string text = readings.Read(processor, field.layout);
        if (text.empty())
            continue;
        // The page number follows the four ID digits (two digits on a form of
        // ten pages). A text shorter than the box lost a cell, and which one
        // cannot be told: taken as it stands, a page of form 0001 that lost its
        // first cell ("0011") went to form 0011, and "01071" of a form of ten
        // pages to its page 1.
        if (text.size() < boxCells)
            continue;
        int pageRead = LeadingInt(text.substr(4));
        if (pageRead > pageCount) {
            // A one-page form takes any higher digit for its page; on a form
            // of several pages it names no page of the form.
            if (pageCount != 1)
                continue;
            pageRead = pageCount;
        }
        if (text.compare(0, 4, processor.m_formId) == 0 && pageRead == p) {
            const int extra = static_cast<int>(boxCells - kShortestIdBox);
            *match = Match{processor.m_formFile,
                           processor.m_formId,
                           processor.m_page,
                           processor.m_scaleX,
                           processor.m_scaleY,
                           boxCells,
                           extra <= 0 ||
                               LeadingCellsPrinted(processor, field.layout,
                                                   std::string_view(text).substr(0, static_cast<std::size_t>(extra)))};
            return Candidate::Matched;
        }
    }
    return Candidate::NoMatch;
}

} // namespace

BOOL FolderFormIdentification::IdentifyForm(CFormImageProcessor& processor, const CRasterImage& page)
{
    processor.m_identified = FALSE;
    if (!page.IsValid() || !processor.m_registered)
        return FALSE;
    const std::vector<std::string> files = ListFormFiles(true);
    const WordListDictionary ids(ListFormIds());
    // Form-ID boxes are read, never trained: a page is identified while the
    // classifiers train on the pages of its form.
    Recognisers recognisers = m_recognisers ? *m_recognisers : Recognisers{};
    recognisers.training = false;
    PageReadings readings(recognisers, ids);
    // The box of a form of ten pages holds six cells, its page digits two;
    // the five-cell box of another form of that page size covers its last
    // five and reads them alike: "011001", page 1 of form 0110, reads
    // "11001" there, page 1 of form 1100. Where a page of one-digit pages
    // has paper, the first cell of such a six-cell box reads any stroke
    // there instead: "X00101", page 1 of form X001. So where a longer and a
    // shorter box both claim the page, the longer has it only when the page
    // shows digits printed in its extra cells; without them the first match
    // of a longer box holds the page only until a shorter box claims it.
    std::optional<Match> best;
    for (const std::string& path : files) {
        WantedBoxes wanted;
        if (best && best->shown)
            wanted.longerThan = best->cells;
        else if (best)
            wanted.shorterThan = best->cells;
        Match match;
        if (TryForm(processor, path, readings, wanted, best.has_value(), &match) != Candidate::Matched)
            continue;
        if (best && best->shown && !match.shown)
            continue;
        best = std::move(match);
        if (best->shown && best->cells >= kLongestIdBox)
            break;
    }
    if (!best) {
        Report(kUnidentifiedPageText);
        return FALSE;
    }
    processor.m_formFile = best->file;
    processor.m_formId = best->formId;
    processor.m_page = best->page;
    processor.m_scaleX = best->scaleX;
    processor.m_scaleY = best->scaleY;
    processor.m_identified = TRUE;
    return TRUE;
}

} // namespace processing
