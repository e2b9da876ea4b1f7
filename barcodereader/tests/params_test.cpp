// The parameter table: defaults, forms, the direction shortcut, unknown
// numbers, the debug log path and the output-file pattern.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "debuglog.h"
#include "params.h"

using namespace stavik;

namespace {

// Starts at -12345 so that, if GetParameter writes nothing for the number, the caller gets that
// value back rather than an uninitialised one.
short GetShort(Params& p, DebugLog& log, short n)
{
    short v = -12345;
    GetParameter(p, log, n, &v);
    return v;
}

// The setter takes the value through a pointer, so the short is passed by the address of this
// local copy.
void SetShort(Params& p, DebugLog& log, short n, short v)
{
    SetParameter(p, log, n, &v);
}

// The process id in the name keeps test runs that overlap from sharing one file.
std::filesystem::path TempFile(const char* name)
{
    return std::filesystem::temp_directory_path() / (std::string("stavik_params_") + std::to_string(::getpid()) + "_" + name);
}

} // namespace

// Each number is read into a variable of its own form: shorts for most, float for 1 and 2, a
// 32-bit integer for 3, an unsigned short for 25, five 32-bit integers for region 26 and a text
// pointer for 14. A buffer of the wrong width would take the wrong bytes.
TEST(StavikParams, DefaultsReadBackInTheirForms)
{
    Params p;
    DebugLog log;
    const struct {
        short number, value;
    } shorts[] = {{4, 2}, {5, 0}, {6, 0}, {7, 0}, {8, 5}, {9, 0}, {10, 0}, {11, 0}, {13, 0}, {16, 1}, {17, 1}, {18, 1},
                  {19, 0}, {20, 1}, {21, 0}, {22, 1}, {23, 1}, {24, 1}, {27, 0}, {28, 15}, {29, 0}};
    for (const auto& s : shorts)
        EXPECT_EQ(GetShort(p, log, s.number), s.value) << s.number;
    float f = 0;
    GetParameter(p, log, 1, &f);
    EXPECT_FLOAT_EQ(f, 4.0f);
    GetParameter(p, log, 2, &f);
    EXPECT_FLOAT_EQ(f, 1.5f);
    std::int32_t step = 0;
    GetParameter(p, log, 3, &step);
    EXPECT_EQ(step, 9);
    unsigned short grey = 0;
    GetParameter(p, log, 25, &grey);
    EXPECT_EQ(grey, 128);
    std::int32_t region[5] = {};
    GetParameter(p, log, 26, region);
    EXPECT_EQ(std::vector<int>(region, region + 5), (std::vector<int>{-1, -1, -1, -1, 0}));
    // Pointing at "x" beforehand shows that the empty result comes from GetParameter replacing the
    // pointer.
    const char* text = "x";
    GetParameter(p, log, 14, &text);
    EXPECT_STREQ(text, "");
}

// Setting number 7 to 0, 1, 2 or 3 sets mask 28 to the single bit 1 << value, so 2 gives 4. Any
// other value, here 9, -1 or 4, leaves the default mask of 15. Number 7 itself reads back as set
// in every case.
TEST(StavikParams, SingleDirectionSetsTheMaskOnlyForZeroToThree)
{
    const struct {
        short set, mask;
    } cases[] = {{0, 1}, {1, 2}, {2, 4}, {3, 8}, {9, 15}, {-1, 15}, {4, 15}};
    for (const auto& c : cases) {
        Params p;
        DebugLog log;
        SetShort(p, log, 7, c.set);
        EXPECT_EQ(GetShort(p, log, 7), c.set);
        EXPECT_EQ(GetShort(p, log, 28), c.mask) << c.set;
    }
}

TEST(StavikParams, UnknownNumbersChangeNothingAndWriteNothing)
{
    Params p;
    DebugLog log;
    // Twenty zeroed bytes hold the widest form, five 32-bit integers, so each known number from 1
    // to 29 is captured whole. The text numbers store their pointer's bytes, and these match only
    // while nothing is reset.
    auto snapshot = [&] {
        std::vector<std::vector<std::uint8_t>> all;
        for (short n = 1; n <= 29; ++n) {
            std::vector<std::uint8_t> bytes(sizeof(std::int32_t) * 5, 0);
            GetParameter(p, log, n, bytes.data());
            all.push_back(bytes);
        }
        return all;
    };
    const auto before = snapshot();
    // Numbers below 1, above 29, and 15, which the defaults table skips, are treated as unknown.
    for (short n : {0, 15, 30, -1, 200}) {
        std::int32_t value[5] = {7, 7, 7, 7, 7};
        SetParameter(p, log, n, value);
        // The 99s show that a read of an unknown number writes nothing.
        std::int32_t out[5] = {99, 99, 99, 99, 99};
        GetParameter(p, log, n, out);
        for (int v : out)
            EXPECT_EQ(v, 99) << n;
    }
    EXPECT_EQ(snapshot(), before);
}

