// Registration marks, form titles, form-ID fields, the placement check and
// the form IDs checked against the form catalogue.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/dc/recorddc.h"
#include "platform/services/messagebox.h"
#include "scripteditor.h"
#include "testsupport/itemhost.h"

namespace {

using Strings = std::vector<std::string>;

// The rectangle a mark gets when drawn: the square around its outer circle.
void Drawn(CRegMark& m)
{
    // Rectangles are in thousandths of an inch, truncated; TopLeft1 at 0.375 with radius3 0.07
    // gives 305 to 445 on both axes.
    m.m_rect = RECT{TruncToInt(1000 * (m.m_x - m.m_radius3)), TruncToInt(1000 * (m.m_y - m.m_radius3)),
                    TruncToInt(1000 * (m.m_x + m.m_radius3)), TruncToInt(1000 * (m.m_y + m.m_radius3))};
}

// Each test gets a fresh fixture; messages collects the texts the document reports, read through
// Texts() and reset with Clear().
class MarkTest : public testing::Test {
protected:
    ProfileSandbox profile;
    MessageRecorder messages;
    TestDoc doc;
};

} // namespace

TEST_F(MarkTest, ThreeMarksPerPageInsideTheMargins)
{
    // As a COLORREF, 0x0000FF is red, since the low byte holds red.
    doc.m_pageCount = 2;
    doc.m_regMarkColor = 0x0000FF;
    double dx = -1, dy = -1;
    // With no marks, the span lookup fails and leaves dx at its old value.
    EXPECT_FALSE(doc.GetRegMarkSpan(&dx, &dy));
    EXPECT_EQ(dx, -1);
    doc.CreateRegMarks();
    // Three marks per page, in page order.
    EXPECT_EQ(Names(doc), (Strings{"TopLeft1", "TopRight1", "BottomLeft1", "TopLeft2", "TopRight2", "BottomLeft2"}));
    const struct {
        const char* name;
        double x, y;
    } centres[] = {{"TopLeft1", 0.375, 0.375}, {"TopRight1", 8.125, 0.375}, {"BottomLeft1", 0.375, 10.375},
                   {"TopLeft2", 0.375, 11.625}};
    for (const auto& c : centres) {
        const auto* m = dynamic_cast<const CRegMark*>(doc.FindItem(c.name));
        ASSERT_TRUE(m) << c.name;
        EXPECT_DOUBLE_EQ(m->m_x, c.x) << c.name;
        EXPECT_DOUBLE_EQ(m->m_y, c.y) << c.name;
        EXPECT_EQ(m->m_penWidth, 10);
        EXPECT_EQ(m->m_radius3, 0.07);
        EXPECT_EQ(m->m_color, 0x0000FFu);
        EXPECT_FALSE(m->m_editable);
    }
    EXPECT_TRUE(doc.GetRegMarkSpan(&dx, &dy));
    // The span is 8.125 − 0.375 = 7.75 across and 10.375 − 0.375 = 10.0 down.
    EXPECT_DOUBLE_EQ(dx, 7.75);
    EXPECT_DOUBLE_EQ(dy, 10.0);
    double x = 5, y = 5;
    // An unknown mark fails and sets the outputs to zero.
    EXPECT_FALSE(doc.GetRegMarkPos("TopLeft3", &x, &y));
    EXPECT_EQ(x, 0);
    EXPECT_TRUE(doc.GetRegMarkPos("TopRight2", &x, &y));
    EXPECT_DOUBLE_EQ(y, 11.625);

    // Recolouring reaches the marks on every page, page 2 included.
    doc.SetRegMarkColor(0x00FF00);
    EXPECT_EQ(doc.FindItem("BottomLeft2")->m_color, 0x00FF00u);
    doc.AddText({.name = "Note", .text = "n", .x = 1, .y = 1});
    // Only the marks are removed; the Note text item stays.
    doc.RemoveRegMarks();
    EXPECT_EQ(Names(doc), Strings{"Note"});
}

