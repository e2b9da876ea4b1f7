// How a link address is worked through: which commands run, in what order,
// whether the browser may follow it and which tutorial page comes next.
#include <glib.h>
#include <gtest/gtest.h>

#include "common/htmlwriter.h"
#include "reports/commandlink.h"
#include "testsupport/testfolder.h"

namespace {

using reports::DispatchLinkAddress;
using reports::LinkCommand;

// The next page's address names its file whatever the folders are called.
std::filesystem::path FileOfAddress(const std::string& address)
{
    gchar* file = g_filename_from_uri(address.c_str(), nullptr, nullptr);
    if (!file)
        return {};
    std::filesystem::path path(file);
    g_free(file);
    return path;
}

TEST(CommandLinks, AddressesRunTheirCommandsAndShowTheNextPage)
{
    TempFolder tmp;
    const struct {
        const char* address;
        std::vector<std::string> ran; // name|arg1|arg2|arg3
        bool cancel;
        std::string next; // file name in the tutorial folder, or empty
    } cases[] = {
        {"report.htm", {}, false, ""},
        {"file:///tmp/x.htm", {}, false, ""},
        {"ordcommand:Html%20Chart", {"Html Chart|||"}, true, ""},
        {"ordcommand:Find Record,,RecordNumber,5", {"Find Record||RecordNumber|5"}, true, ""},
        {"ordcommand:A,1,2,3,4,5", {"A|1|2|3"}, true, ""},
        {"ordcommand:", {}, true, ""},
        {"ordcommand:File%20Open,Tutorial.crf;Quick%20Reference%20Guide.htm", {"File Open|Tutorial.crf||"}, true,
         "Quick Reference Guide.htm"},
        {"ordcommand:Add Text;ordcommand:Zoom In", {"Add Text|||", "Zoom In|||"}, true, ""},
        {"page.htm;ordcommand:Add Text", {}, false, ""},
        // A page after a command stays inside the tutorial folder.
        {"ordcommand:Add Text;../../etc/passwd", {"Add Text|||"}, true, ""},
        {"ordcommand:Add Text;/etc/passwd", {"Add Text|||"}, true, ""},
    };
    // The program folder may be named with any letter, and with the
    // characters an address reserves.
    for (const std::filesystem::path& tutorial : {tmp / "Tutorial", tmp / "Tutorial \xC3\xA9 #2?%41"}) {
        for (const auto& c : cases) {
            std::vector<std::string> ran;
            const auto result = DispatchLinkAddress(c.address, tutorial, [&](const LinkCommand& command) {
                ran.push_back(command.name + "|" + command.argument1 + "|" + command.argument2 + "|" +
                              command.argument3);
            });
            EXPECT_EQ(ran, c.ran) << c.address;
            EXPECT_EQ(result.cancel, c.cancel) << c.address;
            EXPECT_EQ(reports::AddressRunsCommands(c.address), std::string_view(c.address).starts_with("ordcommand:"))
                << c.address;
            if (c.next.empty()) {
                EXPECT_FALSE(result.navigate) << c.address;
            } else {
                ASSERT_TRUE(result.navigate) << c.address;
                EXPECT_EQ(FileOfAddress(*result.navigate), tutorial / c.next) << *result.navigate;
            }
        }
    }
    const auto plain = DispatchLinkAddress("ordcommand:Add Text;Quick%20Reference%20Guide.htm", tmp / "Tutorial",
                                           [](const LinkCommand&) {});
    EXPECT_EQ(plain.navigate.value_or(""), "file://" + (tmp / "Tutorial").string() + "/Quick%20Reference%20Guide.htm");
}

// Each argument comes back as it was written into the link, whatever
// characters its name holds.
TEST(CommandLinks, ArgumentsComeBackAsTheLinkWasWritten)
{
    TempFolder tmp;
    const std::vector<std::string> names = {"Order (2024).crf", "Smith's Form.crf", "Gr\xF6\xDF" "e.crf", "A&B.crf",
                                            "Q1+Q2.crf", "a,b;c.crf", "100%.crf", "Tax Return.crf"};
    for (const std::string& name : names) {
        const std::string link = HtmlCommandLink("Find Record", {name, "RecordNumber", "7"}, HtmlFragment("x")).Html();
        const auto start = link.find("ordcommand:");
        ASSERT_NE(start, std::string::npos) << link;
        const std::string address = link.substr(start, link.find('"', start) - start);
        std::vector<std::string> ran;
        DispatchLinkAddress(address, tmp / "Tutorial", [&](const LinkCommand& command) {
            ran.push_back(command.name + "|" + command.argument1 + "|" + command.argument2 + "|" + command.argument3);
        });
        EXPECT_EQ(ran, std::vector<std::string>{"Find Record|" + name + "|RecordNumber|7"}) << address;
    }
    // A hand-written link keeps a % that encodes nothing.
    std::vector<std::string> ran;
    DispatchLinkAddress("ordcommand:File%20Open,50%.crf", tmp / "Tutorial",
                        [&](const LinkCommand& command) { ran.push_back(command.argument1); });
    EXPECT_EQ(ran, std::vector<std::string>{"50%.crf"});
    // A page file whose name the code page cannot spell comes back as its path.
    for (const std::filesystem::path file :
         {"/scans/\xC5\x81\xC3\xB3" "d\xC5\xBA 100%;x.tif", "/scans/a,b \xFF.tif"}) {
        const std::string link = HtmlFileCommandLink("Open Image", file, HtmlPathText(file)).Html();
        const auto start = link.find("ordcommand:");
        std::vector<std::filesystem::path> opened;
        DispatchLinkAddress(link.substr(start, link.find('"', start) - start), tmp / "Tutorial",
                            [&](const LinkCommand& command) { opened.push_back(command.file1); });
        EXPECT_EQ(opened, std::vector<std::filesystem::path>{file}) << link;
    }
}

} // namespace
