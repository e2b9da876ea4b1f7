// The menu bar, key table and toolbars of every document type, and the main
// frame's toolbar toggles, recent files and menu prompts.
#include <algorithm>
#include <map>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <wx/docview.h>
#include <wx/menu.h>
#include <wx/toolbar.h>

#include "shell/commandids.h"
#include "shell/mainframe.h"
#include "shell/menus.h"
#include "testsupport/guienv.h"

namespace {

// A menu as text: items joined by ", ", "|" for a separator, a submenu as its
// title with its items in brackets.
std::string Dump(const wxMenu& menu)
{
    // Builds the dump in menu order. Separators stay positional, so a moved separator changes the
    // text.
    std::string text;
    for (const wxMenuItem* item : menu.GetMenuItems()) {
        if (!text.empty())
            text += ", ";
        if (item->IsSeparator())
            text += "|";
        else if (item->IsSubMenu())
            text += item->GetItemLabel().utf8_string() + "(" + Dump(*item->GetSubMenu()) + ")";
        else
            text += item->GetItemLabel().utf8_string();
    }
    return text;
}

// One line per popup, its title then its items, each line ending in a newline.
std::string Dump(const wxMenuBar& bar)
{
    std::string text;
    for (size_t i = 0; i < bar.GetMenuCount(); ++i)
        text += bar.GetMenuLabel(i).utf8_string() + ": " + Dump(*bar.GetMenu(i)) + "\n";
    return text;
}

// Each item's id belongs to its text: an own command's text is the one its
// id has in the command table, a framework command's is one of these.
void ExpectIdsMatchTexts(const wxMenu& menu, const char* kind)
{
    // Texts of items whose ids are not in the command table, each with the single id it must
    // carry. A label missing here fails the test.
    static const std::map<std::string, int> framework = {
        {"New", wxID_NEW}, {"&New...\tCtrl+N", wxID_NEW}, {"&Open...\tCtrl+O", wxID_OPEN},
        {"&Close", wxID_CLOSE}, {"&Save\tCtrl+S", wxID_SAVE}, {"Save &As...", wxID_SAVEAS},
        {"&Print...\tCtrl+P", wxID_PRINT}, {"Print Pre&view", wxID_PREVIEW},
        {"P&rint Setup...", wxID_PRINT_SETUP}, {"E&xit", wxID_EXIT}, {"Cu&t\tCtrl+X", wxID_CUT},
        {"&Copy\tCtrl+C", wxID_COPY}, {"&Paste\tCtrl+V", wxID_PASTE}, {"&Toolbar", kIdViewToolbar},
        {"&Status Bar", kIdViewStatusBar}, {"&Cascade", wxID_MDI_WINDOW_CASCADE},
        {"&Tile", wxID_MDI_WINDOW_TILE_HORZ}, {"&Arrange Icons", wxID_MDI_WINDOW_ARRANGE_ICONS},
        {"&Help Topics...", wxID_HELP_CONTENTS}, {"&About Ordavo(TM)...", wxID_ABOUT},
    };
    for (const wxMenuItem* item : menu.GetMenuItems()) {
        if (item->IsSeparator())
            continue;
        if (item->IsSubMenu()) {
            ExpectIdsMatchTexts(*item->GetSubMenu(), kind);
            continue;
        }
        const std::string label = item->GetItemLabel().utf8_string();
        // The command table takes precedence: an id found there must show exactly that table's
        // menu text.
        if (const CommandText* text = FindCommandText(item->GetId())) {
            EXPECT_EQ(label, text->menuText) << kind;
        } else {
            const auto known = framework.find(label);
            ASSERT_NE(known, framework.end()) << kind << ": " << label;
            EXPECT_EQ(item->GetId(), known->second) << kind << ": " << label;
        }
    }
}

// Expected popup texts, built from pieces shared between document types. Any change to an item's
// text, mnemonic, key or order must be made here as well.
const std::string kFile =
    "&File: &New...\tCtrl+N, &Open...\tCtrl+O, &Close, &Save\tCtrl+S, Save &As..., Save All Processed &Forms, "
    "Prin&t All Processed Forms, |, Save All Scanned &Images, Process All Open I&mages, |, &Print...\tCtrl+P, "
    "Pri&nt Forms..., Print Recor&d..., Print Pre&view, P&rint Setup..., |, E&xit\n";
const std::string kFileNoSaveAs =
    "&File: &New...\tCtrl+N, &Open...\tCtrl+O, &Close, &Save\tCtrl+S, Save All Processed &Forms, "
    "Prin&t All Processed Forms, |, Save All Scanned &Images, Process All Open I&mages, |, &Print...\tCtrl+P, "
    "Pri&nt Forms..., Print Recor&d..., Print Pre&view, P&rint Setup..., |, E&xit\n";
const std::string kFileProcess =
    "&File: &New...\tCtrl+N, &Open...\tCtrl+O, &Close, &Save\tCtrl+S, Save &As..., Save All Processed &Forms, "
    "Prin&t All Processed Forms, |, Save All Scanned &Images, Process All Open I&mages, |, &Print...\tCtrl+P, "
    "Pri&nt Forms..., Print Recor&d..., Print Pre&view, P&rint Setup..., Process Form &Image, |, E&xit\n";
const std::string kToggles =
    "&View: &Toolbar, &Form Toolbar, &Html Toolbar, &Database Toolbar, &Status Bar";
const std::string kZoom = ", |, Zoom &In, Zoom &Out, Zoom &All, Zoom &100%";
const std::string kScan =
    "&Scan: &Select Scanner..., &Deselect Scanner, |, Scan &New Image, Calibration &Help...\n";
const std::string kTraining = "&Training: Sta&rt Training, Sto&p Training, &Write Training Sets";
const std::string kCharacterNames = ", Set Character Name(s)...";
const std::string kAnalyze = "&Analyze: Html &Table Report..., Html &Chart...";
const std::string kHtmlPages = ", |, &Home, &Refresh, &Back, &Forward";
const std::string kDatabase = ": &Open Form Database..., |, &Import Data..., &Export Data...";
const std::string kWindow = "&Window: &Cascade, &Tile, &Arrange Icons, Cl&ose All\n";
const std::string kHelp = "&Help: &Help Topics..., |, &Quick Reference Guide, Example &Forms..., "
                          "Example &Images..., |, S&upport..., |, &About Ordavo(TM)...\n";
const std::string kImageEdit =
    "&Edit: &Undo\tCtrl+Z, |, Cu&t\tCtrl+X, &Copy\tCtrl+C, &Paste\tCtrl+V, |, &Application Preferences...\n";
const std::string kImageMenus = kScan + kTraining + "\n" + kAnalyze + kHtmlPages + "\n&Database" + kDatabase +
                                "\n" + kWindow + kHelp;

// With no document the File menu has a plain "New" and an untagged "Database" popup, and it has no
// Window menu.
const std::string kNoDocument =
    "&File: New, &Open...\tCtrl+O, |, Pri&nt Forms..., Print Recor&d..., P&rint Setup..., |, "
    "Save All Processed &Forms, Prin&t All Processed Forms, |, Save All Scanned &Images, "
    "Process All Open I&mages, |, &Dictionary Editor..., |, E&xit\n"
    "&Edit: &Application Preferences...\n" +
    kToggles + "\n" + kScan + kTraining + kCharacterNames + "\n" + kAnalyze + "\nDatabase" + kDatabase + "\n" +
    kHelp;

// The designer's Form popup nests submenus. Dump writes each as its title with its items in
// brackets.
const std::string kDesigner =
    kFile +
    "&Edit: Cu&t\tCtrl+X, &Copy\tCtrl+C, &Paste\tCtrl+V, |, &Undo\tCtrl+Z, &Redo\tCtrl+Y, |, "
    "&Select All\tCtrl+A, &Deselect All, |, &Application Preferences...\n" +
    kToggles + kZoom + "\n" + kScan + kTraining + kCharacterNames + "\n" + kAnalyze + kHtmlPages + "\n" +
    "F&orm: Form &Attributes..., Field Processing Engine Settings..., Form Co&lors..., |, "
    "&Templates(&Add Custom Template..., &Save Custom Template...), |, "
    "&Item(Add &Box..., Add &Line..., Add &Text..., Add Bit&map..., |, Add &Checkbox..., Add Te&xtbox..., "
    "Add &ImageBox..., Add &BarCodeBox..., Create &GroupBox...), |, "
    "&Group(&Group Selected Items, &Ungroup Selected Items, &Duplicate Group), |, "
    "&Edit...\tCtrl+E, &Move..., &Delete, |, "
    "&Values(&Edit Value..., |, &Save Value Set..., &Load Value Set..., &Delete Value Set..., |, "
    "H&ide Selected Values, S&how Selected Values, |, Set Field &Points...), |, "
    "Send To Back, Send To Front, |, S&nap To Grid, S&how Grid, |, Set Image Name..., |, "
    "&Dictionary Editor...\n"
    "&Database" +
    kDatabase + "\n" + kWindow + kHelp;

// Verification windows lack "Save As" and add record navigation to the Database popup.
const std::string kVerification =
    kFileNoSaveAs + "&Edit: &Application Preferences...\n" + kToggles + kZoom + "\n" + kScan + kTraining + "\n" +
    kAnalyze + kHtmlPages + "\n&Database" + kDatabase +
    ", |, &Save Record, &Add Record, &Delete Record, &Cancel Edits, |, &First Record, &Previous Record, "
    "&Next Record, &Last Record, |, &Find Record...\n" +
    kWindow + kHelp;

// Page images use the File menu that adds "Process Form Image". HTML reports below use the plain
// File menu and no zoom items.
const std::string kPageImage = kFileProcess + kImageEdit + kToggles + kZoom + "\n" + kImageMenus;

const std::string kHtml = kFile + kImageEdit + kToggles + "\n" + kImageMenus;

struct KindCase {
    MenuKind kind;
    const char* name;
};
// Every document type, with a name for failure messages; the tests loop over all six.
const KindCase kKinds[] = {
    {MenuKind::NoDocument, "NoDocument"}, {MenuKind::Form, "Form"},
    {MenuKind::FormValidation, "FormValidation"}, {MenuKind::FormImage, "FormImage"},
    {MenuKind::HtmlReport, "HtmlReport"}, {MenuKind::XFormImage, "XFormImage"},
};

using Key = std::tuple<int, int, int>; // flags, key code, command

// Key lists are compared after sorting, so only the set of bindings matters, not their order.
std::vector<Key> Sorted(std::vector<Key> keys)
{
    std::sort(keys.begin(), keys.end());
    return keys;
}

// Reads the key list for a document type as (flags, key code, command) triples.
std::vector<Key> EntriesOf(MenuKind kind)
{
    std::vector<Key> keys;
    for (const wxAcceleratorEntry& e : AcceleratorEntries(kind))
        keys.emplace_back(e.GetFlags(), e.GetKeyCode(), e.GetCommand());
    return Sorted(keys);
}

// Sends an update-UI event through the window's handlers. The command counts as enabled unless a
// handler explicitly disabled it, and as checked only if a handler set it checked.
bool UpdateEnabled(wxWindow& window, int id, bool* checked = nullptr)
{
    wxUpdateUIEvent update(id);
    update.SetEventObject(&window);
    window.ProcessWindowEvent(update);
    if (checked)
        *checked = update.GetSetChecked() && update.GetChecked();
    return !update.GetSetEnabled() || update.GetEnabled();
}

// A view that draws nothing, so a child frame can have a document and view.
class StubView : public wxView {
public:
    void OnDraw(wxDC*) override {}
};

class MainFrameTest : public testing::Test {
protected:
    // The frame becomes the top window so the application treats it as the main window during the
    // test.
    void SetUp() override
    {
        m_frame = new CMainFrame(&m_manager);
        wxTheApp->SetTopWindow(m_frame);
    }
    // Destroy only schedules deletion. The yields let idle processing delete the frames before the
    // next test creates its own.
    void TearDown() override
    {
        m_frame->Destroy();
        wxTheApp->SetTopWindow(nullptr);
        for (int i = 0; i < 3; ++i)
            wxTheApp->Yield(true); // the frames are deleted at idle time
    }

