// The verification view over a form and its database: the values in their
// confidence colours, the editors reached by click, Tab and Enter, the check
// of a typed value, the record commands and the notice of a saved record.
#include <algorithm>
#include <deque>
#include <filesystem>
#include <map>
#include <random>
#include <set>
#include <utility>

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/datectrl.h>
#include <wx/intl.h>
#include <wx/print.h>
#include <wx/scrolwin.h>
#include <wx/textctrl.h>
#include <wx/textentry.h>

#include "database/fieldentry.h"
#include "database/formdatabase.h"
#include "designer/celleditors/cellvaluerules.h"
#include "documents/formdocument.h"
#include "platform/dc/directprinter.h"
#include "platform/dc/recorddc.h"
#include "platform/services/messagebox.h"
#include "shell/commandids.h"
#include "shell/devicehelpers.h"
#include "shell/docmanager.h"
#include "shell/doctemplates.h"
#include "shell/mainframe.h"
#include "shell/menus.h"
#include "shell/viewcommand.h"
#include "records/dbpassworddlg.h"
#include "testsupport/fieldtyperules.h"
#include "testsupport/guienv.h"
#include "testsupport/dialogmonkey.h"
#include "testsupport/modaldriver.h"
#include "testsupport/testfolder.h"
#include "testsupport/toolkitinput.h"
#include "testsupport/widgetpixels.h"
#include "verification/formsvalview.h"

namespace fs = std::filesystem;

namespace {

// Each test gets its own document manager, a template that pairs the form document with the
// verification view, and a shown main frame, on top of the program folder the base class prepares.
class ValViewTest : public ProgramFolderTest {
protected:
    ValViewTest()
    {
        m_manager = new CMultiExtDocManager;
        // The template is made with the manager, and the manager's destructor runs last in the
        // teardown.
        m_template = new CMultiExtDocTemplate(m_manager, kFormValidationTemplateId, CLASSINFO(CFormsWxDocument),
                                              CLASSINFO(CFormsValView));
        m_frame = new CMainFrame(m_manager);
        wxTheApp->SetTopWindow(m_frame);
        m_frame->SetSize(1200, 900);
        m_frame->Show();
        // Pumping lets the frame finish its show and layout events before a test opens a view on
        // it.
        Pump();
    }
    ~ValViewTest() override
    {
        // Clearing the modified flag lets the closing below go through without the document's save
        // question, whatever a test left behind.
        for (wxDocument* doc : m_manager->GetDocumentsVector())
            doc->Modify(false);
        // Documents close before the frame is destroyed. Pump then lets the frame's deferred
        // destruction run before the manager is deleted.
        m_manager->CloseDocuments(true);
        m_frame->Destroy();
        wxTheApp->SetTopWindow(nullptr);
        Pump();
        delete m_manager;
    }

    // The loop runs three rounds, so events posted by the handlers of earlier events, and the idle
    // work they queue, are processed as well.
    static void Pump()
    {
        for (int i = 0; i < 3; ++i) {
            wxTheApp->ProcessPendingEvents();
            wxTheApp->ProcessIdle();
        }
    }

    // The survey form: Name and Age on one row, Born (Date US) below them,
    // then the check boxes Answer (Yes, No).
    static std::unique_ptr<CFormsDoc> SurveyForm()
    {
        // The database is named "survey", so every test that opens this form without another name
        // shares one database file in the program folder.
        auto form = std::make_unique<CFormsDoc>();
        form->m_databaseName = "survey";
        // Each field has cells 0.25 in wide and 0.3 in high with 0.05 in gaps, all on page 1. The
        // mask value is passed through unchanged.
        auto field = [&](const char* name, int type, int mask, double x, double y, int cells) {
            TextBoxAttributes t = TextBoxAttributes::NewField();
            t.m_fieldName = name;
            t.m_fieldFormat = type;
            t.m_charMask = mask;
            t.m_verify = FALSE;
            t.m_x = x;
            t.m_y = y;
            t.m_cellWidth = 0.25;
            t.m_cellHeight = 0.3;
            t.m_cellGap = 0.05;
            t.m_boxCount = cells;
            form->AddTextBox(t, 1);
        };
        // Name has six cells at (1, 1) in, and Age has three cells at (4, 1) in on the same row.
        field("Name", FF_TEXT, 64, 1, 1, 6);
        field("Age", FF_NUMBER, 2, 4, 1, 3);
        field("Born", FF_DATE_US, 2, 1, 2, 6);
        CheckBoxAttributes c;
        c.m_fieldName = "Answer";
        c.m_labels = "Yes;No";
        c.m_boxesPerLine = 2;
        c.m_x = 1;
        c.m_y = 3;
        c.m_boxWidth = 0.2;
        c.m_boxHeight = 0.2;
        c.m_spacing = 0.5;
        // Two boxes on one line, Yes and No, placed 3 in down.
        form->AddCheckBox(c, 1);
        return form;
    }

    // Saves the form in the form folder and opens it in the verification
    // view with its database, the first record read.
    CFormsValView* Open(CFormsDoc& form, const char* name = "survey")
    {
        // The form file must exist on disk, because the document template opens it by path like a
        // file chosen by the user.
        fs::create_directories(Home("Forms"));
        const fs::path path = Home("Forms") / (std::string(name) + ".crf");
        form.SaveFile(path.string());
        // The result is null when the template cannot open the document. The next line also gives
        // null when the database refuses to open, as it does after a wrong password.
        auto* doc = dynamic_cast<CFormsWxDocument*>(OpenDocumentWithTemplate(*m_template, ToWxPath(path)));
        if (!doc || !doc->Form().Database().OpenDatabase(FALSE))
            return nullptr;
        Pump();
        // The view is the document's first one. The pumping before it lets the view's first update
        // finish.
        return dynamic_cast<CFormsValView*>(doc->GetFirstView());
    }
    static wxString ToWxPath(const fs::path& path) { return wxString::FromUTF8(path.string()); }

    // The result is null for items that are not text boxes, such as the Answer check boxes.
    static CTextBox* Field(CFormsValView* view, const char* name)
    {
        return dynamic_cast<CTextBox*>(view->Doc().FindItem(name));
    }
    // A point just inside the item's first cell or box.
    static wxPoint Centre(CFormsValView* view, const CFormItem* item)
    {
        // The item's position is in inches. Multiplying by the form's units per inch and adding 40
        // units gives a form point just inside the first cell, which is then turned into a client
        // point of the canvas.
        double x = 0, y = 0;
        GetItemPosition(*item, x, y);
        const int u = view->Doc().m_unitsPerInch;
        const LONG fx = static_cast<LONG>(x * u) + 40, fy = static_cast<LONG>(y * u) + 40;
        return view->FormToClient(RECT{fx, fy, fx, fy}).GetPosition();
    }
    static void Command(CFormsValView* view, int id)
    {
        // The event is sent as a menu command coming from the view's frame and is handled by the
        // view's own event table.
        wxCommandEvent e(wxEVT_MENU, id);
        e.SetEventObject(view->GetFrame());
        view->ProcessEvent(e);
    }
    static bool Enabled(CFormsValView* view, int id)
    {
        wxUpdateUIEvent e(id);
        // The flag starts off, so the result is true only when a handler of the view enables the
        // command.
        e.Enable(false);
        view->ProcessEvent(e);
        return e.GetEnabled();
    }
    // The rows of the form's table as the database holds them now.
    static std::vector<std::map<std::string, db::Value>> Rows(CFormsValView* view)
    {
        std::vector<std::map<std::string, db::Value>> rows;
        // A separate connection reads what is stored in the file, not what the view's record set
        // or the form currently holds.
        db::Database d;
        d.Open(*view->Database().DatabasePath(), view->Doc().m_password);
        // Sorting by RecordNumber puts the rows in record order, which the tests compare with
        // index 0, 1 and so on.
        auto rs = d.OpenRecordset("FormDataTable", "RecordNumber");
        for (; !rs->IsEOF(); rs->MoveNext()) {
            std::map<std::string, db::Value> row;
            for (const db::FieldInfo& f : rs->Fields())
                row[f.name] = rs->GetFieldValue(f.name);
            rows.push_back(row);
        }
        return rows;
    }
    static std::string Text(const db::Value& v)
    {
        if (const auto* s = std::get_if<std::string>(&v))
            return *s;
        if (const auto* n = std::get_if<LONG>(&v))
            return std::to_string(*n);
        if (const auto* d = std::get_if<COleDateTime>(&v))
            return db::DateToStoredText(*d);
        // Any other kind of value reads "<null>". A closing case expects this for an Age that was
        // never committed.
        return "<null>";
    }

