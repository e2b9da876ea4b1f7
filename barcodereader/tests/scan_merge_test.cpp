// Row selection, run extraction, start positions and the merging of hits
// into candidates, reported symbols and the fallback result.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>
#include <set>
#include <string>

#include <unistd.h>

#include "bitmap.h"
#include "merge.h"
#include "runs_helpers.h"
#include "scanner.h"
#include "session.h"
#include "testkit/symbolpage.h"

using namespace stavik;
using namespace stavik_test;
namespace kit = stavik_testkit;

namespace {

// Memory lines that a scan visited, from the debug log.
std::vector<int> ScannedLines(Session& s, const InkBitmap& b)
{
    // The process id keeps the log file of each test process apart.
    const auto path = std::filesystem::temp_directory_path() / ("stavik_lines_" + std::to_string(::getpid()) + ".log");
    std::filesystem::remove(path);
    // With the log open, the scan writes one "Process line N" entry for each memory line it
    // visits. The forward pass is switched on so the scan runs.
    s.log.Open(path.c_str());
    s.read.forward = true;
    ScanBitmapLines(s, b);
    s.log.Close();
    std::ifstream in(path);
    std::vector<int> lines;
    // "Process line " is 13 characters, so substr(13) is the line number.
    for (std::string line; std::getline(in, line);)
        if (line.rfind("Process line ", 0) == 0)
            lines.push_back(std::stoi(line.substr(13)));
    std::filesystem::remove(path);
    return lines;
}

// Draws a Code 128 symbol's bars into memory rows [from, to) of b.
void DrawBars(InkBitmap& b, int from, int to, const std::string& data, int pixelsPerUnit, int x0 = 30,
              kit::Symbology symbology = kit::Symbology::Code128)
{
    // The elements alternate bar and space, starting with a bar. Only the even indices are inked,
    // each pixelsPerUnit times its width, beginning at column x0.
    kit::SymbolSpec spec;
    spec.symbology = symbology;
    spec.data = data;
    const auto elements = kit::EncodeElements(spec);
    for (int r = from; r < to; ++r) {
        int x = x0;
        for (std::size_t k = 0; k < elements.size(); ++k) {
            const int w = elements[k] * pixelsPerUnit;
            if (k % 2 == 0)
                for (int c = x; c < x + w; ++c)
                    b.SetInk(c, r);
            x += w;
        }
    }
}

} // namespace

// Runs alternate white and ink, starting with white, so a row that starts with ink begins with a
// run of 0. With ink at 0–2, 10 and 19 on a 20-pixel row, the runs are 0, 3, 7, 1, 8, 1. A
// capacity of 3 cuts the list to 3 runs, and a blank row is one white run of the full width.
TEST(StavikRuns, RowsStartingWithInkHaveAnEmptyFirstRun)
{
    InkBitmap b;
    ASSERT_TRUE(b.Allocate(20, 1));
    for (int x : {0, 1, 2, 10, 19})
        b.SetInk(x, 0);
    int runs[32];
    const int n = ExtractRuns(b, 0, runs, 32);
    EXPECT_EQ(std::vector<int>(runs, runs + n), (std::vector<int>{0, 3, 7, 1, 8, 1}));
    EXPECT_EQ(ExtractRuns(b, 0, runs, 3), 3);
    InkBitmap blank;
    ASSERT_TRUE(blank.Allocate(20, 1));
    EXPECT_EQ(ExtractRuns(blank, 0, runs, 32), 1);
    EXPECT_EQ(runs[0], 20);
}

// Each column takes the majority of row 3 and the rows 3 above and below it, 0 and 6. Column 2 is
// inked in two of the three and counts as ink, while column 5 is inked only in the middle row and
// counts as white. That leaves runs 2, 1, 5 over the 8 columns.
TEST(StavikRuns, VotedRunsTakeTheMajorityOfRowsThreeApart)
{
    InkBitmap b;
    ASSERT_TRUE(b.Allocate(8, 7));
    b.SetInk(2, 0);
    b.SetInk(2, 6); // rows 3 below and 3 above agree, the middle row does not
    b.SetInk(5, 3); // only the middle row
    int runs[16];
    const int n = ExtractRunsVoted(b, 3, runs, 16);
    EXPECT_EQ(std::vector<int>(runs, runs + n), (std::vector<int>{2, 1, 5}));
}