    // Ids of the frame's single toolbar in position order, separators included.
    std::vector<int> ToolIds() const
    {
        std::vector<int> ids;
        wxToolBar* bar = m_frame->GetToolBar();
        for (size_t i = 0; i < bar->GetToolsCount(); ++i)
            ids.push_back(bar->GetToolByPos(static_cast<int>(i))->GetId());
        return ids;
    }

    wxDocManager m_manager;
    CMainFrame* m_frame = nullptr;
};

// Ids of one bar's tools as the menus module lists them, where 0 marks a separator.
std::vector<int> IdsOf(ToolBarKind kind)
{
    std::vector<int> ids;
    for (const ToolText& tool : ToolBarTools(kind))
        ids.push_back(tool.id);
    return ids;
}

} // namespace

// For each type the whole menu bar must match its text, and every item's id must agree with its
// text.
TEST(Menus, EachDocumentTypeHasItsPopupsItemsAndSeparatorsInOrder)
{
    const std::map<MenuKind, std::string> expected = {
        {MenuKind::NoDocument, kNoDocument}, {MenuKind::Form, kDesigner},
        {MenuKind::FormValidation, kVerification}, {MenuKind::XFormImage, kPageImage},
        {MenuKind::FormImage, kPageImage}, {MenuKind::HtmlReport, kHtml},
    };
    for (const KindCase& c : kKinds) {
        std::unique_ptr<wxMenuBar> bar(CreateMenuBar(c.kind));
        EXPECT_EQ(Dump(*bar), expected.at(c.kind)) << c.name;
        for (size_t i = 0; i < bar->GetMenuCount(); ++i)
            ExpectIdsMatchTexts(*bar->GetMenu(i), c.name);
    }
    // The right-button menu is the designer's Form menu item for item.
    std::unique_ptr<wxMenuBar> designer(CreateMenuBar(MenuKind::Form));
    std::unique_ptr<wxMenu> context(CreateFormContextMenu());
    // The right-button menu must be identical to the designer bar's "Form" popup, nested items
    // included.
    EXPECT_EQ(Dump(*context), Dump(*designer->GetMenu(static_cast<size_t>(designer->FindMenu("Form")))));
}