    FieldTypeRules m_rules;
    CMultiExtDocManager* m_manager = nullptr;
    wxDocTemplate* m_template = nullptr;
    CMainFrame* m_frame = nullptr;
};

} // namespace

TEST_F(ValViewTest, ValuesAreDrawnInTheColourOfTheirConfidence)
{
    auto form = SurveyForm();
    CFormsValView* view = Open(*form);
    ASSERT_NE(view, nullptr) << testing::PrintToString(m_messages.Texts());
    // Opening through this template puts the form document in database mode and titles the frame
    // after the database name.
    EXPECT_TRUE(view->Doc().m_databaseMode);
    EXPECT_EQ(dynamic_cast<wxFrame*>(view->GetFrame())->GetTitle(), "Database: survey");
    CTextBox* name = Field(view, "Name");
    CTextBox* age = Field(view, "Age");
    // Values are set straight on the items, without an editor, so only the drawing of each
    // confidence is tested.
    name->m_textValue = "ZED";
    name->m_confidence1 = 1;
    age->m_textValue = "42";
    age->m_longValue = 42;
    age->m_confidence1 = 2;

    CRecordingDC dc;
    view->Draw(dc);
    // The lambda returns the colour of the first text call containing the given text. The all-ones
    // colour marks that no such text was drawn.
    auto colourOf = [&](const std::string& text) {
        for (const DrawCall& call : dc.CallsOf(DrawCall::Text))
            if (call.text.find(text) != std::string::npos)
                return call.textColor;
        return COLORREF(0xFFFFFFFF);
    };
    // Confidence 1 draws in RGB(180, 0, 0) and confidence 2 in RGB(180, 90, 0). After the change
    // below, confidence 3 draws in black.
    EXPECT_EQ(colourOf("Z"), RGB(180, 0, 0)) << testing::PrintToString(dc.Texts());
    EXPECT_EQ(colourOf("4"), RGB(180, 90, 0));
    age->m_confidence1 = 3;
    // The recording is cleared so that the second draw's calls are not mixed with the first
    // draw's.
    dc.Clear();
    view->Draw(dc);
    EXPECT_EQ(colourOf("4"), RGB(0, 0, 0));
    // The page's outline is drawn on screen, not on paper.
    EXPECT_FALSE(dc.CallsOf(DrawCall::Rectangle).empty());
    // This device is built with true, as the other printing tests build theirs, and on it the
    // outline is left out, so one rectangle fewer is recorded.
    CRecordingDC paper(true);
    view->Draw(paper);
    EXPECT_EQ(paper.CallsOf(DrawCall::Rectangle).size(), dc.CallsOf(DrawCall::Rectangle).size() - 1);
}

// The form is paper: the page shows white under any desktop theme (ctest
// runs this case under a dark theme too).
TEST_F(ValViewTest, TheFormIsDrawnOnWhitePaperWhateverTheTheme)
{
    auto form = SurveyForm();
    CFormsValView* view = Open(*form);
    ASSERT_NE(view, nullptr) << testing::PrintToString(m_messages.Texts());
    Pump();
    const LONG inch = view->Doc().m_unitsPerInch;
    // The point at 3 in by 4 in lies below the survey form's last item (the check boxes 3 in
    // down), where only the paper shows.
    const RECT belowTheItems{inch * 3, inch * 4, inch * 3, inch * 4};
    const wxPoint blank = view->FormToClient(belowTheItems).GetPosition();
    // The window must be large enough for the point to be on screen, otherwise the pixel read
    // below would be outside the canvas.
    ASSERT_TRUE(wxRect(view->Canvas()->GetClientSize()).Contains(blank));
    // The pixel is read from what the toolkit actually drew in the canvas widget, not from a
    // recording, so a dark theme would show through here.
    EXPECT_EQ(ordavo_test::DrawnPixel(view->Canvas()->m_wxwindow, blank.x, blank.y),
              (ordavo_test::Rgb{255, 255, 255}));
}

TEST_F(ValViewTest, TabAndEnterGoThroughTheFieldsInReadingOrderAndEscKeepsTheValue)
{
    auto form = SurveyForm();
    CFormsValView* view = Open(*form);
    ASSERT_NE(view, nullptr);
    CCellEditors& editors = view->Editors();

    view->KeyDown(WXK_TAB, false); // from the top of the form
    ASSERT_EQ(editors.Item(), view->Doc().FindItem("Name"));
    // SetText changes only the editor. The Tab after it commits the text into Name's value.
    editors.TextEdit().SetText("ZED");
    view->KeyDown(WXK_TAB, false);
    EXPECT_EQ(Field(view, "Name")->m_textValue, "ZED");
    EXPECT_EQ(editors.Item(), view->Doc().FindItem("Age"));
    view->KeyDown(WXK_TAB, true); // Shift+Tab: back
    EXPECT_EQ(editors.Item(), view->Doc().FindItem("Name"));
    // Enter moves forward like Tab, from Name to Age and then to the Born date, whose editor is
    // the date picker.
    view->KeyDown(WXK_RETURN, false);
    EXPECT_EQ(editors.Item(), view->Doc().FindItem("Age"));
    view->KeyDown(WXK_RETURN, false);
    EXPECT_EQ(editors.Item(), view->Doc().FindItem("Born"));
    EXPECT_TRUE(editors.DateTime().IsOpen());
    // Passing an unanswered check box chooses nothing for the operator.
    view->KeyDown(WXK_RETURN, false);
    ASSERT_EQ(editors.Item(), view->Doc().FindItem("Answer"));
    EXPECT_TRUE(editors.ListBox().Chosen().empty());
    // Esc closes the check-box editor without choosing anything.
    view->KeyDown(WXK_ESCAPE, false);
    EXPECT_FALSE(editors.IsOpen());

    // An editor's own Tab reaches the view once the editor's handling returned.
    view->OpenItemEditor(Field(view, "Age"));
    editors.TextEdit().SetText("7");
    // The Tab is a char-hook event sent to the edit control itself, not to the view. Pump then
    // runs whatever the view queued after the editor's handling.
    wxKeyEvent tab(wxEVT_CHAR_HOOK);
    tab.m_keyCode = WXK_TAB;
    tab.SetEventObject(editors.TextEdit().Edit());
    editors.TextEdit().Edit()->GetEventHandler()->ProcessEvent(tab);
    Pump();
    // A number field stores its committed value in m_longValue.
    EXPECT_EQ(Field(view, "Age")->m_longValue, 7);
    EXPECT_EQ(editors.Item(), view->Doc().FindItem("Born"));

    // A click opens the clicked field's editor after committing the open one.
    view->LeftDown(Centre(view, view->Doc().FindItem("Name")));
    EXPECT_EQ(editors.Item(), view->Doc().FindItem("Name"));
    EXPECT_TRUE(m_messages.Texts().empty()) << m_messages.Texts().front();
}