TEST_F(MarkTest, TitlesAndTheirRemoval)
{
    doc.m_pageCount = 2;
    doc.AddFormTitle("Survey", 2);
    doc.AddText({.name = "FormNameText", .text = "old", .x = 1, .y = 1});
    doc.AddText({.name = "Remark", .text = "keep", .x = 1, .y = 1});
    const auto* title = dynamic_cast<const CText*>(doc.FindItem("FormTitle2"));
    ASSERT_TRUE(title);
    EXPECT_EQ(title->m_text, "Survey");
    EXPECT_DOUBLE_EQ(title->m_x, 4.25);
    // Page 2 starts 11.25 in down, and the title sits 0.5 in below that.
    EXPECT_DOUBLE_EQ(title->m_y, 11.25 + 0.5);
    EXPECT_EQ(title->m_alignment, 30);
    EXPECT_EQ(title->m_pointSize, 16);
    EXPECT_STREQ(title->m_font.lfFaceName, "Arial");
    EXPECT_EQ(title->m_font.lfClipPrecision, 1);
    EXPECT_EQ(title->m_font.lfPitchAndFamily, 2);
    // Both the FormTitle2 title and the item named FormNameText are removed; Remark stays.
    doc.RemoveFormNameText();
    EXPECT_EQ(Names(doc), Strings{"Remark"});
}

TEST_F(MarkTest, FormIdBoxesCarryTheIdAndPageNumber)
{
    EXPECT_EQ(doc.GetFormIDNumber(), "");
    doc.m_pageCount = 2;
    doc.AddFormIDNumberBoxes("0042");
    EXPECT_EQ(doc.GetFormIDNumber(), "0042");
    const auto* p2 = dynamic_cast<const CTextBox*>(doc.FindItem("FormIDNumber2"));
    ASSERT_TRUE(p2);
    // The box value is the form ID followed by the page number, "0042" + "2".
    EXPECT_EQ(p2->m_textValue, "00422");
    EXPECT_FALSE(p2->m_editable);
    EXPECT_TRUE(p2->m_showValue);
    EXPECT_EQ(p2->m_customFormat, "FormIDNumber2");
    // 8.5 − 1.6 = 6.9 in across, 0.5 in below the top of page 2.
    EXPECT_DOUBLE_EQ(p2->m_x, 8.5 - 1.6);
    EXPECT_DOUBLE_EQ(p2->m_y, 11.25 + 0.5);
    EXPECT_EQ(p2->m_title, "");        // plain boxes by default
    EXPECT_EQ(p2->m_boxShape, 5);
    EXPECT_EQ(p2->m_charMask, 2);
    EXPECT_EQ(p2->m_engineMask, 1);

    // Page 2's box is gone; the update brings a new one and restyles page 1's.
    doc.DeleteItem(doc.FindItem("FormIDNumber2"));
    // This gives page 1's box the rectangle it would have once drawn: 6.9 to 7.95 in across and
    // 0.5 to 0.69 in down.
    doc.FindItem("FormIDNumber1")->m_rect = RECT{6900, 500, 7950, 690};
    // Turning off plain boxes makes the update restyle existing boxes with a "Form ID" title, a
    // border of 10 and box shape 0.
    doc.m_plainFormIdBoxes = FALSE;
    doc.UpdateFormIDNumberBoxes("0007", FALSE);
    const auto* p1 = dynamic_cast<const CTextBox*>(doc.FindItem("FormIDNumber1"));
    EXPECT_EQ(p1->m_textValue, "00071");
    EXPECT_EQ(p1->m_title, "Form ID");
    EXPECT_EQ(p1->m_borderWidth, 10);
    EXPECT_EQ(p1->m_boxShape, 0);
    const auto* again = dynamic_cast<const CTextBox*>(doc.FindItem("FormIDNumber2"));
    ASSERT_TRUE(again);
    EXPECT_EQ(again->m_textValue, "00072");
    EXPECT_EQ(again->m_customFormat, "");
    // Only form-ID boxes were in the document, so none remain.
    doc.RemoveFormIDNumberBoxes();
    EXPECT_TRUE(doc.m_items.empty());
}

