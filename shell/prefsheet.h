// Edit > Application Preferences: the property sheet "Application
// Preferences" with the pages "Scan and Process", "Form Setup" and "Report
// and Analysis", over the settings table. The pages load their settings when
// the sheet is built and write them on Apply and OK; Cancel writes nothing.
//
// A changed folder setting moves that kind of file from the old folder to the
// new one; chart pages that move take the chart script they draw with
// along. Where documents of the kind may be open, the host's closeDocuments
// asks the question and closes them: when the user says No or cancels a
// save, nothing moves and the old folder is written back (the user is told
// of the cancelled save). The files move all together or not at all: a file
// that cannot be moved is named in a message, none moves and the old folder
// setting is kept, so no file is lost to a folder the settings no longer name.
// A database's journal moves with it. When the new folder then cannot be
// written into the settings (a full or read-only disk), the files go back to
// the old folder, which the edit shows again, and the user is told; Apply
// then fails. Any other setting a page cannot write is said once for the
// page, which is then not saved: Apply fails and OK leaves the sheet open with
// what was chosen.
// A changed folder must be a full path whose name the program can keep as
// its text, and one that cannot be made is refused: Apply then fails with a
// message and that folder keeps its old value.
//
// The scan page has the scanner controller select the stored source and
// offers that source's resolutions; Apply and OK close the source again, so
// the next scan opens it with the settings they wrote.
//
// What the sheet needs of the rest of the program comes in through
// PreferencesHost; a missing callback is skipped (no scanner, nothing to
// reload, no documents to close).
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <wx/panel.h>
#include <wx/propdlg.h>

#include "common/files.h"
#include "common/settings.h"
#include "platform/win32types.h"

class CColorSwatch;
class wxCheckBox;
class wxComboBox;
class wxRadioButton;
class wxTextCtrl;

// The document types whose files a folder move concerns.
enum class PrefsDocuments { Forms, FormValidations, HtmlReports, ImageForms };

struct PreferencesHost {
    enum class Closed { Declined, Cancelled, Done };
    // Asks question (Yes/No) and on Yes closes every document of the kind,
    // offering to save each modified one.
    std::function<Closed(PrefsDocuments kind, const std::string& question)> closeDocuments;
    // The scanner: select a source (its name, or nothing), show its own
    // interface or not, close the source and its manager.
    std::function<std::optional<std::string>()> selectScanner;
    // What the stored source offers once the scanner controller has selected
    // it by name (opening it with the stored threshold and resolution):
    // nothing when no source is open then.
    struct OpenedSource {
        std::vector<int> resolutions; // every one it supports
        int resolution = 300;         // its current one
        std::optional<int> threshold; // its current one (0-255), none when it has no threshold
    };
    std::function<std::optional<OpenedSource>(const std::string& name)> selectSource;
    std::function<void(bool)> setShowScannerUI;
    std::function<void()> closeScanner;
    // Unloads and loads the trainable classifiers' character sets.
    std::function<void()> reloadClassifierSets;
};

class CPrefsPage : public wxPanel {
public:
    // Writes the page's settings; false when a value was refused or a setting
    // could not be written, which is said once (the page stays).
    virtual bool Save() = 0;
    // Whether every changed folder edit holds a full folder path whose name
    // the program can keep; the first that does not is refused with a message
    // and gets the focus.
    bool FoldersAreFullPaths();

protected:
    CPrefsPage(wxWindow* parent, const PreferencesHost& host);
    // A labelled folder edit with its Browse button; the setting's value is its saved copy.
    wxTextCtrl* Folder(wxSizer* sizer, const char* label, int editId, int browseId, Setting setting);
    // Moves the folder's files when the edit differs from the saved copy.
    // extensions: the kinds of file moved; kind: the documents closed first
    // after question (none for a folder moved without asking); companions:
    // the endings of the files that go with a moved file of the same name
    // (see MoveFolderFilesTogether). False when the new folder cannot be made:
    // the user is told, the edit gets the old folder back and the focus.
    bool MoveFolder(Setting setting, const std::vector<const char*>& extensions,
                    std::optional<PrefsDocuments> kind, const char* question,
                    const std::vector<const char*>& companions = {});
    // Writes the folder's edit without trailing separators. False when it
    // cannot be written after MoveFolder moved the files: those it moved go back
    // (the saved copy and the edit name the old folder again) and the user is
    // told; should they not go back, the saved copy names where they are.
    bool WriteFolder(Setting setting);
    // The folder's saved copy: where its files are.
    std::string SavedFolder(Setting setting) const;
    wxCheckBox* Check(wxSizer* sizer, int id, const char* label, Setting setting);
    // False when the setting could not be written.
    bool WriteCheck(int id, Setting setting);