TEST_F(ValViewTest, KeysReachTheViewAsItOpensAfterEscClosedAnEditorAndAfterARightClick)
{
    auto form = SurveyForm();
    CFormsValView* view = Open(*form);
    ASSERT_NE(view, nullptr);
    CCellEditors& editors = view->Editors();
    wxWindow* canvas = view->Canvas();
    // The canvas is expected to hold the keyboard focus from the moment the view opens.
    EXPECT_TRUE(ordavo_test::HoldsFocus(canvas->GetHandle())) << "a window that opens takes the keys";

    view->OpenItemEditor(Field(view, "Age"));
    // These are real key presses delivered to the canvas window, so the toolkit's own routing of
    // keys is tested, not the view's KeyDown.
    ordavo_test::PressKey(canvas->GetHandle(), ordavo_test::kKeyEscape);
    Pump();
    ASSERT_FALSE(editors.IsOpen());
    ordavo_test::PressKey(canvas->GetHandle(), ordavo_test::kKeyTab);
    Pump();
    // From the top of the form Tab opens the first field, Name, which shows that the canvas still
    // gets keys after Esc closed Age's editor.
    EXPECT_EQ(editors.Item(), view->Doc().FindItem("Name")) << "Tab after Esc went nowhere";

    // The keys are elsewhere; a right click on the form brings them back.
    view->KeyDown(WXK_ESCAPE, false);
    // A text control in the frame takes the focus, away from the canvas.
    wxTextCtrl elsewhere(m_frame, wxID_ANY);
    elsewhere.SetFocus();
    wxMouseEvent click(wxEVT_RIGHT_DOWN);
    // The click at (2, 2) is near the canvas's corner, away from the fields. It is sent to the
    // canvas's event handler as a right button press.
    click.SetPosition(wxPoint(2, 2));
    click.SetEventObject(canvas);
    canvas->GetEventHandler()->ProcessEvent(click);
    ordavo_test::PressKey(canvas->GetHandle(), ordavo_test::kKeyTab);
    Pump();
    EXPECT_EQ(editors.Item(), view->Doc().FindItem("Name")) << "Tab after a right click went nowhere";
}

// Up or Down in an editor leaves it the keys: Tab then commits the entry and
// moves on to the next field, Esc closes the editor and keeps the old value.
TEST_F(ValViewTest, UpOrDownInAnEditorLeavesTabAndEscTheirWork)
{
    auto form = SurveyForm();
    CFormsValView* view = Open(*form);
    ASSERT_NE(view, nullptr);
    CCellEditors& editors = view->Editors();
    wxWindow* canvas = view->Canvas();
    CTextBox* name = Field(view, "Name");
    CTextBox* born = Field(view, "Born");
    const struct {
        CTextBox* field;
        unsigned arrow;
        const char* committed; // the field's text after Tab
        const char* next;
    } cases[] = {
        {name, ordavo_test::kKeyUp, "ZED", "Age"},
        {name, ordavo_test::kKeyDown, "ZED", "Age"},
        {born, ordavo_test::kKeyUp, "2005-07-05", "Answer"}, // a date steps by a day
        {born, ordavo_test::kKeyDown, "2005-07-03", "Answer"},
    };
    // The text of a Name value, or a Born date written as year-month-day, is what the cases
    // compare.
    const auto shown = [](const CTextBox* field) {
        return field->m_fieldFormat == FF_TEXT ? field->m_textValue : field->m_dateValue.Format("%Y-%m-%d");
    };
    for (const auto& c : cases)
        for (const unsigned then : {ordavo_test::kKeyTab, ordavo_test::kKeyEscape}) {
            SCOPED_TRACE(testing::Message() << c.field->m_name << (c.arrow == ordavo_test::kKeyUp ? ", Up" : ", Down")
                                            << (then == ordavo_test::kKeyTab ? ", Tab" : ", Esc"));
            // The values are reset before every case, so each Esc case compares against the same
            // starting text and date.
            name->m_textValue = "ANN";
            born->m_textValue = "07/04/2005";
            born->m_dateValue = COleDateTime::FromParts(2005, 7, 4);
            const std::string before = shown(c.field);
            view->OpenItemEditor(c.field);
            Pump();
            // Only the Name case types a new text. The Born case relies on the arrow key alone to
            // change the date by one day from 4 July 2005.
            if (c.field == name)
                editors.TextEdit().SetText("ZED");
            ordavo_test::PressKey(canvas->GetHandle(), c.arrow);
            Pump();
            ordavo_test::PressKey(canvas->GetHandle(), then);
            Pump();
            // After Tab the arrow's result is committed and the editor moves on to the next field
            // in reading order. After Esc the old value stays and no editor is open.
            if (then == ordavo_test::kKeyTab) {
                EXPECT_EQ(shown(c.field), c.committed);
                ASSERT_TRUE(editors.IsOpen());
                EXPECT_EQ(editors.Item()->m_name, c.next);
            } else {
                EXPECT_EQ(shown(c.field), before);
                EXPECT_FALSE(editors.IsOpen());
            }
            EXPECT_TRUE(m_messages.Texts().empty()) << m_messages.Texts().front();
            // The editor is closed and the messages cleared, so the next case starts with no open
            // editor and no leftover messages.
            view->CloseEditors();
            m_messages.Clear();
        }
}

