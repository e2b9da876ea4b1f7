// Item values by class and field type, with the cells read from a script:
// each part of a field answers the text the script gives for its name.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "database/fieldentry.h"
#include "formmodel/formsdoc.h"
#include "platform/dc/recorddc.h"
#include "platform/services/messagebox.h"
#include "processing/confidence.h"
#include "processing/formprocessing.h"
#include "processing/leadingnumber.h"

using processing::FieldReading;
using processing::FieldRequest;

namespace {

// Answers each part by its name ("" for a part read as nothing) and keeps
// every request.
struct Script {
    // Answers are keyed by the part's field name, e.g. "FMonth" for the Month part of field "F".
    std::map<std::string, std::string> texts;
    // Every request is kept in call order, so tests can check part names and layouts.
    std::vector<FieldRequest> requests;

    CFormProcessing::FieldReader Reader()
    {
        // The lambda captures this, so the Script must outlive any reader it hands out.
        return [this](CFormImageProcessor&, const FieldRequest& r, std::string* raw, std::vector<std::string>*) {
            requests.push_back(r);
            FieldReading reading;
            const auto it = texts.find(r.fieldName);
            // A part with no scripted text gets an empty reading, which the item counts as a miss.
            if (it == texts.end())
                return reading;
            reading.text = it->second;
            for (std::size_t i = 0; i < reading.text.size(); ++i)
                reading.confidences += i == 0 ? "0.90" : " 0.90";
            if (raw)
                *raw = "raw:" + it->second;
            return reading;
        };
    }

    // Reads the item on page 1 through this script, the page's origin at
    // (x, y) inches; counts its cells and misses as the page driver does.
    int Process(CFormsDoc& doc, CFormItem* item, double x, double y, int* cells, int* misses)
    {
        // Each call builds a fresh CFormProcessing, so no state carries over between calls.
        CFormProcessing processing(doc);
        processing.SetFieldReader(Reader());
        CFormImageProcessor page;
        // Page "1" matches the page AddField puts its fields on.
        page.m_page = "1";
        return processing.ProcessItemImage(item, page, x, y, cells, misses);
    }
};

CTextBox* AddField(CFormsDoc& doc, const std::string& name, int type, int boxes, int mask = CM_DIGITS_BOXED)
{
    // Cells of 0.2 by 0.3 inches with 0.05 gaps give a pitch of 0.25 across and 0.35 down. The
    // field sits at (1, 1) inches on page 1 and has three lines.
    TextBoxAttributes t = TextBoxAttributes::NewField();
    t.m_fieldName = name;
    t.m_charMask = mask;
    t.m_fieldFormat = type;
    t.m_x = 1.0;
    t.m_y = 1.0;
    t.m_cellWidth = 0.2;
    t.m_cellHeight = 0.3;
    t.m_cellGap = 0.05;
    t.m_boxCount = boxes;
    t.m_lineCount = 3;
    return doc.AddTextBox(t, 1);
}

struct Expected {
    std::string text;
    std::string recognized;
    // number and whole are compared with m_numberValue and m_longValue, which every case expects
    // to replace the earlier 99.
    double number = 0;
    long whole = 0;
    std::string date; // "%Y-%m-%d %H:%M:%S" of the date value; "none" for no date, "invalid" for a date that does not exist; "" not checked
    // The return of ProcessItemImage. In the cases it equals the number of parts read with text,
    // e.g. 2 for a time whose minute is empty.
    int result = 0;
};

struct Case {
    const char* what;
    int type;
    int boxes;
    // Keys are part words appended to the field name "F"; "" stands for the field's own part.
    std::map<std::string, std::string> parts; // by part word
    Expected expected;
};

std::string DateText(const COleDateTime& d)
{
    // COleDateTime statuses distinguish a missing date from one that does not exist, and both are
    // compared as words.
    if (d.m_status == COleDateTime::null)
        return "none";
    if (d.m_status == COleDateTime::invalid)
        return "invalid";
    return d.Format("%Y-%m-%d %H:%M:%S");
}

} // namespace

