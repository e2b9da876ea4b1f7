// Character images: segmentation of a free field's cell, the blank rules and
// normalisation to 60 x 76, the ink measure of a cell, and the trimmed mean
// of the classifier features.
#include <algorithm>
#include <vector>

#include <gtest/gtest.h>

#include "fakes.h"
#include "processing/arraystats.h"
#include "processing/cellimage.h"
#include "processing/normalisation.h"
#include "processing/segmentation.h"

using namespace processing;
using fakes::Box;
using fakes::BoxCell;

namespace {

struct Shape {
    long width, height, ink;
};

Shape Measure(HGLOBAL image)
{
    const CellImage view(image);
    Shape s{view.Width(), view.Height(), 0};
    for (long r = 0; r < view.Height(); ++r)
        for (long c = 0; c < view.Width(); ++c)
            s.ink += view.Ink(c, r);
    return s;
}

std::vector<Shape> Segments(HGLOBAL cell)
{
    std::vector<Shape> out;
    for (const GlobalHandle& image : SegmentCharacters(cell))
        out.push_back(Measure(image.get()));
    return out;
}

// Lowest and highest stored row (0 = bottom) holding ink; {-1, -1} for none.
std::pair<long, long> InkRows(HGLOBAL image)
{
    const CellImage view(image);
    long low = -1, high = -1;
    for (long r = 0; r < view.Height(); ++r)
        for (long c = 0; c < view.Width(); ++c)
            if (view.Ink(c, r)) {
                if (low < 0)
                    low = r;
                high = r;
            }
    return {low, high};
}

} // namespace

TEST(Segmentation, AWideGapBecomesABlankCharacter)
{
    // "1", "2", then "3" after a wide space; columns from the run's left
    // neighbour to one past its last ink column.
    const GlobalHandle cell = BoxCell(100, 40, {{10, 8, 14, 31}, {20, 8, 34, 31}, {70, 8, 84, 31}});
    const std::vector<Shape> s = Segments(cell.get());
    ASSERT_EQ(s.size(), 4u);
    EXPECT_EQ(s[0].width, 6);
    EXPECT_EQ(s[1].width, 16);
    EXPECT_EQ(s[2].width, 32);
    EXPECT_EQ(s[3].width, 16);
    EXPECT_EQ(s[0].height, 24);
    EXPECT_GT(s[0].ink, 0);
    EXPECT_GT(s[1].ink, 0);
    EXPECT_EQ(s[2].ink, 0) << "the space";
    EXPECT_GT(s[3].ink, 0);
}

TEST(Segmentation, SplitsTouchingCharactersAndKeepsEdgesAndMarks)
{
    // A run twice as wide as high and wider than the mean is cut at the mean width.
    const std::vector<Shape> touching = Segments(BoxCell(200, 40, {{10, 8, 29, 31}, {50, 8, 149, 31}}).get());
    ASSERT_EQ(touching.size(), 3u);
    EXPECT_EQ(touching[0].width, 21);
    EXPECT_EQ(touching[1].width, 61);
    EXPECT_EQ(touching[2].width, 39);

    // Ink up to the right edge still forms the last character.
    const std::vector<Shape> edge = Segments(BoxCell(60, 40, {{20, 8, 38, 31}, {45, 8, 59, 31}}).get());
    ASSERT_EQ(edge.size(), 2u);
    EXPECT_GT(edge[1].ink, 0);

    // A low mark between two characters takes the full height and the room
    // between its neighbours.
    const std::vector<Shape> point =
        Segments(BoxCell(100, 40, {{10, 8, 14, 31}, {40, 28, 44, 31}, {70, 8, 84, 31}}).get());
    ASSERT_EQ(point.size(), 3u);
    EXPECT_EQ(point[1].width, 68 - 16);
    EXPECT_EQ(point[1].height, 39);
    EXPECT_GT(point[1].ink, 0);

    EXPECT_TRUE(SegmentCharacters(BoxCell(50, 40, {}).get()).empty());
    EXPECT_TRUE(SegmentCharacters(nullptr).empty());
}