// The view scrolls by its page keys and the scroll bars; the arrows, Home and
// End leave it where it is, and leave it the keys: Tab still starts editing.
TEST_F(ValViewTest, ArrowHomeAndEndKeysLeaveTheViewWhereItIsWithItsKeys)
{
    using namespace ordavo_test;
    auto form = SurveyForm();
    // Two pages and a zoom in make the form larger than the window, so it has room to scroll both
    // ways.
    form->m_pageCount = 2;
    CFormsValView* view = Open(*form);
    ASSERT_NE(view, nullptr);
    Command(view, cmd::ZoomIn);
    wxScrolledWindow* canvas = view->Canvas();
    canvas->SetFocus();
    Pump();
    const struct {
        const char* name;
        unsigned key, modifiers;
    } keys[] = {
        {"Down", kKeyDown, 0},      {"Up", kKeyUp, 0},           {"Right", kKeyRight, 0},
        {"Left", kKeyLeft, 0},      {"Home", kKeyHome, 0},       {"End", kKeyEnd, 0},
        {"Shift+Down", kKeyDown, kShift}, {"Ctrl+Right", kKeyRight, kControl},
    };
    const auto start = [canvas] { return std::pair(canvas->GetViewStart().x, canvas->GetViewStart().y); };
    for (const auto& k : keys) {
        // Scrolling to (1, 3) before each key puts the view away from the top and left edges, so a
        // move in any direction would show.
        canvas->Scroll(1, 3);
        const auto before = start();
        PressKey(canvas->GetHandle(), k.key, k.modifiers);
        Pump();
        EXPECT_EQ(start(), before) << k.name;
        EXPECT_TRUE(HoldsFocus(canvas->GetHandle())) << k.name;
    }
    const auto top = [canvas] { return canvas->GetViewStart().y; };
    canvas->Scroll(0, 3);
    PressKey(canvas->GetHandle(), kKeyPageDown);
    Pump();
    const int paged = top();
    EXPECT_GT(paged, 3) << "Page Down";
    PressKey(canvas->GetHandle(), kKeyPageUp);
    Pump();
    EXPECT_LT(top(), paged) << "Page Up";
    PressKey(canvas->GetHandle(), kKeyEnd, kControl);
    Pump();
    // After Ctrl+End the bottom of the visible area reaches the bottom of the canvas's virtual
    // size.
    EXPECT_GE(canvas->CalcUnscrolledPosition(wxPoint(0, canvas->GetClientSize().y)).y, canvas->GetVirtualSize().y)
        << "Ctrl+End";
    PressKey(canvas->GetHandle(), kKeyHome, kControl);
    Pump();
    EXPECT_EQ(top(), 0) << "Ctrl+Home";
    PressKey(canvas->GetHandle(), kKeyTab);
    Pump();
    // Tab, pressed after all those keys, still reaches the view and opens the first field.
    ASSERT_TRUE(view->Editors().IsOpen()) << "Tab after the arrows went nowhere";
    EXPECT_EQ(view->Editors().Item()->m_name, "Name");

    // In an open editor, the caret keys are the editor's.
    CCellEditors& editors = view->Editors();
    ASSERT_TRUE(editors.TextEdit().IsOpen());
    editors.TextEdit().SetText("ABCDEF");
    wxTextCtrl* edit = editors.TextEdit().Edit();
    edit->SetInsertionPoint(0);
    const struct {
        unsigned key;
        long caret;
    } caret[] = {{kKeyEnd, 6}, {kKeyLeft, 5}, {kKeyHome, 0}, {kKeyRight, 1}};
    for (const auto& c : caret) {
        PressKey(canvas->GetHandle(), c.key);
        Pump();
        EXPECT_EQ(edit->GetInsertionPoint(), c.caret) << std::hex << c.key;
    }
}

TEST_F(ValViewTest, AWrongDateKeepsTheEditorOpenWithTheMessageAndARightOneIsSaved)
{
    auto form = SurveyForm();
    CFormsValView* view = Open(*form);
    ASSERT_NE(view, nullptr);
    CCellEditors& editors = view->Editors();
    CTextBox* born = Field(view, "Born");
    view->LeftDown(Centre(view, born));
    ASSERT_TRUE(editors.DateTime().IsOpen());
    wxTextEntry* entry = editors.DateTime().TypedEntry();
    // The date picker must offer a text entry, because the test types the date into it as text.
    ASSERT_NE(entry, nullptr) << "the date picker has no text field to type into";

    const std::string before = born->m_textValue;
    // ChangeValue puts the text in without sending a change event. Month 13 and day 45 make the
    // date invalid.
    entry->ChangeValue("13/45/2020");
    view->KeyDown(WXK_TAB, false);
    // The refused entry shows one message, the editor stays on Born, the field keeps its old text
    // and the record is not marked changed.
    EXPECT_EQ(m_messages.Texts(), std::vector<std::string>{"Invalid US Date entered!"});
    EXPECT_EQ(m_messages.Messages().back().type & 0xF0, 0x30u) << "with the exclamation icon";
    EXPECT_TRUE(editors.DateTime().IsOpen());
    EXPECT_EQ(editors.Item(), born);
    EXPECT_EQ(born->m_textValue, before);
    EXPECT_FALSE(view->Doc().m_recordChanged);
    EXPECT_TRUE(ordavo_test::HoldsFocus(editors.DateTime().Window()->GetHandle())) << "the editor keeps the focus";

    // The date as the picker shows it passes, starts record 1 of the empty
    // table and is in the database once saved.
    wxString shown = wxLocale::GetInfo(wxLOCALE_SHORT_DATE_FMT);
    shown.Replace("%y", "%Y");
    entry->ChangeValue(wxDateTime(4, wxDateTime::Jul, 2005).Format(shown));
    m_messages.Clear();
    view->KeyDown(WXK_TAB, false);
    EXPECT_TRUE(m_messages.Texts().empty()) << m_messages.Texts().front();
    EXPECT_NE(editors.Item(), born);
    EXPECT_TRUE(view->Doc().m_recordChanged);
    // Committing into the empty table starts record 1, and the main frame shows that number too.
    EXPECT_EQ(view->Doc().m_recordNumber, 1);
    EXPECT_EQ(m_frame->m_recordNumber, 1);
    ASSERT_EQ(editors.Item(), view->Doc().FindItem("Answer"));
    view->KeyDown(WXK_ESCAPE, false); // the check box left unanswered
    EXPECT_TRUE(Enabled(view, wxID_SAVE)) << "File > Save and its toolbar button are there to be pressed";
    Command(view, wxID_SAVE);         // File > Save saves the record

    // Rows reads the file directly, so this checks what File Save actually stored.
    const auto rows = Rows(view);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(Text(rows[0].at("RecordNumber")), "1");
    // Only the first ten characters, the date, are compared, because the stored text may carry
    // more after it.
    EXPECT_EQ(Text(rows[0].at("Born")).substr(0, 10), "2005-07-04");
    // The check box that was left unanswered is stored as an empty text.
    EXPECT_EQ(Text(rows[0].at("Answer")), "");
    EXPECT_FALSE(view->Doc().m_recordChanged);
}

