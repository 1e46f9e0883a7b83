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

} // namespace
} // namespace sneak::client
