// The "Form" document type: new, save and open through the document
// framework, with a file that is no form refused.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <wx/init.h>

#include "documents/formdocument.h"
#include "platform/services/messagebox.h"
#include "platform/wxtext.h"
#include "testsupport/itemhost.h"

namespace fs = std::filesystem;

TEST(FormDocumentType, NewSaveAndOpen)
{
    wxInitializer init;
    ASSERT_TRUE(init.IsOk());
    ProfileSandbox profile;
    MessageRecorder messages;
    const fs::path folder = fs::path(testing::TempDir()) / "ordavo-formdocument";
    fs::remove_all(folder);
    fs::create_directories(folder);
    WriteProfileString("Form Control Prefs", "FormDirectory", folder.string());

    wxDocManager manager;
    wxDocTemplate* form = AddFormDocTemplate(&manager, CLASSINFO(wxView));
    EXPECT_EQ(manager.FindTemplateForPath("x.crf"), form);
    EXPECT_EQ(form->GetDocumentName(), "Form");

    auto* doc = new CFormsWxDocument;
    doc->SetDocumentTemplate(form);
    ASSERT_TRUE(doc->OnNewDocument());
    EXPECT_EQ(doc->Model().m_formTitle, "New Form");
    EXPECT_EQ(fs::path(FromWx(doc->GetFilename())).parent_path(), folder);

    doc->Model().AddBox(
        {.name = "Box", .x = 1, .y = 1, .width = 1, .height = 1, .penWidth = 10, .fill = FALSE, .fillColor = 0});
    EXPECT_TRUE(doc->IsModified());
    const fs::path file = folder / "Saved.crf";
    ASSERT_TRUE(doc->OnSaveDocument(ToWx(file.string())));
    EXPECT_FALSE(doc->IsModified());
    delete doc;

    auto* opened = new CFormsWxDocument;
    opened->SetDocumentTemplate(form);
    ASSERT_TRUE(opened->OnOpenDocument(ToWx(file.string())));
    ASSERT_EQ(opened->Model().m_items.size(), 1u);
    EXPECT_EQ(opened->Model().m_items[0]->m_name, "Box");
    delete opened;

    std::ofstream(folder / "Bad.crf") << "bad";
    auto* bad = new CFormsWxDocument;
    bad->SetDocumentTemplate(form);
    EXPECT_FALSE(bad->OnOpenDocument(ToWx((folder / "Bad.crf").string())));
    ASSERT_EQ(messages.Texts().size(), 1u);
    EXPECT_NE(messages.Texts()[0].find("Bad.crf"), std::string::npos);
    delete bad;
    fs::remove_all(folder);
}
