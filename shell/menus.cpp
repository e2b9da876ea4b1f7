/*
 * Builds the program's menus, key tables and toolbar button lists from one constant table of
 * command texts. kCommands pairs each command id with its menu label and a prompt string;
 * FindCommandText searches that table, and PromptOf and TooltipOf split the prompt at its newline
 * into the status-bar prompt and the tooltip. The menu builders in the anonymous namespace add the
 * program's own commands through AppendOwn, which takes each label and prompt from the table,
 * while framework commands get literal labels. CreateMenuBar puts the builders together according
 * to the MenuKind, AcceleratorEntries assembles a key table from shared groups, and ToolBarTools
 * returns a static button array for each toolbar. No state is kept between calls, so every Create
 * call returns a fresh object.
 */
#include "shell/menus.h"

#include <initializer_list>
#include <span>

#include <wx/menu.h>

#include "shell/commandids.h"

namespace {

// In each label, '&' marks the underlined mnemonic letter and the text after a tab is the shortcut
// shown at the right, so "&Edit...\tCtrl+E" reads "Edit..." with E underlined and Ctrl+E beside
// it. The prompt holds the status-bar text, then a newline, then the tooltip. Entries may appear
// in any order, because lookup scans the whole table and takes the first entry whose id matches.
constexpr CommandText kCommands[] = {
    {cmd::CalibrationHelp, "Calibration &Help...", "Show the calibration help message.\nShow Calibration Help"},
    {cmd::QuickReferenceGuide, "&Quick Reference Guide", "Show the HTML &Quick Reference Guide\nShow HTML &Quick Reference Guide"},
    {cmd::AddImageBox, "Add &ImageBox...", "Add form image box item\nAdd Image Box Item"},
    {cmd::AddBox, "Add &Box...", "Add form box item\nAdd Box Item"},
    {cmd::AddLine, "Add &Line...", "Add form line item\nAdd Line Item"},
    {cmd::AddText, "Add &Text...", "Add form text item\nAdd Text Item"},
    {cmd::AddBitmap, "Add Bit&map...", "Add form bitmap item\nAdd Bitmap Item"},
    {cmd::SetFieldPoints, "Set Field &Points...", "Set point value for field item\nSet Points"},
    {cmd::AddBarCodeBox, "Add &BarCodeBox...", "Add form barcode box item\nAdd BarCode Box Item"},
    {cmd::EditObject, "&Edit...\tCtrl+E", "Edit Object\nEdit Object"},
    {cmd::MoveObject, "&Move...", "Move Object\nMove Object"},
    {cmd::DeleteObject, "&Delete", "Delete Object\nDelete Object"},
    {cmd::SendToBack, "Send To Back", "Send Object To Back\nSend To Back"},
    {cmd::SendToFront, "Send To Front", "Send Object To Front\nSend To Front"},
    {cmd::AddCheckbox, "Add &Checkbox...", "Add form checkbox recognition item\nAdd Checkbox Recognition Item"},
    {cmd::AddTextbox, "Add Te&xtbox...", "Add form textbox recognition item\nAdd Textbox Recognition Item"},
    {cmd::FormAttributes, "Form &Attributes...", "Edit form attributes\n Edit Form Attributes"},
    {cmd::EditValue, "&Edit Value...", "Edit Defualt Object Value\nEdit Defualt Value"},
    {cmd::HideSelectedValues, "H&ide Selected Values", "Hide All Object Values\nHide All Values"},
    {cmd::ShowSelectedValues, "S&how Selected Values", "Show All Object Values\nShow All Values"},
    {cmd::AddCustomTemplate, "&Add Custom Template...", ""},
    {cmd::SaveCustomTemplate, "&Save Custom Template...", ""},
    {cmd::CreateGroupBox, "Create &GroupBox...", "Create a group box and title around the selected items\nCreate GroupBox"},
    {cmd::FormColors, "Form Co&lors...", "Edit form dropout and registration mark colors\nEdit Form Colors"},
    {cmd::SaveValueSet, "&Save Value Set...", "Save current values as a value set\nSave Value Set"},
    {cmd::LoadValueSet, "&Load Value Set...", "Load existing value set\nLoad Value Set"},
    {cmd::DeleteValueSet, "&Delete Value Set...", "Delete existing value set\nDelete Value Set"},
    {cmd::AddRecord, "&Add Record", "Add a new record\nAdd New Record"},
    {cmd::CancelEdits, "&Cancel Edits", "Cancel add/edit of record\nCancel Add/Edit"},
    {cmd::DeleteRecord, "&Delete Record", "Delete record from database\nDelete Record"},
    {cmd::FindRecord, "&Find Record...", "Search for a record in the database\nFind Record"},
    {cmd::OpenFormDatabase, "&Open Form Database...", "Open form database\nOpen Form Database"},
    {cmd::SaveRecord, "&Save Record", "Save record\nSave Record"},
    {cmd::ProcessAllOpenImages, "Process All Open I&mages", "Process all open images.\nProcess All Open Images"},
    {cmd::ProcessFormImage, "Process Form &Image", "Process image performing character recognition.\nProcess Image"},
    {cmd::SaveAllProcessedForms, "Save All Processed &Forms", "Save all processed forms to database.\nSave All Processed Forms"},
    {cmd::SaveAllScannedImages, "Save All Scanned &Images", "Save all scanned images to disk.\nSave All Scanned Images"},
    {cmd::SelectScanner, "&Select Scanner...", "Select a scanner.\nSelect Scanner"},
    {cmd::DeselectScanner, "&Deselect Scanner", "Deselect a scanner.\nDeselect Scanner"},
    {cmd::PrintAllProcessedForms, "Prin&t All Processed Forms", "Print all open validation forms.\nPrint All Validation Forms"},
    {cmd::ScanNewImage, "Scan &New Image", "Scan in new image for text recognition.\nScan New Image"},
    {cmd::DatabaseToolbar, "&Database Toolbar", "Show or hide the database toolbar\nToggle Database ToolBar"},
    {cmd::FormToolbar, "&Form Toolbar", "Show or hide the form toolbar\nToggle Form ToolBar"},
    {cmd::HtmlToolbar, "&Html Toolbar", "Show or hide the Html toolbar\nToggle Html ToolBar"},
    {cmd::PrintForms, "Pri&nt Forms...", "Print standard and custom forms\nPrint Forms"},
    {cmd::HtmlTableReport, "Html &Table Report...", "Html text report\nHtml Text Report"},
    {cmd::HtmlChart, "Html &Chart...", "Html chart\nHtml Chart"},
    {cmd::ShowGrid, "S&how Grid", "Show grid lines\nShow Grid Lines"},
    {cmd::SnapToGrid, "S&nap To Grid", "Snap to grid point\nSnap To Grid"},
    {cmd::Undo, "&Undo\tCtrl+Z", "Undo last action\nUndo the Last Action"},
    {cmd::Redo, "&Redo\tCtrl+Y", "Redo last action\nRedo the Last Action"},
    {cmd::GroupSelectedItems, "&Group Selected Items", "Group Selected Objects as Database Group\nGroup Selected Objects"},
    {cmd::UngroupSelectedItems, "&Ungroup Selected Items", "Ungroup Selected Objects\nUngroup Selected Objects"},
    {cmd::DuplicateGroup, "&Duplicate Group", "Duplicate Group Object\nDuplicate Group Object"},
    {cmd::CloseAll, "Cl&ose All", "Close All Windows\nClose All Windows"},
    {cmd::DictionaryEditor, "&Dictionary Editor...", "Dictionary Editor\nDictionary Editor"},
    {cmd::HtmlBack, "&Back", "Move Backward One Page\nBack"},
    {cmd::HtmlForward, "&Forward", "Move Forward One Page\nForward"},
    {cmd::HtmlRefresh, "&Refresh", "Refresh Page\nRefresh Page"},
    {cmd::HtmlHome, "&Home", "Go To Home Page\nHome Page"},
    {cmd::ZoomIn, "Zoom &In", "Zoom view in\nZoom View In"},
    {cmd::ZoomOut, "Zoom &Out", "Zoom view out\nZoom View Out"},
    {cmd::ZoomAll, "Zoom &All", "Zoom view to fit\nZoom To Fit"},
    {cmd::SelectAll, "&Select All\tCtrl+A", "Select All Objects\nSelect All"},
    {cmd::DeselectAll, "&Deselect All", "DeSelect All Objects\nDeSelect All"},
    {cmd::Zoom100, "Zoom &100%", "Zoom view to 100%\nZoom To 100%"},
    {cmd::StartTraining, "Sta&rt Training", "Start capturing training information\nStart Training"},
    {cmd::StopTraining, "Sto&p Training", "Stop capturing training information\nStop Training"},
    {cmd::WriteTrainingSets, "&Write Training Sets", "Write training information\nWrite Training Information"},
    {cmd::ExampleForms, "Example &Forms...", "Open example form\nOpen Example Form"},
    {cmd::ExampleImages, "Example &Images...", "Open example form image for processing\nOpen Example Image"},
    {cmd::Support, "S&upport...", "Online Support Request\nOnline Support Request"},
    {cmd::ApplicationPreferences, "&Application Preferences...", "Edit application preferences.\nApplication Preferences"},
    {cmd::SetImageName, "Set Image Name...", ""},
    {cmd::EngineSettings, "Field Processing Engine Settings...", ""},
    {cmd::PrintRecord, "Print Recor&d...", "Print form database records\nPrint Records"},
    {cmd::ExportData, "&Export Data...", ""},
    {cmd::ImportData, "&Import Data...", ""},
    {cmd::SetCharacterNames, "Set Character Name(s)...", ""},
    // Framework commands whose texts the program gives.
    {cmd::FirstRecord, "&First Record", "Move to first record\nFirst Record"},
    {cmd::PrevRecord, "&Previous Record", "Move to previous record\nPrevious Record"},
    {cmd::NextRecord, "&Next Record", "Move to next record\nNext Record"},
    {cmd::LastRecord, "&Last Record", "Move to final record\nLast Record"},
    {cmd::StandardUndo, "&Undo\tCtrl+Z", "Undo the last action\nUndo"},
};


// A string_view need not end in a null character, so the pointer and length are passed together
// and the bytes are decoded as UTF-8.
wxString FromView(std::string_view text)
{
    return wxString::FromUTF8(text.data(), text.size());
}

// Looks the id up in the command table and appends its label, with the status-bar half of its
// prompt as the item's help string. The kind parameter lets a caller add a check item, as the View
// toggles and Snap To Grid are.
void AppendOwn(wxMenu* menu, int id, wxItemKind kind = wxITEM_NORMAL)
{
    const CommandText* text = FindCommandText(id);
    menu->Append(id, FromView(text->menuText), FromView(PromptOf(id)), kind);
}

// A zero in an id list stands for a separator, as a zero id does in ToolText.
constexpr int kSeparator = 0;

// Commands of the command table, in order; kSeparator between groups.
void AppendOwn(wxMenu* menu, std::initializer_list<int> ids)
{
    // Items are appended in list order, so a list that begins or ends with kSeparator puts the
    // separator at that end of the group.
    for (int id : ids) {
        if (id == kSeparator)
            menu->AppendSeparator();
        else
            AppendOwn(menu, id);
    }
}

// Both page-image kinds get the same menus; this test gives their File menu its Process Form Image
// item.
bool IsPageImage(MenuKind kind)
{
    return kind == MenuKind::XFormImage || kind == MenuKind::FormImage;
}

// The main frame's own File menu (NoDocument) has New with no shortcut and no Close, Save or
// Print. A document window gets the full set, except that FormValidation has no Save As. Every
// variant ends with a separator followed by Exit.
wxMenu* FileMenu(MenuKind kind)
{
    auto* m = new wxMenu;
    if (kind == MenuKind::NoDocument) {
        m->Append(wxID_NEW, "New");
        m->Append(wxID_OPEN, "&Open...\tCtrl+O");
        AppendOwn(m, {kSeparator, cmd::PrintForms, cmd::PrintRecord});
        m->Append(wxID_PRINT_SETUP, "P&rint Setup...");
        AppendOwn(m, {kSeparator, cmd::SaveAllProcessedForms, cmd::PrintAllProcessedForms, kSeparator,
                      cmd::SaveAllScannedImages, cmd::ProcessAllOpenImages, kSeparator, cmd::DictionaryEditor});
    } else {
        m->Append(wxID_NEW, "&New...\tCtrl+N");
        m->Append(wxID_OPEN, "&Open...\tCtrl+O");
        m->Append(wxID_CLOSE, "&Close");
        m->Append(wxID_SAVE, "&Save\tCtrl+S");
        if (kind != MenuKind::FormValidation)
            m->Append(wxID_SAVEAS, "Save &As...");
        AppendOwn(m, {cmd::SaveAllProcessedForms, cmd::PrintAllProcessedForms, kSeparator, cmd::SaveAllScannedImages,
                      cmd::ProcessAllOpenImages, kSeparator});
        m->Append(wxID_PRINT, "&Print...\tCtrl+P");
        AppendOwn(m, {cmd::PrintForms, cmd::PrintRecord});
        m->Append(wxID_PREVIEW, "Print Pre&view");
        m->Append(wxID_PRINT_SETUP, "P&rint Setup...");
        if (IsPageImage(kind))
            AppendOwn(m, cmd::ProcessFormImage);
    }
    m->AppendSeparator(); // the recent files go between this separator and Exit
    m->Append(wxID_EXIT, "E&xit");
    return m;
}

void AppendClipboard(wxMenu* m)
{
    m->Append(wxID_CUT, "Cu&t\tCtrl+X");
    m->Append(wxID_COPY, "&Copy\tCtrl+C");
    m->Append(wxID_PASTE, "&Paste\tCtrl+V");
}

// The designer (Form) uses the program's own Undo and Redo plus the selection commands. The
// page-image kinds and HtmlReport use StandardUndo above the clipboard items. NoDocument and
// FormValidation add nothing before the last item.
wxMenu* EditMenu(MenuKind kind)
{
    auto* m = new wxMenu;
    switch (kind) {
    case MenuKind::Form:
        AppendClipboard(m);
        AppendOwn(m, {kSeparator, cmd::Undo, cmd::Redo, kSeparator, cmd::SelectAll, cmd::DeselectAll, kSeparator});
        break;
    case MenuKind::XFormImage:
    case MenuKind::FormImage:
    case MenuKind::HtmlReport:
        AppendOwn(m, {cmd::StandardUndo, kSeparator});
        AppendClipboard(m);
        m->AppendSeparator();
        break;
    case MenuKind::NoDocument:
    case MenuKind::FormValidation:
        break;
    }
    // Every Edit menu, whatever its kind, ends with Application Preferences; for NoDocument and
    // FormValidation it is the menu's only item.
    AppendOwn(m, cmd::ApplicationPreferences);
    return m;
}

wxMenu* ViewMenu(bool zoom)
{
    auto* m = new wxMenu;
    // The toolbar and status-bar toggles are not in the command table, so they get literal labels
    // and no prompt. Their ids are the ones the frame handles itself.
    m->AppendCheckItem(kIdViewToolbar, "&Toolbar");
    for (int id : {cmd::FormToolbar, cmd::HtmlToolbar, cmd::DatabaseToolbar})
        AppendOwn(m, id, wxITEM_CHECK);
    m->AppendCheckItem(kIdViewStatusBar, "&Status Bar");
    // The zoom group appears only when the caller asks for it; CreateMenuBar asks for it for every
    // document kind except HtmlReport.
    if (zoom)
        AppendOwn(m, {kSeparator, cmd::ZoomIn, cmd::ZoomOut, cmd::ZoomAll, cmd::Zoom100});
    return m;
}

wxMenu* ScanMenu()
{
    auto* m = new wxMenu;
    AppendOwn(m, {cmd::SelectScanner, cmd::DeselectScanner, kSeparator, cmd::ScanNewImage, cmd::CalibrationHelp});
    return m;
}

// Set Character Name(s) is added only when characterNames is true; CreateMenuBar passes true for
// NoDocument and Form.
wxMenu* TrainingMenu(bool characterNames)
{
    auto* m = new wxMenu;
    AppendOwn(m, {cmd::StartTraining, cmd::StopTraining, cmd::WriteTrainingSets});
    if (characterNames)
        AppendOwn(m, cmd::SetCharacterNames);
    return m;
}

// The HTML navigation commands (Home, Refresh, Back, Forward) follow the report commands only when
// htmlCommands is true, which CreateMenuBar passes for every document window.
wxMenu* AnalyzeMenu(bool htmlCommands)
{
    auto* m = new wxMenu;
    AppendOwn(m, {cmd::HtmlTableReport, cmd::HtmlChart});
    if (htmlCommands)
        AppendOwn(m, {kSeparator, cmd::HtmlHome, cmd::HtmlRefresh, cmd::HtmlBack, cmd::HtmlForward});
    return m;
}

// The record commands and record moves are added only when records is true, which CreateMenuBar
// passes for FormValidation alone; other kinds get just Open and the import and export commands.
wxMenu* DatabaseMenu(bool records)
{
    auto* m = new wxMenu;
    AppendOwn(m, {cmd::OpenFormDatabase, kSeparator, cmd::ImportData, cmd::ExportData});
    if (records)
        AppendOwn(m, {kSeparator, cmd::SaveRecord, cmd::AddRecord, cmd::DeleteRecord, cmd::CancelEdits, kSeparator,
                      cmd::FirstRecord, cmd::PrevRecord, cmd::NextRecord, cmd::LastRecord, kSeparator,
                      cmd::FindRecord});
    return m;
}

// The designer's Form menu, which is also its right-button menu.
wxMenu* FormMenu()
{
    // Each call builds a new submenu from an id list. AppendSubMenu hands that submenu to the
    // parent menu, which then owns it.
    const auto submenu = [](std::initializer_list<int> ids) {
        auto* sub = new wxMenu;
        AppendOwn(sub, ids);
        return sub;
    };
    auto* m = new wxMenu;
    AppendOwn(m, {cmd::FormAttributes, cmd::EngineSettings, cmd::FormColors, kSeparator});
    m->AppendSubMenu(submenu({cmd::AddCustomTemplate, cmd::SaveCustomTemplate}), "&Templates");
    m->AppendSeparator();
    m->AppendSubMenu(submenu({cmd::AddBox, cmd::AddLine, cmd::AddText, cmd::AddBitmap, kSeparator, cmd::AddCheckbox,
                              cmd::AddTextbox, cmd::AddImageBox, cmd::AddBarCodeBox, cmd::CreateGroupBox}),
                     "&Item");
    m->AppendSeparator();
    m->AppendSubMenu(submenu({cmd::GroupSelectedItems, cmd::UngroupSelectedItems, cmd::DuplicateGroup}), "&Group");
    AppendOwn(m, {kSeparator, cmd::EditObject, cmd::MoveObject, cmd::DeleteObject, kSeparator});
    m->AppendSubMenu(submenu({cmd::EditValue, kSeparator, cmd::SaveValueSet, cmd::LoadValueSet, cmd::DeleteValueSet,
                              kSeparator, cmd::HideSelectedValues, cmd::ShowSelectedValues, kSeparator,
                              cmd::SetFieldPoints}),
                     "&Values");
    AppendOwn(m, {kSeparator, cmd::SendToBack, cmd::SendToFront, kSeparator});
    // Snap To Grid is added on its own because it must be a check item that shows its on or off
    // state, and the list form of AppendOwn adds only normal items.
    AppendOwn(m, cmd::SnapToGrid, wxITEM_CHECK);
    AppendOwn(m, {cmd::ShowGrid, kSeparator, cmd::SetImageName, kSeparator, cmd::DictionaryEditor});
    return m;
}

// The cascade, tile and arrange ids are the framework's standard MDI window commands, which the
// MDI parent frame handles.
wxMenu* WindowMenu()
{
    auto* m = new wxMenu;
    m->Append(wxID_MDI_WINDOW_CASCADE, "&Cascade");
    m->Append(wxID_MDI_WINDOW_TILE_HORZ, "&Tile");
    m->Append(wxID_MDI_WINDOW_ARRANGE_ICONS, "&Arrange Icons");
    AppendOwn(m, cmd::CloseAll);
    return m;
}

wxMenu* HelpMenu()
{
    auto* m = new wxMenu;
    m->Append(wxID_HELP_CONTENTS, "&Help Topics...");
    AppendOwn(m, {kSeparator, cmd::QuickReferenceGuide, cmd::ExampleForms, cmd::ExampleImages, kSeparator,
                  cmd::Support, kSeparator});
    m->Append(wxID_ABOUT, "&About Ordavo(TM)...");
    return m;
}

} // namespace

