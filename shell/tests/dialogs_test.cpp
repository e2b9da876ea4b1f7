// The shell's dialogs, driven through their controls (under Xvfb).
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <wx/checkbox.h>
#include <wx/dirdlg.h>
#include <wx/choice.h>
#include <wx/docview.h>
#include <wx/filedlg.h>
#include <wx/listbox.h>
#include <wx/textctrl.h>

#include "common/settings.h"
#include "formmodel/formcatalogue.h"
#include "formmodel/formsdoc.h"
#include "platform/wxtext.h"
#include "shell/calibhelpdlg.h"
#include "shell/dictionarydlg.h"
#include "shell/docmanager.h"
#include "shell/doctemplates.h"
#include "shell/folderbrowser.h"
#include "shell/formprinting.h"
#include "shell/openformdbdlg.h"
#include "shell/printformdlg.h"
#include "shell/selectdocdlg.h"
#include "shell/splashdlg.h"
#include "shell/trainingfilelist.h"
#include "shell/writecharsetdlg.h"
#include "processing/charsets.h"
#include "processing/trainingfiles.h"
#include "testsupport/filesizelimit.h"
#include "testsupport/modaldriver.h"
#include "testsupport/testfolder.h"
#include "testsupport/toolkitinput.h"

using ordavo::testsupport::ModalDriver;
using ordavo::testsupport::Press;

namespace {

// Reads every entry of a list or drop-down as program text, in display order, for comparing whole
// lists.
std::vector<std::string> Entries(const wxItemContainer& list)
{
    std::vector<std::string> entries;
    for (unsigned i = 0; i < list.GetCount(); ++i)
        entries.push_back(FromWx(list.GetString(i)));
    return entries;
}

// A document type whose documents open any existing file, and whose view
// records the blank-form print previews it is asked for.
class TestDocument : public wxDocument {
    // The dynamic-class macros let the document manager create TestDocument and TestView from
    // wxCLASSINFO.
    wxDECLARE_DYNAMIC_CLASS(TestDocument);

public:
    bool OnOpenDocument(const wxString& file) override
    {
        // The filename is set before the existence check, so even a failed open names its file;
        // only a missing file makes the open fail.
        SetFilename(file, true);
        return wxFileExists(file);
    }
};
wxIMPLEMENT_DYNAMIC_CLASS(TestDocument, wxDocument);

class TestView : public wxView, public BlankFormPrinting {
    wxDECLARE_DYNAMIC_CLASS(TestView);

public:
    void OnDraw(wxDC*) override {}
    // Records the file of the document being previewed, so a test can check which file the print
    // dialog opened.
    void PreviewFormPrint() override { previewed.push_back(FromWx(GetDocument()->GetFilename())); }
    // The list is shared by all views and cleared in TearDown, so each test starts with no
    // previews.
    static inline std::vector<std::string> previewed;
};
wxIMPLEMENT_DYNAMIC_CLASS(TestView, wxView);

// Builds on ProgramFolderTest, whose m_tmp, Home, HomeText and m_messages the tests use, and adds
// a document manager of its own for each test.
class ShellDialogs : public ProgramFolderTest {
protected:
    void TearDown() override { TestView::previewed.clear(); }

    // Registers a template of the program (by resource id) with the test document and view.
    CMultiExtDocTemplate* AddTemplate(int resourceId)
    {
        // The wxDocTemplate constructor registers the new template with m_manager, which is why
        // the result needs no further step here.
        return new CMultiExtDocTemplate(&m_manager, resourceId, wxCLASSINFO(TestDocument), wxCLASSINFO(TestView));
    }
    wxDocument* Open(wxDocTemplate* t, const std::string& file)
    {
        // The file is written first because TestDocument fails to open a file that does not exist.
        WriteFile(file, "form");
        return OpenDocumentWithTemplate(*t, ToWx(file));
    }

    CMultiExtDocManager m_manager;
};

// A form file whose only content of interest is its database name.
void PutForm(const std::filesystem::path& path, const std::string& database)
{
    CFormsDoc doc;
    doc.SetCatalogue(nullptr);
    doc.m_databaseName = database;
    // The saved bytes are copied unchanged into a std::string for WriteFile.
    const std::vector<BYTE> bytes = doc.SaveToBytes();
    WriteFile(path, std::string(bytes.begin(), bytes.end()));
}

} // namespace

