// Derived training samples: hollow letters from solid ones, narrow forms from
// wide ones, and the copies a seed gives.
#include <gtest/gtest.h>

#include "augment.h"
#include "render.h"

using namespace icrtrain;

namespace {

// A solid upright bar, x in [x0, x1), y in [y0, y1), in a 100 x 100 cell.
Bitmap Bar(int x0, int x1, int y0, int y1)
{
    Bitmap b(100, 100);
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            b.at(x, y) = 1;
    return b;
}

// The ink runs of one row, as (first, length).
std::vector<std::pair<int, int>> Runs(const Bitmap& b, int y)
{
    std::vector<std::pair<int, int>> runs;
    for (int x = 0; x < b.width; ++x)
        if (b.at(x, y) && (x == 0 || !b.at(x - 1, y)))
            runs.push_back({x, 0});
        else if (!b.at(x, y) && x > 0 && b.at(x - 1, y))
            runs.back().second = x - runs.back().first;
    return runs;
}

} // namespace

TEST(HollowGlyph, KeepsAContourAroundAStrokeThatWasSolid)
{
    const Bitmap bar = Bar(44, 56, 20, 80); // a pen 12 pixels wide
    for (std::uint64_t seed = 1; seed <= 5; ++seed) {
        Rng rng(seed);
        const Bitmap h = HollowGlyph(bar, rng);
        ASSERT_EQ(h.width, 100);
        // Across the middle: two walls with the stroke's inside empty between them.
        const auto runs = Runs(h, 50);
        ASSERT_EQ(runs.size(), 2u) << "seed " << seed;
        EXPECT_LE(runs[0].first, 44);
        EXPECT_GE(runs[1].first + runs[1].second, 56);
        EXPECT_EQ(h.at(50, 50), 0);
    }
}

TEST(HollowGlyph, LeavesStrokesTooThinToHollowOrWithoutRoom)
{
    Rng rng(1);
    EXPECT_TRUE(HollowGlyph(Bitmap(100, 100), rng).ink.empty());
    // Two pixels wide against the cell's edge: no room to grow, no room for a hole.
    EXPECT_TRUE(HollowGlyph(Bar(10, 12, 0, 100), rng).ink.empty());
    EXPECT_FALSE(HollowGlyph(Bar(10, 12, 20, 80), rng).ink.empty()); // the same with room around it
}

TEST(SqueezeGlyph, NarrowsTheLetterButKeepsItsHeightAndPen)
{
    // A frame 60 wide and 60 tall drawn with a pen of 8 pixels.
    Bitmap frame = Bar(20, 80, 20, 80);
    for (int y = 28; y < 72; ++y)
        for (int x = 28; x < 72; ++x)
            frame.at(x, y) = 0;
    const Bitmap narrow = SqueezeGlyph(frame, 0.5);
    const auto runs = Runs(narrow, 50);
    ASSERT_EQ(runs.size(), 2u);
    const int width = runs[1].first + runs[1].second - runs[0].first;
    EXPECT_NEAR(width, 30 + 4, 3); // half the width, the pen grown back on either side
    EXPECT_NEAR(runs[0].second, 8, 2);
    EXPECT_NEAR((runs[0].first + runs[1].first + runs[1].second) / 2.0, 50, 1.5); // about its centre
    EXPECT_EQ(Runs(narrow, 19).size(), 0u);
    EXPECT_EQ(Runs(narrow, 20).size(), 1u);
    EXPECT_EQ(Runs(narrow, 79).size(), 1u);
    EXPECT_EQ(SqueezeGlyph(frame, 1.0).ink, frame.ink);
}

TEST(DeriveSamples, SameSeedSameCopiesEachNamingItsSource)
{
    std::vector<LabelledImage> samples;
    for (int i = 0; i < 40; ++i)
        samples.push_back({static_cast<char>('A' + i % 3), Bar(40 + i % 5, 58, 20, 80)});
    AugmentOptions o;
    EXPECT_TRUE(DeriveSamples(samples, o).images.empty());
    o.hollow = 0.5;
    o.squeeze = 0.5;
    o.threads = 3;
    const DerivedSamples a = DeriveSamples(samples, o);
    o.threads = 1;
    const DerivedSamples b = DeriveSamples(samples, o);
    ASSERT_EQ(a.images.size(), a.from.size());
    ASSERT_EQ(a.from, b.from);
    EXPECT_GT(a.images.size(), 20u);
    EXPECT_LT(a.images.size(), 60u);
    for (std::size_t k = 0; k < a.images.size(); ++k) {
        EXPECT_EQ(a.images[k].image.ink, b.images[k].image.ink);
        EXPECT_EQ(a.images[k].label, samples[a.from[k]].label);
    }
    EXPECT_TRUE(std::is_sorted(a.from.begin(), a.from.end()));

    // Warped copies come on top: the others stay as they were, and a share of
    // two gives every sample two of them.
    o.warp = 2;
    const DerivedSamples c = DeriveSamples(samples, o);
    ASSERT_EQ(c.images.size(), a.images.size() + 2 * samples.size());
    std::size_t k = 0;
    for (const auto& copy : c.images)
        if (k < a.images.size() && copy.image.ink == a.images[k].image.ink)
            ++k;
    EXPECT_EQ(k, a.images.size());
    for (std::size_t i = 0; i < samples.size(); ++i)
        EXPECT_EQ(std::count(c.from.begin(), c.from.end(), i), std::count(a.from.begin(), a.from.end(), i) + 2);
}

TEST(WarpGlyph, MovesTheMiddleOfTheLetterButKeepsItsBoxAndIsSeeded)
{
    // A square frame with a crossbar at mid-height, pen 6 pixels.
    Bitmap letter = Bar(20, 80, 20, 80);
    for (int y = 26; y < 74; ++y)
        for (int x = 26; x < 74; ++x)
            letter.at(x, y) = y >= 47 && y < 53;
    auto crossbarRow = [](const Bitmap& b) {
        // The middle of the crossbar: rows where ink spans the inside at x = 50.
        int first = -1, last = -1;
        for (int y = 27; y < 73; ++y)
            if (b.at(50, y)) {
                first = first < 0 ? y : first;
                last = y;
            }
        return (first + last) / 2.0;
    };
    bool moved = false;
    for (std::uint64_t seed = 1; seed <= 8; ++seed) {
        Rng a(seed), b(seed);
        const Bitmap w = WarpGlyph(letter, 0.2, a);
        EXPECT_EQ(w.ink, WarpGlyph(letter, 0.2, b).ink) << "seed " << seed;
        // Top and bottom bars stay where they were; the crossbar moves by at most a fifth.
        EXPECT_EQ(w.at(50, 21), 1);
        EXPECT_EQ(w.at(50, 78), 1);
        EXPECT_EQ(w.at(50, 19), 0);
        EXPECT_EQ(w.at(50, 81), 0);
        EXPECT_LE(std::abs(crossbarRow(w) - 50), 0.2 * 60 + 1);
        moved = moved || std::abs(crossbarRow(w) - 50) > 2;
    }
    EXPECT_TRUE(moved);
    Rng rng(1);
    EXPECT_EQ(WarpGlyph(letter, 0, rng).ink, letter.ink);
}
