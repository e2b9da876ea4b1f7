// The in-place value editors: which editor each item gets and where, what it
// starts with, how it commits through the value rules, and how Tab, Enter and
// Esc reach the view.
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <functional>

#include <gtk/gtk.h>

#include <wx/odcombo.h>
#include <wx/frame.h>
#include <wx/listbox.h>
#include <wx/textctrl.h>

#include "database/fieldentry.h"
#include "designer/celleditors/celleditors.h"
#include "designer/celleditors/cellvaluerules.h"
#include "formmodel/formsdoc.h"
#include "platform/datetext.h"
#include "platform/oledate.h"
#include "platform/services/messagebox.h"
#include "testsupport/builtlocales.h"
#include "testsupport/fieldtyperules.h"
#include "testsupport/guienv.h"
#include "testsupport/testfolder.h"
#include "testsupport/toolkitinput.h"

namespace {

class EditorTestHost : public CellEditorHost {
public:
    // Shown, so that an editor really takes the focus, as it does over a view.
    EditorTestHost()
        : frame(new wxFrame(nullptr, wxID_ANY, "editors", wxDefaultPosition, wxSize(800, 600))),
          canvas(new wxWindow(frame, wxID_ANY, wxPoint(0, 0), wxSize(800, 600)))
    {
        frame->Show();
    }
    ~EditorTestHost() override { frame->Destroy(); }

    wxWindow* EditorParent() override { return canvas; }
    void PrepareForEditor() override { ++prepared; }
    wxRect EditorRect(const RECT& r) override
    {
        rects.push_back(r);
        return wxRect(r.left / 10, r.top / 10, std::max(1, (r.right - r.left) / 10), std::max(1, (r.bottom - r.top) / 10));
    }
    void OnEditorKey(int key, bool shift) override { keys.emplace_back(key, shift); }

    wxFrame* frame;
    wxWindow* canvas; // the view's drawing window
    int prepared = 0;
    std::vector<RECT> rects;
    std::vector<std::pair<int, bool>> keys;
};

// Rules that record what they are asked and refuse one text.
class RecordingRules : public CellValueRules {
public:
    RecordingRules() { SetCellValueRules(this); }
    ~RecordingRules() override { SetCellValueRules(nullptr); }
    std::string CommitTextBox(CTextBox& box, std::string entry) override
    {
        entries.push_back(entry);
        if (entry == "bad")
            return "Please enter a valid integer!";
        box.m_textValue = entry;
        return {};
    }
    std::string CommitCheckBox(CCheckBox& box, const std::vector<std::string>& chosen) override
    {
        box.m_selectedValues = chosen;
        return {};
    }
    const std::vector<std::string>* DictionaryWords(std::string_view name) override
    {
        return name == "Names" ? &words : nullptr;
    }
    std::vector<std::string> entries;
    std::vector<std::string> words;
};

// Records the messages as the box of one would come up: it takes the
// keyboard from the window that has it.
class MessagesTakingTheKeyboard : public MessageRecorder {
public:
    explicit MessagesTakingTheKeyboard(wxWindow* focus) : m_focus(focus) {}
    int Show(const MessageRequest& request) override
    {
        wxFocusEvent lost(wxEVT_KILL_FOCUS, m_focus->GetId());
        lost.SetEventObject(m_focus);
        m_focus->GetEventHandler()->ProcessEvent(lost);
        return MessageRecorder::Show(request);
    }

private:
    wxWindow* m_focus;
};

// The editor each kind of text box gets.
const struct {
    int type;
    std::vector<std::string> dictionaries;
    int lines;
    const char* editor;
} kTextBoxEditors[] = {
    {FF_TEXT, {"None"}, 1, "edit"},
    {FF_TEXT, {"Names", "Towns"}, 1, "combo"},
    {FF_TEXT, {"Names", "Towns"}, 2, "multi-line edit"},
    {FF_DATE_EURO, {"None"}, 1, "date"},
    {FF_TIME, {"None"}, 1, "time"},
};

class CellEditorTest : public ProgramFolderTest {
protected:
    CTextBox* AddField(int type, std::vector<std::string> dictionaries = {"None"}, int lines = 1)
    {
        TextBoxAttributes t = TextBoxAttributes::NewField();
        t.m_fieldName = "F" + std::to_string(doc.m_items.size());
        t.m_fieldFormat = type;
        t.m_x = 1;
        t.m_y = 2;
        t.m_cellWidth = 0.2;
        t.m_cellHeight = 0.3;
        t.m_cellGap = 0.05;
        t.m_boxCount = 6;
        t.m_lineCount = lines;
        t.m_dictionaries = std::move(dictionaries);
        return doc.AddTextBox(t, 1);
    }

    // Runs the toolkit and the posted events a few rounds, so what a shown
    // control or a key set going has reached its end.
    static void Pump()
    {
        for (int i = 0; i < 5; ++i) {
            wxTheApp->ProcessPendingEvents();
            wxYield();
        }
    }