TEST(Menus, CommandTableKeepsTheNumbersTextsAndPromptsOfItsCommands)
{
    // Each case pairs a command's number with its id, its menu text (none when null), its
    // status-bar prompt and its tooltip.
    struct Case { int number; int id; const char* text; const char* prompt; const char* tooltip; };
    const Case cases[] = {
        {4684, cmd::CalibrationHelp, "Calibration &Help...", "Show the calibration help message.",
         "Show Calibration Help"},
        {36879, cmd::FormAttributes, "Form &Attributes...", "Edit form attributes", " Edit Form Attributes"},
        {36974, cmd::SetImageName, "Set Image Name...", "", ""},
        {36990, cmd::BatchProcess, nullptr, "", ""},
        {57643, cmd::StandardUndo, "&Undo\tCtrl+Z", "Undo the last action", "Undo"},
        {59648, cmd::FirstRecord, "&First Record", "Move to first record", "First Record"},
        {59651, cmd::PrevRecord, "&Previous Record", "Move to previous record", "Previous Record"},
        {59650, cmd::NextRecord, "&Next Record", "Move to next record", "Next Record"},
        {59649, cmd::LastRecord, "&Last Record", "Move to final record", "Last Record"},
    };
    for (const Case& c : cases) {
        // The number-to-id rule: numbers below 0x8000 stay as they are, numbers from 57344 up lose
        // 0x8000, and the rest lose 0x4000. For example 4684 stays 4684, 36879 becomes 20495 and
        // 57643 becomes 24875.
        EXPECT_EQ(c.id, c.number < 0x8000 ? c.number : c.number - (c.number >= 57344 ? 0x8000 : 0x4000));
        const CommandText* text = FindCommandText(c.id);
        // BatchProcess has no menu text but still answers an empty prompt and tooltip.
        EXPECT_EQ(text != nullptr, c.text != nullptr) << c.number;
        if (text) {
            EXPECT_EQ(text->menuText, c.text);
        }
        EXPECT_EQ(PromptOf(c.id), c.prompt) << c.number;
        EXPECT_EQ(TooltipOf(c.id), c.tooltip) << c.number;
    }
}

