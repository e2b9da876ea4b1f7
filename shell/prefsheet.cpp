/*
 * Builds the three preference pages and the sheet that holds them. Each page reads its controls'
 * values from the settings table when it is constructed and writes them back in Save. Pages
 * register their folder edits through Folder, which keeps a FolderField holding the saved value.
 * On Save, MoveFolder first moves the files of a changed folder, then WriteFolder writes the
 * setting and puts the files back if that write fails. Apply checks every page's folders before
 * any page saves, saves the pages in order until one fails, and then has the host close the
 * scanner.
 */
#include "shell/prefsheet.h"

#include <array>
#include <filesystem>
#include <system_error>
#include <utility>

#include <wx/bookctrl.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "common/files.h"
#include "common/programfolder.h"
#include "database/chartpage.h"
#include "database/databasefile.h"
#include "platform/numtext.h"
#include "platform/services/messagebox.h"
#include "platform/wxtext.h"
#include "shell/colorswatch.h"
#include "shell/dataexchange.h"
#include "shell/folderbrowser.h"

namespace {

// Makes each named default folder so the pages start with folders that exist. An existing folder,
// or one that cannot be made, is passed over silently, because the error code is never read.
void MakeDefaultFolders(std::initializer_list<const char*> names)
{
    std::error_code ec;
    for (const char* name : names)
        std::filesystem::create_directories(PathFromText(DefaultFolder(name)), ec);
}

// Chart pages moved from one folder to another take the chart script they
// draw with along.
void ChartScriptFollows(const std::string& from, const std::string& to)
{
    // The chart script is only moved when the folder actually changed. A move that was declined or
    // refused leaves the saved folder as it was, so it shows no message here.
    if (std::string why; to != from && !formdb::MoveChartScriptWithPages(from, to, why))
        ShowMessage("The pages were moved to\n" + to + "\nbut their charts cannot be shown there: " + why,
                    MB_OK | MB_ICONEXCLAMATION);
}

// Strips every trailing backslash or slash but keeps a one-character folder. So "D:\Scans\"
// becomes "D:\Scans", and "/" stays "/".
std::string WithoutTrailingSeparators(std::string folder)
{
    while (folder.size() > 1 && (folder.back() == '\\' || folder.back() == '/'))
        folder.pop_back();
    return folder;
}

COLORREF ReadColor(Setting red, Setting green, Setting blue)
{
    // Each channel is masked to its low byte, so a stored 300 gives 44 rather than spilling into
    // the next channel.
    return RGB(GetSettingInt(red) & 0xFF, GetSettingInt(green) & 0xFF, GetSettingInt(blue) & 0xFF);
}

bool WriteColor(COLORREF color, Setting red, Setting green, Setting blue)
{
    // All three channels are written even when an earlier one fails, since &= does not stop early.
    // The result is false if any write failed.
    bool written = WriteSettingInt(red, GetRValue(color));
    written &= WriteSettingInt(green, GetGValue(color));
    written &= WriteSettingInt(blue, GetBValue(color));
    return written;
}

// The end of a page's save: a setting that could not be written is said once,
// unless a folder's own message said so already. True when the page saved:
// nothing refused, every setting written.
bool PageSaved(bool accepted, bool foldersWritten, bool written)
{
    // A folder failure has already shown its own message from WriteFolder, so the generic message
    // appears only when the folders were written. A refused move (accepted false) still marks the
    // page unsaved without this message.
    if (!written && foldersWritten)
        SaySettingsNotWritten();
    return accepted && foldersWritten && written;
}

void Label(wxWindow* parent, wxSizer* sizer, const char* text)
{
    // Labels are centred vertically against the edit or combo box in the same grid row.
    sizer->Add(new wxStaticText(parent, wxID_ANY, text), 0, wxALIGN_CENTER_VERTICAL);
}

} // namespace

// ---- shared ------------------------------------------------------------------------

CPrefsPage::CPrefsPage(wxWindow* parent, const PreferencesHost& host)
    : wxPanel(parent), m_host(host)
{
}