// A linear scan over the command table that returns the first entry with this id, or null when no
// entry has it.
const CommandText* FindCommandText(int id) noexcept
{
    for (const auto& c : kCommands)
        if (c.id == id)
            return &c;
    return nullptr;
}

std::string_view PromptOf(int id) noexcept
{
    const CommandText* text = FindCommandText(id);
    // Takes the text before the first newline. For example, "Add form box item\nAdd Box Item"
    // gives "Add form box item". With no newline, find returns npos and substr(0, npos) keeps the
    // whole string. An id missing from the table gives an empty view.
    return text ? text->prompt.substr(0, text->prompt.find('\n')) : std::string_view();
}

std::string_view TooltipOf(int id) noexcept
{
    const CommandText* text = FindCommandText(id);
    if (!text)
        return {};
    const auto nl = text->prompt.find('\n');
    // Takes the text after the first newline: "Add form box item\nAdd Box Item" gives "Add Box
    // Item". A prompt with no newline, including an empty one, gives no tooltip.
    return nl == std::string_view::npos ? std::string_view() : text->prompt.substr(nl + 1);
}

// Menus are appended left to right in this order. For NoDocument, for example, the bar is File,
// Edit, a View menu without zoom, Scan, Training with character names, Analyze without navigation,
// Database and Help, with no Window menu. For Form, the designer's Form menu is placed between
// Analyze and Database.
wxMenuBar* CreateMenuBar(MenuKind kind)
{
    const bool document = kind != MenuKind::NoDocument;
    auto* bar = new wxMenuBar;
    bar->Append(FileMenu(kind), "&File");
    bar->Append(EditMenu(kind), "&Edit");
    bar->Append(ViewMenu(document && kind != MenuKind::HtmlReport), "&View");
    bar->Append(ScanMenu(), "&Scan");
    bar->Append(TrainingMenu(kind == MenuKind::NoDocument || kind == MenuKind::Form), "&Training");
    bar->Append(AnalyzeMenu(document), "&Analyze");
    if (kind == MenuKind::Form)
        bar->Append(FormMenu(), "F&orm");
    // Only the main frame's own bar shows "Database" with no mnemonic letter; document windows get
    // "&Database".
    bar->Append(DatabaseMenu(kind == MenuKind::FormValidation), document ? "&Database" : "Database");
    if (document)
        bar->Append(WindowMenu(), "&Window");
    bar->Append(HelpMenu(), "&Help");
    return bar;
}