TEST(Menus, EachDocumentTypeHasItsKeys)
{
    // Key groups shared by several document types, combined per type below.
    const std::vector<Key> help = {{wxACCEL_NORMAL, WXK_F1, wxID_HELP}, {wxACCEL_SHIFT, WXK_F1, wxID_CONTEXT_HELP}};
    const std::vector<Key> clipboard = {
        {wxACCEL_CTRL, 'C', wxID_COPY}, {wxACCEL_CTRL, WXK_INSERT, wxID_COPY},  {wxACCEL_CTRL, 'X', wxID_CUT},
        {wxACCEL_SHIFT, WXK_DELETE, wxID_CUT}, {wxACCEL_CTRL, 'V', wxID_PASTE}, {wxACCEL_SHIFT, WXK_INSERT, wxID_PASTE},
        {wxACCEL_CTRL, 'O', wxID_OPEN}, {wxACCEL_CTRL, 'P', wxID_PRINT}, {wxACCEL_CTRL, 'S', wxID_SAVE},
    };
    const std::vector<Key> scrolling = {
        {wxACCEL_NORMAL, WXK_PAGEUP, cmd::PageUp}, {wxACCEL_NORMAL, WXK_PAGEDOWN, cmd::PageDown},
        {wxACCEL_CTRL, WXK_HOME, cmd::Top}, {wxACCEL_CTRL, WXK_END, cmd::End},
    };
    // Concatenates groups and sorts, matching the order EntriesOf returns.
    const auto join = [](std::initializer_list<std::vector<Key>> parts) {
        std::vector<Key> all;
        for (const auto& part : parts)
            all.insert(all.end(), part.begin(), part.end());
        return Sorted(all);
    };
    // With no document, Ctrl+Z and Alt+Backspace run the standard undo; the designer maps the same
    // keys to its own undo.
    const std::vector<Key> main = join({clipboard, help,
                                        {{wxACCEL_CTRL, 'Z', cmd::StandardUndo}, {wxACCEL_ALT, WXK_BACK, cmd::StandardUndo}}});
    const std::vector<Key> designer = join({clipboard, help, scrolling,
                                            {{wxACCEL_NORMAL, WXK_DELETE, cmd::DeleteObject},
                                             {wxACCEL_CTRL, 'E', cmd::EditObject},
                                             {wxACCEL_CTRL, 'Z', cmd::Undo},
                                             {wxACCEL_ALT, WXK_BACK, cmd::Undo},
                                             {wxACCEL_CTRL, 'Y', cmd::Redo},
                                             {wxACCEL_CTRL, 'A', cmd::SelectAll}}});
    const std::vector<Key> record = join({help, scrolling, {{wxACCEL_CTRL, 'S', wxID_SAVE}}});
    const std::map<MenuKind, std::vector<Key>> expected = {
        {MenuKind::NoDocument, main}, {MenuKind::Form, designer}, {MenuKind::FormValidation, record},
        {MenuKind::XFormImage, record}, {MenuKind::FormImage, record}, {MenuKind::HtmlReport, {}},
    };
    for (const KindCase& c : kKinds) {
        EXPECT_EQ(EntriesOf(c.kind), expected.at(c.kind)) << c.name;
        const wxAcceleratorTable table = CreateAccelerators(c.kind);
        // An empty key list yields an invalid table, so its IsOk tracks whether the type has keys.
        EXPECT_EQ(table.IsOk(), !expected.at(c.kind).empty()) << c.name;
        // The table the window gets answers every key of the list.
        for (const auto& [flags, code, command] : expected.at(c.kind)) {
            // Builds the key press each binding expects, with its modifier flags, and checks the
            // table maps it to the bound command.
            wxKeyEvent key(wxEVT_KEY_DOWN);
            key.m_keyCode = code;
            key.SetControlDown((flags & wxACCEL_CTRL) != 0);
            key.SetShiftDown((flags & wxACCEL_SHIFT) != 0);
            key.SetAltDown((flags & wxACCEL_ALT) != 0);
            EXPECT_EQ(table.GetCommand(key), command) << c.name << " key " << code;
        }
    }
}