TEST_F(ShellDialogs, DictionaryEditorBuildsAWordListFromTypedWordsAndFiles)
{
    // The text mixes case, a hyphenated word, a number and short words, so that each filter of the
    // dialog has something to remove.
    WriteFile(m_tmp / "source.txt", "I am a Zebra zebra the-end 42 ok pear apple\n");
    CDictionaryDlg dialog(nullptr);
    dialog.InitDialog();
    auto& minSize = *dynamic_cast<wxTextCtrl*>(dialog.FindWindow(CDictionaryDlg::kMinSizeId));
    auto& sort = *dynamic_cast<wxCheckBox*>(dialog.FindWindow(CDictionaryDlg::kSortId));
    auto& textOnly = *dynamic_cast<wxCheckBox*>(dialog.FindWindow(CDictionaryDlg::kTextOnlyId));
    auto& duplicates = *dynamic_cast<wxCheckBox*>(dialog.FindWindow(CDictionaryDlg::kRemoveDuplicatesId));
    auto& newWord = *dynamic_cast<wxTextCtrl*>(dialog.FindWindow(CDictionaryDlg::kNewWordId));
    wxListBox& list = *dialog.WordListBox();
    // As it opens.
    EXPECT_EQ(minSize.GetValue(), "3");
    EXPECT_TRUE(sort.GetValue());
    EXPECT_TRUE(textOnly.GetValue());
    EXPECT_TRUE(duplicates.GetValue());
    EXPECT_EQ(list.GetCount(), 0u);

    newWord.ChangeValue("Zebra");
    Press(dialog, CDictionaryDlg::kAddId);
    newWord.ChangeValue("zebra");
    // The lowercase repeat matches the typed "Zebra" and is not added again.
    Press(dialog, CDictionaryDlg::kAddId); // listed already
    dialog.LoadWordFile(m_tmp / "source.txt");
    // The file adds apple, pear and one zebra. Its two zebras collapse into one, words under three
    // letters, "the-end" and "42" are left out, and its zebra is not compared with the typed one.
    EXPECT_EQ(Entries(list), (std::vector<std::string>{"apple", "pear", "zebra", "zebra"}));

    // Empty Min Word Size skips one-letter words; "1" keeps them. Each load
    // has its own duplicate test.
    minSize.ChangeValue("");
    textOnly.SetValue(false);
    dialog.LoadWordFile(m_tmp / "source.txt");
    minSize.ChangeValue("1");
    duplicates.SetValue(false);
    dialog.LoadWordFile(m_tmp / "missing.txt"); // nothing
    // The second load adds am, zebra, the-end, 42, ok, pear and apple, giving 4 + 7 = 11. The
    // missing file adds nothing and shows no message.
    EXPECT_EQ(list.GetCount(), 11u);
    dialog.LoadWordFile(m_tmp / "source.txt");
    EXPECT_EQ(list.GetString(0), "42");
    EXPECT_EQ(list.GetString(2), "a");
    // With duplicates kept and a size of 1, all ten words of the file are added, giving 11 + 10 =
    // 21. Sorting puts the two "42" entries ahead of "a".
    EXPECT_EQ(list.GetCount(), 21u);

    // Remove Items takes the selected entries, Remove All the rest.
    list.SetSelection(0);
    list.SetSelection(2);
    // Both selections stay because the list allows several, so one "42" and the only "a" go: 21 -
    // 2 = 19.
    Press(dialog, CDictionaryDlg::kRemoveItemsId);
    EXPECT_EQ(list.GetCount(), 19u);
    EXPECT_EQ(list.FindString("a"), wxNOT_FOUND);
    Press(dialog, CDictionaryDlg::kRemoveAllId);
    EXPECT_EQ(list.GetCount(), 0u);

    // Without sorting the words stay in the order of adding; switching the
    // sorting starts an empty list.
    newWord.ChangeValue("Pear");
    Press(dialog, CDictionaryDlg::kAddId);
    sort.SetValue(false);
    // The check-box event is sent by hand because SetValue does not raise it.
    Press(dialog, CDictionaryDlg::kSortId, wxEVT_CHECKBOX);
    EXPECT_EQ(list.GetCount(), 0u);
    for (const char* word : {"pear", "Fig", "apple"}) {
        newWord.ChangeValue(word);
        Press(dialog, CDictionaryDlg::kAddId);
    }
    // Words are still lowercased when not sorted, so "Fig" is listed as "fig".
    EXPECT_EQ(Entries(list), (std::vector<std::string>{"pear", "fig", "apple"}));

    // Save writes one word per line.
    ASSERT_TRUE(dialog.SaveWordFile(m_tmp / "saved.txt"));
    EXPECT_EQ(ReadFile(m_tmp / "saved.txt"), "pear\nfig\napple\n");
    EXPECT_TRUE(m_messages.Texts().empty());
}

