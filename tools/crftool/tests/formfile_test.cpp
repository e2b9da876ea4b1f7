// Whole form files: the sample form the tool's own test dumps is what the
// form model writes today, and dumping and resaving handle forms.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

#include "formmodel/formsdoc.h"
#include "testsupport/sampleitems.h"
#include "itemfile.h"

namespace {

const char* const kSample = ORDAVO_TEST_DATA_DIR "/sample.crf";

// Three pages with marks, titles and form-ID boxes, one item of every class,
// two groups and a value set; dates fixed so that the bytes are too.
std::vector<BYTE> SampleForm()
{
    ProfileSandbox profile;
    CFormsDoc doc;
    doc.SetCatalogue(nullptr);
    doc.m_pageCount = 3;
    doc.m_formTitle = "Sample";
    doc.m_databaseName = "SampleDb";
    doc.m_valueSetNames = {"Set"};
    doc.CreateRegMarks();
    for (int p = 1; p <= 3; ++p)
        doc.AddFormTitle("Sample", p);
    doc.AddFormIDNumberBoxes("0042");
    for (auto& item : SampleItems())
        doc.m_items.push_back(std::move(item));
    doc.FindItem("Name")->SetGroupName("0");
    doc.FindItem("Choice")->SetGroupName("0");
    doc.FindItem("Box")->SetGroupName("1");
    const COleDateTime fixed = COleDateTime::FromParts(2024, 5, 6, 7, 8, 9);
    for (const auto& item : doc.m_items) {
        if (auto* t = dynamic_cast<CTextBox*>(item.get())) {
            t->m_dateValue = fixed;
            for (auto& e : t->m_valueSets) e->m_dateTime = fixed;
        }
        if (auto* c = dynamic_cast<CCheckBox*>(item.get()))
            for (auto& e : c->m_valueSets) e->m_dateTime = fixed;
        if (auto* x = dynamic_cast<CText*>(item.get()))
            for (auto& e : x->m_valueSets) e->m_dateTime = fixed;
    }
    doc.RebuildGroupList();
    return doc.SaveToBytes();
}

} // namespace

// ORDAVO_REGENERATE=1 rewrites the fixture after a deliberate format change.
TEST(FormFileTool, TheSampleFormIsWhatTheModelWrites)
{
    const std::vector<BYTE> bytes = SampleForm();
    if (const char* r = std::getenv("ORDAVO_REGENERATE"); r && *r == '1')
        WriteArchiveFile(kSample, bytes);
    EXPECT_EQ(ReadArchiveFile(kSample), bytes);
}

TEST(FormFileTool, DumpListsTheFormMembersThenEveryItem)
{
    ProfileSandbox profile;
    CFormsDoc doc;
    doc.SetCatalogue(nullptr);
    const std::vector<BYTE> bytes = SampleForm();
    doc.LoadFromBytes(bytes);
    std::ostringstream out;
    DumpFormFile(doc, out);
    const std::string text = out.str();
    for (const char* expected :
         {"form.m_version = 2\n", "form.m_pageCount = 3\n", "form.m_valueFont.lfFaceName = \"Quillet\"\n",
          "form.m_valueSetNames = [\"Set\"]\n", "items = 24\n", "item[0].class = CRegMark\n",
          "item[14].m_textValue = \"00423\"\n", "item[15].class = CText\n", "item[22].m_groupName = \"0\"\n",
          "item[23].m_selectedValues = [\"Yes\"]\n"})
        EXPECT_NE(text.find(expected), std::string::npos) << expected;
}

TEST(FormFileTool, DumpNeverShowsTheDatabasePassword)
{
    ProfileSandbox profile;
    CFormsDoc doc;
    doc.SetCatalogue(nullptr);
    doc.m_password = "s3cret-pass";
    std::ostringstream out;
    DumpFormFile(doc, out);
    EXPECT_EQ(out.str().find("s3cret-pass"), std::string::npos);
    EXPECT_NE(out.str().find("form.m_password = (set, not shown)\n"), std::string::npos);
}
