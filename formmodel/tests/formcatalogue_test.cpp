// The catalogues of the form folder read its form files through the form
// model; forms that cannot be read whole are reported by name and keep what
// could be read of them.
#include <gtest/gtest.h>

#include "formmodel/formcatalogue.h"
#include "formmodel/formsdoc.h"
#include "testsupport/testfolder.h"

using Strings = std::vector<std::string>;

namespace {

class CatalogueTest : public ProgramFolderTest {
protected:
    // A form file with a form-ID box (when formId is not empty) and a box behind it.
    static std::vector<BYTE> Form(const std::string& formId, const std::string& database,
                                  const std::string& password = "")
    {
        CFormsDoc doc;
        doc.SetCatalogue(nullptr);
        doc.m_databaseName = database;
        doc.m_password = password;
        if (!formId.empty())
            doc.AddFormIDNumberBoxes(formId);
        doc.AddBox(
            {.name = "Box", .x = 1, .y = 1, .width = 1, .height = 1, .penWidth = 10, .fill = FALSE, .fillColor = 0});
        return doc.SaveToBytes();
    }
    void Put(const char* name, const std::vector<BYTE>& bytes)
    {
        WriteFile(Home("Forms") / name, std::string(bytes.begin(), bytes.end()));
    }
    std::string Report(const char* name) const { return "Can't open document: " + (Home("Forms") / name).string(); }
};

} // namespace

TEST_F(CatalogueTest, EveryFormIsListedAndThoseNotReadWholeAreReportedByName)
{
    Put("Tax Return.crf", Form("0042", "TaxDb"));
    Put("Survey.crf", Form("0007", "SurveyDb"));
    Put("Blank.crf", Form("", "BlankDb"));
    // Broken off inside the box behind the form-ID box: the ID is still read.
    std::vector<BYTE> cut = Form("0031", "CutDb");
    cut.resize(cut.size() - 3);
    Put("Cut.crf", cut);
    Put("Junk.crf", {'n', 'o', ' ', 'f', 'o', 'r', 'm'});
    // A valid form whose name has no cp1252 spelling cannot be named: left out, unreported.
    Put("\xD0\x96urnal.crf", Form("0099", "JournalDb"));

    const std::vector<CatalogueForm> forms = GetFormIdCatalogue();
    const Strings reports = {Report("Cut.crf"), Report("Junk.crf")};
    EXPECT_EQ(m_messages.Texts(), reports);
    ASSERT_EQ(forms.size(), 5u);
    const struct {
        const char* title;
        const char* formId;
        bool complete;
        bool unknown;
    } expected[] = {{"Blank", "", true, false},
                    {"Cut", "0031", false, false},
                    {"Junk", "", false, true},
                    {"Survey", "0007", true, false},
                    {"Tax Return", "0042", true, false}};
    for (std::size_t i = 0; i < forms.size(); ++i) {
        SCOPED_TRACE(expected[i].title);
        EXPECT_EQ(forms[i].title, expected[i].title);
        EXPECT_EQ(forms[i].path, (Home("Forms") / (std::string(expected[i].title) + ".crf")).string());
        EXPECT_EQ(forms[i].formId, expected[i].formId);
        EXPECT_EQ(forms[i].complete, expected[i].complete);
        EXPECT_EQ(forms[i].FormIdUnknown(), expected[i].unknown);
    }
    EXPECT_EQ(forms[1].databaseName, "CutDb");

    m_messages.Clear();
    EXPECT_EQ(ListFormIds(), (Strings{"", "0031", "0007", "0042"}));
    EXPECT_EQ(m_messages.Texts(), reports);
    EXPECT_EQ(GetFormDatabaseCatalogue(),
              (Strings{"Blank", "BlankDb", "Survey", "SurveyDb", "Tax Return", "TaxDb"}));
}

// A new form ID is handed out from the folder only after the forms whose ID
// could not be read are named.
TEST_F(CatalogueTest, AFreeIdIsHandedOutAfterNamingTheFormsWhoseIdIsUnknown)
{
    Put("First.crf", Form("0001", "FirstDb"));
    CFormsDoc doc;
    EXPECT_EQ(doc.GetFreeFormId(), "0002");
    EXPECT_TRUE(m_messages.Texts().empty());

    Put("Junk.crf", {0x00});
    EXPECT_EQ(doc.GetFreeFormId(), "0002");
    const std::string junk = (Home("Forms") / "Junk.crf").string();
    EXPECT_EQ(m_messages.Texts(),
              (Strings{"Can't open document: " + junk,
                       "Warning: the form ID of these forms could not be read, form ID 0002 may be one of theirs:\n\t" +
                           junk}));
}

TEST_F(CatalogueTest, AnyFormHasDatabasePassword)
{
    Put("Survey.crf", Form("0007", "SurveyDb"));
    EXPECT_FALSE(AnyFormHasDatabasePassword());
    Put("Tax Return.crf", Form("0042", "TaxDb", "secret"));
    EXPECT_TRUE(AnyFormHasDatabasePassword());
}