TEST_F(ShellDialogs, ADictionaryThatCannotBeSavedIsReportedAndTheOldFileKept)
{
    CDictionaryDlg dialog(nullptr);
    dialog.InitDialog();
    dynamic_cast<wxTextCtrl*>(dialog.FindWindow(CDictionaryDlg::kNewWordId))->ChangeValue("word");
    Press(dialog, CDictionaryDlg::kAddId);

    // A folder that does not exist makes Save fail with one message that names the path.
    EXPECT_FALSE(dialog.SaveWordFile(m_tmp / "no such folder" / "words.txt"));
    ASSERT_EQ(m_messages.Texts().size(), 1u);
    EXPECT_NE(m_messages.Texts()[0].find("Unable to save the dictionary file"), std::string::npos);
    EXPECT_NE(m_messages.Texts()[0].find("no such folder"), std::string::npos);

    if (::geteuid() != 0) { // root writes anywhere
        WriteFile(m_tmp / "locked" / "words.txt", "old\n");
        // Read and execute only: the old file stays readable, but the folder cannot take a new
        // file.
        std::filesystem::permissions(m_tmp / "locked", std::filesystem::perms::owner_read |
                                                          std::filesystem::perms::owner_exec);
        EXPECT_FALSE(dialog.SaveWordFile(m_tmp / "locked" / "words.txt"));
        EXPECT_EQ(m_messages.Texts().size(), 2u);
        // The failed save leaves the earlier content of the file in place.
        EXPECT_EQ(ReadFile(m_tmp / "locked" / "words.txt"), "old\n");
    }
}

TEST_F(ShellDialogs, DictionarySaveAsRefusesANameTheWordFileListsCannotHold)
{
    CDictionaryDlg dialog(nullptr);
    dialog.InitDialog();
    dynamic_cast<wxTextCtrl*>(dialog.FindWindow(CDictionaryDlg::kNewWordId))->ChangeValue("word");
    Press(dialog, CDictionaryDlg::kAddId);

    const std::filesystem::path folder = m_tmp / "chosen";
    std::filesystem::create_directories(folder);
    const struct {
        const char* name;
        bool saved;
    } cases[] = {
        {"W\xc3\xb6rter.txt", true}, // cp1252 has the letter
        {"\xd0\xa1\xd0\xbb\xd0\xbe\xd0\xb2\xd0\xb0\xd1\x80\xd1\x8c.txt", false}, // Cyrillic: it has not
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_messages.Clear();
        // Building the name through char8_t makes std::filesystem read it as UTF-8 whatever the
        // locale.
        const std::filesystem::path chosen = folder / std::filesystem::path(std::u8string(
                                                          reinterpret_cast<const char8_t*>(c.name)));
        ModalDriver driver;
        // The driver answers the next modal dialog, the save-file dialog, by choosing this path.
        driver.Then([&chosen](wxDialog& shown) {
            return ordavo::testsupport::ChooseFile(shown, wxString::FromUTF8(chosen.string()));
        });
        Press(dialog, CDictionaryDlg::kSaveId);
        // All steps taken means the file dialog was shown in each case.
        EXPECT_TRUE(driver.AllStepsTaken());
        EXPECT_EQ(std::filesystem::exists(chosen), c.saved);
        if (c.saved) {
            EXPECT_EQ(ReadFile(chosen), "word\n");
            EXPECT_TRUE(m_messages.Texts().empty());
            std::filesystem::remove(chosen);
        } else {
            ASSERT_EQ(m_messages.Texts().size(), 1u);
            EXPECT_NE(m_messages.Texts()[0].find("cannot keep"), std::string::npos) << m_messages.Texts()[0];
        }
        // Nothing is written under another name.
        EXPECT_TRUE(std::filesystem::is_empty(folder));
    }
}

