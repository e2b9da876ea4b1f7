// Process Form Image of a page document: the page's form opened for records,
// the record saved and reported as the settings say, and a report that
// cannot be written said and closed without ending the program.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <wx/frame.h>

#include "common/settings.h"
#include "documents/formdocument.h"
#include "documents/ximagedoc.h"
#include "formmodel/textbox.h"
#include "platform/wxtext.h"
#include "shell/docmanager.h"
#include "shell/doctemplates.h"
#include "shell/mainframe.h"
#include "testsupport/filesizelimit.h"
#include "testsupport/guienv.h"
#include "testsupport/testfolder.h"

namespace fs = std::filesystem;

namespace {

// Keeps its form's records, as the verification view does.
class RecordView : public wxView {
public:
    bool OnCreate(wxDocument* doc, long flags) override
    {
        if (auto* form = dynamic_cast<CFormsWxDocument*>(doc))
            form->Model().m_databaseMode = TRUE;
        return wxView::OnCreate(doc, flags);
    }
    void OnDraw(wxDC*) override {}

private:
    wxDECLARE_DYNAMIC_CLASS(RecordView);
};
wxIMPLEMENT_DYNAMIC_CLASS(RecordView, wxView);

class ProcessFormImageTest : public ProgramFolderTest {
protected:
    ProcessFormImageTest()
    {
        m_manager = new CMultiExtDocManager;
        new CMultiExtDocTemplate(m_manager, kFormValidationTemplateId, CLASSINFO(CFormsWxDocument),
                                 CLASSINFO(RecordView));
        m_frame = new wxFrame(nullptr, wxID_ANY, "main");
        wxTheApp->SetTopWindow(m_frame);
        // The form takes the page: here the count it read is too big for its column.
        m_frame->Bind(EVT_ORDAVO_PAGE_IDENTIFIED, [this](wxCommandEvent& event) {
            auto* page = dynamic_cast<CPageDocument*>(static_cast<wxDocument*>(event.GetClientData()));
            ASSERT_NE(page, nullptr);
            CFormsWxDocument* form = page->AttachFormDocument(true);
            ASSERT_NE(form, nullptr);
            auto* count = dynamic_cast<CTextBox*>(form->Model().FindItem("Count"));
            ASSERT_NE(count, nullptr);
            count->m_textValue = m_count;
            count->m_longValue = 7;
            form->Model().m_recordChanged = 1;
            form->Model().m_fromScannedPage = TRUE;
            if (m_onHandOver)
                m_onHandOver();
        });

        CFormsDoc form;
        form.m_databaseName = "tally";
        TextBoxAttributes t = TextBoxAttributes::NewField();
        t.m_fieldName = "Count";
        t.m_fieldFormat = FF_NUMBER;
        t.m_x = 1;
        t.m_y = 1;
        t.m_boxCount = 12;
        form.AddTextBox(t, 1);
        fs::create_directories(Home("Forms"));
        form.SaveFile((Home("Forms") / "Tally.crf").string());

        m_page = new CXImageDoc;
        m_page->Processor().m_identified = TRUE;
        m_page->Processor().m_formId = "0001";
        m_page->Processor().m_formFile = (Home("Forms") / "Tally.crf").string();
        WriteSettingInt(Setting::GenScanReport, 1);
        m_messages.Clear();
    }
    ~ProcessFormImageTest() override
    {
        for (wxDocument* doc : m_manager->GetDocumentsVector())
            if (auto* form = dynamic_cast<CFormsWxDocument*>(doc))
                form->Model().m_recordChanged = 0;
        delete m_page; // leaves its form first
        m_manager->CloseDocuments(true);
        wxTheApp->SetTopWindow(nullptr);
        m_frame->Destroy();
        delete m_manager;
    }

    void Process()
    {
        wxCommandEvent event(wxEVT_MENU);
        EXPECT_NO_THROW(m_page->OnProcessFormImage(event));
    }
    fs::path Report() const
    {
        std::vector<fs::path> found;
        for (const auto& entry : fs::directory_iterator(Home("Reports")))
            found.push_back(entry.path());
        EXPECT_EQ(found.size(), 1u);
        return found.empty() ? fs::path() : found[0];
    }