TEST_F(MainFrameTest, FourToolbarsShowTheirButtonsInOrderAndTheirTogglesShowHideAndCheck)
{
    // Button order of the four bars. Each 0 is a separator.
    EXPECT_EQ(IdsOf(ToolBarKind::Standard),
              (std::vector<int>{wxID_NEW, wxID_OPEN, wxID_SAVE, 0, wxID_CUT, wxID_COPY, wxID_PASTE, 0, wxID_PRINT, 0,
                                cmd::ZoomOut, cmd::ZoomAll, cmd::Zoom100, cmd::ZoomIn, 0, cmd::ScanNewImage,
                                cmd::ProcessFormImage, 0, wxID_ABOUT, wxID_CONTEXT_HELP}));
    EXPECT_EQ(IdsOf(ToolBarKind::Database),
              (std::vector<int>{cmd::OpenFormDatabase, 0, cmd::SaveRecord, cmd::AddRecord, cmd::DeleteRecord,
                                cmd::CancelEdits, 0, cmd::FirstRecord, cmd::PrevRecord, cmd::NextRecord,
                                cmd::LastRecord, 0, cmd::FindRecord}));
    EXPECT_EQ(IdsOf(ToolBarKind::Form),
              (std::vector<int>{cmd::FormAttributes, 0, cmd::AddTextbox, cmd::AddCheckbox, cmd::AddImageBox,
                                cmd::AddBarCodeBox, 0, cmd::AddText, cmd::AddBox, cmd::AddLine, cmd::AddBitmap,
                                cmd::CreateGroupBox, 0, cmd::SnapToGrid, cmd::ShowGrid}));
    EXPECT_EQ(IdsOf(ToolBarKind::Html),
              (std::vector<int>{cmd::HtmlHome, cmd::HtmlRefresh, cmd::HtmlBack, cmd::HtmlForward}));

    // All four show at first, side by side: standard, Form, Html, Database.
    const auto concat = [](std::initializer_list<ToolBarKind> kinds) {
        std::vector<int> ids;
        for (ToolBarKind kind : kinds) {
            if (!ids.empty())
                ids.push_back(0);
            const std::vector<int> some = IdsOf(kind);
            ids.insert(ids.end(), some.begin(), some.end());
        }
        for (int& id : ids)
            id = id == 0 ? wxID_SEPARATOR : id;
        return ids;
    };
    EXPECT_EQ(ToolIds(),
              concat({ToolBarKind::Standard, ToolBarKind::Form, ToolBarKind::Html, ToolBarKind::Database}));

    // Each bar's menu toggle, the bar it controls and the frame's query for that bar.
    struct Toggle { int id; ToolBarKind kind; bool (CMainFrame::*visible)() const; };
    const Toggle toggles[] = {
        {kIdViewToolbar, ToolBarKind::Standard, &CMainFrame::IsToolBarVisible},
        {cmd::DatabaseToolbar, ToolBarKind::Database, &CMainFrame::IsDatabaseBarVisible},
        {cmd::FormToolbar, ToolBarKind::Form, &CMainFrame::IsFormBarVisible},
        {cmd::HtmlToolbar, ToolBarKind::Html, &CMainFrame::IsHtmlBarVisible},
    };
    // Each bar starts shown, with its toggle enabled and checked. One toggle command hides it,
    // unchecks it and removes its last button. Hiding is cumulative, so after the loop every bar
    // is hidden.
    for (const Toggle& t : toggles) {
        bool checked = false;
        EXPECT_TRUE(UpdateEnabled(*m_frame, t.id, &checked));
        EXPECT_TRUE(checked);
        EXPECT_TRUE((m_frame->*t.visible)());
        wxCommandEvent toggle(wxEVT_MENU, t.id);
        m_frame->ProcessWindowEvent(toggle);
        EXPECT_FALSE((m_frame->*t.visible)()) << t.id;
        EXPECT_TRUE(UpdateEnabled(*m_frame, t.id, &checked));
        EXPECT_FALSE(checked) << t.id;
        EXPECT_EQ(m_frame->GetToolBar()->FindById(IdsOf(t.kind).back()), nullptr) << t.id;
    }
    // With every bar hidden the toolbar goes; a bar shown again comes back alone.
    EXPECT_FALSE(m_frame->GetToolBar()->IsShown());
    // Re-showing Html brings the toolbar back with only the Html buttons.
    wxCommandEvent html(wxEVT_MENU, cmd::HtmlToolbar);
    m_frame->ProcessWindowEvent(html);
    EXPECT_TRUE(m_frame->IsHtmlBarVisible());
    EXPECT_TRUE(m_frame->GetToolBar()->IsShown());
    EXPECT_EQ(ToolIds(), concat({ToolBarKind::Html}));
    // Standard is shown after Html yet comes first, so bar order is fixed, not the order in which
    // bars were shown.
    m_frame->ShowBar(ToolBarKind::Standard, true);
    EXPECT_EQ(ToolIds(), concat({ToolBarKind::Standard, ToolBarKind::Html}));
}