// In these cases lines begin at the step, but no lower than 3, and stay below height − 3. Height
// 10 with step 0 (taken as 1) therefore visits 3 to 6, and height 6 leaves no line at all.
TEST(StavikScan, RowStepChoosesTheLinesAndSmallBitmapsAreNotScanned)
{
    const struct {
        int height;
        std::int32_t step;
        std::vector<int> lines;
    } cases[] = {
        {60, 9, {9, 18, 27, 36, 45, 54}},
        {20, 3, {3, 6, 9, 12, 15}},
        {10, 0, {3, 4, 5, 6}}, // a step below 1 is 1
        {6, 1, {}},
    };
    for (const auto& c : cases) {
        Session s;
        s.params.rowStep = c.step;
        InkBitmap b;
        ASSERT_TRUE(b.Allocate(32, c.height));
        EXPECT_EQ(ScannedLines(s, b), c.lines) << c.height << "/" << c.step;
        EXPECT_EQ(s.tables.reported, 0);
    }
}

TEST(StavikScan, AProductiveLineMakesTheNextNineLinesBeScanned)
{
    Session s;
    InkBitmap b;
    ASSERT_TRUE(b.Allocate(400, 60));
    DrawBars(b, 27, 28, "Row", 2);
    EXPECT_EQ(ScannedLines(s, b), (std::vector<int>{9, 18, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 45, 54}));
    ASSERT_EQ(s.tables.candidateCount, 1);
    EXPECT_EQ(s.tables.candidates[0].hits, 1);
    EXPECT_EQ(s.tables.candidates[0].rect.top, 60 - 27 - 1);
}

// With step 1, memory rows 10 to 13 each give one hit. Four hits are not enough for a report, but
// they reach fallbackHits, so the candidate is still returned.
TEST(StavikScan, FourHitsAreNotReportedButBecomeTheFallback)
{
    Session s;
    s.params.rowStep = 1;
    InkBitmap b;
    ASSERT_TRUE(b.Allocate(400, 40));
    DrawBars(b, 10, 14, "Four", 2); // four rows carry the symbol
    s.read.forward = true;
    const int count = ScanBitmapLines(s, b);
    ASSERT_EQ(s.tables.candidateCount, 1);
    EXPECT_EQ(s.tables.candidates[0].hits, 4);
    EXPECT_EQ(count, 1); // fallback: 4 >= parameter 4
    EXPECT_STREQ(s.tables.texts[0], "Four");

    // A fresh session with fallbackHits 5 scans the same bitmap, and its four hits fall short.
    Session strict;
    strict.params.rowStep = 1;
    strict.params.fallbackHits = 5;
    strict.read.forward = true;
    EXPECT_EQ(ScanBitmapLines(strict, b), 0);
}

TEST(StavikScan, ForwardAndReversedDecodesOfOneLineAreTwoHitsOfOneCandidate)
{
    Session s;
    InkBitmap b;
    ASSERT_TRUE(b.Allocate(500, 60));
    DrawBars(b, 27, 28, "400638133393", 2, 30, kit::Symbology::Ean13);
    // The forward decode and the reversed decode of one line land in one candidate. A left edge of
    // 30 shows that the reversed hit was mapped back to page columns.
    s.read.forward = s.read.reversed = true;
    ScanBitmapLines(s, b);
    ASSERT_EQ(s.tables.candidateCount, 1);
    EXPECT_EQ(s.tables.candidates[0].hits, 2);
    EXPECT_EQ(s.tables.candidates[0].rect.left, 30);
}

TEST(StavikScan, SingleSymbolModeStopsAtTheFirstReportAndMultipleModeReadsOn)
{
    InkBitmap b;
    ASSERT_TRUE(b.Allocate(900, 200));
    DrawBars(b, 20, 60, "Low", 2, 30);
    DrawBars(b, 120, 160, "High", 2, 450);
    // With multiple left at its default, scanning stops at the first report, and "Low", in the
    // lower memory rows, is met first. Setting multiple to 1 lets the scan go on to "High".
    Session single;
    single.read.forward = true;
    EXPECT_EQ(ScanBitmapLines(single, b), 1);
    EXPECT_STREQ(single.tables.texts[0], "Low");
    Session multiple;
    multiple.params.multiple = 1;
    multiple.read.forward = true;
    EXPECT_EQ(ScanBitmapLines(multiple, b), 2);
}