    CMultiExtDocManager* m_manager = nullptr;
    wxFrame* m_frame = nullptr;
    CXImageDoc* m_page = nullptr;
    std::string m_count = "42";
    std::function<void()> m_onHandOver;
};

} // namespace

TEST_F(ProcessFormImageTest, ARecordThatWasNotStoredIsReportedAsNotSaved)
{
    WriteSettingInt(Setting::AutoSaveToDB, 1);
    m_count = "99999999999"; // refused by the save
    Process();
    ASSERT_FALSE(m_messages.Texts().empty());
    EXPECT_NE(m_messages.Texts()[0].find("does not fit its column"), std::string::npos) << m_messages.Texts()[0];
    const std::string report = ReadFile(Report());
    EXPECT_NE(report.find("Not Saved Yet"), std::string::npos) << report;
    EXPECT_EQ(report.find("Find Record"), std::string::npos) << report;
}

TEST_F(ProcessFormImageTest, AStoredRecordIsReportedWithItsNumber)
{
    WriteSettingInt(Setting::AutoSaveToDB, 1);
    Process();
    EXPECT_TRUE(m_messages.Texts().empty()) << m_messages.Texts().front();
    const std::string report = ReadFile(Report());
    EXPECT_NE(report.find("RecordNumber,1\">1</a>"), std::string::npos) << report;
    EXPECT_EQ(report.find("Not Saved Yet"), std::string::npos) << report;
}

TEST_F(ProcessFormImageTest, AReportThatCannotBeWrittenIsSaidAndClosedAndTheFormStaysOpen)
{
    WriteSettingInt(Setting::AutoSaveToDB, 0);
    std::unique_ptr<FileSizeLimit> full;
    // The disk fills once the report's heading is written.
    m_onHandOver = [&] { full = std::make_unique<FileSizeLimit>(fs::file_size(Report())); };
    Process();
    full.reset();
    ASSERT_EQ(m_messages.Texts().size(), 1u);
    EXPECT_EQ(m_messages.Texts()[0].rfind("Unable to write the scan report " + Report().string() + ": ", 0), 0u)
        << m_messages.Texts()[0];
    ASSERT_NE(m_page->FormDocument(), nullptr);
    EXPECT_EQ(m_page->FormDocument()->Model().m_recordChanged, 1) << "the unsaved record is kept";
}

// A window that has had no page yet shows a record of the database: a front
// page may take it over while it holds no unsaved change and no window holds
// a copy lacking it; a later page there would be parted from the page that
// began its copy in another window.
TEST_F(ProcessFormImageTest, ARecordWindowTakesOnlyAFrontPageThatNoCopyLacks)
{
    CFormsDoc pair;
    pair.m_databaseName = "pair";
    pair.m_pageCount = 2;
    TextBoxAttributes t = TextBoxAttributes::NewField();
    t.m_fieldName = "Name";
    t.m_x = 1;
    t.m_y = 1;
    pair.AddTextBox(t, 1);
    const std::string path = (Home("Forms") / "Pair.crf").string();
    pair.SaveFile(path);
    wxDocTemplate* validation = FindDocTemplate("FormValidation");
    ASSERT_NE(validation, nullptr);
    auto* window = dynamic_cast<CFormsWxDocument*>(OpenDocumentWithTemplate(*validation, ToWx(path)));
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(window->Form().Database().OpenDatabase(FALSE));

    auto formTaking = [&](const char* pageNumber = "1") {
        CXImageDoc page;
        page.Processor().m_identified = TRUE;
        page.Processor().m_formFile = path;
        page.Processor().m_page = pageNumber;
        return page.AttachFormDocument(true);
    };
    EXPECT_EQ(formTaking(), window);
    CFormsWxDocument* back = formTaking("2");
    ASSERT_NE(back, nullptr);
    EXPECT_NE(back, window);
    back->Model().m_pageProcessed.at(1) = 1; // the back of a copy, processed
    EXPECT_EQ(formTaking(), back);
    window->Model().m_recordChanged = 1; // an entry committed into the record shown
    CFormsWxDocument* other = formTaking();
    EXPECT_NE(other, nullptr);
    EXPECT_NE(other, window);
    EXPECT_TRUE(m_messages.Texts().empty()) << m_messages.Texts().front();
}