TEST(StavikParams, RowStepBelowOneIsTakenAsOne)
{
    Params p;
    for (std::int32_t step : {0, -5}) {
        // The field is set directly, without SetParameter. EffectiveRowStep turns every value
        // below 1 into 1.
        p.rowStep = step;
        EXPECT_EQ(p.EffectiveRowStep(), 1);
    }
}

TEST(StavikParams, LogPathOpensAppendsAndReadsEmptyOnceClosed)
{
    Params p;
    DebugLog log;
    const auto path = TempFile("log.txt");
    std::filesystem::remove(path);
    // Setting number 12 opens the debug log at that path, and while it is open the path reads
    // back.
    SetParameter(p, log, 12, path.c_str());
    ASSERT_TRUE(log.IsOpen());
    log.Printf("line %d\n", 1);
    const char* got = nullptr;
    GetParameter(p, log, 12, &got);
    EXPECT_EQ(std::string(got), path.string());
    SetParameter(p, log, 12, path.c_str()); // a second open closes the first and appends
    log.Printf("line %d\n", 2);
    // An empty path closes the log, and the number then reads as empty.
    SetParameter(p, log, 12, "");
    EXPECT_FALSE(log.IsOpen());
    GetParameter(p, log, 12, &got);
    EXPECT_STREQ(got, "");
    std::ifstream in(path);
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The file holds both lines, so the second open appended to the file and did not truncate it.
    EXPECT_EQ(all, "line 1\nline 2\n");
    std::filesystem::remove(path);

    // A log that cannot be opened reads as empty.
    SetParameter(p, log, 12, "/nonexistent-folder/log.txt");
    GetParameter(p, log, 12, &got);
    EXPECT_STREQ(got, "");
}

TEST(StavikParams, StringsLongerThan259CharactersAreCut)
{
    Params p;
    DebugLog log;
    const std::string longPattern(1000, 'a');
    // A 1000-character pattern keeps its first 259 characters, and patternLength records that cut
    // length.
    SetParameter(p, log, 14, longPattern.c_str());
    EXPECT_EQ(p.patternLength, 259u);
    const char* got = nullptr;
    GetParameter(p, log, 14, &got);
    EXPECT_EQ(std::string(got), longPattern.substr(0, 259));
    // A path that cannot be opened is still stored, cut to 259 characters, in logPath, even though
    // reading number 12 gives an empty text.
    SetParameter(p, log, 12, (std::string("/nonexistent/") + longPattern).c_str());
    EXPECT_EQ(std::strlen(p.logPath.data()), 259u);
}

TEST(StavikParams, AStringSetFromTheOneItReadsBackKeepsItsText)
{
    // A caller that drops a prefix passes a pointer into the library's own
    // copy, which the new text overlaps (AddressSanitizer sees a copy that does
    // not allow for it).
    Params p;
    DebugLog log;
    const struct {
        short number;
        const char* text;
        std::size_t skip;
        const char* copy;
    } cases[] = {
        {14, "a/out%d.tif", 2, p.pattern.data()},
        {12, "/nonexistent/debug.log", 1, p.logPath.data()}, // does not open: read the copy itself
    };
    for (const auto& c : cases) {
        SetParameter(p, log, c.number, c.text);
        // The source begins skip characters into the destination buffer itself, so the two ranges
        // overlap.
        SetParameter(p, log, c.number, c.copy + c.skip);
        EXPECT_STREQ(c.copy, c.text + c.skip) << c.number;
    }
}

TEST(StavikParams, OutputPatternNeedsExactlyOneIntegerConversion)
{
    const struct {
        const char* pattern;
        bool usable;
    } cases[] = {
        {"out%d.tif", true}, {"out%03d.tif", true}, {"a%%b%i", true}, {"%-5.2x", true}, {"%u%%", true},
        {"", false}, {"plain.tif", false}, {"%d%d", false}, {"%s.tif", false}, {"%n%d", false},
        {"%ld", false}, {"%*d", false}, {"%", false}, {"x%", false}, {"%f", false}, {"%d%s", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsOutputPatternUsable(c.pattern), c.usable) << c.pattern;
    // The number fills the single conversion, so 7 under %03d gives 007. An unusable pattern, or a
    // field 999999 wide, gives an empty name.
    EXPECT_EQ(FormatOutputName("part%03d.tif", 7), "part007.tif");
    EXPECT_EQ(FormatOutputName("part%s.tif", 7), "");
    EXPECT_EQ(FormatOutputName("%999999d", 1), "");
}