TEST_F(MainFrameTest, EveryToolIsNamedByItsCommandsMenuTextForTheOverflowMenu)
{
    // Buttons that do not fit the window's width go to the toolkit's overflow
    // menu, which shows a tool's label and nothing else.
    wxToolBar* bar = m_frame->GetToolBar();
    // Every non-separator tool of every bar must be present on the shared toolbar, with a label
    // free of '&' and tab.
    for (int k = 0; k < kToolBarCount; ++k) {
        for (const ToolText& tool : ToolBarTools(static_cast<ToolBarKind>(k))) {
            if (tool.id == 0)
                continue;
            const wxToolBarToolBase* shown = bar->FindById(tool.id);
            ASSERT_NE(shown, nullptr) << tool.id;
            const std::string label = shown->GetLabel().utf8_string();
            EXPECT_FALSE(label.empty()) << tool.id;
            EXPECT_EQ(label.find_first_of("&\t"), std::string::npos) << label;
        }
    }
    // The menu text without its mnemonic and key; a framework command's tooltip.
    const std::pair<int, const char*> cases[] = {
        {cmd::AddBarCodeBox, "Add BarCodeBox..."}, {cmd::AddBitmap, "Add Bitmap..."},
        {cmd::Zoom100, "Zoom 100%"},               {cmd::FindRecord, "Find Record..."},
        {cmd::PrevRecord, "Previous Record"},      {cmd::HtmlBack, "Back"},
        {cmd::SnapToGrid, "Snap To Grid"},         {wxID_NEW, "New"},
        {wxID_CONTEXT_HELP, "Help"},
    };
    // Expected labels: menu text without mnemonic, ellipsis kept, key removed. Framework commands
    // use their tooltip text instead.
    for (const auto& [id, text] : cases)
        EXPECT_EQ(bar->FindById(id)->GetLabel(), text) << id;
    // Still pictures only on the buttons themselves.
    EXPECT_FALSE(bar->HasFlag(wxTB_TEXT));
}

