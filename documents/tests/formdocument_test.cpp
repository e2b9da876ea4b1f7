// The "Form" document type: new, save and open through the document
// framework, with a file that is no form refused.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <wx/init.h>

#include "documents/formdocument.h"
#include "platform/services/messagebox.h"
#include "platform/wxtext.h"
#include "testsupport/itemhost.h"

namespace fs = std::filesystem;

// A form document type in a manager of its own, the form folder a fresh
// folder of the test's name, and the messages recorded.
class FormDocumentType : public testing::Test {
protected:
    FormDocumentType()
    {
        // Every test starts in an empty folder named after it, and the profile points the form
        // folder there. Members are initialized before this body, so the folder path is ready.
        fs::remove_all(folder);
        fs::create_directories(folder);
        WriteProfileString("Form Control Prefs", "FormDirectory", folder.string());
    }
    ~FormDocumentType() override { fs::remove_all(folder); }

    // The toolkit is initialized first, as the first member, so the later members are built after
    // it.
    wxInitializer init;
    ProfileSandbox profile;
    MessageRecorder messages;
    const fs::path folder = fs::path(testing::TempDir()) /
                            ("ordavo-formdocument-" +
                             std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
    wxDocManager manager;
    // The plain wxView means documents here open with no windows.
    wxDocTemplate* form = AddFormDocTemplate(&manager, CLASSINFO(wxView));
};

TEST_F(FormDocumentType, NewSaveAndOpen)
{
    ASSERT_TRUE(init.IsOk());
    // The .crf extension alone selects the form template.
    EXPECT_EQ(manager.FindTemplateForPath("x.crf"), form);
    EXPECT_EQ(form->GetDocumentName(), "Form");

    auto* doc = new CFormsWxDocument;
    doc->SetDocumentTemplate(form);
    ASSERT_TRUE(doc->OnNewDocument());
    EXPECT_EQ(doc->Model().m_formTitle, "New Form");
    // A new form is named inside the configured form folder.
    EXPECT_EQ(fs::path(FromWx(doc->GetFilename())).parent_path(), folder);

    doc->Model().AddBox(
        {.name = "Box", .x = 1, .y = 1, .width = 1, .height = 1, .penWidth = 10, .fill = FALSE, .fillColor = 0});
    // Adding a box marks the document changed; a successful save clears it.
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

    // A file that is no form must fail to open and give exactly one message naming it.
    std::ofstream(folder / "Bad.crf") << "bad";
    auto* bad = new CFormsWxDocument;
    bad->SetDocumentTemplate(form);
    EXPECT_FALSE(bad->OnOpenDocument(ToWx((folder / "Bad.crf").string())));
    ASSERT_EQ(messages.Texts().size(), 1u);
    EXPECT_NE(messages.Texts()[0].find("Bad.crf"), std::string::npos);
    delete bad;
}

// A form whose file name holds letters outside the program's code page opens
// and saves back under the name the file system gives it.
TEST_F(FormDocumentType, AFileNamedOutsideTheCodePageOpensAndSavesBackToItself)
{
    ASSERT_TRUE(init.IsOk());
    fs::create_directories(folder / "elsewhere");
    const fs::path file = folder / "elsewhere" / fs::path(u8"\u0410\u043d\u043a\u0435\u0442\u0430.crf");
    // The name is built from UTF-8, so it reaches the document without passing through the code
    // page.
    const wxString name = wxString::FromUTF8(file.string());
    auto addBox = [](CFormsWxDocument& doc, const char* box) {
        doc.Model().AddBox(
            {.name = box, .x = 1, .y = 1, .width = 1, .height = 1, .penWidth = 10, .fill = FALSE, .fillColor = 0});
    };
    // Lists the .crf files beside the form, to prove each save wrote to the same file and made no
    // second one.
    auto formFiles = [&file] {
        std::vector<std::string> names;
        for (const fs::directory_entry& entry : fs::directory_iterator(file.parent_path()))
            if (entry.path().extension() == ".crf")
                names.push_back(entry.path().filename().string());
        return names;
    };

    auto* made = new CFormsWxDocument;
    made->SetDocumentTemplate(form);
    ASSERT_TRUE(made->OnNewDocument());
    addBox(*made, "First");
    ASSERT_TRUE(made->OnSaveDocument(name));
    delete made;
    // One file exists after the first save.
    EXPECT_EQ(formFiles(), std::vector<std::string>{file.filename().string()});

    auto* opened = new CFormsWxDocument;
    opened->SetDocumentTemplate(form);
    ASSERT_TRUE(opened->OnOpenDocument(name)) << testing::PrintToString(messages.Texts());
    EXPECT_EQ(opened->Model().m_items.size(), 1u);
    addBox(*opened, "Second");
    ASSERT_TRUE(opened->Save());
    delete opened;
    // After Save the folder still holds one file under the same name.
    EXPECT_EQ(formFiles(), std::vector<std::string>{file.filename().string()});

    auto* again = new CFormsWxDocument;
    again->SetDocumentTemplate(form);
    ASSERT_TRUE(again->OnOpenDocument(name));
    // Both boxes are there, so the reopened file is the one Save wrote.
    EXPECT_EQ(again->Model().m_items.size(), 2u);
    delete again;
    // The whole round trip must give no message.
    EXPECT_TRUE(messages.Texts().empty()) << messages.Texts().front();
}
