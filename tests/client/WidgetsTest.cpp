#include "client/Widgets.hpp"

#include <gtest/gtest.h>

namespace sneak::client {
namespace {

TEST(Widgets, TextFollowsTheWindowAndNeverDropsBelowSixteenPixelsAt720) {
    struct Case {
        float fontSize, height, uiScale, pixels;
    } cases[] = {
        {24, 720, 1, 24}, {24, 1440, 1, 48}, {24, 720, 2, 48},
        {8, 720, 1, 16},  {8, 1440, 1, 32},  {12, 720, 0.5f, 16},
    };
    for (const Case& c : cases) {
        WidgetStyle style;
        style.screen = {c.height * 16 / 9, c.height};
        style.uiScale = c.uiScale;
        EXPECT_FLOAT_EQ(TextPixels(c.fontSize, style), c.pixels)
            << c.fontSize << " at " << c.height << " x" << c.uiScale;
    }
}

TEST(Widgets, TheLayoutScalesWithTheWindowAndTheUiScale) {
    WidgetStyle style;
    style.screen = {1920, 1080};
    EXPECT_EQ(style.Layout(), Vec2(1280, 720));
    style.screen = {1280, 720};
    style.uiScale = 2;
    EXPECT_EQ(style.Layout(), Vec2(640, 360));
    style.uiScale = 100; // a hand-edited setting cannot blow the layout up without end
    EXPECT_EQ(style.Layout(), Vec2(1280.0f / 3, 240));
}

TEST(Widgets, OnScreenControlsGrowToTouchSizeAroundTheirCentre) {
    ScreenRect small = TouchRect({{100, 100}, {140, 120}});
    EXPECT_EQ(small.Center(), Vec2(120, 110));
    EXPECT_EQ(small.Size(), Vec2(kTouchSize, kTouchSize));
    ScreenRect wide = TouchRect({{0, 0}, {300, 40}});
    EXPECT_EQ(wide.Size(), Vec2(300, kTouchSize));
    ScreenRect big = TouchRect({{0, 0}, {200, 150}});
    EXPECT_EQ(big.min, Vec2(0, 0));
    EXPECT_EQ(big.max, Vec2(200, 150));
}

} // namespace
} // namespace sneak::client