TEST(StavikScan, RegionSidesFarOffThePageEndAtItsEdgeInBothPasses)
{
    // The symbol's bars run through every row; each side of the region is
    // taken as given, however far off the page, without overflowing.
    constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
    constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
    InkBitmap b;
    ASSERT_TRUE(b.Allocate(400, 60));
    DrawBars(b, 0, 60, "Row", 2);
    // Each side of the region is taken exactly as given. Sides far outside the page are limited to
    // its edge, while a bottom above the page or a left edge beyond it leaves nothing to read.
    const struct {
        std::array<std::int32_t, 5> region;
        bool read; // in either pass
    } cases[] = {
        {{kMin, 0, kMax, -1, 0}, true},
        {{0, kMin, -1, -1, 0}, true},
        {{0, kMin, -1, kMax, 0}, true},
        {{kMin, kMin, kMax, kMax, 0}, true},
        {{0, kMin, -1, kMin, 0}, false}, // the bottom lies above the page: nothing is scanned, or (rotated) kept
        {{kMax, -1, -1, -1, 0}, false},
    };
    for (const auto& c : cases) {
        for (bool rotated : {false, true}) {
            Session s;
            s.params.region = c.region;
            s.read.forward = true;
            s.read.rotated = rotated;
            EXPECT_EQ(ScanBitmapLines(s, b), c.read ? 1 : 0) << ::testing::PrintToString(c.region) << (rotated ? " rotated" : "");
        }
    }
}

TEST(StavikMerge, HitsMergeWithinThreeTenthsOfAnInchOfTheCentre)
{
    // The centres are 100, 300 and 180. The third lies 80 from the first, within 90, and merges,
    // widening the rectangle to 0–280. Top keeps the larger row, 102, and bottom keeps 100.
    Session s; // 300 dpi: 90 pixels
    RecordBarcode(s, "A", "CODE39", 100, 0, 200);
    RecordBarcode(s, "A", "CODE39", 101, 200, 400); // centres 200 apart: a second candidate
    RecordBarcode(s, "A", "CODE39", 102, 80, 280);  // 80 apart from the first: merged
    ASSERT_EQ(s.tables.candidateCount, 2);
    EXPECT_EQ(s.tables.candidates[0].hits, 2);
    EXPECT_EQ(s.tables.candidates[0].rect.left, 0);
    EXPECT_EQ(s.tables.candidates[0].rect.right, 280);
    EXPECT_EQ(s.tables.candidates[0].rect.top, 102);
    EXPECT_EQ(s.tables.candidates[0].rect.bottom, 100);
    // Another text, or the other pass, never merges.
    RecordBarcode(s, "B", "CODE39", 100, 0, 200);
    s.read.rotated = true;
    RecordBarcode(s, "A", "CODE39", 100, 0, 200);
    EXPECT_EQ(s.tables.candidateCount, 4);
}

TEST(StavikMerge, ReversedHitsAreMirroredAndTheRegionDropsHitsOutsideIt)
{
    Session s;
    // With mirrorWidth 1000, columns 100–300 become 1000 − 300 = 700 to 1000 − 100 = 900.
    s.read.mirrorWidth = 1000;
    RecordBarcode(s, "A", "CODE39", 10, 100, 300);
    EXPECT_EQ(s.tables.candidates[0].rect.left, 700);
    EXPECT_EQ(s.tables.candidates[0].rect.right, 900);
    s.read.mirrorWidth = 0;
    // The working columns are 200–800. Hits reaching outside them, 100–300 and 300–900, return -1,
    // while 300–700 is kept.
    s.read.working = {200, -1, 800, -1};
    EXPECT_EQ(RecordBarcode(s, "B", "CODE39", 10, 100, 300), -1);
    EXPECT_EQ(RecordBarcode(s, "B", "CODE39", 10, 300, 900), -1);
    EXPECT_EQ(RecordBarcode(s, "B", "CODE39", 10, 300, 700), 0);
}

