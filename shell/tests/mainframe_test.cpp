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

    for (const char* bad : {"", "2,0,-1,-1,-1,-1,10,20,870", "a,0,-1,-1,-1,-1,10,20,870,700", "2;0;1;1;1;1;1;1;1;1"})
        EXPECT_FALSE(ParseWindowPlacement(bad)) << bad;
}
