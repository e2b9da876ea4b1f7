// The exported functions, called as the program calls them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "dibs.h"
#include "fixtures.h"
#include "icrengine/icr.h"

using namespace fixtures;

namespace {

// Holds the three outputs of icrProcessFieldBmp. The pointers start at the sentinel address 1 and
// count at -7, so a test can tell a call that left the outputs alone from one that wrote null or
// 0. The destructor frees with std::free only pointers that the call replaced, and freeing null
// does nothing.
struct Result {
    char* labels = reinterpret_cast<char*>(1);       // sentinels: "left as the caller set them"
    char* confidences = reinterpret_cast<char*>(1);
    int count = -7;

    ~Result()
    {
        if (labels != reinterpret_cast<char*>(1))
            std::free(labels);
        if (confidences != reinterpret_cast<char*>(1))
            std::free(confidences);
    }
    // Turns a null C string into printable text for failure messages.
    std::string text(const char* s) const { return s ? s : "(null)"; }
};

// Calls the exported entry point with its second argument fixed at 0, writing straight into r's
// fields.
void process(HGLOBAL dib, int mode, Result& r)
{
    icrProcessFieldBmp(dib, 0, mode, &r.labels, &r.confidences, &r.count);
}

class EngineApi : public testing::Test {
protected:
    // Each test gets a fresh folder holding all four tiny sets under their stems.
    void SetUp() override
    {
        dir = freshFolder("api");
        for (const char* stem : {"digit", "lower", "upper", "mixed"})
            writeTinySet(dir, stem);
    }
    void TearDown() override
    {
        // Loaded sets persist across calls, and a second load reads nothing. Without this unload,
        // the next test would run against sets from a removed folder.
        icrUnloadCharSets();
        std::filesystem::remove_all(dir);
    }
    std::filesystem::path dir;
    // A vertical bar 4 wide and 32 tall (128 ink pixels) in a 30 x 40 field. That is enough ink to
    // be read as one character.
    const icr::Image stroke = boxes(30, 40, {{12, 4, 15, 35}});
};

} // namespace

TEST_F(EngineApi, LoadRecogniseUnload)
{
    // Unloading when nothing is loaded must leave the error text empty.
    icrUnloadCharSets();   // before any load: nothing happens
    EXPECT_STREQ(icrGetLastError(), "");
    ASSERT_EQ(icrLoadCharSets(dir.c_str()), 1) << icrGetLastError();
    // Loading again, from any folder, reads nothing.
    EXPECT_EQ(icrLoadCharSets("/no/such/folder"), 1);

    GlobalHandle dib(makeDib(stroke));
    Result r;
    // Mode 0x020 selects the set whose class map is "AB". The confidence is one value with two
    // decimals, such as "0.97", which is 4 characters.
    process(dib.get(), 0x020, r);
    ASSERT_EQ(r.count, 1) << icrGetLastError();
    EXPECT_EQ(std::string(r.labels).size(), 1u);
    EXPECT_NE(std::string("AB").find(r.labels), std::string::npos);
    EXPECT_EQ(std::string(r.confidences).size(), 4u);

    // Three characters: three labels and 14 characters of confidences.
    const icr::Image three = boxes(90, 40, {{2, 2, 21, 11}, {5, 12, 6, 37}, {32, 28, 51, 37},
                                           {35, 2, 36, 27}, {62, 2, 81, 11}, {65, 12, 66, 37}});
    GlobalHandle field(makeDib(three));
    Result r3;
    process(field.get(), 0x010, r3);
    // The tiny network reads a top-inked shape as A and a bottom-inked one as B. The outer two
    // characters have their bar at rows 2 to 11, and the middle one at rows 28 to 37. Three
    // 4-character values joined by single spaces give 4 x 3 + 2 = 14 characters.
    ASSERT_EQ(r3.count, 3) << icrGetLastError();
    EXPECT_STREQ(r3.labels, "ABA");
    EXPECT_EQ(std::string(r3.confidences).size(), 14u);

    // A check box always answers, a mode without a known bit leaves the outputs.
    Result box;
    // The check-box mode needs no sets and answers "1" for this stroke.
    process(dib.get(), 0x100, box);
    EXPECT_EQ(box.count, 1);
    EXPECT_STREQ(box.labels, "1");
    Result none;
    // Mode 0 leaves count at -7 and the sentinel pointer in place, so the destructor frees
    // nothing.
    process(dib.get(), 0, none);
    EXPECT_EQ(none.count, -7);
    EXPECT_EQ(none.labels, reinterpret_cast<char*>(1));

    icrUnloadCharSets();
    Result after;
    // After unloading, the call writes 0 and null rather than leaving the outputs. Its error text
    // includes "not loaded".
    process(dib.get(), 0x002, after);
    EXPECT_EQ(after.count, 0);
    EXPECT_EQ(after.labels, nullptr);
    EXPECT_NE(std::string(icrGetLastError()).find("not loaded"), std::string::npos);
}