TEST_F(ShellDialogs, CalibrationHelpRemembersDontShowAgainOnlyOnOkWithTheBoxShown)
{
    {
        // From the Scan menu: the box is hidden and nothing is written.
        CCalibHelpDlg dialog(nullptr, true);
        dialog.InitDialog();
        EXPECT_FALSE(dialog.DontShowAgain()->IsShown());
        Press(dialog, wxID_OK);
        EXPECT_EQ(dialog.GetReturnCode(), wxID_OK);
        EXPECT_FALSE(HasSetting(Setting::HideHelpMsg));
    }
    {
        // Ticked, then Cancel: nothing is written.
        CCalibHelpDlg dialog(nullptr, false);
        dialog.InitDialog();
        EXPECT_TRUE(dialog.DontShowAgain()->IsShown());
        dialog.DontShowAgain()->SetValue(true);
        Press(dialog, wxID_CANCEL);
        EXPECT_FALSE(HasSetting(Setting::HideHelpMsg));
    }
    {
        // Not ticked, OK: nothing is written.
        CCalibHelpDlg dialog(nullptr, false);
        dialog.InitDialog();
        Press(dialog, wxID_OK);
        EXPECT_FALSE(HasSetting(Setting::HideHelpMsg));
    }
    {
        // Ticked, OK, and the settings cannot be written: the user is told
        // the help will show again.
        CCalibHelpDlg dialog(nullptr, false);
        dialog.InitDialog();
        dialog.DontShowAgain()->SetValue(true);
        {
            // The limit lives only in this inner scope, so the last case below can write the
            // settings again.
            const FileSizeLimit full(8);
            Press(dialog, wxID_OK);
        }
        EXPECT_EQ(dialog.GetReturnCode(), wxID_OK);
        EXPECT_FALSE(HasSetting(Setting::HideHelpMsg));
        ASSERT_EQ(m_messages.Texts().size(), 1u);
        // rfind with position 0 checks that the message starts with that text.
        EXPECT_EQ(m_messages.Texts()[0].rfind("The settings could not be written", 0), 0u) << m_messages.Texts()[0];
    }
    CCalibHelpDlg dialog(nullptr, false);
    dialog.InitDialog();
    dialog.DontShowAgain()->SetValue(true);
    Press(dialog, wxID_OK);
    // With writing possible, the setting is stored as 1.
    EXPECT_EQ(GetSettingInt(Setting::HideHelpMsg), 1);
    // The one message is still the one from the failed case; the successful write adds none.
    EXPECT_EQ(m_messages.Texts().size(), 1u);
}