// Each key group is a local array, and add appends copies of its entries, so the order of the add
// calls is the order of the returned entries. For example, NoDocument yields 6 clipboard entries,
// 2 undo entries, 3 file entries and 2 help entries, 13 in all.
std::vector<wxAcceleratorEntry> AcceleratorEntries(MenuKind kind)
{
    // Each clipboard command has two bindings: the Ctrl+letter key, and the Ctrl+Insert,
    // Shift+Delete or Shift+Insert alternative.
    const wxAcceleratorEntry clipboard[] = {
        {wxACCEL_CTRL, 'C', wxID_COPY},         {wxACCEL_CTRL, WXK_INSERT, wxID_COPY},
        {wxACCEL_CTRL, 'X', wxID_CUT},          {wxACCEL_SHIFT, WXK_DELETE, wxID_CUT},
        {wxACCEL_CTRL, 'V', wxID_PASTE},        {wxACCEL_SHIFT, WXK_INSERT, wxID_PASTE},
    };
    const wxAcceleratorEntry files[] = {
        {wxACCEL_CTRL, 'O', wxID_OPEN},
        {wxACCEL_CTRL, 'P', wxID_PRINT},
        {wxACCEL_CTRL, 'S', wxID_SAVE},
    };
    const wxAcceleratorEntry help[] = {
        {wxACCEL_NORMAL, WXK_F1, wxID_HELP},
        {wxACCEL_SHIFT, WXK_F1, wxID_CONTEXT_HELP},
    };
    const wxAcceleratorEntry scrolling[] = {
        {wxACCEL_NORMAL, WXK_PAGEUP, cmd::PageUp},
        {wxACCEL_NORMAL, WXK_PAGEDOWN, cmd::PageDown},
        {wxACCEL_CTRL, WXK_HOME, cmd::Top},
        {wxACCEL_CTRL, WXK_END, cmd::End},
    };
    std::vector<wxAcceleratorEntry> entries;
    const auto add = [&entries](std::span<const wxAcceleratorEntry> some) {
        entries.insert(entries.end(), some.begin(), some.end());
    };
    switch (kind) {
    case MenuKind::NoDocument:
        add(clipboard);
        // The temporary list lasts until the end of this full statement, so add has finished
        // copying its entries before the list is destroyed.
        add(std::initializer_list<wxAcceleratorEntry>{
            {wxACCEL_CTRL, 'Z', cmd::StandardUndo},
            {wxACCEL_ALT, WXK_BACK, cmd::StandardUndo},
        });
        add(files);
        add(help);
        break;
    case MenuKind::Form:
        add(clipboard);
        add(files);
        add(help);
        // Delete, Ctrl+E and the undo keys are bound to the designer's own commands, not to the
        // framework's Edit ids, matching its Edit and Form menus.
        add(std::initializer_list<wxAcceleratorEntry>{
            {wxACCEL_NORMAL, WXK_DELETE, cmd::DeleteObject},
            {wxACCEL_CTRL, 'E', cmd::EditObject},
            {wxACCEL_CTRL, 'Z', cmd::Undo},
            {wxACCEL_ALT, WXK_BACK, cmd::Undo},
            {wxACCEL_CTRL, 'Y', cmd::Redo},
            {wxACCEL_CTRL, 'A', cmd::SelectAll},
        });
        add(scrolling);
        break;
    case MenuKind::FormValidation:
    case MenuKind::FormImage:
    case MenuKind::XFormImage:
        // These windows take only Ctrl+S from the file keys; Ctrl+O and Ctrl+P are left to the key
        // table of the main frame.
        entries.emplace_back(wxACCEL_CTRL, 'S', wxID_SAVE);
        add(scrolling);
        add(help);
        break;
    case MenuKind::HtmlReport:
        break;
    }
    return entries;
}

