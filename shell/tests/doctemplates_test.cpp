/*
 * Tests the shell's document templates and the image file-type helpers behind its open and save
 * dialogs. The fixture registers five templates with one document manager and keeps them in an
 * array indexed by each id's offset from kFormTemplateId. The template tests check description
 * strings, extension matching in any case, which template a path opens in, already-open detection
 * and lookup by type name. The FileTypes tests check the type tables, filter strings and their row
 * indexes, and extension appending. The last test opens the real dialogs through a modal driver
 * that inspects their rows and then cancels.
 */
#include <algorithm>
#include <memory>
#include <tuple>

#include <gtest/gtest.h>

#include "shell/docmanager.h"
#include "shell/doctemplates.h"
#include "shell/imagefiledialog.h"
#include "testsupport/filechooser.h"
#include "testsupport/guienv.h"
#include "testsupport/modaldriver.h"

namespace {

class Templates : public testing::Test {
protected:
    // Each id must lie within four of kFormTemplateId, or the store below falls outside the
    // five-slot array.
    void SetUp() override
    {
        for (int id : {kFormTemplateId, kFormValidationTemplateId, kFormImageTemplateId, kHtmlReportTemplateId,
                       kXFormImageTemplateId})
            templates[id - kFormTemplateId] =
                new CMultiExtDocTemplate(&manager, id, wxCLASSINFO(wxDocument), nullptr); // owned by the manager
    }

    // Only ids registered in SetUp may be passed; any other slot holds nullptr.
    CMultiExtDocTemplate& Get(int id) { return *templates[id - kFormTemplateId]; }

    CMultiExtDocManager manager;
    // Raw pointers that own nothing; they stay valid while the manager lives, and the manager is
    // declared first so it outlives them.
    CMultiExtDocTemplate* templates[5] = {};
};

} // namespace

// Unset fields read as empty strings. The default extension comes without a dot, while filter
// extensions are dot-prefixed and joined by semicolons.
TEST_F(Templates, DocStringFields)
{
    EXPECT_EQ(Get(kFormTemplateId).GetDocString(kFileNewName), "GenericForm");
    EXPECT_EQ(Get(kFormTemplateId).GetDocString(kRegFileTypeName), "Form File");
    EXPECT_EQ(Get(kFormValidationTemplateId).GetDocString(kWindowTitle), "");
    EXPECT_EQ(Get(kFormValidationTemplateId).GetDocString(kDocName), "FormValidation");
    EXPECT_EQ(Get(kHtmlReportTemplateId).GetDocString(kFilterExt), ".html;.htm");
    EXPECT_EQ(Get(kHtmlReportTemplateId).GetDocString(kRegFileTypeId), "");
    EXPECT_EQ(Get(kXFormImageTemplateId).GetDocString(7), "");
    EXPECT_EQ(Get(kXFormImageTemplateId).GetDefaultExtension(), "fim");
    EXPECT_FALSE(Get(kFormImageTemplateId).IsVisible());
}

TEST_F(Templates, MatchByExtensionAnyCase)
{
    struct Case { int id; const char* path; MatchConfidence match; };
    // Only the last extension counts, compared without regard to case: "p1.tiff.bak" and a name
    // without an extension are foreign. The same "Survey.crf" is native to Form but foreign to
    // FormValidation.
    const Case cases[] = {
        {kXFormImageTemplateId, "page.TIFF", kMatchNative},
        {kXFormImageTemplateId, "/scans/p1.Jpeg", kMatchNative},
        {kXFormImageTemplateId, "/scans/notes.txt", kMatchForeign},
        {kXFormImageTemplateId, "/scans/noext", kMatchForeign},
        {kXFormImageTemplateId, "/scans/p1.tiff.bak", kMatchForeign},
        {kFormTemplateId, "Survey.CRF", kMatchNative},
        {kHtmlReportTemplateId, "/r/report.htm", kMatchNative},
        {kFormValidationTemplateId, "Survey.crf", kMatchForeign},
        {kFormImageTemplateId, "page.fim", kMatchForeign},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Get(c.id).MatchDocType(c.path), c.match) << c.id << " " << c.path;
}

