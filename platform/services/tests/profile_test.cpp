#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <sstream>
#include <utility>
#include <vector>

#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/services/messagebox.h"
#include "platform/services/profile.h"
#include "testsupport/filesizelimit.h"
#include "testsupport/testfolder.h"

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
    // A fresh folder whose profile file holds content, read as the program reads it at a start.
    void startWith(const std::string& content)
    {
        std::filesystem::remove_all(m_dir);
        std::filesystem::create_directories(m_dir);
        std::ofstream(m_dir / "Ordavo.conf", std::ios::binary) << content;
        SetProfilePath(m_dir / "Ordavo.conf");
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

// A value whose write failed (a full or read-only disk) is not read back as
// if stored: the program would go on with what the next start will not see.
TEST_F(ProfileTest, AValueThatCouldNotBeWrittenIsNotReadBack)
{
    ASSERT_TRUE(WriteProfileString("Form Control Prefs", "FormDirectory", "/old/forms"));
    {
        const FileSizeLimit full(8);
        EXPECT_FALSE(WriteProfileString("Form Control Prefs", "FormDirectory", "/new/forms"));
        EXPECT_FALSE(WriteProfileInt("App Control Prefs", "Use Engine", 2));
    }
    EXPECT_EQ(GetProfileString("Form Control Prefs", "FormDirectory"), "/old/forms");
    EXPECT_FALSE(ProfileHasValue("App Control Prefs", "Use Engine"));

    // A file read in part is set aside at the first write: when that write
    // fails, the file stays under its name as it was and nothing is said to be
    // kept aside; what was read is still read, in this run and the next, and
    // the next write that succeeds sets the file aside and keeps what was read.
    const std::string partly = "foo\n[Scan Control Prefs]\nScannerResolution=600\n";
    std::ofstream(m_dir / "Ordavo.conf", std::ios::binary) << partly;
    SetProfilePath(m_dir / "Ordavo.conf");
    MessageRecorder messages;
    ASSERT_EQ(GetProfileInt("Scan Control Prefs", "ScannerResolution", 300), 600);
    {
        const FileSizeLimit full(8);
        EXPECT_FALSE(WriteProfileInt("App Control Prefs", "ShowTutorialOnStart", 0));
    }
    EXPECT_EQ(fileText(), partly);
    EXPECT_FALSE(std::filesystem::exists(m_dir / "Ordavo.conf.unreadable"));
    EXPECT_TRUE(messages.Texts().empty()) << messages.Texts().front();
    EXPECT_EQ(GetProfileInt("Scan Control Prefs", "ScannerResolution", 300), 600);
    EXPECT_FALSE(ProfileHasValue("App Control Prefs", "ShowTutorialOnStart"));
    SetProfilePath(m_dir / "Ordavo.conf"); // the next start
    EXPECT_EQ(GetProfileInt("Scan Control Prefs", "ScannerResolution", 300), 600);
    ASSERT_TRUE(WriteProfileInt("App Control Prefs", "ShowTutorialOnStart", 1));
    EXPECT_EQ(ReadFile(m_dir / "Ordavo.conf.unreadable"), partly);
    EXPECT_EQ(messages.Texts().size(), 1u);
    SetProfilePath(m_dir / "Ordavo.conf");
    EXPECT_EQ(GetProfileInt("Scan Control Prefs", "ScannerResolution", 300), 600) << fileText();
    EXPECT_EQ(GetProfileInt("App Control Prefs", "ShowTutorialOnStart", 7), 1);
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

TEST_F(ProfileTest, ANumberBeyondTheIntegersOrNoNumberReadsAsTheDefault)
{
    // As a hand-edited file may hold it; the ends of the range read as they are.
    const struct {
        const char* stored;
        int read;
    } cases[] = {{"4294967496", -7}, {"-4294967096", -7}, {"4294967297", -7}, {"2147483648", -7},
                 {"-2147483649", -7}, {"99999999999999999999", -7}, {"many", -7},
                 {"2147483647", 2147483647}, {"-2147483648", -2147483647 - 1}};
    for (const auto& c : cases) {
        ASSERT_TRUE(WriteProfileString("Scan Control Prefs", "ScannerThreshold", c.stored));
        SetProfilePath(m_dir / "Ordavo.conf");
        EXPECT_EQ(GetProfileInt("Scan Control Prefs", "ScannerThreshold", -7), c.read) << c.stored;
    }
}

TEST_F(ProfileTest, AnUnreadableFileIsKeptAsideBeforeTheFirstWriteReplacesIt)
{
    struct Case {
        const char* name;
        std::string content;   // empty: a folder stands where the file belongs
        const char* kept;      // a value still read from the file, if any
    };
    const Case cases[] = {
        // A file cut short by a crash ends in NUL bytes: the whole lines before them are read.
        {"binary", "[Scan Control Prefs]\nScannerResolution=600\n" + std::string("\0\x01\x02", 3), "600"},
        {"cut short", "[Scan Control Prefs]\nScannerResolution=600\n" + std::string(1, '\0'), "600"},
        {"cut mid-line", "[Scan Control Prefs]\nScannerResolution=600" + std::string("\0" "0\n", 3), nullptr},
        {"malformed line", "[Scan Control Prefs]\nScannerResolution=600\n[Broken\n=no name\n", "600"},
        {"a line that is no entry", "foo\n[Scan Control Prefs]\nScannerResolution=600\n", "600"},
        {"folder", "", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(m_dir);
        std::filesystem::create_directories(m_dir);
        if (c.content.empty())
            std::filesystem::create_directories(m_dir / "Ordavo.conf");
        else
            std::ofstream(m_dir / "Ordavo.conf", std::ios::binary) << c.content;
        SetProfilePath(m_dir / "Ordavo.conf");
        MessageRecorder messages;
        EXPECT_EQ(GetProfileInt("Scan Control Prefs", "ScannerResolution", 300), c.kept ? 600 : 300);
        EXPECT_TRUE(messages.Texts().empty()) << "reading alone changes nothing";

        ASSERT_TRUE(WriteProfileInt("App Control Prefs", "ShowTutorialOnStart", 0));
        ASSERT_TRUE(WriteProfileInt("App Control Prefs", "ShowTutorialOnStart", 1));
        const auto backup = m_dir / "Ordavo.conf.unreadable";
        if (c.content.empty()) {
            EXPECT_TRUE(std::filesystem::is_directory(backup));
        } else {
            std::ifstream in(backup, std::ios::binary);
            EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), c.content);
        }
        ASSERT_EQ(messages.Texts().size(), 1u) << "one message, at the first write";
        EXPECT_NE(messages.Texts()[0].find(backup.string()), std::string::npos) << messages.Texts()[0];

        SetProfilePath(m_dir / "Ordavo.conf");
        EXPECT_EQ(GetProfileInt("App Control Prefs", "ShowTutorialOnStart", 7), 1);
        EXPECT_EQ(GetProfileInt("Scan Control Prefs", "ScannerResolution", 300), c.kept ? 600 : 300);
        // The new file holds only what was read: the next run reads it whole
        // and its writes keep nothing aside again.
        ASSERT_TRUE(WriteProfileInt("App Control Prefs", "ShowTutorialOnStart", 0));
        EXPECT_EQ(messages.Texts().size(), 1u) << fileText();
        EXPECT_FALSE(std::filesystem::exists(m_dir / "Ordavo.conf.unreadable-2")) << fileText();
    }

    // A second unreadable file does not overwrite the first one kept.
    std::ofstream(m_dir / "Ordavo.conf", std::ios::binary) << std::string("\0", 1);
    SetProfilePath(m_dir / "Ordavo.conf");
    MessageRecorder messages;
    ASSERT_TRUE(WriteProfileInt("App Control Prefs", "ShowTutorialOnStart", 0));
    EXPECT_TRUE(std::filesystem::is_directory(m_dir / "Ordavo.conf.unreadable")) << "the first one kept stays";
    EXPECT_EQ(std::filesystem::file_size(m_dir / "Ordavo.conf.unreadable-2"), 1u);

    // A key written twice, or a section begun again further down, loses no
    // line: the file is read whole, the later value of a key winning.
    const Case readable[] = {
        {"a key twice", "[Scan Control Prefs]\nScannerResolution=400\nScannerResolution=600\n", "600"},
        {"a section twice",
         "[Scan Control Prefs]\nScannerThreshold=90\n[App Control Prefs]\nShowTutorialOnStart=0\n"
         "[Scan Control Prefs]\nScannerResolution=600\n",
         "600"},
    };
    for (const Case& c : readable) {
        SCOPED_TRACE(c.name);
        startWith(c.content);
        MessageRecorder told;
        EXPECT_EQ(GetProfileInt("Scan Control Prefs", "ScannerResolution", 300), 600);
        ASSERT_TRUE(WriteProfileInt("Calibration", "HideHelpMsg", 1));
        EXPECT_TRUE(told.Texts().empty()) << told.Texts().front();
        EXPECT_FALSE(std::filesystem::exists(m_dir / "Ordavo.conf.unreadable"));
        SetProfilePath(m_dir / "Ordavo.conf");
        EXPECT_EQ(GetProfileInt("Scan Control Prefs", "ScannerResolution", 300), 600) << fileText();
        EXPECT_EQ(GetProfileInt("Calibration", "HideHelpMsg", 0), 1);
        // The value written is the one read next time.
        ASSERT_TRUE(WriteProfileInt("Scan Control Prefs", "ScannerResolution", 500));
        ASSERT_TRUE(WriteProfileInt("Scan Control Prefs", "ScannerOptions", 1));
        SetProfilePath(m_dir / "Ordavo.conf");
        EXPECT_EQ(GetProfileInt("Scan Control Prefs", "ScannerResolution", 300), 500) << fileText();
        EXPECT_EQ(GetProfileInt("Scan Control Prefs", "ScannerOptions", 0), 1) << fileText();
        EXPECT_TRUE(told.Texts().empty()) << told.Texts().front();
    }
    EXPECT_EQ(GetProfileInt("Scan Control Prefs", "ScannerThreshold", 128), 90);
    EXPECT_EQ(GetProfileInt("App Control Prefs", "ShowTutorialOnStart", 1), 0);
}

// The file is UTF-8, as the program writes it. A line that is not (a byte a
// hand edit left in another encoding) could not be read, as a malformed line
// could not: it must not turn the letters of every other line into others.
TEST_F(ProfileTest, ALineThatIsNotUtf8CouldNotBeReadWhileTheOtherLinesKeepTheirLetters)
{
    const std::string forms = "[Form Control Prefs]\nFormDirectory=/srv/andr\xC3\xA9/Forms\n";
    const std::string resolution = "[Scan Control Prefs]\nScannerResolution=600\n";
    const struct {
        const char* what;
        std::string content;
        bool whole;
    } cases[] = {
        {"a value", forms + resolution + "ScannerOptions=Flatbed \xFF\n", false},
        {"a character cut short", forms + resolution + "ScannerOptions=Flatbed \xC3", false},
        {"an overlong form", forms + resolution + "ScannerOptions=Flatbed \xC0\xAF\n", false},
        // The entries below a section header that could not be read belong to
        // no section that could be: they must not join the one above.
        {"a section", forms + "[Form \xFF]\nScannerOptions=Flatbed\n" + resolution, false},
        // As files written elsewhere may be.
        {"a byte order mark", "\xEF\xBB\xBF" + forms + resolution, true},
        {"Windows line ends", "[Form Control Prefs]\r\nFormDirectory=/srv/andr\xC3\xA9/Forms\r\n" + resolution, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        startWith(c.content);
        MessageRecorder messages;
        EXPECT_EQ(GetProfileString("Form Control Prefs", "FormDirectory"), "/srv/andr\xE9/Forms");
        EXPECT_EQ(GetProfileInt("Scan Control Prefs", "ScannerResolution", 300), 600);
        EXPECT_FALSE(ProfileHasValue("Scan Control Prefs", "ScannerOptions"));
        EXPECT_FALSE(ProfileHasValue("Form Control Prefs", "ScannerOptions"));

        ASSERT_TRUE(WriteProfileInt("App Control Prefs", "ShowTutorialOnStart", 0));
        EXPECT_EQ(messages.Texts().size(), c.whole ? 0u : 1u);
        EXPECT_EQ(std::filesystem::exists(m_dir / "Ordavo.conf.unreadable"), !c.whole);
        if (!c.whole) {
            EXPECT_EQ(ReadFile(m_dir / "Ordavo.conf.unreadable"), c.content);
        }
        SetProfilePath(m_dir / "Ordavo.conf"); // the next start reads what was written
        EXPECT_EQ(GetProfileString("Form Control Prefs", "FormDirectory"), "/srv/andr\xE9/Forms") << fileText();
        EXPECT_EQ(GetProfileInt("Scan Control Prefs", "ScannerResolution", 300), 600);
        EXPECT_EQ(GetProfileInt("App Control Prefs", "ShowTutorialOnStart", 1), 0);
    }
}

TEST_F(ProfileTest, AProfileThatIsALinkIsWrittenThroughIt)
{
    std::filesystem::create_directories(m_dir / "dotfiles");
    std::ofstream(m_dir / "dotfiles" / "ordavo.conf") << "[Scan Control Prefs]\nScannerResolution=600\n";
    std::filesystem::create_symlink("dotfiles/ordavo.conf", m_dir / "Ordavo.conf");
    SetProfilePath(m_dir / "Ordavo.conf");
    ASSERT_TRUE(WriteProfileInt("App Control Prefs", "ShowTutorialOnStart", 0));
    EXPECT_TRUE(std::filesystem::is_symlink(m_dir / "Ordavo.conf"));
    SetProfilePath(m_dir / "dotfiles" / "ordavo.conf");
    EXPECT_EQ(GetProfileInt("App Control Prefs", "ShowTutorialOnStart", 1), 0);
    EXPECT_EQ(GetProfileInt("Scan Control Prefs", "ScannerResolution", 300), 600);
}

TEST(ProfileLocation, IsTheUsersOwnWhateverTheCurrentFolderAndNeverTheTemporaryFolder)
{
    const passwd* account = ::getpwuid(::getuid());
    if (!account || !account->pw_dir || !*account->pw_dir)
        GTEST_SKIP() << "this account has no home in the password database";
    const std::filesystem::path accountHome = account->pw_dir;
    const std::filesystem::path home = "/home/someone";
    const std::filesystem::path conf = std::filesystem::path("Brenlow") / "Ordavo.conf";

    const ScopedEnv profile("ORDAVO_PROFILE", std::nullopt);
    SetProfilePath({});
    struct Case {
        std::optional<std::string> xdgConfigHome;
        std::optional<std::string> home;
        std::filesystem::path expected;
    };
    const Case cases[] = {
        {"/xdg/config", home.string(), "/xdg/config" / conf},
        {std::nullopt, home.string(), home / ".config" / conf},
        {"", home.string(), home / ".config" / conf},
        {"cfg", home.string(), home / ".config" / conf}, // a relative value is ignored
        {"/xdg/config", std::nullopt, "/xdg/config" / conf},
        {std::nullopt, std::nullopt, accountHome / ".config" / conf}, // cron, env -i
        {"cfg", "", accountHome / ".config" / conf},
    };
    for (const Case& c : cases) {
        const ScopedEnv xdg("XDG_CONFIG_HOME", c.xdgConfigHome);
        const ScopedEnv user("HOME", c.home);
        EXPECT_EQ(ProfilePath(), c.expected)
            << "XDG_CONFIG_HOME=" << c.xdgConfigHome.value_or("(unset)") << " HOME=" << c.home.value_or("(unset)");
    }
}

TEST_F(ProfileTest, ValuesAnotherRunWritesMeanwhileAreReadAndKept)
{
    // Another run of the program replaces the file as this one does; an editor
    // may rewrite it in place.
    const auto replace = [this](const std::string& text) {
        std::ofstream(m_dir / "other.tmp") << text;
        std::filesystem::rename(m_dir / "other.tmp", m_dir / "Ordavo.conf");
    };
    const auto edit = [this](const std::string& text) { std::ofstream(m_dir / "Ordavo.conf") << text; };
    for (const auto& [name, change] : {std::pair{"replaced", std::function<void(const std::string&)>(replace)},
                                       std::pair{"edited in place", std::function<void(const std::string&)>(edit)}}) {
        SCOPED_TRACE(name);
        std::filesystem::remove_all(m_dir);
        std::filesystem::create_directories(m_dir);
        std::ofstream(m_dir / "Ordavo.conf") << "[App Control Prefs]\nShowTutorialOnStart=0\n";
        SetProfilePath(m_dir / "Ordavo.conf");
        EXPECT_EQ(GetProfileInt("App Control Prefs", "ShowTutorialOnStart", 1), 0);

        // The other run changes the form folder; this one then saves its window.
        change("[App Control Prefs]\nShowTutorialOnStart=0\n[Form Control Prefs]\nFormDirectory=/home/me/MyForms\n");
        ASSERT_TRUE(WriteProfileString("Application Prefs", "WindowPos", "0,0,0,0,0,0,10,10,800,600"));
        std::string text = fileText();
        EXPECT_NE(text.find("FormDirectory=/home/me/MyForms"), std::string::npos) << text;
        EXPECT_NE(text.find("WindowPos=0,0,0,0,0,0,10,10,800,600"), std::string::npos) << text;

        // A value changed or removed behind this run reads as it now stands.
        change("[Form Control Prefs]\nFormDirectory=/home/me/OtherForms\n");
        EXPECT_EQ(GetProfileString("Form Control Prefs", "FormDirectory", "/x/Forms"), "/home/me/OtherForms");
        EXPECT_EQ(GetProfileInt("App Control Prefs", "ShowTutorialOnStart", 1), 1);
        EXPECT_FALSE(ProfileHasValue("Application Prefs", "WindowPos"));
    }
}

TEST_F(ProfileTest, RunsWritingAtTheSameTimeKeepEachOthersValues)
{
    std::filesystem::create_directories(m_dir);
    constexpr int runs = 4;
    constexpr int writes = 25;
    std::vector<pid_t> children;
    for (int run = 0; run < runs; ++run) {
        const pid_t pid = ::fork();
        ASSERT_NE(pid, -1);
        if (pid == 0) {
            bool ok = true;
            for (int n = 0; n < writes; ++n)
                ok = WriteProfileInt("Run" + std::to_string(run), "Value" + std::to_string(n), n) && ok;
            ::_exit(ok ? 0 : 1);
        }
        children.push_back(pid);
    }
    for (const pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    for (int run = 0; run < runs; ++run)
        for (int n = 0; n < writes; ++n)
            EXPECT_EQ(GetProfileInt("Run" + std::to_string(run), "Value" + std::to_string(n), -1), n)
                << run << "/" << n;
}