TEST(StavikMerge, CandidateAndResultTablesStopAtTheirSize)
{
    Session s;
    // With hitsNeeded 1, each new text becomes a candidate and is reported at once. Past
    // kMaxSymbols, RecordBarcode returns -1.
    s.params.hitsNeeded = 1;
    for (int k = 0; k < 150; ++k) {
        const std::string text = "T" + std::to_string(k);
        const int taken = RecordBarcode(s, text.c_str(), "CODE128", 10, 0, 100);
        EXPECT_EQ(taken, k < kMaxSymbols ? 0 : -1) << k;
    }
    EXPECT_EQ(s.tables.candidateCount, kMaxSymbols);
    EXPECT_EQ(s.tables.reported, kMaxSymbols);
    EXPECT_STREQ(s.tables.texts[99], "T99");

    Session full;
    full.params.hitsNeeded = 2; // candidates fill up without reports
    for (int k = 0; k < 150; ++k) {
        const std::string text = "C" + std::to_string(k);
        RecordBarcode(full, text.c_str(), "CODE128", 10, 0, 100);
    }
    EXPECT_EQ(full.tables.candidateCount, kMaxSymbols);
    // Once the candidate table is full, a new text is refused. A text that is already held, C5,
    // still merges, reaches its second hit and is reported.
    EXPECT_EQ(RecordBarcode(full, "C149", "CODE128", 10, 0, 100), -1);
    EXPECT_EQ(RecordBarcode(full, "C5", "CODE128", 10, 0, 100), 0);
    EXPECT_EQ(full.tables.reported, 1);
}

TEST(StavikMerge, FallbackTakesTheFirstCandidateWithTheMostHits)
{
    // A has one hit while B and C have two each. B wins the tie because it came first.
    Session s;
    RecordBarcode(s, "A", "CODE39", 10, 0, 100);
    RecordBarcode(s, "B", "CODE39", 10, 500, 600);
    RecordBarcode(s, "B", "CODE39", 11, 500, 600);
    RecordBarcode(s, "C", "CODE39", 10, 900, 1000);
    RecordBarcode(s, "C", "CODE39", 11, 900, 1000);
    SelectFallbackResult(s);
    ASSERT_EQ(s.tables.reported, 1);
    EXPECT_STREQ(s.tables.texts[0], "B");
    EXPECT_EQ(s.tables.results[0].rect.left, 500);
}

TEST(StavikMerge, PositionsOfTheRotatedPassTurnBackWithTheirPageWidth)
{
    Session s;
    s.params.hitsNeeded = 1;
    s.read.rotated = true;
    s.read.lastWidth = 1000;
    // The rectangle is turned back with the width in force when the hit was recorded, 1000, not
    // the later 400. Row 700 gives left and right 300, and columns 100–300 give top and bottom.
    RecordBarcode(s, "A", "CODE39", 700, 100, 300); // rotated row 700, columns 100-300
    s.read.lastWidth = 400;                          // a later, narrower page
    std::int32_t l = 0, t = 0, r = 0, b = 0;
    EXPECT_EQ(ResultRect(s, 1, &l, &t, &r, &b), 1);
    EXPECT_EQ(l, 1000 - 700);
    EXPECT_EQ(t, 100);
    EXPECT_EQ(r, 1000 - 700);
    EXPECT_EQ(b, 300);
    // Result indices begin at 1, so 0 and any index past the count return -1.
    EXPECT_EQ(ResultRect(s, 0, &l, &t, &r, &b), -1);
    EXPECT_EQ(ResultRect(s, 2, &l, &t, &r, &b), -1);
}

TEST(StavikScan, StartPositionsNeedAQuietZoneBeforeThemExceptTheFirst)
{
    Session s;
    s.params.hitsNeeded = 1;
    RecordingSink sink;
    kit::SymbolSpec spec;
    spec.data = "Q";
    // Row: a leading bar right at the start (no white), then the symbol after
    // a 21-pixel gap: a start for a quiet zone of 15 pixels, not for one of 25.
    std::vector<int> runs{0, 3, 21};
    for (int e : kit::EncodeElements(spec))
        runs.push_back(e * 2);
    runs.push_back(40);
    // The context refers to the session's parameters, log and sink, and the reader keeps using it,
    // so the session must outlive the readers.
    const ReaderContext c{s.params, s.log, sink};
    std::vector<std::unique_ptr<RowReader>> readers;
    readers.push_back(MakeCode128Reader(c));
    EXPECT_FALSE(DecodeRuns(s, readers, 5, runs.data(), static_cast<int>(runs.size()), 25));
    EXPECT_TRUE(DecodeRuns(s, readers, 5, runs.data(), static_cast<int>(runs.size()), 15));
}