TEST_F(EngineApi, BrokenInputsGiveAnEmptyResultAndATextNeverAnExit)
{
    // No sets loaded.
    GlobalHandle dib(makeDib(stroke));
    // Nothing has been loaded yet in this test, since TearDown unloaded after the previous one.
    Result unloaded;
    process(dib.get(), 0x002, unloaded);
    EXPECT_EQ(unloaded.count, 0);
    EXPECT_EQ(unloaded.labels, nullptr);
    EXPECT_EQ(unloaded.confidences, nullptr);
    EXPECT_NE(std::string(icrGetLastError()), "");

    ASSERT_EQ(icrLoadCharSets(dir.c_str()), 1) << icrGetLastError();
    struct Case {
        const char* name;
        bool nullHandle;
        DibOptions o;
        bool recognised;
        icr::Image img;
    };
    // Wider than any page: refused before it is read.
    const icr::Image tooWide = boxes(70000, 1, {{100, 0, 139, 0}});
    DibOptions topDown;
    topDown.topDown = true;
    DibOptions noSize;
    noSize.fillSizeImage = false;
    DibOptions dpi;
    dpi.xPels = 8031;   // 204 x 196 dpi
    dpi.yPels = 7717;
    DibOptions cut;
    // Cutting 40 bytes off the block makes it shorter than its rows. makeDib skips writing the
    // stored rows that no longer fit.
    cut.shortenBy = 40;
    const Case cases[] = {
        {"null handle", true, {}, false, stroke},
        {"top-down DIB", false, topDown, true, stroke},
        {"image size 0", false, noSize, true, stroke},
        {"204 x 196 dpi", false, dpi, true, stroke},
        {"block shorter than its rows", false, cut, false, stroke},
        {"field 70000 pixels wide", false, {}, false, tooWide},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A null handle is wrapped like any other, so the same call path is exercised.
        GlobalHandle h(c.nullHandle ? nullptr : makeDib(c.img, c.o));
        Result r;
        process(h.get(), 0x002, r);
        if (c.recognised) {
            EXPECT_EQ(r.count, 1) << icrGetLastError();
            // A success after a failing case must reset the error text to "". The first case
            // fails, so the second case checks exactly that.
            EXPECT_STREQ(icrGetLastError(), "");
        } else {
            // Every failure writes 0 and null pointers, never the sentinels.
            EXPECT_EQ(r.count, 0);
            EXPECT_EQ(r.labels, nullptr);
            EXPECT_EQ(r.confidences, nullptr);
            EXPECT_NE(std::string(icrGetLastError()), "");
        }
    }
}

TEST_F(EngineApi, WhiteFirstPalettesReadLikeBlackFirstOnes)
{
    ASSERT_EQ(icrLoadCharSets(dir.c_str()), 1) << icrGetLastError();
    // Covers both palette depths and three modes, one of them the check-box mode 0x200. Swapping
    // which palette index is black must not change labels or confidences.
    for (int bits : {1, 8}) {
        for (int mode : {0x002, 0x020, 0x200}) {
            SCOPED_TRACE(testing::Message() << bits << " bits, mode " << mode);
            DibOptions blackFirst;
            blackFirst.bits = bits;
            DibOptions whiteFirst = blackFirst;
            // With the palette reversed, makeDib writes ink as index 1. Only the colours, not the
            // index, can tell the engine which pixels are ink.
            whiteFirst.inkAtZero = false;
            GlobalHandle usual(makeDib(stroke, blackFirst));
            GlobalHandle swapped(makeDib(stroke, whiteFirst));
            Result a, b;
            process(usual.get(), mode, a);
            process(swapped.get(), mode, b);
            ASSERT_EQ(a.count, 1) << icrGetLastError();
            ASSERT_EQ(b.count, 1) << icrGetLastError();
            EXPECT_STREQ(a.labels, b.labels);
            EXPECT_STREQ(a.confidences, b.confidences);
        }
    }
}

TEST_F(EngineApi, FailedLoadLeavesTheEngineUnloaded)
{
    // The expected messages embed the full paths of the damaged files.
    const std::string wts = (dir / "upper.wts").string();
    const std::string evt = (dir / "digit.evt").string();
    struct Case {
        const char* stem;
        void (*damage)(const std::filesystem::path& folder);
        std::string text;
    };
    const Case cases[] = {
        {"upper", [](const std::filesystem::path& d) { writeText(d / "upper.wts", "network_type mlp\n"); },
         "ERROR: readweights: improper weights file: " + wts},
        {"digit", [](const std::filesystem::path& d) { std::filesystem::remove(d / "digit.evt"); },
         "Unable to open file: " + evt + " (ERROR: read_basis: " + evt + ": fopen)"},
    };
    GlobalHandle dib(makeDib(stroke));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stem);
        c.damage(dir);
        // Damaging one set's file fails the whole load. A recognition call afterwards still finds
        // nothing loaded and gives count 0.
        EXPECT_EQ(icrLoadCharSets(dir.c_str()), 0);
        EXPECT_EQ(std::string(icrGetLastError()), c.text);

        Result r;
        process(dib.get(), 0x002, r);
        EXPECT_EQ(r.count, 0);

        // Mended files load on the next attempt.
        writeTinySet(dir, c.stem);
        EXPECT_EQ(icrLoadCharSets(dir.c_str()), 1) << icrGetLastError();
        Result ok;
        process(dib.get(), 0x002, ok);
        EXPECT_EQ(ok.count, 1);
        // Once sets are loaded, even a null folder returns 1 without reading.
        EXPECT_EQ(icrLoadCharSets(nullptr), 1);   // already loaded
        // Unloading here makes the next case's damaged load actually read the files.
        icrUnloadCharSets();
    }
}