TEST_F(ValViewTest, RecordCommandsRunFromTheViewAndEverySavedRecordReachesTheOtherViews)
{
    auto form = SurveyForm();
    CFormsValView* view = Open(*form);
    ASSERT_NE(view, nullptr);
    // A second window on the same database, which must see what the first saves.
    auto other = SurveyForm();
    // The second form is saved as "copy" but names the same database, so both views read the same
    // table.
    other->m_databaseName = "survey";
    CFormsValView* second = Open(*other, "copy");
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(Enabled(view, cmd::SaveRecord));
    EXPECT_TRUE(Enabled(view, cmd::FirstRecord));

    CTextBox* name = Field(view, "Name");
    for (const char* value : {"ANN", "BEA", "CY"}) {
        // Add Record asks "Clear form fields?". A Yes answer empties the form for the new record.
        m_messages.Answer(IDYES); // "Clear form fields?"
        Command(view, cmd::AddRecord);
        view->OpenItemEditor(name);
        view->Editors().TextEdit().SetText(value);
        // Save Record commits the open editor first, so each typed name is stored in its own
        // record: ANN, BEA and CY as records 1, 2 and 3.
        Command(view, cmd::SaveRecord); // commits the open editor first
    }
    ASSERT_EQ(Rows(view).size(), 3u);
    // The second view's record set counts all three rows, after the saves told every verification
    // view to read its record set again.
    EXPECT_EQ(second->Database().Recordset()->RecordCount(), 3u) << "the other view read its records again";

    Command(view, cmd::FirstRecord);
    EXPECT_EQ(name->m_textValue, "ANN");
    Command(view, cmd::NextRecord);
    EXPECT_EQ(name->m_textValue, "BEA");
    Command(view, cmd::LastRecord);
    EXPECT_EQ(name->m_textValue, "CY");
    // Going back one record from the last, record 3, leaves record 2.
    Command(view, cmd::PrevRecord);
    EXPECT_EQ(view->Doc().m_recordNumber, 2);

    // A typed change dropped by Cancel Edits, after the question.
    view->OpenItemEditor(name);
    view->Editors().TextEdit().SetText("BOB");
    // Enter commits BOB into the form and marks the record changed, but nothing is saved yet.
    view->KeyDown(WXK_RETURN, false);
    EXPECT_EQ(name->m_textValue, "BOB");
    m_messages.Answer(IDNO); // "Save changes to current record?"
    // Cancel Edits asks whether to save the change. The No answer drops it and reads record 2 back
    // as stored, so BEA is shown again.
    Command(view, cmd::CancelEdits);
    EXPECT_EQ(name->m_textValue, "BEA");

    // Find Record: the dialog of the document, and a link's condition.
    Command(view, cmd::FindRecord);
    ASSERT_NE(view->FindDialog(), nullptr);
    EXPECT_TRUE(view->FindDialog()->IsShown());
    CFindRecordDlg* dialog = view->FindDialog();
    Command(view, cmd::FindRecord);
    EXPECT_EQ(view->FindDialog(), dialog) << "made once, shown again";
    // The value "3" on the dialog's first row finds the third record, CY.
    dialog->ValueEdit(1)->SetValue("3");
    dialog->FindRecord(db::FindFirst);
    EXPECT_EQ(name->m_textValue, "CY");
    // Another window brought to the front (its tab chosen) hides the dialog;
    // Find Record shows it again as it was left.
    wxActivateEvent deactivate(wxEVT_ACTIVATE, false, view->GetFrame()->GetId());
    deactivate.SetEventObject(view->GetFrame());
    view->GetFrame()->HandleWindowEvent(deactivate);
    EXPECT_FALSE(dialog->IsShown());
    Command(view, cmd::FindRecord);
    EXPECT_TRUE(dialog->IsShown());
    EXPECT_EQ(dialog->ValueEdit(1)->GetValue(), "3");
    // A view command named "Find Record", carrying a condition as its text, goes to the first
    // record that matches: record 1, ANN.
    CViewCommandEvent link(EVT_ORDAVO_VIEW_COMMAND, "Find Record", "[Name] = 'ANN'");
    view->ProcessEvent(link);
    EXPECT_EQ(view->Doc().m_recordNumber, 1);

    // Deleting record 1 leaves two rows and shows BEA, the record that was record 2.
    Command(view, cmd::DeleteRecord);
    EXPECT_EQ(Rows(view).size(), 2u);
    EXPECT_EQ(name->m_textValue, "BEA");
    // Only the three Add Record questions and the one Cancel Edits question came. Find, the link
    // and Delete asked nothing.
    EXPECT_EQ(m_messages.Texts(), (std::vector<std::string>{"Clear form fields?", "Clear form fields?",
                                                            "Clear form fields?", "Save changes to current record?"}));
}

TEST_F(ValViewTest, AnEntryStillInAnEditorStaysWithItsRecordWhenTheFindDialogMovesOn)
{
    auto form = SurveyForm();
    CFormsValView* view = Open(*form);
    ASSERT_NE(view, nullptr);
    CTextBox* name = Field(view, "Name");
    for (const char* value : {"ANN", "BEA"}) {
        m_messages.Answer(IDYES); // "Clear form fields?"
        Command(view, cmd::AddRecord);
        view->OpenItemEditor(name);
        view->Editors().TextEdit().SetText(value);
        Command(view, cmd::SaveRecord);
    }
    Command(view, cmd::FirstRecord);
    Command(view, cmd::FindRecord);
    CFindRecordDlg* dialog = view->FindDialog();
    ASSERT_NE(dialog, nullptr);

    // Typed on record 1 and not committed when the dialog finds record 2.
    view->OpenItemEditor(name);
    // ZOE stays in the open editor. It is not committed before the dialog moves on to another
    // record.
    view->Editors().TextEdit().SetText("ZOE");
    dialog->ValueEdit(1)->SetValue("2");
    // The Yes answer lets the question about record 1's change save it, with the uncommitted ZOE
    // included, before record 2 is shown.
    m_messages.Answer(IDYES); // "Save changes to current record?"
    dialog->FindRecord(db::FindFirst);
    EXPECT_EQ(view->Doc().m_recordNumber, 2);
    EXPECT_FALSE(view->Editors().IsOpen());
    EXPECT_EQ(name->m_textValue, "BEA");
    // A click on another field of the found record commits nothing into it.
    view->LeftDown(Centre(view, view->Doc().FindItem("Age")));
    view->KeyDown(WXK_ESCAPE, false);
    Command(view, cmd::SaveRecord);
    std::vector<std::string> names;
    for (const auto& row : Rows(view))
        names.push_back(Text(row.at("Name")));
    // ZOE ended up in record 1 and record 2 still reads BEA.
    EXPECT_EQ(names, (std::vector<std::string>{"ZOE", "BEA"}));
    EXPECT_EQ(m_messages.Texts().back(), "Save changes to current record?");
}