wxTextCtrl* CPrefsPage::Folder(wxSizer* sizer, const char* label, int editId, int browseId, Setting setting)
{
    Label(this, sizer, label);
    const std::string value = GetSettingText(setting);
    // The edit starts with the stored text. The same text becomes the saved copy that MoveFolder
    // and FoldersAreFullPaths compare against to see whether the user changed it.
    auto* edit = new wxTextCtrl(this, editId, ToWx(value));
    sizer->Add(edit, 1, wxEXPAND);
    sizer->Add(new wxButton(this, browseId, "Browse"));
    m_folders.push_back({setting, edit, value, std::nullopt});
    // Capturing the edit pointer, not a FolderField reference, keeps the handler valid when
    // m_folders grows and reallocates. Only a Browse() result of 1 with a non-empty path replaces
    // the edit's text.
    Bind(wxEVT_BUTTON, [edit](wxCommandEvent&) {
        CFolderBrowser browser{std::string()};
        if (browser.Browse() == 1 && !browser.m_selectedPath.empty())
            SetControlText(edit, browser.m_selectedPath);
    }, browseId);
    return edit;
}

bool CPrefsPage::FoldersAreFullPaths()
{
    for (const FolderField& f : m_folders) {
        const std::string now = ControlText(f.edit);
        // Unchanged folders are never checked, so a stored relative folder does not block Apply.
        if (now == f.saved)
            continue;
        // Trailing separators are stripped first, so "D:\Scans\" is judged the same as "D:\Scans".
        if (!PathFromText(WithoutTrailingSeparators(now)).is_absolute()) {
            // A relative folder would follow wherever the program was started from.
            ShowMessage("Invalid folder name, please enter a valid full folder path!\n" + now,
                        MB_OK | MB_ICONEXCLAMATION);
        } else if (FolderNameCanBeKept(std::filesystem::path(f.edit->GetValue().utf8_string()))) {
            continue;
        }
        // Reached for a relative path after its message, or for a full path that
        // FolderNameCanBeKept rejects. The first refused edit gets the focus, and the remaining
        // folders are not checked.
        f.edit->SetFocus();
        return false;
    }
    return true;
}

bool CPrefsPage::MoveFolder(Setting setting, const std::vector<const char*>& extensions,
                            std::optional<PrefsDocuments> kind, const char* question,
                            const std::vector<const char*>& companions)
{
    // The last field with this setting wins. A setting the page never registered through Folder
    // counts as moved, so callers need not know which page holds it.
    FolderField* field = nullptr;
    for (FolderField& f : m_folders)
        if (f.setting == setting)
            field = &f;
    if (!field)
        return true;
    const std::string now = ControlText(field->edit);
    if (now == field->saved)
        return true;
    // The same folder written another way (a trailing "/", a path through a
    // link) moves nothing and closes nothing.
    std::error_code same;
    // equivalent reports an error when either path does not exist yet. So a new folder that still
    // has to be made never counts as the same one, and the move goes ahead.
    if (std::filesystem::equivalent(PathFromText(now), PathFromText(field->saved), same) && !same) {
        field->saved = now;
        return true;
    }
    // Restores the edit to the saved folder. It is used on every path where nothing moves, so the
    // later WriteFolder writes the old folder back.
    auto keepOld = [&] { SetControlText(field->edit, field->saved); };
    // With a host callback, the host asks the question and closes the documents; without one, a
    // plain Yes/No box asks. A folder with no kind (dictionaries, templates) skips both and moves
    // without asking.
    if (kind && m_host.closeDocuments) {
        switch (m_host.closeDocuments(*kind, question)) {
        // Declining or cancelling still returns true, so the page saves its other values and keeps
        // the old folder.
        case PreferencesHost::Closed::Declined: keepOld(); return true;
        case PreferencesHost::Closed::Cancelled:
            ShowMessage("A document was not closed, so no file was moved and the folder stays\n" + field->saved,
                        MB_OK | MB_ICONEXCLAMATION);
            keepOld();
            return true;
        case PreferencesHost::Closed::Done: break;
        }
    } else if (kind && ShowMessage(question, MB_YESNO) != IDYES) {
        keepOld();
        return true;
    }
    std::error_code ec;
    // create_directories may fail, so is_directory decides; an already existing folder passes as
    // well.
    std::filesystem::create_directories(PathFromText(now), ec);
    if (!std::filesystem::is_directory(PathFromText(now), ec)) {
        ShowMessage("The folder\n" + now + "\ncannot be made, so no file was moved and the folder setting stays\n" +
                        field->saved,
                    MB_OK | MB_ICONEXCLAMATION);
        keepOld();
        field->edit->SetFocus();
        // This is the only case in which MoveFolder returns false, which makes the page's save
        // fail.
        return false;
    }
    // All files or none, so that none is left in a folder no setting names.
    std::vector<MovedFile> movedFiles;
    // movedFiles records each file that was moved, so WriteFolder can take back exactly these
    // files and no others.
    if (!MoveFolderFilesTogether(field->saved, now, extensions, true, companions, &movedFiles)) { // names the file
        ShowMessage("No file was moved to\n" + now + "\nso the folder setting stays\n" + field->saved,
                    MB_OK | MB_ICONEXCLAMATION);
        keepOld();
        return true;
    }
    // From here until WriteFolder, the saved copy names the new folder while the setting still
    // names the old one. moved remembers the way back.
    field->moved = FolderField::Moved{field->saved, std::move(movedFiles)};
    field->saved = now;
    return true;
}

