#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/services/profile.h"

namespace {

class ProfileTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_dir = std::filesystem::temp_directory_path() /
                ("ordavo_profile_" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::remove_all(m_dir);
        SetProfilePath(m_dir / "Ordavo.conf");
    }
    void TearDown() override
    {
        SetProfilePath({});
        std::filesystem::remove_all(m_dir);
    }
    std::string fileText() const
    {
        std::ifstream in(m_dir / "Ordavo.conf");
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::filesystem::path m_dir;
};

} // namespace

TEST_F(ProfileTest, ReadsNeverCreateValues)
{
    EXPECT_EQ(GetProfileInt("Scan Control Prefs", "ShowProcessWarnings", 1), 1);
    EXPECT_EQ(GetProfileString("Form Control Prefs", "FormDirectory", "/x/Forms"), "/x/Forms");
    EXPECT_FALSE(ProfileHasValue("Scan Control Prefs", "ShowProcessWarnings"));
    EXPECT_FALSE(std::filesystem::exists(m_dir / "Ordavo.conf")) << fileText();
}

TEST_F(ProfileTest, WritesReachTheFileAtOnce)
{
    ASSERT_TRUE(WriteProfileInt("App Control Prefs", "Use Engine", 1));
    ASSERT_TRUE(WriteProfileString("Form Value Font", "Current", "Quillet \x80"));
    const std::string text = fileText();
    EXPECT_NE(text.find("Use\\ Engine=1"), std::string::npos) << text;
    EXPECT_NE(text.find("Quillet \xE2\x82\xAC"), std::string::npos); // UTF-8 in the file

    // A fresh reader (as the next start of the program) sees the same values.
    SetProfilePath(m_dir / "Ordavo.conf");
    EXPECT_EQ(GetProfileInt("App Control Prefs", "Use Engine", 7), 1);
    EXPECT_EQ(GetProfileString("Form Value Font", "Current"), "Quillet \x80");
    EXPECT_TRUE(ProfileHasValue("App Control Prefs", "Use Engine"));
}

TEST_F(ProfileTest, ValuesComeBackAsWritten)
{
    // Folder names, passwords and the like may hold "$", "%", backslashes,
    // quotes and blanks at either end; none of them is interpreted.
    const std::string values[] = {"$HOME/Forms", "${HOME}", "%HOME%", "C:\\Forms\\", " padded ", "\"quoted\"",
                                  "a;b=c", "line\nbreak", ""};
    int n = 0;
    for (const std::string& value : values) {
        const std::string key = "Value" + std::to_string(n++);
        ASSERT_TRUE(WriteProfileString("Test", key, value));
        SetProfilePath(m_dir / "Ordavo.conf"); // read back as the next start does
        EXPECT_EQ(GetProfileString("Test", key, "default"), value) << key;
    }
}