TEST_F(MainFrameTest, RecentFilesShowTheirWholePathAndAnUnchangedListLeavesTheItems)
{
    wxFileHistory* history = m_manager.GetFileHistory();
    ASSERT_NE(history, nullptr);
    // Names with '&' and a tab check that the entries keep them literally. The second file added
    // becomes wxID_FILE1.
    history->AddFileToHistory("/forms/a&b.crf");
    history->AddFileToHistory("/forms/tab\there.crf"); // newest: the first entry
    m_frame->RefreshRecentFiles();
    wxMenu* file = nullptr;
    ASSERT_NE(m_frame->GetMenuBar()->FindItem(wxID_FILE1, &file), nullptr);
    const wxMenuItem* first = file->FindItem(wxID_FILE1);
    const wxMenuItem* second = file->FindItem(wxID_FILE2);
    // The second refresh, with an unchanged history, must keep the same item objects.
    m_frame->RefreshRecentFiles();
    // A tab is no key, and '&' no mnemonic: the entry names the whole file.
    EXPECT_EQ(file->FindItem(wxID_FILE1), first);
    EXPECT_EQ(file->FindItem(wxID_FILE2), second);
    // The tab appears as a space and the '&' stays visible.
    EXPECT_EQ(file->GetLabelText(wxID_FILE1).utf8_string(), "1 /forms/tab here.crf");
    EXPECT_EQ(file->GetLabelText(wxID_FILE2).utf8_string(), "2 /forms/a&b.crf");
}