bool CPrefsPage::WriteFolder(Setting setting)
{
    for (FolderField& f : m_folders) {
        if (f.setting != setting)
            continue;
        // The cleaned text is put back into the edit so the user sees exactly what is written.
        const std::string folder = WithoutTrailingSeparators(ControlText(f.edit));
        SetControlText(f.edit, folder);
        // A saved copy that differs only by one trailing separator is aligned with the written
        // text, so a later Apply does not see the folder as changed. For example, saved
        // "C:\Forms\" and edit "C:\Forms" now compare equal.
        if (f.saved == folder + "\\" || f.saved == folder + "/")
            f.saved = folder;
        // exchange clears moved whatever happens next, so a second Apply never tries to undo the
        // same move again.
        const std::optional<FolderField::Moved> moved = std::exchange(f.moved, std::nullopt);
        // A successful write keeps the move. The rollback below runs only when the write failed
        // after files were moved.
        if (WriteSettingText(setting, folder) || !moved)
            return true;
        // The settings still name the old folder: the next start looks for the files there.
        if (!PutMovedFilesBack(moved->files, true)) {
            SaySettingsNotWritten(", and the files could not be moved back: they are in\n" + f.saved +
                                  "\nwhile the folder setting stays\n" + moved->from);
            return false;
        }
        // With the files back in place, the saved copy and the edit both return to the old folder.
        f.saved = moved->from;
        SetControlText(f.edit, f.saved);
        SaySettingsNotWritten(", so no file was moved and the folder setting stays\n" + f.saved);
        return false;
    }
    return true;
}

std::string CPrefsPage::SavedFolder(Setting setting) const
{
    // Returns an empty string when the page has no field for the setting.
    for (const FolderField& f : m_folders)
        if (f.setting == setting)
            return f.saved;
    return {};
}

wxCheckBox* CPrefsPage::Check(wxSizer* sizer, int id, const char* label, Setting setting)
{
    auto* box = new wxCheckBox(this, id, label);
    // Any non-zero stored value ticks the box. The box is returned so a caller can override that,
    // as the scan page does for ShowScannerUI.
    box->SetValue(GetSettingInt(setting) != 0);
    sizer->Add(box, 0, wxTOP, 4);
    return box;
}

bool CPrefsPage::WriteCheck(int id, Setting setting)
{
    // The id must name a wxCheckBox among this page's children, which is where FindWindow looks.
    // Ids repeated on another page therefore do not clash; the value written is 1 or 0.
    return WriteSettingInt(setting, static_cast<wxCheckBox*>(FindWindow(id))->GetValue() ? 1 : 0);
}

