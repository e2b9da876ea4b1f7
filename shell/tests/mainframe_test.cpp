#include <gtest/gtest.h>

#include "shell/mainframe.h"

TEST(MainFramePlacement, InitialRectangleFromTheDesktop)
{
    struct Case { RECT desktop; RECT frame; };
    const Case cases[] = {
        {{0, 0, 1024, 768}, {82, 35, 942, 733}},
        {{0, 0, 800, 600}, {50, 35, 590, 565}},
        // A desktop narrower than 590 pixels: the right edge is pulled inside it.
        {{0, 0, 500, 400}, {50, 35, 495, 365}},
        // A desktop above the origin: the top is held on screen.
        {{0, -100, 1600, 1200}, {370, 5, 1230, 1165}},
    };
    for (const auto& c : cases) {
        const RECT r = InitialFrameRect(c.desktop);
        EXPECT_EQ(r.left, c.frame.left);
        EXPECT_EQ(r.top, c.frame.top);
        EXPECT_EQ(r.right, c.frame.right);
        EXPECT_EQ(r.bottom, c.frame.bottom);
    }
}

TEST(MainFramePlacement, WindowPosRoundTripsAndNeedsAllTenNumbers)
{
    WindowPlacement p;
    p.flags = 2;
    p.normal = RECT{10, 20, 870, 700};
    const std::string text = FormatWindowPlacement(p);
    EXPECT_EQ(text, "2,0,-1,-1,-1,-1,10,20,870,700");
    const auto back = ParseWindowPlacement(text);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, p);

    for (const char* bad : {"", "2,0,-1,-1,-1,-1,10,20,870", "a,0,-1,-1,-1,-1,10,20,870,700", "2;0;1;1;1;1;1;1;1;1",
                            // numbers beyond their 32-bit fields
                            "0,0,-1,-1,-1,-1,10,20,2147483648,700", "0,0,-1,-1,-1,-1,-2147483649,20,870,700",
                            "4294967296,0,-1,-1,-1,-1,10,20,870,700", "-1,0,-1,-1,-1,-1,10,20,870,700",
                            "0,0,-1,-1,-1,-1,10,20,99999999999999999999999,700"})
        EXPECT_FALSE(ParseWindowPlacement(bad)) << bad;

    const auto extreme = ParseWindowPlacement("4294967295,0,-1,-1,-1,-1,-2147483648,-2147483648,2147483647,2147483647");
    ASSERT_TRUE(extreme);
    EXPECT_EQ(extreme->flags, 4294967295u);
    EXPECT_EQ(extreme->normal, (RECT{-2147483647 - 1, -2147483647 - 1, 2147483647, 2147483647}));
}

TEST(MainFramePlacement, OnlyARectangleOnSomeScreenIsUsed)
{
    // Two screens side by side.
    const RECT screens[] = {{0, 0, 1600, 1200}, {1600, 0, 3520, 1080}};
    constexpr LONG kMin = -2147483647 - 1, kMax = 2147483647;
    struct Case {
        RECT normal;
        bool usable;
    };
    const Case cases[] = {
        {{40, 60, 640, 560}, true},
        {{3000, 100, 3400, 500}, true},             // on the second screen
        {{-500, -400, 10, 10}, true},                // partly on the first
        {{40000, 60, 40600, 560}, false},            // beyond every screen
        {{1700, 1100, 2000, 1300}, false},           // below the second screen, right of the first
        {{-600, 0, 0, 500}, false},                  // touching an edge is not on it
        {{640, 560, 40, 60}, false},                 // inverted
        {{40, 60, 40, 560}, false},                  // empty
        {{-20000, 0, 12767, 100}, true},             // the largest side a display server takes
        {{-20000, 0, 12768, 100}, false},
        {{kMin, kMin, kMax, kMax}, false},           // sides beyond 32-bit arithmetic
        {{kMax, kMin, kMin, kMax}, false},
        {{kMin, kMin, kMin + 100, kMin + 100}, false},
        {{kMax - 100, kMax - 100, kMax, kMax}, false},
    };
    for (const Case& c : cases) {
        WindowPlacement p;
        p.normal = c.normal;
        EXPECT_EQ(PlacementIsUsable(p, screens), c.usable)
            << c.normal.left << "," << c.normal.top << "," << c.normal.right << "," << c.normal.bottom;
    }
    WindowPlacement onScreen;
    onScreen.normal = RECT{40, 60, 640, 560};
    EXPECT_FALSE(PlacementIsUsable(onScreen, {})) << "no screen at all";
}

TEST(MainFramePlacement, AWindowSavedOnALargerScreenIsBroughtWithinThisOne)
{
    // A small screen beside a large one, each less a panel at its top.
    const RECT areas[] = {{0, 27, 1024, 768}, {1024, 27, 3584, 1440}};
    struct Case {
        RECT normal;
        RECT fitted;
    };
    const Case cases[] = {
        {{40, 60, 640, 560}, {40, 60, 640, 560}},             // fits: kept
        {{0, 0, 860, 1130}, {0, 27, 860, 768}},               // maximised at 1600 x 1200: as tall as the screen
        {{10, 10, 30010, 30010}, {1024, 27, 3584, 1440}},     // huge: the screen it overlaps most
        {{-800, -1100, 30, 10}, {0, 27, 830, 768}},           // a corner on the screen: all of it there
        {{900, 500, 1300, 900}, {1024, 500, 1424, 900}},      // more on the second screen: moved onto it
        {{3400, 1300, 3700, 1500}, {3284, 1240, 3584, 1440}}, // past the far corner
    };
    for (const Case& c : cases)
        EXPECT_EQ(FitPlacementToScreen(c.normal, areas), c.fitted)
            << c.normal.left << "," << c.normal.top << "," << c.normal.right << "," << c.normal.bottom;
    EXPECT_EQ(FitPlacementToScreen(RECT{40, 60, 640, 560}, {}), (RECT{40, 60, 640, 560})) << "no screen at all";
}