TEST_F(ShellDialogs, PrintFormListsTheFormsAndPreviewsTheChosenOne)
{
    {
        // An empty form folder: the catalogue says so, and OK prints nothing.
        CPrintFormDlg dialog(nullptr);
        dialog.InitDialog();
        EXPECT_EQ(dialog.FormList()->GetCount(), 0u);
        Press(dialog, wxID_OK);
        EXPECT_EQ(dialog.GetReturnCode(), wxID_OK);
        // Listing an empty folder raises the catalogue's message first, and OK then adds its own.
        EXPECT_EQ(m_messages.Texts(),
                  (std::vector<std::string>{"Unable to find any valid form files", "Form name is missing!"}));
    }
    m_messages.Clear();
    WriteFile(Home("Forms") / "survey.crf", "form");
    WriteFile(Home("Forms") / "My Invoice.crf", "form");
    WriteFile(Home("Forms") / "Calibration Form.crf", "form");
    WriteFile(Home("Forms") / "Survey.CRF", "form"); // copied from a system that ignores case
    {
        // Without the "Form" document type nothing can be opened.
        CPrintFormDlg dialog(nullptr);
        dialog.InitDialog();
        // The order ignores case first, then compares bytes, so "Survey" comes before "survey" and
        // both stay; titles carry no extension.
        EXPECT_EQ(Entries(*dialog.FormList()),
                  (std::vector<std::string>{"Calibration Form", "My Invoice", "Survey", "survey"}));
        EXPECT_EQ(dialog.FormList()->GetSelection(), 0);
        Press(dialog, wxID_OK);
        EXPECT_EQ(dialog.FormName(), "Calibration Form");
        // The dialog still keeps the first form's name; only opening it fails.
        EXPECT_EQ(m_messages.Texts(), (std::vector<std::string>{"ERROR: Unable to locate document template!"}));
    }
    // With another template registered first, the lookup has to pick the "Form" one by name, as
    // the check of the document's template below confirms.
    AddTemplate(kFormValidationTemplateId);
    AddTemplate(kFormTemplateId);
    CPrintFormDlg dialog(nullptr);
    dialog.InitDialog();
    dialog.FormList()->SetSelection(1);
    Press(dialog, wxID_OK);
    ASSERT_EQ(TestView::previewed.size(), 1u);
    // Entry 1 is "My Invoice".
    EXPECT_EQ(TestView::previewed[0], HomeText("Forms/My Invoice.crf"));
    ASSERT_EQ(m_manager.GetDocumentsVector().size(), 1u);
    EXPECT_EQ(m_manager.GetDocumentsVector()[0]->GetDocumentTemplate()->GetDocumentName(), "Form");
    // The one message is the template error above; printing added none.
    EXPECT_EQ(m_messages.Texts().size(), 1u);

    // A form open already is previewed as it stands in its window: a second
    // window of it, saved later, undid the first one's changes.
    TestView::previewed.clear();
    {
        CPrintFormDlg again(nullptr);
        again.InitDialog();
        again.FormList()->SetSelection(1);
        Press(again, wxID_OK);
    }
    EXPECT_EQ(TestView::previewed, (std::vector<std::string>{HomeText("Forms/My Invoice.crf")}));
    // Still one document: the form that was already open was reused, not opened a second time.
    EXPECT_EQ(m_manager.GetDocumentsVector().size(), 1u);

    // Each listed form opens its own file, whatever the case of its extension.
    for (const auto& [choice, file] : {std::pair{2, "Forms/Survey.CRF"}, std::pair{3, "Forms/survey.crf"}}) {
        TestView::previewed.clear();
        CPrintFormDlg other(nullptr);
        other.InitDialog();
        other.FormList()->SetSelection(choice);
        Press(other, wxID_OK);
        EXPECT_EQ(TestView::previewed, (std::vector<std::string>{HomeText(file)}));
    }
    EXPECT_EQ(m_messages.Texts().size(), 1u);
}

TEST_F(ShellDialogs, OpenFormDatabaseListsFormsWithTheirDatabaseAndReturnsTheTitle)
{
    for (const auto& [form, database] : std::map<std::string, std::string>{
             {"Invoice", "Sales2003"}, {"Survey", "Survey"}, {"Orders", "orders"}})
        PutForm(Home("Forms") / (form + ".crf"), database);

    COpenFormDbDlg dialog(true, nullptr);
    dialog.InitDialog();
    // The database is shown in brackets only where it differs from the title; "orders" differs
    // from "Orders" in case, so it is shown.
    EXPECT_EQ(Entries(*dialog.List()), (std::vector<std::string>{"Invoice [Database: Sales2003]",
                                                                 "Orders [Database: orders]", "Survey"}));
    EXPECT_EQ(dialog.List()->GetSelection(), 0);
    Press(dialog, wxID_OK);
    EXPECT_EQ(dialog.GetReturnCode(), wxID_OK);
    // The returned name is the form's title without the bracketed part.
    EXPECT_EQ(dialog.SelectedForm(), "Invoice");

    COpenFormDbDlg plain(false, nullptr);
    plain.InitDialog();
    EXPECT_EQ(Entries(*plain.List()), (std::vector<std::string>{"Invoice", "Orders", "Survey"}));
    plain.List()->SetSelection(2);
    Press(plain, wxID_OK);
    EXPECT_EQ(plain.SelectedForm(), "Survey");

    // OK without a selection ends the dialog with OK all the same, choosing nothing.
    COpenFormDbDlg none(true, nullptr);
    none.InitDialog();
    // wxNOT_FOUND clears the selection.
    none.List()->SetSelection(wxNOT_FOUND);
    Press(none, wxID_OK);
    EXPECT_EQ(none.GetReturnCode(), wxID_OK);
    EXPECT_EQ(none.SelectedForm(), "");
    EXPECT_EQ(m_messages.Texts(), (std::vector<std::string>{"Please select a form!"}));
}