TEST_F(ValViewTest, ClosingTheWindowOffersItsChangedRecordForSaving)
{
    struct Case {
        int answer;
        const char* committed; // into Name, with Enter; null: nothing
        const char* age;       // committed into Age first; null: nothing
        const char* left;      // typed into Name and left in its editor; null: nothing
        bool quit;             // closed with every document, as when quitting
        const char *storedName, *storedAge;
    };
    // The one record (ANN) takes BOB on Yes, and keeps BOB when CY is typed
    // and No answered. An entry still in the editor is the record's too: it
    // is offered alone, with an earlier change, and when quitting.
    for (const Case& c : {Case{IDYES, "BOB", nullptr, nullptr, false, "BOB", "<null>"},
                          Case{IDNO, "CY", nullptr, nullptr, false, "BOB", "<null>"},
                          Case{IDYES, nullptr, nullptr, "DEE", false, "DEE", "<null>"},
                          Case{IDYES, nullptr, "42", "EVE", false, "EVE", "42"},
                          Case{IDNO, nullptr, nullptr, "FAY", false, "EVE", "42"},
                          Case{IDYES, nullptr, "7", "GUS", true, "GUS", "7"}}) {
        SCOPED_TRACE(c.committed ? c.committed : c.left);
        auto form = SurveyForm();
        CFormsValView* view = Open(*form);
        ASSERT_NE(view, nullptr);
        CTextBox* name = Field(view, "Name");
        // Only the first case finds the table empty and adds ANN as its one record.
        if (Rows(view).empty()) {
            m_messages.Answer(IDYES); // "Clear form fields?"
            Command(view, cmd::AddRecord);
            view->OpenItemEditor(name);
            view->Editors().TextEdit().SetText("ANN");
            Command(view, cmd::SaveRecord);
        }
        ASSERT_EQ(Rows(view).size(), 1u);
        m_messages.Clear();
        if (c.age) {
            view->OpenItemEditor(Field(view, "Age"));
            view->Editors().TextEdit().SetText(c.age);
            // Age is committed directly, without a key, so it is a change made earlier than the
            // entry left in Name's editor.
            ASSERT_TRUE(view->CommitEditorValue());
        }
        if (c.committed) {
            view->OpenItemEditor(name);
            view->Editors().TextEdit().SetText(c.committed);
            // Enter commits the new name, and the record is then marked changed.
            view->KeyDown(WXK_RETURN, false);
            ASSERT_TRUE(view->Doc().m_recordChanged);
        }
        if (c.left) {
            view->OpenItemEditor(name);
            view->Editors().TextEdit().SetText(c.left);
        }
        m_messages.Answer(c.answer); // "Save changes to current record?"
        wxDocument* doc = view->GetDocument();
        const fs::path database = *view->Database().DatabasePath();
        // Quitting closes every document through the manager, and the other cases close this
        // document alone. Either way one save question comes.
        EXPECT_TRUE(c.quit ? SaveAndCloseAll(*m_manager) : doc->Close());
        EXPECT_EQ(m_messages.Texts(), std::vector<std::string>{"Save changes to current record?"});
        db::Database d;
        // The file is opened again after the close, so the check sees what the answer stored.
        d.Open(database, form->m_password);
        auto rs = d.OpenRecordset("FormDataTable", "RecordNumber");
        ASSERT_FALSE(rs->IsEOF());
        EXPECT_EQ(Text(rs->GetFieldValue("Name")), c.storedName);
        EXPECT_EQ(Text(rs->GetFieldValue("Age")), c.storedAge);
        rs.reset();
        // Close does not delete the views. DeleteAllViews removes the window before the next case
        // opens the same form again.
        if (!c.quit)
            doc->DeleteAllViews();
        Pump();
    }
    // An entry its field refuses keeps the window open with its editor and
    // the check's message, whether the window or the program is closing.
    for (bool quit : {false, true}) {
        auto form = SurveyForm();
        CFormsValView* view = Open(*form);
        ASSERT_NE(view, nullptr);
        CCellEditors& editors = view->Editors();
        CTextBox* born = Field(view, "Born");
        view->LeftDown(Centre(view, born));
        ASSERT_TRUE(editors.DateTime().IsOpen());
        ASSERT_NE(editors.DateTime().TypedEntry(), nullptr);
        editors.DateTime().TypedEntry()->ChangeValue("13/45/2020");
        m_messages.Clear();
        // The close is refused, and the document, its editor on Born and its focus all remain for
        // the cleanup below.
        EXPECT_FALSE(quit ? SaveAndCloseAll(*m_manager) : view->GetDocument()->Close());
        EXPECT_EQ(m_messages.Texts(), std::vector<std::string>{"Invalid US Date entered!"});
        EXPECT_EQ(m_manager->GetDocumentsVector().size(), 1u);
        EXPECT_EQ(editors.Item(), born);
        EXPECT_TRUE(ordavo_test::HoldsFocus(editors.DateTime().Window()->GetHandle())) << "the editor keeps the focus";
        // The editor with the refused entry is closed first, so deleting the views does not offer
        // that entry again.
        view->CloseEditors();
        view->GetDocument()->DeleteAllViews();
        Pump();
    }
    // A record read and left as it was closes without a question.
    auto form = SurveyForm();
    CFormsValView* view = Open(*form);
    ASSERT_NE(view, nullptr);
    m_messages.Clear();
    // An unchanged record closes at once and no message is shown.
    EXPECT_TRUE(view->GetDocument()->Close());
    EXPECT_TRUE(m_messages.Texts().empty());
    view->GetDocument()->DeleteAllViews();
    Pump();
}

TEST_F(ValViewTest, ZoomStaysInItsLimitsAndEditorsOpenAtFullSize)
{
    auto form = SurveyForm();
    CFormsValView* view = Open(*form);
    ASSERT_NE(view, nullptr);
    // Twelve Zoom In presses end at the upper limit of 32, and twenty-four Zoom Out presses end at
    // the lower limit of 1/32.
    for (int i = 0; i < 12; ++i)
        Command(view, cmd::ZoomIn);
    EXPECT_DOUBLE_EQ(view->Zoom(), 32.0);
    for (int i = 0; i < 24; ++i)
        Command(view, cmd::ZoomOut);
    EXPECT_DOUBLE_EQ(view->Zoom(), 1.0 / 32);
    Command(view, cmd::Zoom100);
    Command(view, cmd::ZoomIn);
    view->OpenItemEditor(Field(view, "Name"));
    // Opening an editor brings the zoom back to 100%, even after Zoom In was used.
    EXPECT_DOUBLE_EQ(view->Zoom(), 1.0);
    EXPECT_FALSE(Enabled(view, cmd::ZoomIn)) << "no zoom while an editor is open";
    view->CloseEditors();
    EXPECT_TRUE(Enabled(view, cmd::ZoomAll));
    Command(view, cmd::ZoomAll);
    // Zoom All picks a zoom inside both limits for the window's size.
    EXPECT_GT(view->Zoom(), 1.0 / 32);
    EXPECT_LT(view->Zoom(), 32.0);
}

// The form's inch at 100% is 96 of the window's own pixels on the test
// display, also on a desktop scaled by GDK_SCALE (ctest runs this case once
// more at GDK_SCALE=2).
TEST_F(ValViewTest, AnInchOfTheFormAtFullSizeIsCountedInTheWindowsOwnPixelsOnAScaledDesktopToo)
{
    auto form = SurveyForm();
    CFormsValView* view = Open(*form);
    ASSERT_NE(view, nullptr);
    Command(view, cmd::Zoom100);
    const int inch = view->Doc().m_unitsPerInch;
    // One inch of the form, turned into client pixels at 100%, must span 96 pixels, give or take
    // one, in both directions.
    const wxRect r = view->FormToClient(RECT{0, 0, inch, inch});
    EXPECT_NEAR(r.width, 96, 1);
    EXPECT_NEAR(r.height, 96, 1);
}

TEST_F(ValViewTest, FieldImagesOfAFormWithoutItsPageSaySoByTheFieldsName)
{
    auto form = SurveyForm();
    CFormsValView* view = Open(*form);
    ASSERT_NE(view, nullptr);
    // The test form has no page images linked, so a right click on Age gives the message and no
    // images.
    view->RightDown(Centre(view, Field(view, "Age")));
    EXPECT_EQ(m_messages.Texts(), std::vector<std::string>{"Unable to locate processed field images the for field "
                                                           "\"Age\".\n\nAre you sure this page was processed?"});
    EXPECT_TRUE(view->FieldImages().empty());
}

