#include "imaging/page/imagezoom.h"

#include <gtest/gtest.h>

namespace {

using imagezoom::Style;

// Steps from 1.0: how many, in which direction and style, and where they end.
struct StepCase {
    int steps;
    bool in;
    Style style;
    double expected;
    bool canIn, canOut; // the command states afterwards
};

TEST(ImageZoom, StepsStopAtTheLimitsAsEachViewDoes)
{
    const StepCase cases[] = {
        {6, true, Style::Live, 7.8580, true, true},      // 1.41^6
        {10, true, Style::Live, 31.0593, true, true},    // still below 32
        {11, true, Style::Live, 43.7936, false, true},   // the last step passes 32
        {20, true, Style::Live, 43.7936, false, true},   // and then nothing happens
        {11, true, Style::Older, 32.0, false, true},     // the older view clamps
        {11, false, Style::Live, 0.022834, true, false},  // 1/1.41^11
        {30, false, Style::Live, 0.022834, true, false},
        {11, false, Style::Older, 0.03125, true, false}, // clamped to 1/32
        {3, true, Style::Older, 2.803221, true, true},
    };
    for (const StepCase& c : cases) {
        double zoom = 1.0;
        for (int i = 0; i < c.steps; ++i)
            zoom = c.in ? imagezoom::ZoomIn(zoom, c.style) : imagezoom::ZoomOut(zoom, c.style);
        SCOPED_TRACE(testing::Message() << c.steps << (c.in ? " in" : " out"));
        EXPECT_NEAR(zoom, c.expected, c.expected * 1e-4);
        EXPECT_EQ(imagezoom::CanZoomIn(zoom), c.canIn);
        EXPECT_EQ(imagezoom::CanZoomOut(zoom), c.canOut);
    }
}

TEST(ImageZoom, ZoomAllFitsTheWholePageWithinTheLimits)
{
    struct Case {
        int cw, ch;
        long iw, ih;
        Style style;
        double expected;
    } cases[] = {
        {600, 400, 2550, 3300, Style::Live, 400.0 / 3300},
        {600, 400, 2550, 3300, Style::Older, 0.98 * 400.0 / 3300},
        {2000, 3000, 1000, 1000, Style::Live, 2.0},
        {5000, 5000, 10, 10, Style::Live, 32.0},      // clamped up to 32
        {10, 10, 100000, 100000, Style::Live, 1.0 / 32}, // and down to 1/32
        {0, 400, 2550, 3300, Style::Live, 1.5},       // no client: unchanged
        {600, 400, 0, 0, Style::Live, 1.5},           // no image: unchanged
    };
    for (const Case& c : cases)
        EXPECT_NEAR(imagezoom::ZoomAll(1.5, c.cw, c.ch, c.iw, c.ih, c.style), c.expected, 1e-9)
            << c.cw << "x" << c.ch << " " << c.iw << "x" << c.ih;
}

TEST(ImageZoom, TheFrameTakesThePageButStaysInsideTheMainWindow)
{
    // A frame of 400 x 300 around a client of 390 x 270 at (20, 10) in a main
    // client area of 1000 x 800: 10 across and 30 down of border.
    struct Case {
        long pw, ph;
        imagezoom::FrameSize expected;
    } cases[] = {
        {200, 100, {200 + 10 + 4, 100 + 30 + 4}},         // small page: the page's size
        {5000, 6000, {1000 - 20 - 12 + 14, 800 - 10 - 12 + 34}}, // large page: the room left
        {5000, 100, {968 + 14, 100 + 34}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(imagezoom::FrameForPage(20, 10, 400, 300, 390, 270, 1000, 800, c.pw, c.ph), c.expected)
            << c.pw << "x" << c.ph;
    // A frame standing beyond the main window's edge keeps a size of at least one pixel.
    const imagezoom::FrameSize off = imagezoom::FrameForPage(2000, 2000, 400, 300, 400, 300, 1000, 800, 100, 100);
    EXPECT_EQ(off, (imagezoom::FrameSize{1, 1}));
}

} // namespace
