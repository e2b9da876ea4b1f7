// File > Save As of a form: the name chosen in the save dialog is the form
// file written, given ".crf" when it was typed without an extension.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <wx/frame.h>

#include "documents/formdocument.h"
#include "platform/wxtext.h"
#include "shell/docmanager.h"
#include "shell/doctemplates.h"
#include "testsupport/guienv.h"
#include "testsupport/modaldriver.h"
#include "testsupport/testfolder.h"

namespace fs = std::filesystem;

namespace {

// A registered dynamic class, because the template creates its views from CLASSINFO.
class PlainView : public wxView {
public:
    void OnDraw(wxDC*) override {}

private:
    wxDECLARE_DYNAMIC_CLASS(PlainView);
};
wxIMPLEMENT_DYNAMIC_CLASS(PlainView, wxView);

class FormSaveAs : public ProgramFolderTest {
protected:
    // The top window is a plain wxFrame, so the program's main frame is absent here.
    FormSaveAs()
    {
        fs::create_directories(Home("Forms"));
        m_manager = new CMultiExtDocManager;
        m_form = new CMultiExtDocTemplate(m_manager, kFormTemplateId, CLASSINFO(CFormsWxDocument), CLASSINFO(PlainView));
        m_frame = new wxFrame(nullptr, wxID_ANY, "main");
        wxTheApp->SetTopWindow(m_frame);
    }
    ~FormSaveAs() override
    {
        // A form left unsaved closes without its question.
        for (wxDocument* doc : m_manager->GetDocumentsVector())
            if (auto* form = dynamic_cast<CFormsWxDocument*>(doc))
                form->DropUnsavedChanges();
        m_manager->CloseDocuments(true);
        // The top window is cleared before the frame is destroyed, and the manager is deleted
        // last.
        wxTheApp->SetTopWindow(nullptr);
        m_frame->Destroy();
        delete m_manager;
    }

    // A new form with one box, saved through Save As under the name typed.
    CFormsWxDocument* SaveNewFormAs(const fs::path& typed, bool& saved)
    {
        // An empty path with wxDOC_NEW makes an untitled new form.
        auto* doc = dynamic_cast<CFormsWxDocument*>(m_form->CreateDocument(wxString(), wxDOC_NEW));
        EXPECT_NE(doc, nullptr);
        if (!doc)
            return nullptr;
        doc->Model().AddBox(
            {.name = "Box", .x = 1, .y = 1, .width = 1, .height = 1, .penWidth = 10, .fill = FALSE, .fillColor = 0});
        // The driver answers the save dialog by typing the given path; AllStepsTaken proves the
        // dialog really appeared.
        ordavo::testsupport::ModalDriver driver;
        driver.Then([&](wxDialog& dialog) {
            return ordavo::testsupport::ChooseFile(dialog, wxString::FromUTF8(typed.string()));
        });
        saved = doc->SaveAs();
        EXPECT_TRUE(driver.AllStepsTaken());
        return doc;
    }

    CMultiExtDocManager* m_manager = nullptr;
    wxDocTemplate* m_form = nullptr;
    wxFrame* m_frame = nullptr;
};

} // namespace

TEST_F(FormSaveAs, ANameTypedWithoutExtensionIsSavedAsAFormFile)
{
    bool saved = false;
    CFormsWxDocument* doc = SaveNewFormAs(Home("Forms") / "NoExtForm", saved);
    ASSERT_NE(doc, nullptr);
    EXPECT_TRUE(saved);
    // Only the name with .crf added exists; the typed name without it was never written.
    EXPECT_TRUE(fs::is_regular_file(Home("Forms") / "NoExtForm.crf"));
    EXPECT_FALSE(fs::exists(Home("Forms") / "NoExtForm"));
    EXPECT_EQ(FromWx(doc->GetFilename()), (Home("Forms") / "NoExtForm.crf").string());
    EXPECT_FALSE(doc->IsModified());
    EXPECT_TRUE(m_messages.Texts().empty()) << testing::PrintToString(m_messages.Texts());
}

TEST_F(FormSaveAs, AFormFileTheAddedExtensionWouldReplaceIsAskedAbout)
{
    WriteFile(Home("Forms") / "Kept.crf", "kept");
    // The No answer is queued before the save, so it answers the replace question.
    m_messages.Answer(IDNO);
    bool saved = true;
    CFormsWxDocument* doc = SaveNewFormAs(Home("Forms") / "Kept", saved);
    ASSERT_NE(doc, nullptr);
    EXPECT_FALSE(saved);
    EXPECT_EQ(m_messages.Texts(), (std::vector<std::string>{"Kept.crf already exists.\nDo you want to replace it?"}));
    // The refused save leaves the old file's contents as they were.
    EXPECT_EQ(ReadFile(Home("Forms") / "Kept.crf"), "kept");
    EXPECT_FALSE(fs::exists(Home("Forms") / "Kept"));
    EXPECT_TRUE(doc->IsModified()) << "nothing was saved";
}
