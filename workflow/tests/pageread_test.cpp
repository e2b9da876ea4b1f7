// pageread on page-kit pages: the tool runs without a window and prints one
// JSON line per page.
#include <array>
#include <cstdio>
#include <sstream>

#include <gtest/gtest.h>

#include "roadfixture.h"

using roadtest::Filling;
using roadtest::RoadTest;

namespace {

// Runs pageread; its standard output, one entry per line.
std::vector<std::string> RunPageRead(const std::filesystem::path& home, const std::vector<std::filesystem::path>& files,
                                     int* status = nullptr)
{
    // Each path is wrapped in single quotes so blanks and non-ASCII bytes reach the tool as one
    // argument.
    std::string command = std::string(PAGEREAD_BINARY) + " --home '" + home.string() + "'";
    for (const auto& f : files)
        command += " '" + f.string() + "'";
    // Standard error is discarded, so only the JSON lines on standard output are read.
    command += " 2>/dev/null";
    std::FILE* pipe = ::popen(command.c_str(), "r");
    std::vector<std::string> lines;
    // A failed popen yields no lines and leaves *status untouched.
    if (!pipe)
        return lines;
    std::array<char, 4096> buffer{};
    std::string out;
    // fgets reads at most 4095 characters at a time, so a longer line arrives in pieces; they are
    // joined in out and split only at newlines below.
    while (std::fgets(buffer.data(), buffer.size(), pipe))
        out += buffer.data();
    const int rc = ::pclose(pipe);
    if (status)
        *status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// The object of the item named name within a page's line.
std::string ItemOf(const std::string& line, const std::string& name)
{
    // Includes the closing quote, so searching for "Digits" does not match "Digits1". Returns
    // empty when the item is missing.
    const std::size_t at = line.find("{\"name\":\"" + name + "\"");
    if (at == std::string::npos)
        return {};
    // The object ends at the first closing brace after its name, so it holds only the item's flat
    // fields.
    return line.substr(at, line.find('}', at) - at + 1);
}

std::string Field(const std::string& item, const std::string& key)
{
    const std::string start = "\"" + key + "\":\"";
    const std::size_t at = item.find(start);
    if (at == std::string::npos)
        return "<none>";
    const std::size_t from = at + start.size();
    return item.substr(from, item.find('"', from) - from);
}

// A confidence string of n entries: "0.87 1.00 ..." with single blanks.
bool AlignedEntries(const std::string& confidences, int n)
{
    // Each entry is four characters plus one blank, the last without one. Example: n = 5 needs 24
    // characters.
    if (confidences.size() != static_cast<std::size_t>(5 * n - 1))
        return false;
    for (int i = 0; i < n; ++i) {
        const std::string_view e(confidences.data() + 5 * i, 4);
        // Checks only the pattern: "0.87" and "1.00" pass, and so does "1.99".
        const bool digit = e[0] >= '0' && e[0] <= '1' && e[1] == '.' && e[2] >= '0' && e[2] <= '9' && e[3] >= '0' &&
                           e[3] <= '9';
        if (!digit || (i + 1 < n && confidences[static_cast<std::size_t>(5 * i + 4)] != ' '))
            return false;
    }
    return true;
}

// A white page at 200 dpi, which is neither registered nor identified.
bool SaveBlankPage(const std::filesystem::path& file)
{
    CRasterImage blank(900, 1100, 1);
    blank.SetPaletteEntry(0, 0, 0, 0);
    blank.SetPaletteEntry(1, 255, 255, 255);
    // Setting every bit selects palette entry 1, white. 200 dpi is kMinPageDpi, so PreparePage
    // asks no question.
    blank.FillBits(0xFF);
    blank.SetHorzDpi(200);
    blank.SetVertDpi(200);
    return pagekit::SavePage(blank, file, RASTER_FORMAT_PNG);
}

} // namespace

TEST_F(RoadTest, PageReadReadsTheWrittenValuesAtEveryResolutionAndInEveryFormat)
{
    auto form = pagekit::MakeRoadForm("0042");
    SaveForm(*form, "road.crf");
    struct Format {
        const char* ext;
        int type;
    };
    const Format formats[] = {{"tif", RASTER_FORMAT_TIF}, {"png", RASTER_FORMAT_PNG}, {"jpg", RASTER_FORMAT_JPG},
                              {"bmp", RASTER_FORMAT_BMP}};
    std::vector<std::filesystem::path> files;
    std::uint32_t seed = 1;
    // All four resolutions lie within 200-600 dpi, so none is asked about. Four resolutions in
    // four formats give 16 files, and the lines must come in the same order.
    for (int dpi : {200, 300, 400, 600}) {
        auto image = FilledPage(*form, 1, dpi, Filling{}, seed++);
        ASSERT_TRUE(image);
        for (const Format& f : formats) {
            files.push_back(m_tmp / ("page" + std::to_string(dpi) + "." + f.ext));
            std::string error;
            ASSERT_TRUE(pagekit::SavePage(*image, files.back(), f.type, &error)) << error;
        }
    }
    int status = -1;
    const std::vector<std::string> lines = RunPageRead(Home(), files, &status);
    // Status 0 requires every page to be read.
    EXPECT_EQ(status, 0);
    ASSERT_EQ(lines.size(), files.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(files[i].filename().string());
        const std::string& line = lines[i];
        EXPECT_NE(line.find("\"page\":1,\"registered\":true,\"identified\":true,\"form\":\"road.crf\","
                            "\"formId\":\"0042\",\"formPage\":1,"),
                  std::string::npos)
            << line;
        const std::string digits = ItemOf(line, "Digits");
        EXPECT_EQ(Field(digits, "class"), "CTextBox");
        EXPECT_NE(digits.find("\"fieldType\":1"), std::string::npos);
        EXPECT_EQ(Field(digits, "value"), "40213");
        // One confidence entry per character: five for the digits and six for the name.
        EXPECT_TRUE(AlignedEntries(Field(digits, "confidence"), 5)) << digits;
        const std::string name = ItemOf(line, "Name");
        EXPECT_EQ(Field(name, "value"), "ZENITH");
        EXPECT_TRUE(AlignedEntries(Field(name, "confidence"), 6)) << name;
        const std::string answer = ItemOf(line, "Answer");
        EXPECT_EQ(Field(answer, "class"), "CCheckBox");
        // The check box has a null field type, unlike the text box's 1.
        EXPECT_NE(answer.find("\"fieldType\":null"), std::string::npos);
        EXPECT_EQ(Field(answer, "value"), "No");
        const std::string code = ItemOf(line, "Code");
        EXPECT_EQ(Field(code, "class"), "CBarCodeBox");
        EXPECT_EQ(Field(code, "value"), "ORD-0042");
        // Reading order: down the page.
        EXPECT_LT(line.find("\"Digits\""), line.find("\"Name\""));
        EXPECT_LT(line.find("\"Name\""), line.find("\"Answer\""));
        EXPECT_LT(line.find("\"Answer\""), line.find("\"Code\""));
    }
}

TEST_F(RoadTest, EveryPageOfAThreePageFileIsIdentifiedAsItsOwnPageAndProcessed)
{
    auto form = pagekit::MakeRoadForm("0042", 3);
    SaveForm(*form, "three.crf");
    std::vector<std::unique_ptr<CRasterImage>> images;
    std::vector<CRasterImage*> pages;
    const char* digits[] = {"11111", "22222", "33333"};
    for (int p = 1; p <= 3; ++p) {
        Filling filling;
        filling.digits = digits[p - 1];
        // Each page gets its own digits and seed, so a page read as another page shows the wrong
        // value.
        images.push_back(FilledPage(*form, p, 300, filling, static_cast<std::uint32_t>(p)));
        ASSERT_TRUE(images.back());
        pages.push_back(images.back().get());
    }
    const auto file = m_tmp / "scan.tif";
    std::string error;
    // All three pages go into one multi-page TIFF, which must give three lines.
    ASSERT_TRUE(pagekit::SavePages(pages, file, &error)) << error;

    const std::vector<std::string> lines = RunPageRead(Home(), {file});
    ASSERT_EQ(lines.size(), 3u);
    for (int p = 1; p <= 3; ++p) {
        SCOPED_TRACE(p);
        const std::string& line = lines[static_cast<std::size_t>(p - 1)];
        const std::string n = std::to_string(p);
        EXPECT_NE(line.find("\"page\":" + n + ",\"registered\":true,\"identified\":true,\"form\":\"three.crf\","
                            "\"formId\":\"0042\",\"formPage\":" + n),
                  std::string::npos)
            << line;
        // Each page's digits box is named by its page number, Digits1 to Digits3.
        const std::string field = p == 1 ? "Digits1" : "Digits" + n;
        EXPECT_EQ(Field(ItemOf(line, field), "value"), digits[p - 1]) << line;
    }
}

TEST_F(RoadTest, PageReadSaysWhenAPageIsNeitherRegisteredNorIdentified)
{
    const auto file = m_tmp / "blank.png";
    ASSERT_TRUE(SaveBlankPage(file));
    // Starts at 0, so the expected 1 can only come from the tool.
    int status = 0;
    const std::vector<std::string> lines = RunPageRead(Home(), {file}, &status);
    EXPECT_EQ(status, 1);
    ASSERT_EQ(lines.size(), 1u);
    // An unidentified page still gets a full line, with null form fields and an empty item list.
    EXPECT_NE(lines[0].find("\"page\":1,\"registered\":false,\"identified\":false,\"form\":null,\"formId\":null,"
                            "\"formPage\":null,\"items\":[]}"),
              std::string::npos)
        << lines[0];
}

TEST_F(RoadTest, PageReadWritesTheFileNameAsItWasGiven)
{
    // é is in cp1252, Ж is not.
    const auto file = m_tmp / "é Ж.png";
    ASSERT_TRUE(SaveBlankPage(file));
    const std::vector<std::string> lines = RunPageRead(Home(), {file});
    ASSERT_EQ(lines.size(), 1u);
    // rfind at position 0 tests that the line starts with the file entry exactly as the path was
    // given.
    EXPECT_EQ(lines[0].rfind("{\"file\":\"" + file.string() + "\",", 0), 0u) << lines[0];
}

TEST_F(RoadTest, PageReadWritesEachByteOfANameThatIsNotUtf8AsAReplacementCharacter)
{
    // The files need not exist: a page that cannot be read still has its line.
    const std::string r = "\xEF\xBF\xBD"; // U+FFFD
    // Latin-1, kept (CJK, an emoji), cut short, overlong, a surrogate, past
    // U+10FFFF, continuation bytes alone.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"lat\xE9.tif", "lat" + r + ".tif"},
        {"\xE6\x97\xA5\xE6\x9C\xAC\xF0\x9F\x98\x80.tif", "\xE6\x97\xA5\xE6\x9C\xAC\xF0\x9F\x98\x80.tif"},
        {"a\xE6\x97.tif", "a" + r + r + ".tif"},
        {"b\xC0\xAF.tif", "b" + r + r + ".tif"},
        {"c\xED\xA0\x80.tif", "c" + r + r + r + ".tif"},
        {"d\xF4\x90\x80\x80.tif", "d" + r + r + r + r + ".tif"},
        {"e\x80\xBF.tif", "e" + r + r + ".tif"},
    };
    std::vector<std::filesystem::path> files;
    for (const auto& c : cases)
        files.push_back(m_tmp / c.first);
    // None of these files exists, yet each must produce its own line.
    const std::vector<std::string> lines = RunPageRead(Home(), files);
    ASSERT_EQ(lines.size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(lines[i].rfind("{\"file\":\"" + (m_tmp / cases[i].second).string() + "\",", 0), 0u) << lines[i];
}