// Without a window the program picks the same template by the path alone.
TEST_F(Templates, FileOpensInTheMostConfidentTemplateElseInForm)
{
    const struct {
        const char* path;
        int id;
    } cases[] = {
        {"page.TIFF", kXFormImageTemplateId}, {"/r/report.html", kHtmlReportTemplateId},
        {"/d/data.xyz", kFormTemplateId},     {"/d/Survey.crf", kFormTemplateId},
        {"/d.tif/noext", kFormTemplateId},    {"/s/p1.fim", kXFormImageTemplateId},
    };
    // Both lookups must agree. A path that no template claims natively falls back to Form, as
    // "data.xyz" does. "/d.tif/noext" shows that a folder's extension is not read.
    for (const auto& c : cases) {
        EXPECT_EQ(manager.FindTemplateForPath(c.path), &Get(c.id)) << c.path;
        EXPECT_EQ(TemplateIdForPath(c.path), c.id) << c.path;
    }
}

TEST_F(Templates, AlreadyOpenIsCaseSensitive)
{
    auto doc = std::make_unique<wxDocument>();
    doc->SetDocumentTemplate(&Get(kFormTemplateId));
    doc->SetFilename("/Forms/a.crf");
    // The document stays owned by the unique_ptr in this test.
    manager.AddDocument(doc.get());
    wxDocument* found = nullptr;
    // The exact path of a document open in this template gives kMatchAlreadyOpen and hands that
    // document back through the out pointer.
    EXPECT_EQ(Get(kFormTemplateId).MatchDocType("/Forms/a.crf", &found), kMatchAlreadyOpen);
    EXPECT_EQ(found, doc.get());
    // A path that differs only in case is treated as a new file, and the out pointer is reset to
    // nullptr rather than left holding the earlier result.
    EXPECT_EQ(Get(kFormTemplateId).MatchDocType("/forms/a.crf", &found), kMatchNative);
    EXPECT_EQ(found, nullptr);
    // Open in another template it does not count.
    EXPECT_EQ(Get(kFormValidationTemplateId).MatchDocType("/Forms/a.crf"), kMatchForeign);
}

// The type name must match exactly, case included; "form" and the empty name find nothing.
TEST_F(Templates, FindByDocumentTypeNameExactly)
{
    EXPECT_EQ(FindDocTemplate(manager, "Form"), &Get(kFormTemplateId));
    EXPECT_EQ(FindDocTemplate(manager, "XFormImage"), &Get(kXFormImageTemplateId));
    EXPECT_EQ(FindDocTemplate(manager, "FormValidation"), &Get(kFormValidationTemplateId));
    EXPECT_EQ(FindDocTemplate(manager, "form"), nullptr);
    EXPECT_EQ(FindDocTemplate(manager, ""), nullptr);
    EXPECT_EQ(FindDocTemplate("HtmlReport"), &Get(kHtmlReportTemplateId)); // the program's manager
}

TEST(FileTypes, ImageTypeFromExtension)
{
    struct Case { const char* ext; int type; };
    // Extensions are given without a dot and compared in any case. ".jpg" with its dot is unknown,
    // as is the empty string.
    const Case cases[] = {{"JPEG", 2}, {"jpg", 2}, {"fim", 0}, {"Bmp", 1}, {"png", 3}, {"TIF", 4}, {"tiff", 4},
                          {"dhw", kTypeUnknown}, {"crf", kTypeUnknown}, {".jpg", kTypeUnknown}, {"", kTypeUnknown}};
    for (const auto& c : cases)
        EXPECT_EQ(ImageTypeFromExtension(c.ext), c.type) << c.ext;
}