    const PreferencesHost& m_host;
    struct FolderField {
        Setting setting;
        wxTextCtrl* edit;
        std::string saved;
        // Set by MoveFolder once the files went to the new folder, until the
        // setting is written: where they came from and the files moved, the
        // only ones a failed write of the setting takes back.
        struct Moved {
            std::string from;
            std::vector<MovedFile> files;
        };
        std::optional<Moved> moved;
    };
    std::vector<FolderField> m_folders;
};

class CPrefsScanCtrlPage : public CPrefsPage {
public:
    enum Id { kSource = 5104, kSelect = 5106, kShowUI = 5108, kShowImage = 5110, kAutoSaveImage = 5113,
              kAutoSaveToDB = 5115, kImageDirectory = 5117, kImageBrowse = 5119, kResolution = 5126,
              kThreshold = 5127, kWarnings = 5128, kPrimary = 5129, kSecondary = 5130, kTertiary = 5131,
              kAllEngines = 5132, kAutoCloseForm = 5133, kAutoCloseImage = 5134, kConvThreshold = 5135,
              kExtended = 5138, kStandardFonts = 5139 };
    CPrefsScanCtrlPage(wxWindow* parent, const PreferencesHost& host);
    bool Save() override;

private:
    std::vector<wxRadioButton*> m_engines;
    // What a typed threshold out of range becomes: the open source's current one, else 128.
    int m_fallbackThreshold = 128;
};

class CPrefsFormPage : public CPrefsPage {
public:
    enum Id { kFormDirectory = 5102, kFormBrowse = 5103, kDictionaryDirectory = 5105, kDictionaryBrowse = 5107,
              kTemplateDirectory = 5109, kTemplateBrowse = 5111, kDatabaseDirectory = 5112,
              kDatabaseBrowse = 5114, kDropout = 5116, kDropoutColors = 5118, kRegMark = 5121,
              kRegMarkColors = 5123 };
    CPrefsFormPage(wxWindow* parent, const PreferencesHost& host);
    bool Save() override;

private:
    CColorSwatch* m_dropout = nullptr;
    CColorSwatch* m_regMark = nullptr;
};

class CPrefsReportPage : public CPrefsPage {
public:
    // The report folder's edit has id 5135 like the scan page's conversion
    // threshold; the pages are separate windows.
    enum Id { kResultsDirectory = 5120, kResultsBrowse = 5122, kReportDirectory = 5135, kReportBrowse = 5136,
              kGenScanReport = 5137 };
    CPrefsReportPage(wxWindow* parent, const PreferencesHost& host);
    bool Save() override;

private:
    // Moves the folder's pages, taking the chart script along with chart pages.
    bool MovePages(Setting setting, const char* question);
    // Writes the folder; pages that went back for a setting that could not be
    // written take the chart script back too.
    bool WritePagesFolder(Setting setting);
};

class CPrefsPropSht : public wxPropertySheetDialog {
public:
    CPrefsPropSht(const std::string& caption, wxWindow* parent, const PreferencesHost& host, int firstPage = 0);

    CPrefsScanCtrlPage* ScanPage() const noexcept { return m_scan; }
    CPrefsFormPage* FormPage() const noexcept { return m_form; }
    CPrefsReportPage* ReportPage() const noexcept { return m_report; }
    // Apply: every page writes its settings, then the scanner is closed;
    // false when one refused a value.
    bool Apply();

private:
    void OnOK(wxCommandEvent& event);

    const PreferencesHost& m_host;
    CPrefsScanCtrlPage* m_scan = nullptr;
    CPrefsFormPage* m_form = nullptr;
    CPrefsReportPage* m_report = nullptr;
};