TEST_F(ShellDialogs, TheFormAndDocumentPickersOpenWithTheKeysInTheirList)
{
    PutForm(Home("Forms") / "Invoice.crf", "Sales");
    PutForm(Home("Forms") / "Survey.crf", "Survey");
    wxDocTemplate* form = AddTemplate(kFormTemplateId);
    // The open form gives the document picker an entry, so each of the three lists has content
    // when it takes the focus.
    ASSERT_TRUE(Open(form, (m_tmp / "Other.crf").string()));
    COpenFormDbDlg database(true, nullptr);
    CSelectDocDlg documents(CSelectDocDlg::kForm, nullptr);
    CPrintFormDlg print(nullptr);
    const std::pair<wxDialog*, wxWindow*> cases[] = {
        {&database, database.List()}, {&documents, documents.List()}, {&print, print.FormList()}};
    for (const auto& [dialog, list] : cases) {
        SCOPED_TRACE(dialog->GetTitle().utf8_string());
        dialog->Show(); // initialised and shown as ShowModal does it
        ordavo_test::Settle(dialog->GetHandle());
        EXPECT_TRUE(ordavo_test::HoldsFocus(list->GetHandle()));
        // Hiding each dialog before the next case keeps only one of them shown at a time.
        dialog->Hide();
    }
}

TEST_F(ShellDialogs, SelectDocumentListsOpenDocumentsOfItsKind)
{
    wxDocTemplate* form = AddTemplate(kFormTemplateId);
    wxDocTemplate* report = AddTemplate(kHtmlReportTemplateId);
    wxDocument* first = Open(form, (m_tmp / "a" / "Same.crf").string());
    // Two files of the same name in different folders give equal titles.
    wxDocument* later = Open(form, (m_tmp / "b" / "Same.crf").string());
    wxDocument* other = Open(form, (m_tmp / "Other.crf").string());
    Open(report, (m_tmp / "report.htm").string());
    ASSERT_TRUE(first && later && other);

    CSelectDocDlg dialog(CSelectDocDlg::kForm, nullptr);
    dialog.InitDialog();
    // The report belongs to another template and is not listed.
    EXPECT_EQ(Entries(*dialog.List()), (std::vector<std::string>{"Other.crf", "Same.crf", "Same.crf"}));
    // Both entries of one title stand for the document opened later.
    for (int entry : {1, 2}) {
        dialog.List()->SetSelection(entry);
        Press(dialog, wxID_OK);
        EXPECT_EQ(dialog.GetSelectedForm(), later);
    }
    // The accessors of the other kinds return null even when an entry is selected.
    EXPECT_EQ(dialog.GetSelectedReport(), nullptr);
    EXPECT_EQ(dialog.GetSelectedValidation(), nullptr);
    dialog.List()->SetSelection(0);
    Press(dialog, wxID_OK);
    EXPECT_EQ(dialog.GetSelectedForm(), other);

    // A document without a view is not offered; a kind without a template offers nothing.
    other->DeleteAllViews();
    CSelectDocDlg reports(CSelectDocDlg::kHtmlReport, nullptr);
    reports.InitDialog();
    EXPECT_EQ(Entries(*reports.List()), (std::vector<std::string>{"report.htm"}));
    CSelectDocDlg images(CSelectDocDlg::kXFormImage, nullptr);
    images.InitDialog();
    // No image template is registered, so the image picker lists nothing.
    EXPECT_EQ(images.List()->GetCount(), 0u);
    Press(images, wxID_OK);
    EXPECT_EQ(images.GetSelectedImage(), nullptr);
    // The message comes from OK with nothing chosen in the image picker; the earlier OKs all had a
    // selection.
    EXPECT_EQ(m_messages.Texts(), (std::vector<std::string>{"Please select a form!"}));
}