// ---- Scan and Process --------------------------------------------------------------

CPrefsScanCtrlPage::CPrefsScanCtrlPage(wxWindow* parent, const PreferencesHost& host)
    : CPrefsPage(parent, host)
{
    MakeDefaultFolders({"Analysis", "Images", "Reports"});
    auto* column = new wxBoxSizer(wxVERTICAL);
    // Three columns: the label, a growable control, and then a Browse or Select button or an empty
    // spacer.
    auto* grid = new wxFlexGridSizer(3, 4, 8);
    grid->AddGrowableCol(1);
    Label(this, grid, "Default Scanner");
    grid->Add(new wxTextCtrl(this, kSource, ToWx(GetSettingText(Setting::Source)), wxDefaultPosition,
                             wxDefaultSize, wxTE_READONLY),
              1, wxEXPAND);
    grid->Add(new wxButton(this, kSelect, "Select"));

    // The stored source, once the scanner controller has selected it, offers
    // its resolutions from 200 to 600 dpi and shows its current one, and its
    // current threshold replaces a typed one out of range. Without an open
    // source, or one naming no resolution, the list offers 300 and 400.
    std::optional<PreferencesHost::OpenedSource> source;
    // Selecting the source opens it, which is what Apply's closeScanner later undoes. Selection is
    // only tried when a source is stored and the host can select one.
    if (const std::string stored = GetSettingText(Setting::Source); !stored.empty() && m_host.selectSource)
        source = m_host.selectSource(stored);
    wxArrayString resolutions;
    int shown = 300;
    // Example: a source offering 150, 300, 600 and 1200 at a current 1200 dpi lists "300" and
    // "600". Since 1200 is not in the list, the selection below falls back to "300".
    if (source && !source->resolutions.empty()) {
        for (int dpi : source->resolutions)
            if (dpi >= 200 && dpi <= 600)
                resolutions.Add(wxString::Format("%d", dpi));
        shown = source->resolution;
    } else {
        resolutions.Add("300");
        resolutions.Add("400");
    }
    // A source without a threshold leaves the fallback at 128.
    if (source && source->threshold)
        m_fallbackThreshold = *source->threshold;
    Label(this, grid, "Resolution");
    auto* resolution =
        new wxComboBox(this, kResolution, wxString(), wxDefaultPosition, wxDefaultSize, resolutions, wxCB_SORT);
    // The selection tries the source's current resolution, then "300", then the first entry. An
    // empty list (a source offering nothing within 200-600) is left with no selection.
    if (!resolution->SetStringSelection(wxString::Format("%d", shown)) && !resolution->SetStringSelection("300") &&
        !resolution->IsListEmpty())
        resolution->SetSelection(0);
    grid->Add(resolution, 1, wxEXPAND);
    grid->AddSpacer(0);
    wxArrayString thresholds;
    // Entry i holds the text of i, so a stored threshold is also its index in the list.
    for (int i = 0; i <= 255; ++i)
        thresholds.Add(wxString::Format("%d", i));
    Label(this, grid, "Threshold");
    auto* threshold = new wxComboBox(this, kThreshold, wxString(), wxDefaultPosition, wxDefaultSize, thresholds);
    const int stored = GetSettingInt(Setting::ScannerThreshold);
    // An out-of-range stored value leaves the box empty; Save then writes the fallback threshold.
    if (stored >= 0 && stored <= 255)
        threshold->SetSelection(stored);
    grid->Add(threshold, 1, wxEXPAND);
    grid->AddSpacer(0);
    Label(this, grid, "Image Conversion Threshold");
    grid->Add(new wxTextCtrl(this, kConvThreshold, wxString::Format("%d", GetSettingInt(Setting::ImageConvThreshold))),
              1, wxEXPAND);
    grid->AddSpacer(0);
    Folder(grid, "Image Directory", kImageDirectory, kImageBrowse, Setting::ImageDirectory);
    column->Add(grid, 0, wxEXPAND | wxALL, 8);

    auto* engines = new wxStaticBoxSizer(wxHORIZONTAL, this, "Processing Engine");
    const std::array<std::pair<int, const char*>, 4> radios{{{kAllEngines, "All engines"},
                                                             {kPrimary, "Primary engine"},
                                                             {kSecondary, "Secondary engine"},
                                                             {kTertiary, "Tertiary engine"}}};
    for (const auto& [id, label] : radios) {
        // Only the first button carries wxRB_GROUP, which makes the four buttons a single group.
        auto* radio = new wxRadioButton(engines->GetStaticBox(), id, label, wxDefaultPosition, wxDefaultSize,
                                        m_engines.empty() ? long{wxRB_GROUP} : 0L);
        engines->Add(radio, 0, wxRIGHT, 8);
        m_engines.push_back(radio);
    }
    int selected = 0;
    // Maps the stored mask to a button index: 1, 2 and 4 pick one engine, and any other value
    // shows All engines. For example, a stored 3 shows All engines, and Save then writes 7.
    switch (GetSettingInt(Setting::UseEngine)) {
    case 1: selected = 1; break;
    case 2: selected = 2; break;
    case 4: selected = 3; break;
    default: break;
    }
    m_engines[static_cast<std::size_t>(selected)]->SetValue(true);
    column->Add(engines, 0, wxEXPAND | wxLEFT | wxRIGHT, 8);

    auto* checks = new wxBoxSizer(wxVERTICAL);
    // The scanner shows its own interface for the value 1 alone, so only 1 ticks the box.
    Check(checks, kShowUI, "Display scanner control interface", Setting::ShowScannerUI)
        ->SetValue(GetSettingInt(Setting::ShowScannerUI) == 1);
    Check(checks, kExtended, "Use Extened Character Sets", Setting::UseExtendedCharSet);
    Check(checks, kStandardFonts, "Use Standard Fonts Character Sets", Setting::UseStdrdFontsCharSet);
    Check(checks, kAutoSaveToDB, "Auto save processed forms", Setting::AutoSaveToDB);
    Check(checks, kAutoCloseForm, "Auto close processed forms", Setting::AutoCloseForm);
    Check(checks, kWarnings, "Show form field processing warnings", Setting::ShowProcessWarnings);
    Check(checks, kShowImage, "Display scanned images", Setting::ShowImage);
    Check(checks, kAutoCloseImage, "Auto close scanned images", Setting::AutoCloseImage);
    Check(checks, kAutoSaveImage, "Auto save scanned images", Setting::AutoSaveImage);
    column->Add(checks, 0, wxALL, 8);
    SetSizerAndFit(column);

    // A cancelled choice (nullopt), or a host without selectScanner, leaves the read-only source
    // edit as it was.
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        if (!m_host.selectScanner)
            return;
        if (const std::optional<std::string> name = m_host.selectScanner())
            SetControlText(FindWindow(kSource), *name);
    }, kSelect);
}

