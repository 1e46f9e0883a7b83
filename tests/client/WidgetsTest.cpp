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

// The end screens as the window draws them at 1280 x 720 and at 800 x 600: captions
// stay clear of every button, whichever way they have to move.
TEST(Widgets, CaptionsNeverCoverAButton) {
    auto scaled = [](std::vector<PixelBox> boxes, float k) {
        for (PixelBox& b : boxes)
            b = {b.x0 * k, b.y0 * k, b.x1 * k, b.y1 * k};
        return boxes;
    };
    // Mission failed: two rows of choices, the lower one where captions would go.
    const std::vector<PixelBox> failed{
        {510, 308, 770, 372}, {510, 398, 770, 462}, {360, 558, 620, 622}, {660, 558, 920, 622}};
    // Mission complete: a column down to the captions' line.
    const std::vector<PixelBox> complete{
        {510, 308, 770, 372}, {510, 398, 770, 462}, {510, 488, 770, 552}};
    // Buttons that reach the bottom edge: the captions go above them.
    const std::vector<PixelBox> low{{400, 600, 880, 710}};
    // A pause button in a corner is beside the captions, not under them.
    const std::vector<PixelBox> corner{{1130, 32, 1270, 88}};
    struct Case {
        const char* what;
        std::vector<PixelBox> buttons;
        float width, height;
        int lines;
    } cases[] = {
        {"failed 720", failed, 1280, 720, 1},
        {"failed 720, two lines", failed, 1280, 720, 2},
        {"failed 600", scaled(failed, 600 / 720.0f), 800, 600, 2},
        {"complete 720", complete, 1280, 720, 3},
        {"low 720", low, 1280, 720, 2},
        {"corner 720", corner, 1280, 720, 4},
        {"none 600", {}, 800, 600, 1},
    };
    for (const Case& c : cases) {
        float step = 38.4f * c.height / 720;
        float bottom = CaptionsBottom(c.buttons, c.width, c.height, step, c.lines);
        float top = bottom + step * 0.5f - step * float(c.lines), end = bottom + step * 0.5f;
        EXPECT_GE(top, 0) << c.what;
        EXPECT_LE(end, c.height) << c.what;
        for (const PixelBox& b : c.buttons) {
            bool across = b.x1 > c.width * 0.2f && b.x0 < c.width * 0.8f;
            EXPECT_FALSE(across && b.y1 > top && b.y0 < end)
                << c.what << ": captions " << top << ".." << end << " over a button at " << b.y0
                << ".." << b.y1;
        }
    }
    // With nothing in the way they keep their usual place, low in the middle.
    EXPECT_FLOAT_EQ(CaptionsBottom(corner, 1280, 720, 38.4f, 1), 720 * 0.78f);
}

} // namespace
} // namespace sneak::client