TEST_F(MarkTest, OnAFormOfTenPagesEveryFormIdBoxHasTwoPageDigits)
{
    // With nine pages, the page number is one digit, giving four ID cells plus one: 5 cells.
    doc.m_pageCount = 9;
    doc.AddFormIDNumberBoxes("0042");
    const auto box = [&](int p) { return dynamic_cast<const CTextBox*>(doc.FindItem("FormIDNumber" + std::to_string(p))); };
    EXPECT_EQ(box(9)->m_textValue, "00429");
    EXPECT_EQ(box(9)->m_boxCount, 5);
    // A tenth page, as Form Attributes adds it: every box gets a sixth cell.
    for (int p = 1; p <= 9; ++p) { // where the boxes were drawn
        auto* b = dynamic_cast<CTextBox*>(doc.FindItem("FormIDNumber" + std::to_string(p)));
        b->m_rect = RECT{TruncToInt(1000 * b->m_x), TruncToInt(1000 * b->m_y), TruncToInt(1000 * b->m_x) + 1000,
                         TruncToInt(1000 * b->m_y) + 200};
    }
    doc.m_pageCount = 10;
    // With ten pages, every page number takes two digits ("01" to "10") and every box grows to 6
    // cells, while GetFormIDNumber still returns the bare "0042".
    doc.UpdateFormIDNumberBoxes("0042", FALSE);
    for (const auto& [p, text] : {std::pair{1, "004201"}, {9, "004209"}, {10, "004210"}}) {
        ASSERT_TRUE(box(p)) << p;
        EXPECT_EQ(box(p)->m_textValue, text);
        EXPECT_EQ(box(p)->m_boxCount, 6) << p;
    }
    EXPECT_EQ(doc.GetFormIDNumber(), "0042");
}

// A blank form of any page count, captioned or plain, keeps its form-ID
// boxes clear of the marks once drawn: saving it (which surveys every item)
// and saving it again after Form Attributes added a page show no overlap.
TEST_F(MarkTest, FormIdBoxesStayClearOfTheMarksOnFormsOfManyPages)
{
    // Drawing on a recording DC sets each item's m_rect, which clearOfMarks then compares.
    const auto drawAll = [](CFormsDoc& d) {
        CRecordingDC dc;
        for (const auto& item : d.m_items)
            item->Draw(&dc);
    };
    // Strict comparisons mean rectangles that only share an edge do not count as overlapping; the
    // first overlap found is reported and the check stops there.
    const auto clearOfMarks = [](const CFormsDoc& d) {
        for (const auto& box : d.m_items) {
            if (!IsFormIdItem(box.get()))
                continue;
            for (const auto& mark : d.m_items) {
                const RECT& a = box->m_rect;
                const RECT& b = mark->m_rect;
                if (dynamic_cast<const CRegMark*>(mark.get()) && a.left < b.right && b.left < a.right &&
                    a.top < b.bottom && b.top < a.bottom) {
                    ADD_FAILURE() << box->m_name << " overlaps " << mark->m_name;
                    return;
                }
            }
        }
    };
    // Keeps only the message texts that mention "overlap", then clears the recorder so the next
    // save is judged on its own messages.
    const auto overlapMessages = [this] {
        Strings found;
        for (const std::string& text : messages.Texts())
            if (text.find("overlap") != std::string::npos)
                found.push_back(text);
        messages.Clear();
        return found;
    };
    const std::filesystem::path file = std::filesystem::path(testing::TempDir()) / "ordavo-many-pages.crf";
    // Both captioned and plain styles over 1 to 12 pages; the step from 9 to 10 pages changes the
    // page-digit count.
    for (const BOOL plain : {FALSE, TRUE}) {
        for (int pages = 1; pages <= 12; ++pages) {
            SCOPED_TRACE(testing::Message() << pages << " pages, plain " << plain);
            TestDoc form;
            form.m_pageCount = pages;
            form.m_pageProcessed.assign(static_cast<std::size_t>(pages), 0);
            form.m_plainFormIdBoxes = plain;
            form.PrepareBlankForm();
            drawAll(form);
            clearOfMarks(form);
            // Earlier messages are cleared so that only those from the save are checked.
            messages.Clear();
            form.SaveFile(file.string());
            EXPECT_EQ(overlapMessages(), Strings{});

            // One page more, as Form Attributes makes it.
            form.m_pageCount = pages + 1;
            form.m_pageProcessed.assign(static_cast<std::size_t>(pages + 1), 0);
            // The marks are recreated for the new page count before the ID boxes are updated
            // around them.
            form.RemoveRegMarks();
            form.CreateRegMarks();
            form.UpdateFormIDNumberBoxes(form.GetFormIDNumber(), FALSE);
            drawAll(form);
            clearOfMarks(form);
            messages.Clear();
            form.SaveFile(file.string());
            EXPECT_EQ(overlapMessages(), Strings{});
        }
    }
    std::filesystem::remove(file);
}

