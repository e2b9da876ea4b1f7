// The desktop entry and the two file types, installed into a data folder of
// the test's own.
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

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

TEST(DesktopEntry, ExecQuotesWhatTheEntryFormatReserves)
{
    const std::string entry = desktop::DesktopEntryText("/home/a\"b/100%/$x/ordavo");
    EXPECT_NE(entry.find("Exec=\"/home/a\\\\\"b/100%%/\\\\$x/ordavo\" %f\n"), std::string::npos) << entry;
}