    // A check-box group "Answer" with those labels (";" between them) on one line.
    CCheckBox* AddAnswerBox(const std::string& labels, int perLine)
    {
        CheckBoxAttributes c;
        c.m_fieldName = "Answer";
        c.m_labels = labels;
        c.m_boxesPerLine = perLine;
        c.m_boxWidth = c.m_boxHeight = 0.2;
        c.m_spacing = 0.5;
        return doc.AddCheckBox(c, 1);
    }

    CFormsDoc doc;
    EditorTestHost host;
    CCellEditors editors{host};
};

} // namespace

TEST_F(CellEditorTest, CheckBoxListCoversItsRowsOfLabels)
{
    CheckBoxAttributes c;
    c.m_fieldName = "Colour";
    c.m_labels = "Red;Green;Blue;Cyan;Pink";
    c.m_x = 1;
    c.m_y = 1;
    c.m_boxWidth = c.m_boxHeight = 0.15;
    c.m_spacing = 0.5;
    c.m_lineSpacing = 0.1;
    c.m_boxesPerLine = 2;
    CCheckBox* box = doc.AddCheckBox(c, 1);
    box->m_selectedValues = {"Blue"};
    ASSERT_TRUE(editors.Open(box, doc));
    ASSERT_TRUE(editors.ListBox().IsOpen());
    EXPECT_EQ(host.prepared, 1);
    const RECT r = host.rects.back();
    EXPECT_EQ(r.right - r.left, 810);
    EXPECT_EQ(r.bottom - r.top, 1000);
    EXPECT_EQ(editors.ListBox().List()->GetCount(), 5u);
    EXPECT_EQ(editors.ListBox().Chosen(), std::vector<std::string>{"Blue"});
    EXPECT_FALSE(editors.Open(doc.AddLine(LineAttributes{.name = "Line", .x1 = 1, .y1 = 1, .x2 = 2, .y2 = 1}), doc));
}

TEST_F(CellEditorTest, BarCodeBoxGetsTextAndSymbologyEditsOneBelowTheOther)
{
    CBarCodeBox* code = doc.AddBarCodeBox(CaptureAttributes{.name = "Code", .x = 1, .y = 1, .width = 2, .height = 0.4});
    code->m_decodedText = "12345";
    code->m_symbology = "Code 39";
    ASSERT_TRUE(editors.Open(code, doc));
    ASSERT_EQ(host.rects.size(), 2u);
    EXPECT_EQ(host.rects[0].bottom - host.rects[0].top, 250);
    EXPECT_EQ(host.rects[1].top - host.rects[0].top, 270);
    EXPECT_EQ(host.rects[1].bottom - host.rects[1].top, 250);
    editors.BarcodeText().SetText("999");
    ASSERT_TRUE(editors.Commit());
    EXPECT_EQ(code->m_decodedText, "999");
    EXPECT_EQ(code->m_symbology, "Code 39");
    EXPECT_FALSE(editors.IsOpen());
}

TEST_F(CellEditorTest, TextBoxesGetTheEditorOfTheirTypeAndWordList)
{
    for (const auto& c : kTextBoxEditors) {
        CTextBox* field = AddField(c.type, c.dictionaries, c.lines);
        ASSERT_TRUE(editors.Open(field, doc)) << c.editor;
        std::string open = editors.ComboBox().IsOpen() ? "combo"
                           : editors.DateTime().IsOpen() ? (editors.DateTime().IsTime() ? "time" : "date")
                           : editors.TextEdit().IsOpen()
                               ? (editors.TextEdit().Edit()->IsMultiLine() ? "multi-line edit" : "edit")
                               : "none";
        EXPECT_EQ(open, c.editor);
        EXPECT_EQ(editors.Item(), field);
        EXPECT_TRUE(editors.BlocksZoom());
        editors.Close();
        EXPECT_FALSE(editors.IsOpen());
    }
}

TEST_F(CellEditorTest, EditorsStartWithTheValueAsItsFieldTypeShowsIt)
{
    const struct {
        int type;
        int cells;
        double number;
        LONG integer;
        const char* shown;
    } cases[] = {
        {FF_FLOAT, 6, 3.14159, 0, "3.1415"},
        {FF_FLOAT, 6, 1.0, 0, "1"},
        {FF_NUMBER, 6, 0, -42, "-42"},
        {FF_FLOAT_1, 6, 2.25, 0, "2.2"},
        {FF_DOLLARS_CENTS_US, 6, 2.5, 0, "2.50"},
        {FF_DOLLARS_US, 6, 12.0, 0, "12"},
        {FF_PHONE_US, 6, 0, 0, "555-1234"},
    };
    for (const auto& c : cases) {
        CTextBox* field = AddField(c.type);
        field->m_boxCount = c.cells;
        field->m_textValue = c.type == FF_PHONE_US ? "555-1234" : "x";
        field->m_numberValue = c.number;
        field->m_longValue = c.integer;
        EXPECT_EQ(CCellEditors::InitialText(*field), c.shown) << c.type;
    }
    CTextBox* empty = AddField(FF_NUMBER);
    empty->m_longValue = 7;
    EXPECT_EQ(CCellEditors::InitialText(*empty), "");
}