TEST_F(MarkTest, FreeFormIdsFromTheCatalogue)
{
    const struct {
        Strings ids;
        const char* free;
    } rows[] = {{{}, "0001"}, {{"0001", "0002", "0004"}, "0003"}, {{"0002"}, "0001"}};
    for (const auto& r : rows) {
        doc.catalogue.forms.clear();
        for (const auto& id : r.ids)
            doc.catalogue.Add("Form " + id, id);
        EXPECT_EQ(doc.GetFreeFormId(), r.free);
    }
    doc.catalogue.forms.clear();
    // With every ID from 0001 to 9999 taken, the result is "0000" and no message is shown.
    for (int n = 1; n <= 9999; ++n) {
        char id[16];
        std::snprintf(id, sizeof id, "%04d", n);
        doc.catalogue.Add("F", id);
    }
    EXPECT_EQ(doc.GetFreeFormId(), "0000");
    EXPECT_TRUE(messages.Texts().empty());
    // With no catalogue, the result is again "0000", and any ID passes the uniqueness check.
    doc.SetCatalogue(nullptr);
    EXPECT_EQ(doc.GetFreeFormId(), "0000");
    EXPECT_TRUE(doc.CheckFormIdUnique("0001", "/forms/Any.crf"));
}

// A form that broke off still holds the ID read before the break; one whose
// ID could not be read may hold any, which is said before one is handed out.
TEST_F(MarkTest, FormsThatCouldNotBeReadWhole)
{
    // This form was not read whole but its ID was, so 0001 still counts as taken: the next free ID
    // is 0002 and 0001 is not unique.
    doc.catalogue.Add("Cut", "0001", false);
    EXPECT_EQ(doc.GetFreeFormId(), "0002");
    EXPECT_TRUE(messages.Texts().empty());
    EXPECT_FALSE(doc.CheckFormIdUnique("0001", "/forms/New.crf"));

    messages.Clear();
    // Only the two forms not read whole and with no ID are named in the warning; "No ID box", read
    // whole, is left out.
    doc.catalogue.Add("Broken", "", false);
    doc.catalogue.Add("Torn", "", false);
    doc.catalogue.Add("No ID box", "");
    EXPECT_EQ(doc.GetFreeFormId(), "0002");
    EXPECT_EQ(messages.Texts(), Strings{"Warning: the form ID of these forms could not be read, form ID 0002 may be "
                                        "one of theirs:\n\t/forms/Broken.crf\n\t/forms/Torn.crf"});
}

TEST_F(MarkTest, AFormIdIsUniqueUnlessAnotherFormUsesIt)
{
    doc.catalogue.Add("survey a", "0042");
    doc.catalogue.Add("Other", "0001");
    // The catalogue entry "survey a" is matched to the file Survey A.crf despite the difference in
    // case, so the form does not clash with itself.
    EXPECT_TRUE(doc.CheckFormIdUnique("0042", "/forms/Survey A.crf"));
    EXPECT_TRUE(messages.Texts().empty());
    doc.catalogue.forms.clear();
    doc.catalogue.Add("Survey B", "0042");
    // Another form holds 0042; the message suggests 0001, the lowest ID still free.
    EXPECT_FALSE(doc.CheckFormIdUnique("0042", "/forms/Survey A.crf"));
    EXPECT_EQ(messages.Texts(),
              Strings{"Form ID number 0042 is used in form \"Survey B\".\nPlease supply a unique form ID number, try "
                      "using 0001"});
}