TEST(FileTypes, RowsByIndexSaveFlagAndPattern)
{
    struct Case { int n; bool forOpen; bool imagesOnly; int type; };
    // Open rows count the report row at index 2, but save rows skip it. So index 2 is the report
    // when opening and kTypeAllImages when saving, and type 4 sits at 8 when opening but 7 when
    // saving. A negative index, or one past the last row, gives -1.
    const Case cases[] = {
        {0, true, false, kTypeSupported}, {2, true, false, kTypeReport}, {8, true, false, 4}, {9, true, false, -1},
        {2, false, false, kTypeAllImages}, // the report row cannot be saved and is not counted
        {7, false, false, 4}, {0, true, true, 1}, {3, true, true, 4}, {4, true, true, -1}, {-1, true, false, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ImageTypeByIndex(c.n, c.forOpen, c.imagesOnly), c.type) << c.n << c.forOpen << c.imagesOnly;

    // Reports cannot be saved; forms and image type 4 can, and 7 is outside the saveable types.
    EXPECT_FALSE(CanSaveType(kTypeReport));
    EXPECT_TRUE(CanSaveType(kTypeForm));
    EXPECT_TRUE(CanSaveType(4));
    EXPECT_FALSE(CanSaveType(7));
    EXPECT_EQ(GetTypePattern(2), "*.jpg;*.jpeg");
    EXPECT_EQ(GetTypePattern(kTypeUnknown), "");
}

TEST(FileTypes, DialogFilter)
{
    // Images-only save filter: four rows of description and pattern, all joined by '|'.
    EXPECT_EQ(BuildImageFileFilter(false, true),
              "BMP files (*.bmp)|*.bmp|JPG files (*.jpg;*.jpeg)|*.jpg;*.jpeg|PNG files (*.png)|*.png|"
              "TIF files (.tif;*.tiff)|*.tif;*.tiff");
    const std::string open = BuildImageFileFilter(true, false);
    // rfind with start 0 tests only whether the open filter begins with this text.
    EXPECT_EQ(open.rfind("Supported files|*.crf;*.fim;*.bmp;*.dhw;*.jpg;*.jpeg;*.png;*.tif;*.tiff|Form files", 0), 0u);
    EXPECT_NE(open.find("Report files (*.htm;*.html)|*.htm;*.html|"), std::string::npos);
    // Without images-only, the save filter still has no report row, matching the skipped row
    // above.
    EXPECT_EQ(BuildImageFileFilter(false, false).find("Report"), std::string::npos);

    // The open dialog's preselected filter; "All image files" is type -1,
    // which is also the answer past the last row.
    const std::pair<int, int> preselected[] = {{kTypeSupported, 0}, {kTypeForm, 1}, {kTypeAllImages, 3},
                                               {0, 4},           {4, 8},        {kTypeUnknown, 0}};
    // Unknown types fall back to row 0, "Supported files".
    for (const auto& [type, index] : preselected)
        EXPECT_EQ(OpenFilterIndex(type), index) << type;
    // The save dialog of a page offers BMP, JPG, PNG and TIF only; .fim is
    // not among them and leaves the first selected.
    const std::pair<int, int> saveRows[] = {{1, 0}, {2, 1}, {3, 2}, {4, 3}, {0, 0}, {kTypeForm, 0}};
    // Types 1 to 4 map to save rows 0 to 3; any other type selects row 0.
    for (const auto& [type, index] : saveRows)
        EXPECT_EQ(SaveFilterIndex(type), index) << type;
    // A bare name takes the chosen type's extension; an image extension stays.
    const std::tuple<const char*, int, const char*> names[] = {
        {"/tmp/page", 3, "/tmp/page.png"},     {"/tmp/page", 2, "/tmp/page.jpg"},
        {"/tmp/page.tif", 1, "/tmp/page.tif"}, {"/tmp/page.FIM", 1, "/tmp/page.FIM"},
        {"/tmp/page.txt", 1, "/tmp/page.txt.bmp"}, {"/tmp/page", kTypeUnknown, "/tmp/page"}};
    // An extension that is already an image type is kept in any case, even if it is not the chosen
    // type's. A non-image extension gets the type's extension appended, and kTypeUnknown leaves
    // the name unchanged.
    for (const auto& [name, type, expected] : names)
        EXPECT_EQ(WithImageExtension(name, type), expected) << name << " " << type;
}

TEST(FileTypes, TheDialogsListFilesWhateverTheCaseOfTheirExtension)
{
    // The patterns as they stand come first: a save dialog gives a typed
    // name the extension of a row's first pattern. The any-case forms follow.
    EXPECT_EQ(AnyCaseWildcard("Bitmap File (*.bmp)|*.bmp"), "Bitmap File (*.bmp)|*.bmp;*.[bB][mM][pP]");
    // Each pattern gets a bracketed form appended, with one class per letter. "*.*" has no letters
    // and stays as it is, and descriptions are untouched.
    EXPECT_EQ(AnyCaseWildcard("JPG files (*.jpg;*.jpeg)|*.jpg;*.jpeg|All Files (*.*)|*.*"),
              "JPG files (*.jpg;*.jpeg)|*.jpg;*.jpeg;*.[jJ][pP][gG];*.[jJ][pP][eE][gG]|All Files (*.*)|*.*");

    // What the toolkit's dialogs list, row by row. The open dialog's rows
    // are found by their descriptions, which stay as the table has them.
    struct Case {
        const char* file;
        const char* row;
        bool listed;
    };
    const Case cases[] = {
        {"IMG_0001.JPG", "JPG files (*.jpg;*.jpeg)", true},
        {"IMG_0001.JPG", "Supported files", true},
        {"IMG_0001.JPG", "All image files", true},
        {"photo.JpEg", "JPG files (*.jpg;*.jpeg)", true},
        {"FORM.CRF", "Form files (*.crf)", true},
        {"FORM.CRF", "Supported files", true},
        {"SCAN0001.TIF", "TIF files (.tif;*.tiff)", true},
        {"Page.Png", "PNG files (*.png)", true},
        {"PAGE.FIM", "Form image files (*.fim)", true},
        {"REPORT.HTM", "Report files (*.htm;*.html)", true},
        {"form.crf", "Form files (*.crf)", true},
        {"IMG_0001.JPG", "PNG files (*.png)", false},
        {"FORM.CRF.BAK", "Form files (*.crf)", false},
        {"REPORT.HTM", "All image files", false},
        {"NOTES.TXT", "Supported files", false},
    };
    // Captured outside the step so that the row count can be checked after the dialog has closed.
    std::vector<std::string> rows;
    ordavo::testsupport::ModalDriver driver;
    // The step runs while the modal open dialog is showing. Returning wxID_CANCEL closes the
    // dialog, so the prompt below returns false.
    driver.Then([&](wxDialog& dialog) {
        rows = ordavo_test::FileFilterNames(dialog.GetHandle());
        for (const Case& c : cases) {
            // Rows are located by description and passed on as their position in the list.
            const auto row = std::find(rows.begin(), rows.end(), c.row);
            if (row == rows.end()) {
                ADD_FAILURE() << "no row " << c.row;
                continue;
            }
            EXPECT_EQ(ordavo_test::FileFilterLists(dialog.GetHandle(), int(row - rows.begin()), c.file), c.listed)
                << c.file << " under " << c.row;
        }
        return wxID_CANCEL;
    });
    std::string name = "/tmp/*.crf";
    int type = kTypeForm;
    EXPECT_FALSE(PromptImageFileName(name, wxFD_MULTIPLE | wxFD_FILE_MUST_EXIST, &type, nullptr));
    // ASSERT stops the test here if the step never ran, since rows would then be empty.
    ASSERT_TRUE(driver.AllStepsTaken());
    // Nine rows, matching open indices 0 to 8 in ImageTypeByIndex.
    EXPECT_EQ(rows.size(), 9u);

    // The save dialog of a page lists them too, each under its own type.
    driver.Then([](wxDialog& dialog) {
        const std::pair<const char*, int> files[] = {
            {"SCAN.BMP", 0}, {"IMG_0001.JPG", 1}, {"Page.Png", 2}, {"SCAN0001.TIFF", 3}};
        // Each file must be listed under its own type's row and under none of the other three.
        for (const auto& [file, row] : files)
            for (int n = 0; n < 4; ++n)
                EXPECT_EQ(ordavo_test::FileFilterLists(dialog.GetHandle(), n, file), n == row) << file << " " << n;
        return wxID_CANCEL;
    });
    std::filesystem::path page = "/tmp/page.png";
    EXPECT_FALSE(PromptSaveImage(page, 0, &type));
    EXPECT_TRUE(driver.AllStepsTaken());
}