TEST_F(ValViewTest, AProtectedDatabaseOpensInTheWindowOnceItsPasswordIsTyped)
{
    auto form = SurveyForm();
    form->m_password = "secret";
    // The unattended setting is switched off, so the password prompt really appears and the modal
    // driver can answer it. The old setting is put back after the second open.
    const bool unattended = IsUnattended();
    SetUnattended(false);
    ordavo::testsupport::ModalDriver driver;
    // Each call queues one answer for the next modal dialog: it types the password into the
    // prompt's edit box and presses OK, or cancels when the box is not found.
    auto type = [&driver](const char* password) {
        driver.Then([password](wxDialog& dialog) {
            auto* edit = dynamic_cast<wxTextCtrl*>(dialog.FindWindow(CDbPasswordDlg::kPasswordEditId));
            if (!edit)
                return int(wxID_CANCEL);
            edit->SetValue(password);
            return int(wxID_OK);
        });
    };
    type("wrong");
    // The wrong password leaves no view, and the one message is the password error.
    EXPECT_EQ(Open(*form), nullptr);
    EXPECT_EQ(m_messages.Texts(), std::vector<std::string>{"ERROR: Invalid password!"});
    // The document left by the refused open is closed before the second try.
    m_manager->CloseDocuments(true);

    type("secret");
    CFormsValView* view = Open(*form);
    SetUnattended(unattended);
    ASSERT_NE(view, nullptr) << testing::PrintToString(m_messages.Texts());
    EXPECT_TRUE(view->Database().IsOpen());
    // Both opens showed the "Database Password" prompt, once each.
    EXPECT_EQ(driver.Titles(), std::vector<std::string>(2, "Database Password"));
    for (const std::string& text : m_messages.Texts())
        EXPECT_EQ(text.find("secret"), std::string::npos) << text;
}

TEST_F(ValViewTest, EachPageOfTheRecordPrintsAtItsDistanceFromThePapersEdge)
{
    auto form = SurveyForm();
    form->m_pageCount = 2;
    // One entry is set for each of the two pages.
    form->m_pageProcessed.assign(2, 0);
    TextBoxAttributes t = TextBoxAttributes::NewField();
    t.m_fieldName = "Later";
    t.m_fieldFormat = FF_TEXT;
    t.m_x = 1;
    // Dividing by 1000 turns form units into inches here, which puts the field one inch below the
    // top of page 2, since pages are stacked with a gap of kPageGap units.
    t.m_y = (form->m_height + kPageGap) / 1000.0 + 1; // one inch down page 2
    t.m_cellWidth = 0.25;
    t.m_cellHeight = 0.3;
    t.m_boxCount = 4;
    form->AddTextBox(t, 1);
    CFormsValView* view = Open(*form);
    ASSERT_NE(view, nullptr);
    Field(view, "Later")->m_textValue = "QQ";
    Field(view, "Name")->m_textValue = "PP";
    // Where a value lands on the sheet: its logical point less the origin
    // the page was printed with (the paper's offset and the page's top).
    auto printedAt = [&](int page, const std::string& text) {
        CRecordingDC paper(true);
        // The paper offset of (250, 200) units stands for the printer's margins. The value drawn
        // for the field lands at its logical point.
        view->PrintPage(paper, page, POINT{250, 200});
        // The top of page 2 in the form's units is one page height plus one gap. Subtracting it,
        // with the offset, gives the point on its own sheet.
        const LONG top = (page - 1) * (view->Doc().m_height + kPageGap);
        for (const DrawCall& call : paper.CallsOf(DrawCall::Text))
            if (call.text.find(text) != std::string::npos && !call.points.empty())
                return POINT{call.points[0].x - 250, call.points[0].y - 200 - top};
        return POINT{-1, -1};
    };
    const POINT later = printedAt(2, "Q");
    // One inch down (1000 units) less the 200-unit margin puts the value between 800 and 1100 on
    // the sheet, inside the field's 0.3-in cell.
    EXPECT_GT(later.y, 1000 - 200);
    EXPECT_LT(later.y, 1300 - 200) << "page 2 prints at the top of its sheet, less the printer's margin";
    EXPECT_GT(later.x, 1000 - 250);
    // Sheet 2 is cut off where page 2 ends, below the printer's margin.
    CRecordingDC sheet(true);
    view->PrintPage(sheet, 2, POINT{250, 200});
    const std::vector<DrawCall> clips = sheet.CallsOf(DrawCall::Clip);
    ASSERT_FALSE(clips.empty());
    // The clip's bottom ends at the page height less the top margin, so nothing of page 3 or of
    // the gap prints on sheet 2.
    EXPECT_EQ(clips.front().rect.bottom, view->Doc().m_height - 200);
    const POINT name = printedAt(1, "P");
    EXPECT_GT(name.y, 1000 - 200);
    EXPECT_LT(name.y, 1300 - 200);
    std::unique_ptr<wxPrintout> printout(view->OnCreatePrintout());
    // The printout has two pages, one per page of the form.
    EXPECT_TRUE(printout->HasPage(2));
    EXPECT_FALSE(printout->HasPage(3));
}

// A record of a form wider than a letter sheet asks to turn the printer to
// landscape before its preview and its print, and the preview shows the
// answer; one as wide as the sheet asks nothing.
TEST_F(ValViewTest, ARecordOfAWideFormAsksForLandscapeBeforeItIsPreviewedOrPrinted)
{
    // The run's printer settings, as the program installs them.
    class RunPrinter : public PrinterSettings {
    public:
        std::optional<int> Orientation() const override
        {
            // The printer settings are read from and written to the application's print data, so
            // the question's answer can be seen in the preview's orientation.
            return ApplicationPrintData().GetOrientation() == wxLANDSCAPE ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
        }
        void SetOrientation(int orientation) override
        {
            ApplicationPrintData().SetOrientation(orientation == DMORIENT_LANDSCAPE ? wxLANDSCAPE : wxPORTRAIT);
        }
    };
    // The object saves the print data and the installed printer settings, and its destructor puts
    // both back after the test.
    struct Installed {
        wxPrintData saved = ApplicationPrintData();
        std::unique_ptr<PrinterSettings> previous = SetPrinterSettings(std::make_unique<RunPrinter>());
        ~Installed()
        {
            SetPrinterSettings(std::move(previous));
            ApplicationPrintData() = saved;
        }
    } const installed;
    // The direct print is exercised only when no printer is found within five seconds and none is
    // named, so nothing reaches a real printer.
    const bool noPrinter = !FindDefaultPrinter(std::chrono::seconds(5)) && ApplicationPrintData().GetPrinterName().empty();
    const std::string noPrinterText = "There is no default printer to print on, or the desktop's print service does "
                                      "not answer.\nChoose a printer with File > Print.";
    struct Case {
        int width;
        std::vector<std::string> asked;
        wxPrintOrientation previewed;
    };
    // A width of 8500 units asks nothing and previews in portrait. One unit more asks the
    // landscape question and previews in landscape after a Yes.
    const Case cases[] = {{8500, {}, wxPORTRAIT}, {8501, {"Set printer page orientation to Landscape?"}, wxLANDSCAPE}};
    for (const Case& c : cases) {
        const std::string name = "wide" + std::to_string(c.width);
        auto form = SurveyForm();
        // Each width gets its own database and form name, so the two views do not share a record
        // set.
        form->m_databaseName = name;
        form->m_width = c.width;
        CFormsValView* view = Open(*form, name.c_str());
        ASSERT_NE(view, nullptr) << testing::PrintToString(m_messages.Texts());
        m_messages.Clear();
        ApplicationPrintData().SetOrientation(wxPORTRAIT);
        if (!c.asked.empty())
            m_messages.Answer(IDYES);
        // The preview command goes to the document manager, as the menu sends it, not to the view.
        wxCommandEvent preview(wxEVT_MENU, wxID_PREVIEW); // as the menu sends it
        m_manager->ProcessEvent(preview);
        Pump();
        EXPECT_EQ(m_messages.Texts(), c.asked) << c.width;
        std::vector<wxPrintOrientation> previews;
        // The orientation is taken from every preview frame's print data, and each preview frame
        // is closed here.
        for (wxWindow* window : wxTopLevelWindows)
            if (dynamic_cast<wxPreviewFrame*>(window)) {
                for (wxWindow* child : window->GetChildren())
                    if (auto* bar = dynamic_cast<wxPreviewControlBar*>(child))
                        previews.push_back(bar->GetPrintPreview()->GetPrintDialogData().GetPrintData().GetOrientation());
                window->Close(true);
            }
        Pump();
        EXPECT_EQ(previews, std::vector<wxPrintOrientation>{c.previewed}) << c.width;
        if (!noPrinter)
            continue; // a print would reach a real printer
        m_messages.Clear();
        ApplicationPrintData().SetOrientation(wxPORTRAIT);
        // A No answer keeps portrait, and the print then fails with the no-printer message after
        // the question.
        if (!c.asked.empty())
            m_messages.Answer(IDNO);
        EXPECT_FALSE(view->Print(false));
        std::vector<std::string> printed = c.asked;
        printed.push_back(noPrinterText);
        EXPECT_EQ(m_messages.Texts(), printed) << c.width;
    }
}