TEST_F(MarkTest, ThePlacementCheck)
{
    doc.CreateRegMarks();
    for (const auto& item : doc.m_items)
        Drawn(dynamic_cast<CRegMark&>(*item));
    CBox* box = doc.AddBox(
        {.name = "Box", .x = 1, .y = 1, .width = 1, .height = 1, .penWidth = 1, .fill = FALSE, .fillColor = 0});
    // The box spans 1000 to 2000 thousandths on both axes.
    box->m_rect = RECT{1000, 1000, 2000, 2000};

    // Moving left of the margin, interactively.
    EXPECT_FALSE(box->Move(&doc, -751, 0));
    EXPECT_EQ(messages.Texts().back(),
              "Error: Items can  not be moved above or to\n!the left of the form boundries!");
    EXPECT_EQ(box->m_x, 1);
    EXPECT_TRUE(box->Move(&doc, -750, 0));

    // Over a mark, even when nobody is asked.
    messages.Clear();
    // This rectangle overlaps TopRight1's drawn square (8055 to 8195 across, 305 to 445 down).
    EXPECT_FALSE(doc.ValidateItemRect(box, RECT{8100, 300, 8200, 400}, FALSE, FALSE));
    EXPECT_EQ(messages.Texts(), Strings{"Items can not overlap the form registration marks!"});
    // Marks may stand on other items; only the top and left margins hold them.
    EXPECT_TRUE(doc.ValidateItemRect(doc.FindItem("TopRight1"), RECT{1000, 1000, 2000, 2000}, TRUE, TRUE));

    // Below the bottom margin of the last page.
    messages.Clear();
    // A bottom of 10501 is refused and 10500 is accepted; with these flags, no message is shown.
    EXPECT_FALSE(doc.ValidateItemRect(box, RECT{1000, 1000, 2000, 10501}, TRUE, FALSE));
    EXPECT_TRUE(messages.Texts().empty());
    EXPECT_TRUE(doc.ValidateItemRect(box, RECT{1000, 1000, 2000, 10500}, TRUE, FALSE));

    // Form-ID boxes keep clear of every other item and inside the form.
    doc.AddFormIDNumberBoxes("0001");
    CFormItem* id = doc.FindItem("FormIDNumber1");
    id->m_rect = RECT{6900, 500, 7950, 690};
    // Another item moved onto the ID box's rectangle is refused, and so is the ID box moved onto
    // the Box (1000 to 2000).
    EXPECT_FALSE(doc.ValidateItemRect(box, RECT{7000, 600, 7100, 700}, FALSE, TRUE));
    EXPECT_EQ(messages.Texts().back(), "Items can not overlap the form identification number!");
    EXPECT_FALSE(doc.ValidateItemRect(id, RECT{1500, 1500, 2500, 1700}, FALSE, TRUE));
    EXPECT_EQ(messages.Texts().back(), "Items can not overlap the form identification number!");
    messages.Clear();
    // A right edge of 8550 lies past 8500, so it is refused with the boundary message.
    EXPECT_FALSE(doc.ValidateItemRect(id, RECT{7500, 500, 8550, 690}, FALSE, TRUE));
    EXPECT_EQ(messages.Texts(), Strings{"Required field form ID must remain inside of the form boundaries"});
    EXPECT_TRUE(doc.ValidateItemRect(id, RECT{6000, 3000, 7050, 3190}, FALSE, TRUE));
}

TEST_F(MarkTest, EditingAMarkThroughItsDialog)
{
    RegMarkDialogData seen;
    // The stub keeps the dialog's starting values in seen and hands back an edited name, colour
    // and x.
    doc.editor.regMark = [&](RegMarkDialogData& d) {
        seen = d;
        d.name = "Extra";
        d.red = 255;
        d.x = 2.004;
        return true;
    };
    // Passing nullptr makes the dialog create a new mark.
    ASSERT_TRUE(doc.EditRegMark(nullptr));
    EXPECT_EQ(seen.radius2, 0.04);
    EXPECT_EQ(seen.lineWidth, 10);
    EXPECT_EQ(seen.y, 5.0); // the view centre
    auto* mark = dynamic_cast<CRegMark*>(doc.FindItem("Extra"));
    ASSERT_TRUE(mark);
    EXPECT_EQ(mark->m_color, RGB(255, 0, 0));
    // The 2.004 entered comes back as 2.0.
    EXPECT_DOUBLE_EQ(mark->m_x, 2.0);
    EXPECT_TRUE(mark->IsSelected());
    // The new mark is selected, and one undo removes it again.
    doc.Undo();
    EXPECT_TRUE(doc.m_items.empty());
}