bool CPrefsScanCtrlPage::Save()
{
    DataExchange dx;
    // The conversion threshold is the only value checked before anything else. If it is out of
    // 0-255 or not a number, nothing is moved or written.
    const int conversion = dx.Int(FindWindow(kConvThreshold), 0, 255);
    if (dx.Failed())
        return false;
    // Read before the check is written, so the comparison below sees the value from before this
    // save.
    const int storedStandardFonts = GetSettingInt(Setting::UseStdrdFontsCharSet);
    const bool moved =
        MoveFolder(Setting::ImageDirectory, {".fim"}, PrefsDocuments::ImageForms,
                   "Moving the image directory requires closing\nall open image files, click no to cancel move?");
    bool written = WriteCheck(kShowImage, Setting::ShowImage);
    written &= WriteCheck(kShowUI, Setting::ShowScannerUI);
    // The host is told the box's current state even if writing the setting failed.
    if (m_host.setShowScannerUI)
        m_host.setShowScannerUI(static_cast<wxCheckBox*>(FindWindow(kShowUI))->GetValue());
    written &= WriteCheck(kWarnings, Setting::ShowProcessWarnings);
    written &= WriteCheck(kAutoSaveImage, Setting::AutoSaveImage);
    written &= WriteCheck(kAutoCloseImage, Setting::AutoCloseImage);
    written &= WriteCheck(kAutoSaveToDB, Setting::AutoSaveToDB);
    written &= WriteCheck(kAutoCloseForm, Setting::AutoCloseForm);
    written &= WriteCheck(kExtended, Setting::UseExtendedCharSet);
    written &= WriteCheck(kStandardFonts, Setting::UseStdrdFontsCharSet);
    // A typed resolution or threshold out of range becomes 300 or the fallback threshold.
    const std::optional<long long> resolution = ParseInt(ControlText(FindWindow(kResolution)));
    // Example: "150" or "abc" writes 300, while "600" writes 600.
    written &= WriteSettingInt(Setting::ScannerResolution, resolution && *resolution >= 200 && *resolution <= 600
                                                               ? static_cast<int>(*resolution)
                                                               : 300);
    const std::optional<long long> threshold = ParseInt(ControlText(FindWindow(kThreshold)));
    // Example, with no source threshold: a typed "300" writes 128.
    written &= WriteSettingInt(Setting::ScannerThreshold, threshold && *threshold >= 0 && *threshold <= 255
                                                              ? static_cast<int>(*threshold)
                                                              : m_fallbackThreshold);
    written &= WriteSettingInt(Setting::ImageConvThreshold, conversion);
    // Runs after MoveFolder above, because the rollback depends on the moved record that
    // MoveFolder left.
    const bool folderWritten = WriteFolder(Setting::ImageDirectory);
    static constexpr std::array<int, 4> kMasks{7, 1, 2, 4};
    int mask = 0;
    // The ticked button's index picks the mask: All gives 7, Primary 1, Secondary 2 and Tertiary
    // 4. This is the inverse of the mapping in the constructor, with 7 = 1|2|4.
    for (std::size_t i = 0; i < m_engines.size(); ++i)
        if (m_engines[i]->GetValue())
            mask = kMasks[i];
    written &= WriteSettingInt(Setting::UseEngine, mask);
    const bool standardFonts = static_cast<wxCheckBox*>(FindWindow(kStandardFonts))->GetValue();
    // The classifier sets are reloaded only when the standard-fonts choice changed.
    if ((storedStandardFonts != 0) != standardFonts && m_host.reloadClassifierSets)
        m_host.reloadClassifierSets();
    return PageSaved(moved, folderWritten, written);
}