TEST(ItemValues, FieldTypesTurnTheirPartsIntoValues)
{
    MessageRecorder messages;
    const Case cases[] = {
        {"US date", FF_DATE_US, 8, {{"Month", "12"}, {"Day", "25"}, {"Year", "99"}},
         {"12/25/99", "12/25/1999", 0, 0, "1999-12-25 00:00:00", 3}},
        {"Euro date", FF_DATE_EURO, 8, {{"Month", "25"}, {"Day", "12"}, {"Year", "99"}},
         {"25/12/99", "25/12/1999", 0, 0, "1999-12-25 00:00:00", 3}},
        {"US long date", FF_DATE_US_LONG, 10, {{"Month", "7"}, {"Day", "4"}, {"Year", "2007"}},
         {"7/4/2007", "7/4/2007", 0, 0, "2007-07-04 00:00:00", 3}},
        {"Euro long date", FF_DATE_EURO_LONG, 10, {{"Month", "4"}, {"Day", "7"}, {"Year", "2007"}},
         {"4/7/2007", "4/7/2007", 0, 0, "2007-07-04 00:00:00", 3}},
        {"two-cell year below 10", FF_DATE_US, 8, {{"Month", "1"}, {"Day", "2"}, {"Year", "7"}},
         {"1/2/7", "1/2/2007", 0, 0, "2007-01-02 00:00:00", 3}},
        {"two-cell year 49", FF_DATE_US, 8, {{"Month", "1"}, {"Day", "2"}, {"Year", "49"}},
         {"1/2/49", "1/2/2049", 0, 0, "2049-01-02 00:00:00", 3}},
        {"a date with no digits holds no date", FF_DATE_US, 8, {}, {"", "", 0, 0, "none", 0}},
        {"time with an empty minute", FF_TIME, 8, {{"Hour", "10"}, {"Second", "30"}},
         {":30", "10:0:30", 0, 0, "1899-12-30 10:00:30", 2}},
        {"time out of range", FF_TIME, 8, {{"Hour", "25"}, {"Minute", "61"}, {"Second", "5"}},
         {"25:61:5", "25:61:5", 0, 0, "1899-12-30 00:00:05", 3}},
        {"-0 with 5", FF_FLOAT_1, 3, {{"", "-0"}, {"Fraction", "5"}}, {"-0.5", "-0.5", -0.5, 0, "", 2}},
        {"-3 with 5", FF_FLOAT_1, 3, {{"", "-3"}, {"Fraction", "5"}}, {"-3.5", "-3.5", -3.5, 0, "", 2}},
        {"3 with 25", FF_FLOAT_2, 3, {{"", "3"}, {"Fraction", "25"}}, {"3.25", "3.25", 3.25, 0, "", 2}},
        {"fraction with empty denominator", FF_FRACTION_2, 2, {{"", "3"}}, {"3/00", "3", 0, 0, "", 1}},
        {"fraction", FF_FRACTION_1, 2, {{"", "3"}, {"Fraction", "4"}}, {"3/4", "3/4", 0, 0, "", 2}},
        {"ZIP+4", FF_ZIP4_US, 9, {{"", "12345"}, {"Ext", "6789"}}, {"12345-6789", "12345-6789", 0, 0, "", 2}},
        {"ZIP+4 without its extension", FF_ZIP4_US, 9, {{"", "12345"}}, {"12345", "12345", 0, 0, "", 1}},
        {"phone US", FF_PHONE_US, 10, {{"AreaCode", "555"}, {"Prefix", "123"}, {"Suffix", "4567"}},
         {"555-123-4567", "555-123-4567", 0, 0, "", 3}},
        {"social security", FF_SOCIAL_SECURITY, 9, {{"Prefix", "123"}, {"Mid", "45"}, {"Suffix", "6789"}},
         {"123-45-6789", "123-45-6789", 0, 0, "", 3}},
        {"dollars", FF_DOLLARS_US, 6, {{"", "125"}}, {"125", "raw:125", 125, 0, "", 1}},
        {"dollars and cents", FF_DOLLARS_CENTS_US, 4, {{"", "12"}, {"Fraction", "05"}},
         {"12.05", "12.05", 12.05, 0, "", 2}},
        {"euro and cents", FF_DOLLARS_CENTS_EURO, 4, {{"", "7"}, {"Fraction", "50"}}, {"7.50", "7.50", 7.5, 0, "", 2}},
        {"number", FF_NUMBER, 5, {{"", "4711"}}, {"4711", "raw:4711", 0, 4711, "", 1}},
        {"floating point", FF_FLOAT, 6, {{"", "-2.75"}}, {"-2.75", "-2.75", -2.75, 0, "", 1}},
        {"floating point with an exponent", FF_FLOAT, 6, {{"", "1.5E3"}}, {"1.5E3", "1.5E3", 1500, 0, "", 1}},
        {"floating point with a negative exponent", FF_FLOAT, 6, {{"", "-25e-1"}}, {"-25e-1", "-25e-1", -2.5, 0, "", 1}},
        {"phone", FF_PHONE, 10, {{"", "5551234"}}, {"5551234", "raw:5551234", 0, 0, "", 1}},
        {"an empty phone", FF_PHONE, 10, {}, {"", "", 0, 0, "", 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CFormsDoc doc;
        CTextBox* box = AddField(doc, "F", c.type, c.boxes);
        box->m_recognitionMask = CM_DIGITS_BOXED;
        // Values of an earlier page that this one must not leave behind.
        box->m_textValue = "old";
        box->m_numberValue = 99;
        box->m_longValue = 99;
        box->m_dateValue = COleDateTime::FromParts(2001, 1, 1);
        Script script;
        for (const auto& [word, text] : c.parts)
            script.texts["F" + word] = text;
        int cells = 0, misses = 0;
        // With the origin at (0, 0), the result counts the parts that read text: 3 for a full
        // date, 0 for a date with no digits.
        const int result = script.Process(doc, box, 0, 0, &cells, &misses);
        EXPECT_EQ(result, c.expected.result);
        // The text joins the parts with separators, e.g. "12/25/99". The recognised text writes a
        // four-digit year: "99" becomes 1999, "49" becomes 2049 and "7" becomes 2007, and a
        // missing minute is written as 0 in "10:0:30".
        EXPECT_EQ(box->m_textValue, c.expected.text);
        // For dollars, number and phone the recognised text is the reader's raw text, shown by its
        // "raw:" prefix; the other types build it from their parts.
        EXPECT_EQ(box->m_recognizedText, c.expected.recognized);
        // "-0" with fraction 5 gives -0.5, so the minus of a zero whole part is kept.
        EXPECT_DOUBLE_EQ(box->m_numberValue, c.expected.number);
        EXPECT_EQ(box->m_longValue, c.expected.whole);
        if (!c.expected.date.empty()) {
            // Times fall on 1899-12-30, COleDateTime's day zero. For the out-of-range "25:61:5",
            // only the seconds reach the value.
            EXPECT_EQ(DateText(box->m_dateValue), c.expected.date);
        }
    }
    // MessageRecorder collects the message boxes raised during the loop, and no case may raise
    // one.
    EXPECT_TRUE(messages.Messages().empty()) << "valid dates need no warning";
}

// The number value of a field is the C library's atof of its text.
TEST(ItemValues, NumbersAreReadFromTheFrontAsAtofReadsThem)
{
    // Doubled signs, a leading point, an exponent, an inner blank and trailing units must all give
    // exactly atof's result, e.g. 12 for "12 .5" and 7.25 for " +7.25kg".
    for (const char* text : {"--5", "+-5", "-+5", "-.5", "1.5E3", "12 .5", " +7.25kg"}) {
        EXPECT_EQ(processing::LeadingDouble(text), std::atof(text)) << text;
    }
}

TEST(ItemValues, TextLinesAreReadOneByOneIntoOneValue)
{
    CFormsDoc doc;
    CTextBox* box = AddField(doc, "Name", FF_TEXT, 8, CM_UPPER_BOXED);
    box->m_textValue = "OLD";
    Script script;
    int call = 0;
    // The reader is replaced by one that counts its calls, one call per line.
    CFormProcessing processing(doc);
    // Only the second of three lines carries ink.
    processing.SetFieldReader([&](CFormImageProcessor& p, const FieldRequest& r, std::string* raw,
                                  std::vector<std::string>* list) {
        // Only the second call finds "Name" in the script; on the other calls it is erased, so the
        // wrapped reader returns an empty reading.
        script.texts["Name"] = ++call == 2 ? "SMITH" : "";
        if (call != 2)
            script.texts.erase("Name");
        return script.Reader()(p, r, raw, list);
    });
    CFormImageProcessor page;
    page.m_page = "1";
    int cells = 0, misses = 0;
    // The call returns 1 for this field.
    EXPECT_EQ(processing.ProcessItemImage(box, page, 0, 0, &cells, &misses), 1);
    // The first line's eight cells are kept as blanks, so SMITH stays on the second line's cells;
    // the empty third line adds nothing.
    EXPECT_EQ(box->m_textValue, std::string(8, ' ') + "SMITH") << "on the second line's cells";
    EXPECT_EQ(box->m_recognizedText, "raw:SMITH");
    // Eight cells, one line's worth, are counted for the three lines read, and the two empty lines
    // count no miss.
    EXPECT_EQ(cells, 8);
    EXPECT_EQ(misses, 0) << "empty lines are not misses of their own";
    ASSERT_EQ(script.requests.size(), 3u);
    // Consecutive line requests are 0.35 inches apart: the 0.3 cell height plus the 0.05 gap.
    EXPECT_NEAR(script.requests[1].layout.top - script.requests[0].layout.top, 0.35, 1e-9) << "one cell and a gap lower";
}

namespace {

// The characters a text box draws on each of its lines, blanks included.
std::vector<std::string> DrawnLines(CTextBox& box)
{
    // Showing the value makes Draw write the field's characters into the recording DC.
    box.m_showValue = TRUE;
    CRecordingDC dc;
    box.Draw(&dc);
    // The cells are in DC units, so their tops compare directly with the positions of the drawn
    // text.
    const std::vector<RECT> cells = box.CellRects(CRecordingDC::kUnitsPerInch);
    const std::size_t n = static_cast<std::size_t>(box.m_boxCount);
    std::vector<std::string> lines(static_cast<std::size_t>(box.m_lineCount));
    for (const DrawCall& call : dc.CallsOf(DrawCall::Text)) {
        // The search walks up from the last line until the text's y lies at or below the top of
        // that line's first cell; text above the first line is dropped.
        std::size_t k = lines.size();
        // Cells are stored line by line, n to a line, so index (k - 1) * n is the first cell of
        // line k - 1.
        while (k > 0 && call.points[0].y < cells[(k - 1) * n].top)
            --k;
        if (k > 0)
            lines[k - 1] += call.text;
    }
    return lines;
}

} // namespace

// The lines of a field of boxed lines are read into one value that the
// drawing shows line for line as written, and which an unchanged commit in
// the verification editor keeps. Free lines are words: one blank apart.
TEST(ItemValues, BoxedTextLinesAreReadIntoTheCellsTheyWereWrittenIn)
{
    struct Case {
        const char* what;
        int type, mask;
        std::vector<std::string> read;  // each line's reading; "" for a line read as nothing
        std::string value;
        std::vector<std::string> drawn; // on each line; empty: not checked
        std::string committed;          // the commit's message for the unchanged value
    } cases[] = {
        {"full lines", FF_TEXT, CM_UPPER_BOXED, {"ZENI", "THEN"}, "ZENITHEN", {"ZENI", "THEN"}, ""},
        {"a short first line", FF_TEXT, CM_UPPER_BOXED, {"AB", "CDEF"}, "AB  CDEF", {"AB  ", "CDEF"}, ""},
        {"an empty first line", FF_TEXT, CM_UPPER_BOXED, {"", "THEN"}, "    THEN", {"    ", "THEN"}, ""},
        {"an empty middle line", FF_TEXT, CM_MIXED_BOXED, {"Ab", "", "Cd"}, "Ab      Cd", {"Ab  ", "    ", "Cd"}, ""},
        {"a short last line and an empty one", FF_TEXT, CM_UPPER_BOXED, {"ZENI", "TH", ""}, "ZENITH",
         {"ZENI", "TH", ""}, ""},
        {"blank cells inside a line", FF_TEXT, CM_LOWER_BOXED, {"a  b", "c d"}, "a  bc d", {"a  b", "c d"}, ""},
        {"one line", FF_TEXT, CM_UPPER_BOXED, {"AB"}, "AB", {"AB"}, ""},
        {"digits", FF_TEXT, CM_DIGITS_BOXED, {"1234", "5678"}, "12345678", {"1234", "5678"}, ""},
        // An address is checked against the cells of one line.
        {"e-mail address", FF_EMAIL, CM_ALNUM_BOXED, {"AB@X", ".COM"}, "AB@X.COM", {"AB@X", ".COM"},
         "String contains more then 4 characters!"},
        {"free lines", FF_TEXT, CM_UPPER_FREE, {"ZEN", "THEN"}, "ZEN THEN", {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CFormsDoc doc;
        CTextBox* box = AddField(doc, "F", c.type, 4, c.mask);
        // The reader takes c.read[line++], once per line, so the line count must equal the number
        // of readings.
        box->m_lineCount = static_cast<int>(c.read.size());
        box->m_title.clear();
        std::size_t line = 0;
        CFormProcessing processing(doc);
        processing.SetFieldReader([&](CFormImageProcessor&, const FieldRequest&, std::string*,
                                      std::vector<std::string>*) {
            FieldReading reading;
            reading.text = c.read[line++];
            for (std::size_t i = 0; i < reading.text.size(); ++i)
                reading.confidences += i == 0 ? "0.90" : " 0.90";
            return reading;
        });
        CFormImageProcessor page;
        page.m_page = "1";
        int cells = 0, misses = 0;
        EXPECT_EQ(processing.ProcessItemImage(box, page, 0, 0, &cells, &misses), 1);
        // Every line before the last read line is padded to four cells, so "AB" then "CDEF" gives
        // "AB  CDEF". Trailing short or empty lines are not padded, so "TH" and "" end the value
        // at "ZENITH". Free lines are instead joined by one blank.
        EXPECT_EQ(box->m_textValue, c.value);
        if (!c.drawn.empty()) {
            // Drawing puts each line's characters back on its own line, blanks included.
            EXPECT_EQ(DrawnLines(*box), c.drawn);
        }
        // Committing the unchanged value gives an empty message in every case except the e-mail
        // address, whose message the table lists.
        EXPECT_EQ(formdb::CommitTextBoxValue(*box, box->m_textValue), c.committed);
    }
}

// A field of several lines shows the level of its least certain line, so a
// doubtful reading (a dictionary's correction, say) is never hidden behind
// a sure line after it.
TEST(ItemValues, AFieldOfSeveralLinesTakesTheConfidenceOfItsLeastCertainLine)
{
    const struct {
        const char* what;
        std::vector<std::string> confidences; // of each line
        int level;
    } cases[] = {
        {"doubtful first line", {"0.99 0.32 0.32", "0.90 0.90"}, 1},
        {"doubtful last line", {"0.90 0.90", "0.99 0.50"}, 2},
        {"sure lines", {"0.90 0.90", "0.99 0.99"}, 3},
        {"an empty line after a doubtful one", {"0.50", ""}, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CFormsDoc doc;
        CTextBox* box = AddField(doc, "F", FF_TEXT, 4, CM_UPPER_BOXED);
        box->m_lineCount = static_cast<int>(c.confidences.size());
        std::size_t line = 0;
        CFormProcessing processing(doc);
        processing.SetFieldReader([&](CFormImageProcessor&, const FieldRequest&, std::string*,
                                      std::vector<std::string>*) {
            FieldReading reading;
            reading.confidences = c.confidences[line++];
            // One 'A' per entry: each entry is four characters plus a separating blank, so 14
            // characters give (14 + 1) / 5 = 3, and an empty string gives 0.
            reading.text = std::string((reading.confidences.size() + 1) / 5, 'A');
            return reading;
        });
        CFormImageProcessor page;
        page.m_page = "1";
        int cells = 0, misses = 0;
        processing.ProcessItemImage(box, page, 0, 0, &cells, &misses);
        // The level follows the lowest entry over all lines: 0.32 gives 1, 0.50 gives 2, and
        // entries of 0.90 and above give 3. An empty line does not raise it.
        EXPECT_EQ(box->m_confidence1, c.level);
    }
}

// The cells of a page read in training mode take their characters from the
// text box's character names, which the cell reader finds through the form
// the page is read into.
TEST(ItemValues, TheFieldsOfAPageAreReadWithTheFormThePageIsReadInto)
{
    CFormsDoc doc;
    // One page entry, not yet processed, so ProcessScannedImage reads page 1's fields.
    doc.m_pageProcessed.assign(1, 0);
    AddField(doc, "Name", FF_TEXT, 8, CM_UPPER_BOXED);
    CFormProcessing processing(doc);
    std::vector<const CFormsDoc*> seen;
    processing.SetFieldReader(
        [&](CFormImageProcessor& p, const FieldRequest&, std::string*, std::vector<std::string>*) {
            // Records which form the page points at while each field is read.
            seen.push_back(p.m_formDoc);
            return FieldReading{};
        });
    CFormImageProcessor page;
    page.m_page = "1";
    ASSERT_TRUE(processing.ProcessScannedImage(page));
    ASSERT_FALSE(seen.empty());
    for (const CFormsDoc* form : seen)
        EXPECT_EQ(form, &doc);
    // Once the page is processed, its form pointer is cleared again.
    EXPECT_EQ(page.m_formDoc, nullptr) << "the page is not left pointing at the form";
}

TEST(ItemValues, PartsLieWhereTheirFieldTypePutsThem)
{
    struct Layout {
        int type;
        int boxes;
        std::vector<std::pair<std::string, int>> parts; // name and cells
        std::vector<double> offsets;                    // left of each part from the field's, inches
        int cells;
    };
    // Cells 0.2 in wide with gaps of 0.05 in.
    const Layout layouts[] = {
        {FF_DATE_US, 8, {{"FMonth", 2}, {"FDay", 2}, {"FYear", 2}}, {0, 0.55, 1.1}, 6},
        {FF_DATE_US_LONG, 10, {{"FMonth", 2}, {"FDay", 2}, {"FYear", 4}}, {0, 0.55, 1.1}, 8},
        {FF_ZIP4_US, 12, {{"F", 5}, {"FExt", 4}}, {0, 1.3}, 12},
        {FF_DOLLARS_CENTS_US, 4, {{"F", 4}, {"FFraction", 2}}, {0.2, 1.25}, 6},
        {FF_PHONE_US, 10, {{"FAreaCode", 3}, {"FPrefix", 3}, {"FSuffix", 4}}, {0, 0.8, 1.6}, 10},
    };
    for (const Layout& l : layouts) {
        SCOPED_TRACE(l.type);
        CFormsDoc doc;
        CTextBox* box = AddField(doc, "F", l.type, l.boxes);
        Script script;
        int cells = 0, misses = 0;
        // The origin is at (0.5, 0.25) inches, and with no scripted text every part reads nothing.
        script.Process(doc, box, 0.5, 0.25, &cells, &misses);
        // Cells are summed over the parts, e.g. 2 + 2 + 4 = 8 for the long US date.
        EXPECT_EQ(cells, l.cells);
        // Each part read as nothing counts one miss.
        EXPECT_EQ(misses, static_cast<int>(l.parts.size()));
        ASSERT_EQ(script.requests.size(), l.parts.size());
        for (std::size_t i = 0; i < l.parts.size(); ++i) {
            EXPECT_EQ(script.requests[i].fieldName, l.parts[i].first);
            EXPECT_EQ(script.requests[i].layout.cells, l.parts[i].second);
            // A part's position is the field's position less the page origin, plus the part's
            // offset: across, 1.0 - 0.5 = 0.5; down, 1.0 - 0.25 = 0.75. A US date's day offset of
            // 0.55 is 2 × 0.25 + 0.05.
            EXPECT_NEAR(script.requests[i].layout.left, 0.5 + l.offsets[i], 1e-9) << l.parts[i].first;
            EXPECT_NEAR(script.requests[i].layout.top, 0.75, 1e-9);
        }
    }
}

// Every cell a part reads is one the form prints for its field, in either
// direction; gaps of half a cell put a part that is one gap off between the
// printed cells.
TEST(ItemValues, EveryCellReadIsACellTheFieldPrints)
{
    // Printed cell rectangles are scaled to 10000 units per inch, so dividing by this turns them
    // into inches to compare with the request layouts.
    constexpr double kUnits = 10000; // of the printed cells, per inch
    for (const BOOL vertical : {FALSE, TRUE}) {
        for (int type = 0; type < kFieldFormatCount; ++type) {
            SCOPED_TRACE(std::to_string(type) + (vertical ? " vertical" : " horizontal"));
            CFormsDoc doc;
            CTextBox* box = AddField(doc, "F", type, 4, CM_UPPER_BOXED);
            // A gap of 0.1 is half the 0.2 cell width, so a part that is one gap off would fall
            // between printed cells and fail the check.
            box->m_cellGap = 0.1;
            box->m_boxCount2 = 3;
            box->m_vertical = vertical;
            Script script;
            int cells = 0, misses = 0;
            // With the origin at (0, 0), request layouts are in the same inches as the printed
            // cells.
            script.Process(doc, box, 0, 0, &cells, &misses);
            const std::vector<RECT> printed = box->CellRects(kUnits);
            ASSERT_FALSE(printed.empty());
            for (const FieldRequest& request : script.requests) {
                FieldLayout cell = request.layout;
                // NextBoxRect steps the layout to the part's next cell, so every cell is checked,
                // not just the first.
                for (int i = 0; i < request.layout.cells; ++i, NextBoxRect(cell)) {
                    const bool onPrinted = std::any_of(printed.begin(), printed.end(), [&](const RECT& p) {
                        // A cell matches when both its left and top agree with a printed cell
                        // within a thousandth of an inch.
                        return std::abs(p.left / kUnits - cell.left) < 0.001 &&
                               std::abs(p.top / kUnits - cell.top) < 0.001;
                    });
                    EXPECT_TRUE(onPrinted) << request.fieldName << " cell " << i + 1 << " at " << cell.left << ", "
                                           << cell.top;
                }
            }
        }
    }
}

TEST(ItemValues, AnInvalidDateIsCorrectedAndReportedOnlyForUngroupedFieldsWithWarningsOn)
{
    MessageRecorder messages;
    CFormsDoc doc;
    CTextBox* box = AddField(doc, "Born", FF_DATE_US, 8);
    box->m_recognitionMask = CM_DIGITS_BOXED;
    Script script;
    script.texts = {{"BornMonth", "13"}, {"BornDay", "40"}, {"BornYear", "7"}};
    CFormProcessing processing(doc);
    processing.SetFieldReader(script.Reader());
    CFormImageProcessor page;
    page.m_page = "1";
    int cells = 0, misses = 0;
    // Warnings are switched on before processing, and the field is ungrouped at first.
    doc.m_showProcessWarnings = TRUE;
    processing.ProcessItemImage(box, page, 0, 0, &cells, &misses);
    const auto today = COleDateTime::Today().GetParts().value();
    // Today's day is taken where the month has it (not on 29 February: 2007 has none).
    const int dayIn2007 = today.month == 2 && today.day == 29 ? 28 : today.day;
    // Month 13 and day 40 do not exist, so the date is corrected to today's month and day in the
    // year read, with 7 becoming 2007.
    EXPECT_EQ(box->m_recognizedText, std::to_string(today.month) + "/" + std::to_string(dayIn2007) + "/2007");
    ASSERT_EQ(messages.Texts().size(), 1u);
    // The message quotes the field name and the text as read.
    EXPECT_EQ(messages.Texts()[0], "Invalid date found for \"Born\" = 13/40/7");

    // A day its month does not have is no date: corrected and reported too,
    // not stored as no date without a word.
    messages.Clear();
    script.texts = {{"BornMonth", "02"}, {"BornDay", "29"}, {"BornYear", "23"}};
    processing.ProcessItemImage(box, page, 0, 0, &cells, &misses);
    EXPECT_TRUE(box->m_dateValue.GetParts().has_value());
    // 2023 is no leap year, so 29 February does not exist. The month 2 and the year stay, while
    // the day becomes today's, capped at 28.
    EXPECT_EQ(box->m_recognizedText, "2/" + std::to_string(std::min(today.day, 28)) + "/2023")
        << "today's day, or the month's last when today's is past it";
    ASSERT_EQ(messages.Texts().size(), 1u);
    EXPECT_EQ(messages.Texts()[0], "Invalid date found for \"Born\" = 2/29/23");
    // The text value keeps the leading zeros as read.
    EXPECT_EQ(box->m_textValue, "02/29/23") << "the text as read stays";

    messages.Clear();
    // A group name silences the report even with warnings on.
    box->SetGroupName("Rows");
    processing.ProcessItemImage(box, page, 0, 0, &cells, &misses);
    EXPECT_TRUE(messages.Messages().empty());
}

TEST(ItemValues, CheckBoxGroupsTakeTheirMarkedLabels)
{
    struct CheckCase {
        const char* marks;
        bool multiple;
        bool warnings;
        std::vector<std::string> selected;
        std::vector<std::string> messages;
    };
    const CheckCase cases[] = {
        {"0101", true, false, {"B", "D"}, {}},
        {"0110", false, false, {"C"}, {}},
        {"0110", false, true, {"B"}, {"Warning multiple radio buttons checked for Pick!"}},
        {"1111", false, true, {"D"}, {"Warning multiple radio buttons checked for Pick!"}},
        {"0000", false, true, {}, {"Warning no radio buttons checked for Pick!"}},
        {"0000", false, false, {}, {}},
        {"", true, false, {}, {}},
    };
    for (const CheckCase& c : cases) {
        SCOPED_TRACE(std::string(c.marks) + (c.multiple ? " multiple" : " single") + (c.warnings ? " warn" : ""));
        MessageRecorder messages;
        CFormsDoc doc;
        doc.m_showProcessWarnings = c.warnings;
        CheckBoxAttributes a;
        a.m_fieldName = "Pick";
        a.m_labels = "A;B;C;D";
        a.m_boxWidth = a.m_boxHeight = 0.2;
        a.m_spacing = 0.3;
        // Three boxes per line, so four labels need two rows.
        a.m_boxesPerLine = 3;
        a.m_lineSpacing = 0.1;
        a.m_multipleSelection = c.multiple;
        CCheckBox* box = doc.AddCheckBox(a, 1);
        // A stale selection that each case must replace.
        box->m_selectedValues = {"old"};
        std::vector<FieldRequest> requests;
        std::string marks = c.marks;
        CFormProcessing processing(doc);
        processing.SetFieldReader([&](CFormImageProcessor&, const FieldRequest& r, std::string*,
                                      std::vector<std::string>*) {
            requests.push_back(r);
            FieldReading reading;
            // Each request takes as many marks as it has cells, in order, so "0101" gives "010"
            // and then "1".
            reading.text = marks.substr(0, static_cast<std::size_t>(r.layout.cells));
            marks.erase(0, reading.text.size());
            for (std::size_t i = 0; i < reading.text.size(); ++i)
                reading.confidences += i == 0 ? "0.80" : " 0.80";
            return reading;
        });
        CFormImageProcessor page;
        page.m_page = "1";
        int cells = 0, misses = 0;
        const int result = processing.ProcessItemImage(box, page, 0, 0, &cells, &misses);
        // With multiple selection every marked label is taken. With single selection, a case with
        // several marks keeps only one, and with warnings on this is reported.
        EXPECT_EQ(box->m_selectedValues, c.selected);
        // The result is 1 when any label is selected; otherwise it is 0 and one miss is counted.
        EXPECT_EQ(result, c.selected.empty() ? 0 : 1);
        EXPECT_EQ(misses, c.selected.empty() ? 1 : 0);
        EXPECT_EQ(messages.Texts(), c.messages);
        // The cell count is the four boxes, one per label.
        EXPECT_EQ(cells, 4);
        ASSERT_EQ(requests.size(), 2u) << "four labels at three per line";
        EXPECT_EQ(requests[0].layout.cells, 3);
        EXPECT_EQ(requests[1].layout.cells, 1);
        // Rows are 0.3 apart: the 0.2 box height plus the 0.1 line spacing.
        EXPECT_NEAR(requests[1].layout.top - requests[0].layout.top, 0.3, 1e-9);
        EXPECT_EQ(requests[0].fieldTypeCode, 24);
    }
}

TEST(ItemValues, ACheckBoxEntryOfZeroDoesNotLowerTheLevel)
{
    // The entry string ends in a blank, as the engines write it. With mask 512 the 0.00 entry is
    // left out and 0.50 gives level 2; with mask 2 it counts and gives level 1.
    EXPECT_EQ(processing::ConfidenceLevel("0.00 0.50 0.90 ", 512), 2);
    EXPECT_EQ(processing::ConfidenceLevel("0.00 0.50 0.90 ", 2), 1);
}