TEST(Normalisation, BlankRulesDependOnWhatTheReadingMayMeet)
{
    // 80 ink pixels in 100 x 100: 0.8 per cent.
    const GlobalHandle faint = BoxCell(100, 100, {{40, 40, 47, 49}});
    const struct {
        int mask, code;
        bool blank;
    } cases[] = {
        {32, 0, true},                         // letters need 1 %
        {2, 1, false},                         // digits 0.5 %
        {1, 0, false},        {32, 18, false}, // e-mail fields may hold punctuation
        {0x10000, 20, false}, {512, 24, true}, // check boxes 2.5 %
    };
    for (const auto& c : cases) {
        const GlobalHandle normal(NormalizeCharacter(faint.get(), "Field", c.mask, c.code));
        EXPECT_EQ(normal.get() == nullptr, c.blank) << c.mask << "/" << c.code;
    }
    const GlobalHandle bottomRowOnly = BoxCell(100, 100, {{0, 99, 99, 99}});
    EXPECT_FALSE(GlobalHandle(NormalizeCharacter(bottomRowOnly.get(), "Field", 2, 1))) << "ink in the bottom row only";
}

TEST(Normalisation, SmallMarksKeepTheirBandAndLettersFillTheImage)
{
    // A glyph 16 rows high in a 100-row cell, low, middle or high.
    const struct {
        const char* what;
        long top; // first ink row from the top
        int mask;
        long low, high; // ink rows of the normalised image (0 = bottom)
    } cases[] = {
        {"low digit mark", 80, 2, 0, 38},
        {"middle digit mark", 55, 2, 19, 57},
        {"high digit mark", 5, 2, 38, 75},
        {"a letter is stretched", 80, 32, 0, 75},
    };
    for (const auto& c : cases) {
        const GlobalHandle glyph = BoxCell(100, 100, {{40, c.top, 60, c.top + 15}});
        const GlobalHandle normal(NormalizeCharacter(glyph.get(), "Field7", c.mask, 0));
        ASSERT_TRUE(normal) << c.what;
        const Shape shape = Measure(normal.get());
        EXPECT_EQ(shape.width, 60);
        EXPECT_EQ(shape.height, 76);
        const auto [low, high] = InkRows(normal.get());
        EXPECT_EQ(low, c.low) << c.what;
        EXPECT_EQ(high, c.high) << c.what;
    }
    const GlobalHandle glyph = BoxCell(100, 100, {{40, 20, 60, 80}});
    EXPECT_FALSE(GlobalHandle(NormalizeCharacter(glyph.get(), "FormIDNumber12", 2, 1))) << "form-ID cells";
    EXPECT_TRUE(GlobalHandle(NormalizeCharacter(glyph.get(), "FormIDNumberX", 2, 1)));
}

// The width of strokes across is the ink over its runs along the rows; a
// run does not go on from the end of one row into the next.
TEST(CellImage, MeasureInkGivesTheInkBoxAndTheRunsAlongTheRows)
{
    const GlobalHandle cell = fakes::DrawnCell({
        "..........",
        ".###....##",
        "##......##",
        "..........",
    });
    const InkBox ink = MeasureInk(CellImage(cell.get()));
    EXPECT_EQ(ink.count, 9);
    EXPECT_EQ(ink.runs, 4);
    EXPECT_EQ(ink.minX, 0);
    EXPECT_EQ(ink.maxX, 9);
    EXPECT_EQ(ink.minY, 1); // stored rows, 0 the bottom
    EXPECT_EQ(ink.maxY, 2);

    const GlobalHandle blank = BoxCell(6, 5, {});
    const InkBox none = MeasureInk(CellImage(blank.get()));
    EXPECT_EQ(none.count, 0);
    EXPECT_EQ(none.maxY, 0);
}

TEST(ArrayStats, TrimmedMeanOfTheMiddleThird)
{
    const std::vector<int> six{1, 2, 3, 4, 5, 6}, three{1, 2, 9}, one{7};
    EXPECT_DOUBLE_EQ(TrimmedMean(six), 3.5);
    EXPECT_DOUBLE_EQ(TrimmedMean(three), 2.0);
    EXPECT_DOUBLE_EQ(TrimmedMean(one), 0.0);
    EXPECT_EQ(CountAtLeast(six, 4.5), 2);
}