// ---- Form Setup --------------------------------------------------------------------

CPrefsFormPage::CPrefsFormPage(wxWindow* parent, const PreferencesHost& host)
    : CPrefsPage(parent, host)
{
    auto* grid = new wxFlexGridSizer(3, 4, 8);
    grid->AddGrowableCol(1);
    Label(this, grid, "Form Dropout Color");
    // Each swatch starts with the color built from its three channel settings.
    m_dropout = new CColorSwatch(
        this, kDropout, ReadColor(Setting::DropoutColorRed, Setting::DropoutColorGreen, Setting::DropoutColorBlue));
    grid->Add(m_dropout, 1, wxEXPAND);
    grid->Add(new wxButton(this, kDropoutColors, "Colors"));
    Label(this, grid, "Registration Mark Color");
    m_regMark = new CColorSwatch(
        this, kRegMark, ReadColor(Setting::RegmarkColorRed, Setting::RegmarkColorGreen, Setting::RegmarkColorBlue));
    grid->Add(m_regMark, 1, wxEXPAND);
    grid->Add(new wxButton(this, kRegMarkColors, "Colors"));
    // The folder edits read their settings before MakeDefaultFolders runs, and making folders does
    // not change those settings.
    Folder(grid, "Forms", kFormDirectory, kFormBrowse, Setting::FormDirectory);
    Folder(grid, "Databases", kDatabaseDirectory, kDatabaseBrowse, Setting::DatabaseDirectory);
    Folder(grid, "Dictionaries", kDictionaryDirectory, kDictionaryBrowse, Setting::DictionaryDirectory);
    Folder(grid, "Templates", kTemplateDirectory, kTemplateBrowse, Setting::TemplateDirectory);
    MakeDefaultFolders({"Forms", "Dictionary", "Databases", "Templates"});
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(grid, 0, wxEXPAND | wxALL, 8);
    SetSizerAndFit(column);

    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        // Sixteen custom colors for the dropout picker: red steps by 5 from 165 to 240, with green
        // and blue at 255. The registration-mark picker gets none.
        std::array<COLORREF, 16> tints{};
        for (std::size_t i = 0; i < tints.size(); ++i)
            tints[i] = RGB(165 + 5 * static_cast<int>(i), 255, 255);
        if (const std::optional<COLORREF> c = ChooseColor(this, m_dropout->Color(), tints))
            m_dropout->SetColor(*c);
    }, kDropoutColors);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        if (const std::optional<COLORREF> c = ChooseColor(this, m_regMark->Color()))
            m_regMark->SetColor(*c);
    }, kRegMarkColors);
}

