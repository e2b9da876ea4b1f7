// The name a save dialog's answer is written under once the program adds the
// default extension (no dialog is shown: the answer comes as the dialog
// returns it).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/programfolder.h"
#include "shell/imagefiledialog.h"
#include "testsupport/testfolder.h"

namespace {

class SaveName : public ProgramFolderTest {
protected:
    void SetUp() override { WriteFile(m_tmp / "Dictionary" / "words.txt", "apple\n"); }
    std::string Typed(const char* name) const { return (m_tmp / "Dictionary" / name).string(); }
};

constexpr unsigned kReplaceQuestion = MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2;

} // namespace

TEST_F(SaveName, AnAddedExtensionThatNamesAnExistingFileIsAskedAbout)
{
    const struct {
        const char* typed;
        int answer; // 0: no question is expected
        bool written;
        const char* name; // the name written, or the one kept when nothing is
    } cases[] = {
        {"words", IDNO, false, "words"},          // the existing file is kept
        {"words", IDYES, true, "words.txt"},      // replaced when the user agrees
        {"words.txt", 0, true, "words.txt"},      // the dialog asked about the name as typed
        {"words.TXT", 0, true, "words.TXT"},      // an extension of its own: nothing is added
        {"new", 0, true, "new.txt"},              // no file of that name
        {"words.bak", 0, true, "words.bak"},
    };
    for (const auto& c : cases) {
        m_messages.Clear();
        if (c.answer)
            m_messages.Answer(c.answer);
        std::string name = Typed(c.typed);
        EXPECT_EQ(AddSaveExtension(name, "txt"), c.written) << c.typed;
        EXPECT_EQ(name, Typed(c.name)) << c.typed;
        if (!c.answer) {
            EXPECT_TRUE(m_messages.Messages().empty()) << c.typed;
            continue;
        }
        ASSERT_EQ(m_messages.Messages().size(), 1u) << c.typed;
        EXPECT_EQ(m_messages.Messages()[0].text, "words.txt already exists.\nDo you want to replace it?");
        EXPECT_EQ(m_messages.Messages()[0].type, kReplaceQuestion);
    }
    EXPECT_EQ(ReadFile(m_tmp / "Dictionary" / "words.txt"), "apple\n");

    // Nobody there to answer: the box's default, No, keeps the file.
    m_messages.Clear();
    std::string name = Typed("words");
    EXPECT_FALSE(AddSaveExtension(name, "txt"));
}

TEST_F(SaveName, AnImageNameCompletedByItsTypeIsAskedAboutTheSameWay)
{
    WriteFile(m_tmp / "Dictionary" / "scan.png", "png");
    m_messages.Answer(IDNO);
    EXPECT_FALSE(MayReplaceCompletedPath(PathFromText(Typed("scan")), PathFromText(Typed("scan.png"))));
    EXPECT_EQ(m_messages.Texts(), (std::vector<std::string>{"scan.png already exists.\nDo you want to replace it?"}));
    m_messages.Clear();
    EXPECT_TRUE(MayReplaceCompletedPath(PathFromText(Typed("scan.png")), PathFromText(Typed("scan.png"))));
    EXPECT_TRUE(MayReplaceCompletedPath(PathFromText(Typed("scan")), PathFromText(Typed("scan.bmp"))));
    EXPECT_TRUE(m_messages.Messages().empty());
}