TEST_F(MainFrameTest, DocumentWindowsGetTheirTypesMenusAndUndoOfPagesAndReportsStaysDisabled)
{
    // With no document the frame's standard undo is disabled, while its key table is valid.
    EXPECT_FALSE(UpdateEnabled(*m_frame, cmd::StandardUndo));
    EXPECT_TRUE(m_frame->GetAcceleratorTable()->IsOk());
    for (const KindCase& c : kKinds) {
        if (c.kind == MenuKind::NoDocument)
            continue;
        auto* doc = new wxDocument;
        auto* view = new StubView;
        view->SetDocument(doc);
        // Each child frame takes the menu bar and keys of its type. Only HTML reports get an
        // invalid key table.
        auto* child = new CChildFrame(doc, view, m_frame, wxID_ANY, c.name);
        child->UseMenus(c.kind);
        std::unique_ptr<wxMenuBar> expected(CreateMenuBar(c.kind));
        EXPECT_EQ(Dump(*child->GetMenuBar()), Dump(*expected)) << c.name;
        EXPECT_EQ(child->GetAcceleratorTable()->IsOk(), c.kind != MenuKind::HtmlReport) << c.name;
        if (child->GetMenuBar()->FindItem(cmd::StandardUndo)) {
            EXPECT_FALSE(UpdateEnabled(*child, cmd::StandardUndo)) << c.name;
        }
        // The document windows are pages of one notebook: nothing to cascade,
        // tile or arrange.
        for (int id : {int(wxID_MDI_WINDOW_CASCADE), int(wxID_MDI_WINDOW_TILE_HORZ),
                       int(wxID_MDI_WINDOW_ARRANGE_ICONS)}) {
            // The window-arrangement items are present but must stay disabled.
            EXPECT_NE(child->GetMenuBar()->FindItem(id), nullptr) << c.name << " " << id;
            EXPECT_FALSE(UpdateEnabled(*child, id)) << c.name << " " << id;
        }
        // Deleting the view closes the child frame, and the document is deleted with its last
        // view.
        delete view; // closes its window, and the document goes with its last view
    }
}

TEST_F(MainFrameTest, AHighlightedMenuCommandShowsItsPromptInTheMessagePaneUntilTheMenuCloses)
{
    wxStatusBar* status = m_frame->GetStatusBar();
    ASSERT_NE(status, nullptr);
    const int panes = status->GetFieldsCount();
    // What the toolkit sends to the window that owns the menu bar as the user
    // opens a menu, goes down to a command and leaves the menu.
    const auto send = [](wxFrame& frame, wxEventType type, int id) {
        // Finds the popup that holds the command, since the menu events carry the menu they come
        // from.
        wxMenu* menu = nullptr;
        ASSERT_NE(frame.GetMenuBar()->FindItem(id, &menu), nullptr) << id;
        // Only the highlight event carries the command id; the open and close events carry 0.
        wxMenuEvent event(type, type == wxEVT_MENU_HIGHLIGHT ? id : 0, menu);
        event.SetEventObject(menu);
        frame.HandleWindowEvent(event);
    };
    struct Case { MenuKind kind; int id; const char* prompt; };
    const Case cases[] = {
        {MenuKind::NoDocument, cmd::PrintForms, "Print standard and custom forms"},
        {MenuKind::FormValidation, cmd::SaveRecord, "Save record"},
        {MenuKind::FormValidation, cmd::LastRecord, "Move to final record"},
        {MenuKind::Form, cmd::AddTextbox, "Add form textbox recognition item"},
        {MenuKind::XFormImage, cmd::ZoomIn, "Zoom view in"},
    };
    // Snapshot of every status pane's text, in pane order.
    const auto shown = [&] {
        std::vector<std::string> texts;
        for (int pane = 0; pane < panes; ++pane)
            texts.push_back(status->GetStatusText(pane).utf8_string());
        return texts;
    };
    for (const Case& c : cases) {
        // Fills each pane with distinct text so that any write outside the message pane is caught.
        for (int pane = 0; pane < panes; ++pane)
            status->SetStatusText(wxString::Format("pane %d", pane), pane);
        const std::vector<std::string> before = shown();
        wxFrame* owner = m_frame;
        StubView* view = nullptr;
        // Document types get a child frame that owns the menu bar; the no-document case uses the
        // main frame itself.
        if (c.kind != MenuKind::NoDocument) {
            auto* doc = new wxDocument;
            view = new StubView;
            view->SetDocument(doc);
            auto* child = new CChildFrame(doc, view, m_frame, wxID_ANY, "child");
            child->UseMenus(c.kind);
            owner = child;
        }
        send(*owner, wxEVT_MENU_OPEN, c.id);
        send(*owner, wxEVT_MENU_HIGHLIGHT, c.id);
        // Only the message pane takes the prompt; the snap, cursor, record
        // and key panes keep what the views put there.
        std::vector<std::string> expected = before;
        // Only pane 0, the message pane, is expected to change.
        expected[0] = c.prompt;
        EXPECT_EQ(shown(), expected) << c.id;
        // Leaving the menu brings back the message shown before it opened.
        send(*owner, wxEVT_MENU_CLOSE, c.id);
        EXPECT_EQ(shown(), before) << c.id;
        delete view; // closes its window, and the document goes with its last view
    }
}