bool CPrefsFormPage::Save()
{
    // A refused folder keeps its old value; the others still move and are written.
    bool moved = true;
    moved &= MoveFolder(Setting::FormDirectory, {".crf"}, PrefsDocuments::Forms,
                        "Moving the forms directory requires closing\nall open form files, click no to cancel move?");
    // Dictionaries and templates have no kind, so they move without a question and without closing
    // any document.
    moved &= MoveFolder(Setting::DictionaryDirectory, {".txt"}, std::nullopt, nullptr);
    // Files with the journal and WAL suffixes go along with each moved .mdb of the same name.
    moved &= MoveFolder(
        Setting::DatabaseDirectory, {".mdb"}, PrefsDocuments::FormValidations,
        "Moving the database directory requires closing\nall open databases files, click no to cancel move?",
        {formdb::kJournalSuffix, formdb::kWalSuffix});
    moved &= MoveFolder(Setting::TemplateDirectory, {".fit"}, std::nullopt, nullptr);
    bool foldersWritten = true;
    // Folders are written only after every move has run. Each write runs even when an earlier one
    // failed.
    for (Setting s : {Setting::FormDirectory, Setting::DictionaryDirectory, Setting::DatabaseDirectory,
                      Setting::TemplateDirectory})
        foldersWritten &= WriteFolder(s);
    bool written =
        WriteColor(m_dropout->Color(), Setting::DropoutColorRed, Setting::DropoutColorGreen, Setting::DropoutColorBlue);
    written &=
        WriteColor(m_regMark->Color(), Setting::RegmarkColorRed, Setting::RegmarkColorGreen, Setting::RegmarkColorBlue);
    return PageSaved(moved, foldersWritten, written);
}

// ---- Report and Analysis ----------------------------------------------------------

CPrefsReportPage::CPrefsReportPage(wxWindow* parent, const PreferencesHost& host)
    : CPrefsPage(parent, host)
{
    MakeDefaultFolders({"Analysis", "Reports"});
    auto* grid = new wxFlexGridSizer(3, 4, 8);
    grid->AddGrowableCol(1);
    Folder(grid, "Analysis Results Directory", kResultsDirectory, kResultsBrowse, Setting::ResultsDirectory);
    Folder(grid, "Report Directory", kReportDirectory, kReportBrowse, Setting::ReportDirectory);
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(grid, 0, wxEXPAND | wxALL, 8);
    Check(column, kGenScanReport, "Generate HTML Scan Report", Setting::GenScanReport);
    SetSizerAndFit(column);
}

bool CPrefsReportPage::MovePages(Setting setting, const char* question)
{
    // from is the saved folder before the move. After the move, SavedFolder gives the new folder
    // only if the files actually moved.
    const std::string from = SavedFolder(setting);
    const bool moved = MoveFolder(setting, {".htm", ".html"}, PrefsDocuments::HtmlReports, question);
    ChartScriptFollows(from, SavedFolder(setting));
    return moved;
}

