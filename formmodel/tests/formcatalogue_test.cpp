#include <gtest/gtest.h>

#include <map>

#include "formmodel/formcatalogue.h"
#include "testsupport/testfolder.h"

namespace fs = std::filesystem;
using Strings = std::vector<std::string>;

namespace {

class FakeProbe : public FormProbe {
public:
    FakeProbe(std::map<std::string, FormFacts> forms, bool withValidation = true)
        : m_forms(std::move(forms)), m_withValidation(withValidation)
    {
    }
    bool HasDocumentType(std::string_view typeName) const override
    {
        return typeName == "Form" || (m_withValidation && typeName == "FormValidation");
    }
    std::optional<FormFacts> ReadForm(std::string_view, const std::string& path) override
    {
        const auto it = m_forms.find(fs::path(path).filename().string());
        if (it == m_forms.end())
            return std::nullopt;
        return it->second;
    }

private:
    std::map<std::string, FormFacts> m_forms;
    bool m_withValidation;
};

class CatalogueTest : public ProgramFolderTest {
protected:
    CatalogueTest()
    {
        WriteFile(Home("Forms/Tax Return.crf"), "");
        WriteFile(Home("Forms/broken.crf"), "");
        WriteFile(Home("Forms/Survey.crf"), "");
    }
    ~CatalogueTest() override { SetFormProbe(nullptr); }

    void UseForms(bool withValidation = true, const std::string& surveyPassword = "")
    {
        SetFormProbe(std::make_unique<FakeProbe>(
            std::map<std::string, FormFacts>{{"Tax Return.crf", {"0042", "TaxDb", ""}},
                                             {"Survey.crf", {"0007", "SurveyDb", surveyPassword}}},
            withValidation));
    }
};

} // namespace

TEST_F(CatalogueTest, CataloguesListEveryReadableFormAndReportTheOthers)
{
    UseForms();
    EXPECT_EQ(ListFormIds(), (Strings{"0007", "0042"}));
    EXPECT_EQ(GetFormIdCatalogue(), (Strings{"Survey", "0007", "Tax Return", "0042"}));
    EXPECT_EQ(GetFormDatabaseCatalogue(), (Strings{"Survey", "SurveyDb", "Tax Return", "TaxDb"}));
    EXPECT_EQ(m_messages.Texts(), Strings(3, "Can't open document: " + HomeText("Forms/broken.crf")));
}

TEST_F(CatalogueTest, WithoutTheDocumentTypeThereIsNoCatalogue)
{
    EXPECT_EQ(ListFormIds(), std::nullopt);
    EXPECT_EQ(GetFormIdCatalogue(), std::nullopt);
    EXPECT_EQ(GetFormDatabaseCatalogue(), std::nullopt);
    EXPECT_TRUE(AnyFormHasDatabasePassword()); // ask for a password rather than skip it
    EXPECT_EQ(m_messages.Texts(), Strings(4, "ERROR: Unable to locate document template!"));

    UseForms(false);
    m_messages.Clear();
    EXPECT_TRUE(AnyFormHasDatabasePassword());
    EXPECT_EQ(m_messages.Texts(), Strings{"ERROR: Unable to locate document template!"});
}

TEST_F(CatalogueTest, AnyFormHasDatabasePassword)
{
    UseForms(true, "");
    EXPECT_FALSE(AnyFormHasDatabasePassword());
    UseForms(true, "secret");
    EXPECT_TRUE(AnyFormHasDatabasePassword());
}