TEST_F(ShellDialogs, FolderBrowserShowsTheFolderDialogOnlyForAnExistingRoot)
{
    ModalDriver driver;
    std::vector<std::string> titles;
    // answer builds a step that records the folder dialog's message and then gives result as the
    // dialog's answer.
    auto answer = [&titles](int result) {
        return [&titles, result](wxDialog& dialog) {
            titles.push_back(dynamic_cast<wxDirDialog&>(dialog).GetMessage().utf8_string());
            return result;
        };
    };
    CFolderBrowser missing((m_tmp / "no such folder").string());
    // A root that does not exist returns 0 without showing any dialog.
    EXPECT_EQ(missing.Browse(), 0);
    EXPECT_TRUE(driver.Titles().empty()) << "no dialog for a root that is not a folder";

    CFolderBrowser browser(m_tmp.Path().string());
    driver.Then(answer(wxID_CANCEL));
    EXPECT_EQ(browser.Browse(), 0);
    browser.m_title = "Choose the image folder";
    driver.Then(answer(wxID_OK)); // OK without a folder chosen
    EXPECT_EQ(browser.Browse(), 0);
    CFolderBrowser anywhere("");
    driver.Then(answer(wxID_CANCEL));
    EXPECT_EQ(anywhere.Browse(), 0);
    // The message is "Open" unless m_title is set. An empty root is not refused the way a missing
    // one is: the dialog still shows.
    EXPECT_EQ(titles, (std::vector<std::string>{"Open", "Choose the image folder", "Open"}));
    // OK without a chosen folder leaves the selected path empty.
    EXPECT_EQ(browser.m_selectedPath, "");
}

TEST_F(ShellDialogs, SplashShowsTheStatusLine)
{
    // The splash is created with new and ended with Destroy, as a top-level window is.
    auto* splash = new CSplashDlg(nullptr);
    EXPECT_TRUE(splash->IsShown());
    EXPECT_EQ(splash->StatusLine(), "Loading ...");
    splash->SetStatusLine("Welcome to Ordavo(TM)...Loading Dictionaries");
    EXPECT_EQ(splash->StatusLine(), "Welcome to Ordavo(TM)...Loading Dictionaries");
    // The splash window has an empty title.
    EXPECT_EQ(splash->GetTitle(), "");
    splash->Destroy();
}

TEST(TrainingFileList, ListsEachTitleOnceInListOrderWithItsFirstPath)
{
    CTrainingFileList list;
    list.AddChosen({"/t/SecondEngine/Upper1.apc", "/t/SecondEngine/digits0.apc", "/other/UPPER1.apc",
                    "/t/SecondEngine/Lower0.APC", "/t/ThirdEngine/Comma0.apd", "/t/SecondEngine/Two words0.apc"},
                   "apc");
    // Only the ".apc" entries shown are listed, so Lower0.APC and Comma0.apd are absent.
    // "/other/UPPER1.apc" adds no second title, and the titles sort without regard to case.
    EXPECT_EQ(list.Titles(), (std::vector<std::string>{"digits0", "Two words0", "Upper1"}));
    // Paths follow the order of the titles; the third is Upper1's first-chosen path, not the one
    // in /other.
    EXPECT_EQ(list.Paths()[2], std::filesystem::path("/t/SecondEngine/Upper1.apc"));
    list.AddChosen({"/t/ThirdEngine/Comma0.apd"}, "apd");
    // A later call adds to the list, and "Comma0" sorts to the front.
    EXPECT_EQ(list.Titles().front(), "Comma0");
    list.Clear();
    EXPECT_TRUE(list.Titles().empty());
}