TEST_F(ValViewTest, TheFirstVerificationViewOfTheRunShowsTheDatabaseToolbarOnce)
{
    m_frame->ShowBar(ToolBarKind::Database, false);
    auto form = SurveyForm();
    CFormsValView* view = Open(*form);
    ASSERT_NE(view, nullptr);
    // The first activation shows the hidden Database toolbar.
    view->OnActivateView(true, view, nullptr);
    Pump();
    EXPECT_TRUE(m_frame->IsDatabaseBarVisible());
    m_frame->ShowBar(ToolBarKind::Database, false);
    // After the bar is hidden by hand, activating the view again leaves it hidden.
    view->OnActivateView(true, view, nullptr);
    Pump();
    EXPECT_FALSE(m_frame->IsDatabaseBarVisible());
}

// Long seeded runs of clicks, typed entries, keys and record commands in the
// verification view: whatever the order, an open editor edits an item of the
// form, the table keeps one row per record number, and nothing reads freed
// memory (the sanitizers).
TEST_F(ValViewTest, LongRunsOfRandomEntriesAndRecordCommandsKeepTheRecordsWhole)
{
    const int commands[] = {cmd::SaveRecord, cmd::AddRecord,  cmd::DeleteRecord, cmd::CancelEdits,
                            cmd::FirstRecord, cmd::PrevRecord, cmd::NextRecord,   cmd::LastRecord,
                            cmd::ZoomIn,     cmd::ZoomOut,    wxID_SAVE};
    // The entries mix valid and invalid values for each field type: texts, numbers, dates and
    // check-box labels.
    const char* entries[] = {"ANN", "", "12", "x9", "07/04/2005", "13/45/2020", "999999", "Yes", "No", "-3"};
    const int keys[] = {WXK_TAB, WXK_RETURN, WXK_ESCAPE};
    for (unsigned seed : {1u, 2u}) {
        std::mt19937 random(seed);
        auto form = SurveyForm();
        // Each seed gets its own database, so the second run does not start with the first run's
        // rows.
        form->m_databaseName = "survey" + std::to_string(seed);
        CFormsValView* view = Open(*form, ("survey" + std::to_string(seed)).c_str());
        ASSERT_NE(view, nullptr);
        CFormsDoc& doc = view->Doc();
        std::vector<CFormItem*> fields;
        for (const auto& item : doc.m_items)
            if (view->Qualifies(item.get()))
                fields.push_back(item.get());
        // The four fields the view edits are Name, Age, Born and Answer.
        ASSERT_EQ(fields.size(), 4u);
        auto any = [&](std::size_t below) { return static_cast<int>(random() % below); };
        std::deque<std::string> last;
        for (int step = 0; step < 400; ++step) {
            // Out of ten: 0 to 2 click a field, 3 and 4 type, 5 and 6 press a key, 7 right-clicks,
            // 8 opens Find Record half the time, and the rest run a command.
            const int what = any(10);
            const bool shift = any(3) == 0;
            if (what < 3) {
                CFormItem* field = fields[any(fields.size())];
                last.push_back("click " + field->GetDisplayName());
                view->LeftDown(Centre(view, field));
            } else if (what < 5) {
                const std::string entry = entries[any(std::size(entries))];
                last.push_back("type '" + entry + "'");
                CCellEditors& editors = view->Editors();
                // The entry goes into whichever editor is open. With none open the step does
                // nothing.
                if (editors.TextEdit().IsOpen())
                    editors.TextEdit().SetText(entry);
                else if (editors.DateTime().IsOpen() && editors.DateTime().TypedEntry())
                    editors.DateTime().TypedEntry()->ChangeValue(wxString::FromUTF8(entry));
                else if (editors.ListBox().IsOpen())
                    editors.ListBox().Select(entry);
            } else if (what < 7) {
                const int key = keys[any(std::size(keys))];
                last.push_back("key " + std::to_string(key) + (shift ? " shift" : ""));
                view->KeyDown(key, shift);
            } else if (what < 8) {
                CFormItem* field = fields[any(fields.size())];
                last.push_back("right click " + field->GetDisplayName());
                view->RightDown(Centre(view, field));
            } else if (what < 9 && any(2) == 0) {
                // Find Record with fields, conditions and values picked at
                // random, and one of its buttons.
                last.push_back("find");
                // The answer is queued for any record question the Find Record command or the
                // dialog's button may ask.
                m_messages.Answer(any(2) ? IDYES : IDNO);
                Command(view, cmd::FindRecord);
                if (CFindRecordDlg* find = view->FindDialog()) {
                    ordavo::testsupport::FillAtRandom(*find, random);
                    ordavo::testsupport::PressAnyButton(*find, random);
                }
            } else {
                const int id = commands[any(std::size(commands))];
                last.push_back("command " + std::to_string(id));
                m_messages.Answer(any(2) ? IDYES : IDNO); // the record questions
                // A command runs only when the view enables it, as a disabled menu item or button
                // could not be pressed.
                if (Enabled(view, id))
                    Command(view, id);
            }
            // The trail keeps the last twenty steps, so a failure message shows what led up to it.
            if (last.size() > 20)
                last.pop_front();
            Pump();
            const std::string trail = "seed " + std::to_string(seed) + ", step " + std::to_string(step) +
                                      ", after: " + testing::PrintToString(last);
            if (view->Editors().IsOpen()) {
                // Whatever happened, an open editor must be on one of the four fields of this
                // form.
                ASSERT_NE(std::find(fields.begin(), fields.end(), view->Editors().Item()), fields.end()) << trail;
            }
            std::set<LONG> numbers;
            for (const auto& row : Rows(view)) {
                const auto* number = std::get_if<LONG>(&row.at("RecordNumber"));
                ASSERT_TRUE(number && *number > 0) << trail;
                // Every stored row needs a positive record number, and no number may appear twice.
                ASSERT_TRUE(numbers.insert(*number).second) << "record " << *number << " twice; " << trail;
            }
        }
        view->CloseEditors();
        // Clearing the modified flag and closing the editors let the views be deleted without any
        // question.
        view->GetDocument()->Modify(false);
        view->GetDocument()->DeleteAllViews();
        Pump();
    }
}