// Tab over a number field without typing keeps the number stored, also where
// the field type shows it rounded (12.6 in a Dollars US field opens as 13).
TEST_F(CellEditorTest, ANumberPassedOverWithoutTypingKeepsItsValue)
{
    FieldTypeRules rules;
    const struct {
        int type;
        std::vector<std::string> dictionaries;
        double number;
        const char* text;
    } cases[] = {
        {FF_DOLLARS_US, {"None"}, 12.6, "12.6"},
        {FF_DOLLARS_US, {"Names"}, 12.6, "12.6"}, // a combo box with a suggested value in its list
        {FF_FLOAT_1, {"None"}, 3.14, "3.14"},
        {FF_FLOAT_2, {"None"}, 2.675, "2.675"},
        {FF_FLOAT, {"None"}, 3.14159, "3.14159"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        CTextBox* field = AddField(c.type, c.dictionaries);
        field->m_suggestedValue = "99";
        field->m_boxCount = 4;
        field->m_numberValue = c.number;
        field->m_textValue = c.text;
        ASSERT_TRUE(editors.Open(field, doc));
        EXPECT_TRUE(editors.Commit());
        EXPECT_FALSE(editors.IsOpen());
        EXPECT_EQ(field->m_numberValue, c.number);
        EXPECT_EQ(field->m_textValue, c.text);
    }
    // The text the editor shows, typed over it, is checked and stored: the
    // typed number, not the one it was rounded from (a number field with a
    // word list opens a combo box).
    const struct {
        int type;
        std::vector<std::string> dictionaries;
        int cells;
        double number;
        const char* text;
        const char* shown;
        double typed;
    } retyped[] = {
        {FF_DOLLARS_US, {"None"}, 4, 12.6, "12.6", "13", 13.0},
        {FF_DOLLARS_US, {"Names"}, 4, 12.6, "12.6", "13", 13.0},
        {FF_FLOAT_2, {"None"}, 4, 12.345, "12.345", "12.35", 12.35},
        {FF_FLOAT, {"None"}, 4, 3.14159, "3.14159", "3.14", 3.14},
        {FF_FLOAT_1, {"None"}, 4, 7.25, "7.25", "7.2", 7.2},
    };
    for (const auto& c : retyped) {
        SCOPED_TRACE(c.shown);
        CTextBox* field = AddField(c.type, c.dictionaries);
        field->m_boxCount = c.cells;
        field->m_numberValue = c.number;
        field->m_textValue = c.text;
        ASSERT_TRUE(editors.Open(field, doc));
        wxTextEntry* entry = editors.ComboBox().IsOpen() ? static_cast<wxTextEntry*>(editors.ComboBox().Combo())
                                                         : editors.TextEdit().Edit();
        ASSERT_EQ(entry->GetValue().ToStdString(), c.shown);
        // Emptied without an event (a selection typed over could be undone by
        // the toolkit's focus handling on a busy display), then typed anew.
        entry->ChangeValue({});
        for (const char* key = c.shown; *key; ++key)
            ordavo_test::PressKey(editors.ComboBox().IsOpen() ? editors.ComboBox().Combo()->GetTextCtrl()->GetHandle()
                                                              : editors.TextEdit().Edit()->GetHandle(),
                                  static_cast<unsigned char>(*key));
        Pump();
        ASSERT_EQ(entry->GetValue().ToStdString(), c.shown);
        EXPECT_TRUE(editors.Commit());
        EXPECT_FALSE(editors.IsOpen());
        EXPECT_EQ(field->m_numberValue, c.typed);
        EXPECT_EQ(field->m_textValue, c.shown);
    }

    // What is typed over it is checked and stored as ever.
    CTextBox* dollars = AddField(FF_DOLLARS_US);
    dollars->m_numberValue = 12.6;
    dollars->m_textValue = "12.6";
    ASSERT_TRUE(editors.Open(dollars, doc));
    editors.TextEdit().SetText("14");
    EXPECT_TRUE(editors.Commit());
    EXPECT_EQ(dollars->m_numberValue, 14.0);
    EXPECT_EQ(dollars->m_textValue, "14");
}

// Letters the program's text cannot hold are refused, not stored as "?".
TEST_F(CellEditorTest, LettersOutsideWesternEuropeanLanguagesAreRefused)
{
    FieldTypeRules rules;
    const char* const kMessage = "The value can hold only the letters and signs of Western European languages.";
    const wxString typed = wxString::FromUTF8("\xC5\x81\xC3\xB3" "d\xC5\xBA"); // "Łódź"
    CTextBox* text = AddField(FF_TEXT);
    CTextBox* combo = AddField(FF_TEXT, {"Names"});
    CBarCodeBox* code = doc.AddBarCodeBox(CaptureAttributes{.name = "Code", .x = 1, .y = 1, .width = 2, .height = 0.4});
    for (CTextBox* box : {text, combo}) {
        box->m_textValue = "Lodz";
        box->m_verify = FALSE;
    }
    code->m_decodedText = "12345";
    code->m_symbology = "Code 39";
    const struct {
        const char* editor;
        CFormItem* item;
        std::function<wxTextEntry*()> entry;
    } cases[] = {
        {"edit", text, [&] { return editors.TextEdit().Edit(); }},
        {"combo", combo, [&] { return editors.ComboBox().Combo(); }},
        {"barcode text", code, [&] { return editors.BarcodeText().Edit(); }},
        {"barcode symbology", code, [&] { return editors.BarcodeSymbology().Edit(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.editor);
        m_messages.Clear();
        ASSERT_TRUE(editors.Open(c.item, doc));
        c.entry()->ChangeValue(typed);
        EXPECT_FALSE(editors.Commit());
        EXPECT_EQ(m_messages.Texts(), std::vector<std::string>{kMessage});
        EXPECT_TRUE(editors.IsOpen());
        EXPECT_EQ(editors.Item(), c.item);
        editors.Close();
    }
    EXPECT_EQ(text->m_textValue, "Lodz");
    EXPECT_EQ(combo->m_textValue, "Lodz");
    EXPECT_EQ(code->m_decodedText, "12345");
    EXPECT_EQ(code->m_symbology, "Code 39");
}

TEST_F(CellEditorTest, WordListTakesAtMostFiveThousandWordsOfTheSuggestedLength)
{
    RecordingRules rules;
    for (int i = 0; i < 10000; ++i)
        rules.words.push_back(i % 10 < 7 ? "w" + std::to_string(1000 + i % 9000).substr(0, 4) : "long" + std::to_string(i));
    CTextBox* field = AddField(FF_TEXT, {"Names"});
    field->m_suggestedValue = "zzzzz";
    ASSERT_TRUE(editors.Open(field, doc));
    ASSERT_TRUE(editors.ComboBox().IsOpen());
    EXPECT_EQ(editors.ComboBox().Combo()->GetCount(), 5001u);
    EXPECT_NE(editors.ComboBox().Combo()->FindString("zzzzz"), wxNOT_FOUND);
}

TEST_F(CellEditorTest, CommitStoresThroughTheRulesOrKeepsTheEditorOpenWithTheMessage)
{
    RecordingRules rules;
    CTextBox* field = AddField(FF_NUMBER);
    ASSERT_TRUE(editors.Open(field, doc));
    editors.TextEdit().SetText("bad");
    EXPECT_FALSE(editors.Commit());
    EXPECT_TRUE(editors.TextEdit().IsOpen());
    EXPECT_EQ(m_messages.Texts(), std::vector<std::string>{"Please enter a valid integer!"});
    EXPECT_EQ(field->m_textValue, "");
    editors.TextEdit().SetText("42");
    EXPECT_TRUE(editors.Commit());
    EXPECT_FALSE(editors.IsOpen());
    EXPECT_EQ(field->m_textValue, "42");

    // Without rules of the program's, a single choice is still needed.
    SetCellValueRules(nullptr);
    CCheckBox* box = AddAnswerBox("Yes;No", 2);
    ASSERT_TRUE(editors.Open(box, doc));
    EXPECT_FALSE(editors.Commit());
    EXPECT_EQ(m_messages.Texts().back(), "Please select a checkbox value!");
    editors.ListBox().Select("No");
    EXPECT_TRUE(editors.Commit());
    EXPECT_EQ(box->m_selectedValues, std::vector<std::string>{"No"});
}

TEST_F(CellEditorTest, TabEnterAndEscReachTheViewAfterTheEditorsOwnHandling)
{
    ASSERT_TRUE(editors.Open(AddField(FF_TEXT), doc));
    wxTextCtrl* edit = editors.TextEdit().Edit();
    for (int key : {int(WXK_TAB), int(WXK_NUMPAD_ENTER), int(WXK_ESCAPE), int('a')}) {
        wxKeyEvent event(wxEVT_CHAR_HOOK);
        event.m_keyCode = key;
        event.m_shiftDown = key == WXK_TAB;
        event.SetEventObject(edit);
        edit->GetEventHandler()->ProcessEvent(event);
    }
    EXPECT_TRUE(host.keys.empty()); // posted, not sent
    wxTheApp->ProcessPendingEvents();
    using Keys = std::vector<std::pair<int, bool>>;
    EXPECT_EQ(host.keys, (Keys{{WXK_TAB, true}, {WXK_RETURN, false}, {WXK_ESCAPE, false}}));
}

TEST_F(CellEditorTest, TabAndEnterTypedInEveryEditorReachTheView)
{
    // Through the toolkit, whose own handling of each control comes first.
    RecordingRules rules;
    rules.words = {"alpha", "beta"};
    using Keys = std::vector<std::pair<int, bool>>;
    auto typeTabAndEnter = [&](const char* editor) {
        host.keys.clear();
        Pump();
        for (const unsigned key : {ordavo_test::kKeyTab, ordavo_test::kKeyReturn})
            ordavo_test::PressKey(host.canvas->GetHandle(), key);
        Pump();
        EXPECT_EQ(host.keys, (Keys{{WXK_TAB, false}, {WXK_RETURN, false}})) << editor;
    };
    for (const auto& c : kTextBoxEditors) {
        ASSERT_TRUE(editors.Open(AddField(c.type, c.dictionaries, c.lines), doc)) << c.editor;
        typeTabAndEnter(c.editor);
    }
    ASSERT_TRUE(editors.Open(doc.AddBarCodeBox(CaptureAttributes{.name = "Code", .x = 1, .y = 1, .width = 2, .height = 0.4}),
                             doc));
    typeTabAndEnter("barcode");
}

// Up and Down keep the keys in every editor (a field of one line has no use
// for them; a list of words, several lines, a date and a time use them in
// their own way), so Tab and Esc pressed next still reach the view.
TEST_F(CellEditorTest, UpAndDownLeaveTheKeysInTheEditor)
{
    RecordingRules rules;
    rules.words = {"alpha", "beta"};
    using Keys = std::vector<std::pair<int, bool>>;
    auto pressArrowThen = [&](const char* editor) {
        for (const unsigned arrow : {ordavo_test::kKeyUp, ordavo_test::kKeyDown})
            for (const int then : {int(WXK_TAB), int(WXK_ESCAPE)}) {
                SCOPED_TRACE(testing::Message() << editor << (arrow == ordavo_test::kKeyUp ? ", Up" : ", Down"));
                host.keys.clear();
                Pump();
                ordavo_test::PressKey(host.canvas->GetHandle(), arrow);
                Pump();
                // The focus within the frame: another test on the display may
                // hold the display's keyboard at this moment.
                bool inEditor = false;
                for (wxWindow* child : host.canvas->GetChildren())
                    inEditor = inEditor || ordavo_test::HoldsFocus(child->GetHandle());
                EXPECT_TRUE(inEditor) << "the keys left the editor";
                ordavo_test::PressKey(host.canvas->GetHandle(),
                                      then == WXK_TAB ? ordavo_test::kKeyTab : ordavo_test::kKeyEscape);
                Pump();
                EXPECT_EQ(host.keys, (Keys{{then, false}}));
            }
    };
    for (const auto& c : kTextBoxEditors) {
        ASSERT_TRUE(editors.Open(AddField(c.type, c.dictionaries, c.lines), doc)) << c.editor;
        pressArrowThen(c.editor);
    }
    ASSERT_TRUE(editors.Open(doc.AddBarCodeBox(CaptureAttributes{.name = "Code", .x = 1, .y = 1, .width = 2, .height = 0.4}),
                             doc));
    pressArrowThen("barcode");
    ASSERT_TRUE(editors.Open(AddAnswerBox("Yes;No", 2), doc));
    pressArrowThen("check-box list");
}

// Up and Down in a date step it by a day, as a date picker's arrows do.
TEST_F(CellEditorTest, UpAndDownStepTheDateByADay)
{
    CTextBox* born = AddField(FF_DATE_EURO);
    born->m_textValue = "04/07/2005";
    born->m_dateValue = COleDateTime::FromParts(2005, 7, 4);
    ASSERT_TRUE(editors.Open(born, doc));
    ASSERT_EQ(editors.DateTime().GetText(), "2005-07-04");
    Pump();
    const struct {
        unsigned key;
        const char* date;
    } steps[] = {
        {ordavo_test::kKeyUp, "2005-07-05"},
        {ordavo_test::kKeyDown, "2005-07-04"},
        {ordavo_test::kKeyDown, "2005-07-03"},
    };
    for (const auto& step : steps) {
        ordavo_test::PressKey(host.canvas->GetHandle(), step.key);
        Pump();
        EXPECT_EQ(editors.DateTime().GetText(), step.date);
    }
    EXPECT_TRUE(host.keys.empty());
}

// A time field of a few narrow cells still shows the whole time in its
// editor: the picker's step buttons take no room the time needs. The editor
// keeps the field's top-left corner.
TEST_F(CellEditorTest, ATimeEditorOverANarrowFieldShowsTheWholeTime)
{
    CTextBox* clock = AddField(FF_TIME);
    clock->m_cellWidth = 0.25;
    clock->m_cellHeight = 0.25;
    clock->m_textValue = "11:15:01";
    clock->m_dateValue = COleDateTime::FromParts(2000, 1, 1, 11, 15, 1);
    ASSERT_TRUE(editors.Open(clock, doc));
    Pump();
    wxWindow* picker = editors.DateTime().Window();
    const RECT field = host.rects.back();
    EXPECT_EQ(picker->GetPosition(), wxPoint(field.left / 10, field.top / 10));
    wxTextCtrl* text = nullptr;
    wxWindow* buttons = nullptr;
    for (wxWindow* child : picker->GetChildren()) {
        if (auto* edit = dynamic_cast<wxTextCtrl*>(child))
            text = edit;
        else
            buttons = child;
    }
    ASSERT_NE(text, nullptr);
    ASSERT_NE(buttons, nullptr);
    EXPECT_EQ(text->GetValue(), "11:15:01");
    // Where the toolkit has put the text field and the step buttons.
    auto placed = [](wxWindow* window) {
        GtkAllocation a{};
        gtk_widget_get_allocation(window->m_widget, &a);
        return wxRect(a.x, a.y, a.width, a.height);
    };
    EXPECT_FALSE(placed(text).Intersects(placed(buttons))) << "the step buttons cover the time";
    // The room the text field has for its text, against what a time takes
    // in the field's own font.
    GdkRectangle room{};
    gtk_entry_get_text_area(GTK_ENTRY(text->GetHandle()), &room);
    PangoLayout* layout = gtk_widget_create_pango_layout(text->GetHandle(), "00:00:00");
    int needed = 0;
    pango_layout_get_pixel_size(layout, &needed, nullptr);
    g_object_unref(layout);
    EXPECT_GE(room.width, needed) << "the time is cut off";
}

// The process's time settings (LC_TIME) and the date picker's, for the life
// of the object; as before afterwards.
struct TimeSettings {
    explicit TimeSettings(const std::string& locale) : m_before(std::setlocale(LC_ALL, nullptr))
    {
        std::setlocale(LC_TIME, locale.c_str());
        MatchDatePickersToTimeLocale();
    }
    ~TimeSettings()
    {
        std::setlocale(LC_ALL, m_before.c_str());
        MatchDatePickersToTimeLocale();
    }
    TimeSettings(const TimeSettings&) = delete;
    TimeSettings& operator=(const TimeSettings&) = delete;

private:
    std::string m_before;
};

// Under time settings of day-month-year order the date picker shows a date
// in that order and reads a typed one in it, as every other date text of the
// program does; its calendar has every month's name.
TEST_F(CellEditorTest, TheDatePickerShowsAndReadsDatesInTheOrderOfTheTimeSettings)
{
    const struct {
        const char* locale;
        const char* shown; // 4 July 2005
        const char* typed; // 5 July 2005
    } cases[] = {
        // First: GTK's calendar reads the month names once, with the first
        // picker of the run. "März" is no ASCII.
        {"de_DE", "04.07.2005", "05.07.2005"},
        {"en_GB", "04/07/2005", "05/07/2005"},
    };
    // A name the toolkit cannot read is reported as a critical warning when
    // the calendar is laid out, and then shown as no name at all.
    int warnings = 0;
    const GLogFunc count = [](const gchar*, GLogLevelFlags, const gchar*, gpointer counter) {
        ++*static_cast<int*>(counter);
    };
    const guint pango = g_log_set_handler("Pango", G_LOG_LEVEL_CRITICAL, count, &warnings);
    const guint gtk = g_log_set_handler("Gtk", G_LOG_LEVEL_CRITICAL, count, &warnings);
    const BuiltLocales locales;
    int built = 0;
    FieldTypeRules rules;
    for (const auto& c : cases) {
        const auto name = locales.Build(c.locale);
        if (!name)
            continue;
        ++built;
        SCOPED_TRACE(*name);
        const TimeSettings settings(*name);
        CTextBox* born = AddField(FF_DATE_EURO);
        born->m_dateValue = COleDateTime::FromParts(2005, 7, 4);
        born->m_textValue = ShortDateText(born->m_dateValue);
        ASSERT_EQ(born->m_textValue, c.shown);

        ASSERT_TRUE(editors.Open(born, doc));
        wxTextEntry* entry = editors.DateTime().TypedEntry();
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->GetValue().utf8_string(), c.shown);
        EXPECT_TRUE(editors.Commit());
        EXPECT_EQ(born->m_dateValue.Format("%Y-%m-%d"), "2005-07-04") << "passed over, the date stays";

        ASSERT_TRUE(editors.Open(born, doc));
        entry = editors.DateTime().TypedEntry();
        ASSERT_NE(entry, nullptr);
        entry->ChangeValue(c.typed);
        EXPECT_TRUE(editors.Commit());
        EXPECT_EQ(born->m_dateValue.Format("%Y-%m-%d"), "2005-07-05");
        EXPECT_TRUE(m_messages.Texts().empty()) << m_messages.Texts().front();
    }
    g_log_remove_handler("Pango", pango);
    g_log_remove_handler("Gtk", gtk);
    EXPECT_EQ(warnings, 0);
    if (built == 0)
        GTEST_SKIP() << "no locale could be built here (localedef or the locale sources missing)";
}

// A date its field refuses stays in the editor as it was typed, although the
// picker puts its own date back over it when the message takes the keyboard;
// so a second commit refuses it again instead of storing the old date.
TEST_F(CellEditorTest, ARefusedDateStaysInTheEditorAsItWasTyped)
{
    FieldTypeRules rules;
    CTextBox* born = AddField(FF_DATE_US);
    born->m_dateValue = COleDateTime::FromParts(2041, 7, 15);
    born->m_textValue = ShortDateText(born->m_dateValue);
    const std::string before = born->m_textValue;
    ASSERT_TRUE(editors.Open(born, doc));
    wxTextEntry* entry = editors.DateTime().TypedEntry();
    ASSERT_NE(entry, nullptr);
    MessagesTakingTheKeyboard messages(dynamic_cast<wxWindow*>(entry));
    entry->ChangeValue("13/45/2020");
    for (int commit = 1; commit <= 2; ++commit) {
        SCOPED_TRACE(commit);
        EXPECT_FALSE(editors.Commit());
        EXPECT_EQ(messages.Texts().back(), "Invalid US Date entered!");
        ASSERT_TRUE(editors.DateTime().IsOpen());
        EXPECT_EQ(entry->GetValue().utf8_string(), "13/45/2020");
        EXPECT_EQ(born->m_textValue, before);
    }
}

TEST_F(CellEditorTest, TheViewTakesTheKeysAgainAfterACommitEscOrACommandButNotAfterAClose)
{
    RecordingRules rules;
    CTextBox* field = AddField(FF_TEXT);
    auto viewHasKeys = [&] { return ordavo_test::HoldsFocus(host.canvas->GetHandle()); };
    ASSERT_TRUE(editors.Open(field, doc));
    ASSERT_TRUE(ordavo_test::HoldsFocus(editors.TextEdit().Edit()->GetHandle()));
    editors.TextEdit().SetText("ok");
    ASSERT_TRUE(editors.Commit());
    EXPECT_TRUE(viewHasKeys()) << "after a commit, Tab, Enter and Esc would reach nothing";

    ASSERT_TRUE(editors.Open(field, doc));
    editors.Dismiss();
    EXPECT_TRUE(viewHasKeys()) << "after Esc";

    ASSERT_TRUE(editors.Open(field, doc));
    editors.CloseForCommand();
    EXPECT_TRUE(viewHasKeys()) << "after a command that closed the editor with the keys";

    // A close that the user did not ask for here (another view saved a
    // record), or a command's close of an editor without the keys, leaves
    // the keys where they are.
    wxTextCtrl other(host.frame, wxID_ANY, "", wxPoint(0, 500));
    for (const bool command : {false, true}) {
        ASSERT_TRUE(editors.Open(field, doc));
        other.SetFocus();
        command ? editors.CloseForCommand() : editors.Close();
        EXPECT_TRUE(ordavo_test::HoldsFocus(other.GetHandle())) << command;
    }
}

TEST_F(CellEditorTest, EnterOnACheckBoxListReachesTheViewAndADoubleClickOrSpaceOnlyChooses)
{
    // The toolkit's own handling of the list comes before the editors' hook.
    CCheckBox* box = AddAnswerBox("Yes;No", 2);
    using Keys = std::vector<std::pair<int, bool>>;
    for (const bool multiple : {false, true})
        for (const bool chosen : {false, true}) {
            box->m_multipleSelection = multiple;
            box->m_selectedValues = chosen ? std::vector<std::string>{"No"} : std::vector<std::string>{};
            host.keys.clear();
            ASSERT_TRUE(editors.Open(box, doc));
            Pump();
            ordavo_test::PressKey(editors.ListBox().List()->GetHandle(), ordavo_test::kKeyReturn);
            Pump();
            EXPECT_EQ(host.keys, (Keys{{WXK_RETURN, false}})) << "multiple " << multiple << ", chosen " << chosen;
            EXPECT_EQ(editors.ListBox().Chosen(), box->m_selectedValues);
        }

    box->m_multipleSelection = FALSE;
    box->m_selectedValues.clear();
    host.keys.clear();
    ASSERT_TRUE(editors.Open(box, doc));
    Pump();
    wxListBox* list = editors.ListBox().List();
    int y = 0;
    while (y < list->GetClientSize().y && list->HitTest(wxPoint(5, y)) != 1)
        ++y;
    ASSERT_EQ(list->HitTest(wxPoint(5, y + 3)), 1);
    ordavo_test::DoubleClick(list->GetHandle(), 5, y + 3);
    Pump();
    EXPECT_TRUE(host.keys.empty());
    EXPECT_EQ(editors.ListBox().Chosen(), std::vector<std::string>{"No"});
    ordavo_test::PressKey(list->GetHandle(), ordavo_test::kKeyReturn);
    Pump();
    EXPECT_EQ(host.keys, (Keys{{WXK_RETURN, false}}));

    // The space bar chooses the label under the cursor (the first one as the list
    // opens) and the operator stays in the list, with one label or several.
    for (const bool multiple : {false, true}) {
        box->m_multipleSelection = multiple;
        box->m_selectedValues.clear();
        host.keys.clear();
        ASSERT_TRUE(editors.Open(box, doc));
        Pump();
        ordavo_test::PressKey(editors.ListBox().List()->GetHandle(), ordavo_test::kKeySpace);
        Pump();
        EXPECT_TRUE(host.keys.empty()) << "multiple " << multiple;
        EXPECT_TRUE(editors.IsOpen());
        EXPECT_EQ(editors.ListBox().Chosen(), std::vector<std::string>{"Yes"}) << "multiple " << multiple;
    }
}

// The list's keyboard cursor starts on the chosen label, so that Up and Down
// go on from it (the desktop's list leaves it on the first row otherwise).
TEST_F(CellEditorTest, ACheckBoxListOpensWithItsKeyboardCursorOnTheChosenLabel)
{
    CCheckBox* box = AddAnswerBox("Yes;No;Maybe", 3);
    auto cursorRow = [this] {
        GtkTreePath* path = nullptr;
        gtk_tree_view_get_cursor(editors.ListBox().List()->m_treeview, &path, nullptr);
        const int row = path ? gtk_tree_path_get_indices(path)[0] : -1;
        gtk_tree_path_free(path);
        return row;
    };
    for (const bool multiple : {false, true})
        for (const char* chosen : {"No", "Maybe"}) {
            box->m_multipleSelection = multiple;
            box->m_selectedValues = {chosen};
            ASSERT_TRUE(editors.Open(box, doc));
            Pump();
            EXPECT_EQ(editors.ListBox().Chosen(), std::vector<std::string>{chosen});
            EXPECT_EQ(cursorRow(), std::string(chosen) == "No" ? 1 : 2) << "multiple " << multiple;
        }
    // Several chosen labels stay chosen.
    box->m_multipleSelection = TRUE;
    box->m_selectedValues = {"Yes", "Maybe"};
    ASSERT_TRUE(editors.Open(box, doc));
    EXPECT_EQ(editors.ListBox().Chosen(), (std::vector<std::string>{"Yes", "Maybe"}));
}

// A value read with a confidence is typed in its colour, which is meant for
// light paper; on a field a dark desktop theme paints it keeps the theme's
// text colour rather than turning black on dark grey (ctest runs this case
// under a dark theme too).
TEST_F(CellEditorTest, AValueIsTypedInAColourThatStandsOutFromItsField)
{
    for (const auto& c : kTextBoxEditors) {
        CTextBox* field = AddField(c.type, c.dictionaries, c.lines);
        field->m_confidence1 = field->m_confidence2 = field->m_confidence3 = 3;
        ASSERT_TRUE(editors.Open(field, doc)) << c.editor;
        const wxControl* shown = editors.ComboBox().IsOpen()   ? editors.ComboBox().Window()
                                 : editors.TextEdit().IsOpen() ? editors.TextEdit().Window()
                                                               : editors.DateTime().Window();
        const wxColour text = shown->GetForegroundColour(), back = shown->GetBackgroundColour();
        EXPECT_GE(std::abs(text.GetLuminance() - back.GetLuminance()), 0.5)
            << c.editor << " " << text.GetAsString(wxC2S_HTML_SYNTAX) << " on " << back.GetAsString(wxC2S_HTML_SYNTAX);
        if (back.GetLuminance() >= 0.5) {
            EXPECT_EQ(text, *wxBLACK) << c.editor << ": the colour of confidence 3";
        }
        editors.Close();
    }
}

TEST(CellConfidence, LevelsColourTheTextAsTheItemsDrawThem)
{
    wxColour c;
    ASSERT_TRUE(CellConfidenceColour(1, c));
    EXPECT_EQ(c, wxColour(180, 0, 0));
    ASSERT_TRUE(CellConfidenceColour(2, c));
    EXPECT_EQ(c, wxColour(180, 90, 0));
    ASSERT_TRUE(CellConfidenceColour(3, c));
    EXPECT_EQ(c, wxColour(0, 0, 0));
    EXPECT_FALSE(CellConfidenceColour(-1, c));
}