TEST_F(ShellDialogs, WriteCharacterSetWritesTheChosenSetFromTheListedFilesAndReloadsIt)
{
    // Two cells trained for each classifier.
    const GlobalHandle ink = [] {
        // A 3×3, 8-bit image with a two-entry palette: each row is padded to four bytes, so the
        // pixels take 4 × 3 = 12 bytes after the 8 palette bytes.
        GlobalHandle h(GlobalAlloc(GHND, sizeof(BITMAPINFOHEADER) + 8 + 4 * 3));
        GlobalLockGuard<BITMAPINFOHEADER> p(h.get());
        p->biSize = sizeof(BITMAPINFOHEADER);
        p->biWidth = 3;
        p->biHeight = 3;
        p->biPlanes = 1;
        p->biBitCount = 8;
        p->biClrUsed = 2;
        BYTE* bits = reinterpret_cast<BYTE*>(p.get() + 1) + 8;
        // Each row ends with an explicit "\0" as its padding byte; '#' becomes palette index 0 and
        // every other byte becomes 1.
        const char rows[] = "#.#" "\0" ".#." "\0" "#.#" "\0";
        for (int i = 0; i < 12; ++i)
            bits[i] = rows[i] == '#' ? 0 : 1;
        return h;
    }();
    for (const char* field : {"A", "B"}) {
        ASSERT_EQ(processing::TrainSecondary(ink.get(), field, 0, field).result, processing::TrainResult::Added);
        ASSERT_EQ(processing::TrainTertiary(ink.get(), field, 0, field).result, processing::TrainResult::Added);
    }
    const std::string second = HomeText("Training Files/SecondEngine"), third = HomeText("Training Files/ThirdEngine");

    processing::CCharSetStore store;
    ModalDriver driver;
    // The driver runs the whole session from inside ShowModal, so the steps below act on the
    // dialog as shown.
    driver.Then([&](wxDialog& d) {
        auto& dialog = dynamic_cast<CWriteCharSetDlg&>(d);
        dialog.InitDialog();
        EXPECT_EQ(Entries(*dialog.EngineChoice()), (std::vector<std::string>{"Second", "Third"}));
        EXPECT_EQ(dialog.EngineChoice()->GetStringSelection(), "Second");
        // The set-type choice holds 15 entries, and "Digits" is selected at first.
        EXPECT_EQ(dialog.SetTypeChoice()->GetCount(), 15u);
        EXPECT_EQ(dialog.SetTypeChoice()->GetStringSelection(), "Digits");

        // A file whose name text cannot spell is refused by name, not listed.
        dialog.AddTrainingFiles({second + "/\xD0\x96" "0.apc", second + "/\xD0\xA9" "0.apc"});
        EXPECT_EQ(dialog.FileListBox()->GetCount(), 0u);
        EXPECT_EQ(m_messages.Texts(),
                  std::vector<std::string>{"The names of these files hold letters this program cannot keep; rename "
                                           "them to choose them:\n" +
                                           second + "/?0.apc\n" + second + "/?0.apc"});
        m_messages.Clear();

        // Files of the secondary, then Apply: the set is written and loaded.
        dialog.AddTrainingFiles({second + "/B0.apc", second + "/A0.apc", third + "/A0.apd"});
        // Under "Second" the tertiary's file is left out, and the titles are listed in order.
        EXPECT_EQ(Entries(*dialog.FileListBox()), (std::vector<std::string>{"A0", "B0"}));
        Press(dialog, CWriteCharSetDlg::kApplyId);
        const processing::CCharSet* digits = store.Find("Digits", 2);
        // The written set holds both classes, and the first is "A".
        EXPECT_TRUE(digits && digits->m_classCount == 2 && digits->m_secondaryClasses[0].m_character == "A");

        // The same list written for the tertiary: refused, nothing written.
        dialog.EngineChoice()->SetStringSelection("Third");
        Press(dialog, CWriteCharSetDlg::kApplyId);
        EXPECT_EQ(store.Find("Digits", 4), nullptr);

        // Cleared, refilled with the tertiary's files and written by OK.
        Press(dialog, CWriteCharSetDlg::kClearFilesId);
        EXPECT_EQ(dialog.FileListBox()->GetCount(), 0u);
        // Under "Third" only the .apd file joins the list, so the set that OK writes has one
        // class.
        dialog.AddTrainingFiles({third + "/A0.apd", second + "/B0.apc"});
        dialog.SetTypeChoice()->SetStringSelection("Standard Font Punctuation");
        Press(dialog, wxID_OK);
        return wxID_OK;
    });
    CWriteCharSetDlg dialog(nullptr, store);
    // ShowModal returns once the step's OK ends the dialog.
    EXPECT_EQ(dialog.ShowModal(), wxID_OK);
    EXPECT_EQ(driver.Titles(), std::vector<std::string>{"Write Character Set"});
    // The one message is the refusal of the Apply under "Third"; the write by OK added none.
    ASSERT_EQ(m_messages.Texts().size(), 1u);
    EXPECT_NE(m_messages.Texts()[0].find("A0.apc is not a training file of the tertiary classifier"),
              std::string::npos)
        << m_messages.Texts()[0];
    const processing::CCharSet* punctuation = store.Find("Standard Font Punctuation", 4);
    ASSERT_NE(punctuation, nullptr);
    EXPECT_EQ(punctuation->m_classCount, 1);
    EXPECT_EQ(punctuation->m_flags, 0);
    EXPECT_TRUE(std::filesystem::exists(Home("charSets/Tertiary/Standard Font Punctuation.icd")));
    // The refused Apply left no tertiary Digits file behind.
    EXPECT_FALSE(std::filesystem::exists(Home("charSets/Tertiary/Digits.icd")));
}
