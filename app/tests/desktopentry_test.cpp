// The desktop entry and the two file types, installed into a data folder of
// the test's own.
#include <fstream>
#include <iterator>
#include <memory>
#include <string_view>

#include <glib.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include "app/desktopentry.h"
#include "testsupport/testfolder.h"

namespace fs = std::filesystem;

namespace {

std::string Read(const fs::path& path)
{
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace

TEST(DesktopEntry, ClaimsFormsAndFormImagesButNoImageTypeOfTheDesktop)
{
    TempFolder tmp;
    ScopedEnv data("XDG_DATA_HOME", tmp.Path().string());
    const fs::path program = "/opt/my apps/ordavo";
    std::string error;
    ASSERT_TRUE(desktop::InstallDesktopEntry(program, &error)) << error;

    const std::string entry = Read(tmp / "applications" / "ordavo.desktop");
    EXPECT_NE(entry.find("Exec=\"/opt/my apps/ordavo\" %f\n"), std::string::npos) << entry;
    EXPECT_NE(entry.find("MimeType=application/x-ordavo-form;application/x-ordavo-form-image;\n"), std::string::npos);
    EXPECT_EQ(entry.find("image/"), std::string::npos) << "the desktop's image types keep their programs";

    const std::string types = Read(tmp / "mime" / "packages" / "ordavo.xml");
    EXPECT_NE(types.find("<glob pattern=\"*.crf\"/>"), std::string::npos);
    EXPECT_NE(types.find("<glob pattern=\"*.fim\"/>"), std::string::npos);
    for (const char* foreign : {"*.bmp", "*.jpg", "*.png", "*.tif"})
        EXPECT_EQ(types.find(foreign), std::string::npos) << foreign;

    // A second start leaves what is in place alone; a changed entry is mended.
    const auto written = fs::last_write_time(tmp / "applications" / "ordavo.desktop");
    ASSERT_TRUE(desktop::InstallDesktopEntry(program, &error)) << error;
    EXPECT_EQ(fs::last_write_time(tmp / "applications" / "ordavo.desktop"), written);
    std::ofstream(tmp / "applications" / "ordavo.desktop") << "[Desktop Entry]\nExec=other\n";
    ASSERT_TRUE(desktop::InstallDesktopEntry(program, &error)) << error;
    EXPECT_EQ(Read(tmp / "applications" / "ordavo.desktop"), entry);
}

// The Exec value is read as a string of the entry file first (its own
// escapes), then split into arguments by the quoting rule: whatever a folder
// is named, the program's path comes back as one argument and the entry keeps
// one Exec line.
TEST(DesktopEntry, ExecQuotesWhatTheEntryFormatReserves)
{
    const struct {
        const char* path;
        const char* exec; // the Exec line as written
    } cases[] = {
        {"/home/a\"b/100%/$x/ordavo", "Exec=\"/home/a\\\\\"b/100%%/\\\\$x/ordavo\" %f\n"},
        {"/home/a\\b/ordavo", "Exec=\"/home/a\\\\\\\\b/ordavo\" %f\n"},
        {"/home/x\nExec=/bin/true #/ordavo", "Exec=\"/home/x\\nExec=/bin/true #/ordavo\" %f\n"},
        {"/home/t\tr\r`q`/ordavo", "Exec=\"/home/t\\tr\\r\\\\`q\\\\`/ordavo\" %f\n"},
    };
    for (const auto& c : cases) {
        const std::string entry = desktop::DesktopEntryText(c.path);
        EXPECT_NE(entry.find(c.exec), std::string::npos) << entry;
        EXPECT_EQ(entry.find("\nExec="), entry.rfind("\nExec=")) << entry;
        if (std::string_view(c.path).find('%') != std::string_view::npos)
            continue; // a field code of the launcher, not of the shell
        const std::unique_ptr<GKeyFile, decltype(&g_key_file_free)> file(g_key_file_new(), g_key_file_free);
        ASSERT_TRUE(g_key_file_load_from_data(file.get(), entry.c_str(), entry.size(), G_KEY_FILE_NONE, nullptr))
            << entry;
        const std::unique_ptr<gchar, decltype(&g_free)> exec(
            g_key_file_get_string(file.get(), "Desktop Entry", "Exec", nullptr), g_free);
        ASSERT_NE(exec, nullptr) << entry;
        gint argc = 0;
        gchar** parsed = nullptr;
        ASSERT_TRUE(g_shell_parse_argv(exec.get(), &argc, &parsed, nullptr)) << exec.get();
        const std::unique_ptr<gchar*, decltype(&g_strfreev)> argv(parsed, g_strfreev);
        ASSERT_EQ(argc, 2) << exec.get();
        EXPECT_STREQ(argv.get()[0], c.path);
        EXPECT_STREQ(argv.get()[1], "%f");
    }
}

TEST(DesktopEntry, GoesToTheUsersOwnDataFolderWhateverTheCurrentFolder)
{
    TempFolder tmp;
    ScopedEnv data("XDG_DATA_HOME", "share"); // a relative value names no folder
    {
        ScopedEnv home("HOME", tmp.Path().string());
        EXPECT_EQ(desktop::DataFolder(), tmp / ".local" / "share");
    }
    const passwd* account = ::getpwuid(::getuid());
    if (!account || !account->pw_dir || !*account->pw_dir)
        GTEST_SKIP() << "this account has no home in the password database";
    ScopedEnv home("HOME", std::nullopt);
    EXPECT_EQ(desktop::DataFolder(), fs::path(account->pw_dir) / ".local" / "share");
}