bool CPrefsReportPage::WritePagesFolder(Setting setting)
{
    const std::string at = SavedFolder(setting);
    // On success, the chart script stays with the pages in the new folder.
    if (WriteFolder(setting))
        return true;
    // After a failed write, SavedFolder names the old folder if the pages went back. If they could
    // not go back, it still names the new one, and the chart script stays where it is.
    ChartScriptFollows(at, SavedFolder(setting)); // the pages went back
    return false;
}

bool CPrefsReportPage::Save()
{
    bool moved = true;
    moved &= MovePages(Setting::ResultsDirectory, "Moving the Html results directory requires closing\nall open "
                                                  "Html result files, click no to cancel move?");
    moved &= MovePages(Setting::ReportDirectory,
                       "Moving the report directory requires closing\nall open report files, click no to cancel move?");
    // The check is written between the moves and the folder writes. Its failure alone makes the
    // page unsaved, with one message.
    const bool written = WriteCheck(kGenScanReport, Setting::GenScanReport);
    bool foldersWritten = WritePagesFolder(Setting::ResultsDirectory);
    foldersWritten &= WritePagesFolder(Setting::ReportDirectory);
    return PageSaved(moved, foldersWritten, written);
}

// ---- the sheet ---------------------------------------------------------------------

CPrefsPropSht::CPrefsPropSht(const std::string& caption, wxWindow* parent, const PreferencesHost& host,
                             int firstPage)
    : m_host(host)
{
    // The buttons are created before the pages, and LayoutDialog then sizes the sheet around them.
    Create(parent, wxID_ANY, ToWx(caption));
    CreateButtons(wxOK | wxCANCEL | wxAPPLY);
    wxBookCtrlBase* book = GetBookCtrl();
    m_scan = new CPrefsScanCtrlPage(book, host);
    m_form = new CPrefsFormPage(book, host);
    m_report = new CPrefsReportPage(book, host);
    // firstPage picks the page selected on opening; only 0, 1 or 2 select a page here.
    book->AddPage(m_scan, "Scan and Process", firstPage == 0);
    book->AddPage(m_form, "Form Setup", firstPage == 1);
    book->AddPage(m_report, "Report and Analysis", firstPage == 2);
    LayoutDialog();
    Bind(wxEVT_BUTTON, &CPrefsPropSht::OnOK, this, wxID_OK);
    // Apply's result is ignored here: a failed Apply leaves the sheet open with the failing page
    // shown.
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Apply(); }, wxID_APPLY);
}

bool CPrefsPropSht::Apply()
{
    // Pages are checked and saved in this order: scan, form, report.
    const std::initializer_list<CPrefsPage*> pages{m_scan, m_form, m_report};
    // No page writes anything while a folder of another is refused.
    for (CPrefsPage* page : pages)
        if (!page->FoldersAreFullPaths()) {
            // The refused page is brought to the front, where FoldersAreFullPaths has already
            // focused its edit.
            GetBookCtrl()->SetSelection(static_cast<std::size_t>(GetBookCtrl()->FindPage(page)));
            return false;
        }
    bool saved = true;
    for (CPrefsPage* page : pages)
        if (!page->Save()) {
            GetBookCtrl()->SetSelection(static_cast<std::size_t>(GetBookCtrl()->FindPage(page)));
            saved = false;
            break;
        }
    // The scan page opened the source with the settings stored then; closed,
    // it is opened again with what was written at the next scan.
    if (m_host.closeScanner)
        m_host.closeScanner();
    // The scanner has been closed by this point whether or not every page saved.
    return saved;
}

void CPrefsPropSht::OnOK(wxCommandEvent&)
{
    // A failed Apply keeps the sheet open with what was chosen.
    if (!Apply())
        return;
    SetReturnCode(wxID_OK);
    // A modeless sheet is hidden rather than ended, keeping wxID_OK as its return code.
    if (IsModal())
        EndModal(wxID_OK);
    else
        Hide();
}