// An empty entry list is not passed to the counted constructor; a default table is returned
// instead.
wxAcceleratorTable CreateAccelerators(MenuKind kind)
{
    const std::vector<wxAcceleratorEntry> entries = AcceleratorEntries(kind);
    if (entries.empty())
        return wxAcceleratorTable();
    return wxAcceleratorTable(static_cast<int>(entries.size()), entries.data());
}

// Each call builds a new FormMenu with the same ids as the menu bar's Form menu, so the same
// command handlers serve both menus.
wxMenu* CreateFormContextMenu()
{
    return FormMenu();
}

// The arrays are static constexpr, so the returned span stays valid for the whole run. An empty {}
// entry has id 0 and null pointers, which makes it a separator. Only framework commands carry a
// tooltip here, because the program's own commands have a tooltip half in their prompt string.
std::span<const ToolText> ToolBarTools(ToolBarKind kind) noexcept
{
    // Icons by their names in the desktop's icon theme ("wxART_..." are the
    // framework's own pictures).
    static constexpr ToolText standard[] = {
        {wxID_NEW, "wxART_NEW", "N", "New"},
        {wxID_OPEN, "wxART_FILE_OPEN", "O", "Open"},
        {wxID_SAVE, "wxART_FILE_SAVE", "S", "Save"},
        {},
        {wxID_CUT, "wxART_CUT", "X", "Cut"},
        {wxID_COPY, "wxART_COPY", "C", "Copy"},
        {wxID_PASTE, "wxART_PASTE", "V", "Paste"},
        {},
        {wxID_PRINT, "wxART_PRINT", "P", "Print"},
        {},
        {cmd::ZoomOut, "zoom-out", "-", nullptr},
        {cmd::ZoomAll, "zoom-fit-best", "[]", nullptr},
        {cmd::Zoom100, "zoom-original", "1", nullptr},
        {cmd::ZoomIn, "zoom-in", "+", nullptr},
        {},
        {cmd::ScanNewImage, "scanner", "Sc", nullptr},
        {cmd::ProcessFormImage, "system-run", "Pr", nullptr},
        {},
        {wxID_ABOUT, "help-about", "?", "About"},
        {wxID_CONTEXT_HELP, "wxART_HELP", "H?", "Help"},
    };
    // Buttons with null art show their letters, for example "|<" for the first record.
    static constexpr ToolText database[] = {
        {cmd::OpenFormDatabase, nullptr, "DB", nullptr},
        {},
        {cmd::SaveRecord, nullptr, "SR", nullptr},
        {cmd::AddRecord, "list-add", "AR", nullptr},
        {cmd::DeleteRecord, "list-remove", "DR", nullptr},
        {cmd::CancelEdits, nullptr, "CE", nullptr},
        {},
        {cmd::FirstRecord, nullptr, "|<", nullptr},
        {cmd::PrevRecord, nullptr, "<", nullptr},
        {cmd::NextRecord, nullptr, ">", nullptr},
        {cmd::LastRecord, nullptr, ">|", nullptr},
        {},
        {cmd::FindRecord, "edit-find", "F", nullptr},
    };
    static constexpr ToolText form[] = {
        {cmd::FormAttributes, nullptr, "FA", nullptr},
        {},
        {cmd::AddTextbox, nullptr, "Tb", nullptr},
        {cmd::AddCheckbox, nullptr, "Cb", nullptr},
        {cmd::AddImageBox, nullptr, "Im", nullptr},
        {cmd::AddBarCodeBox, nullptr, "Bc", nullptr},
        {},
        {cmd::AddText, nullptr, "T", nullptr},
        {cmd::AddBox, nullptr, "B", nullptr},
        {cmd::AddLine, nullptr, "L", nullptr},
        {cmd::AddBitmap, nullptr, "Bm", nullptr},
        {cmd::CreateGroupBox, nullptr, "GB", nullptr},
        {},
        {cmd::SnapToGrid, nullptr, "Sn", nullptr},
        {cmd::ShowGrid, nullptr, "Gr", nullptr},
    };
    static constexpr ToolText html[] = {
        {cmd::HtmlHome, "go-home", "H", nullptr},
        {cmd::HtmlRefresh, "view-refresh", "R", nullptr},
        {cmd::HtmlBack, "go-previous", "<-", nullptr},
        {cmd::HtmlForward, "go-next", "->", nullptr},
    };
    // Each enumerator returns its own array.
    switch (kind) {
    case ToolBarKind::Standard:
        return standard;
    case ToolBarKind::Database:
        return database;
    case ToolBarKind::Form:
        return form;
    case ToolBarKind::Html:
        return html;
    }
    // Reached only for a value outside the four enumerators; it gives an empty span, so no buttons
    // are made.
    return {};
}
