/*
 * Checks the two conversions behind controller input. Text lines for a virtual pad become a button
 * or axis index with its state, and raw axis numbers become a stick axis with a value from -1 to
 * 1. Both are table-driven: good lines are compared field by field, bad ones by their exact
 * message.
 */
#include "client/SdlInput.hpp"

#include <SDL2/SDL_gamecontroller.h>
#include <gtest/gtest.h>

#include <cmath>

namespace sneak::client {
namespace {

TEST(VirtualPadLines, ButtonsAndAxesByTheirControllerNames) {
    struct Case {
        const char* line;
        bool isAxis;
        // An SDL button or axis number, depending on `isAxis`. The field that does not apply keeps
        // its rest value: `value` is 0 for buttons and `down` is false for axes.
        int index;
        bool down;
        int value;
    } cases[] = {
        {"a down", false, SDL_CONTROLLER_BUTTON_A, true, 0},
        {"  dpdown up  # back to rest", false, SDL_CONTROLLER_BUTTON_DPAD_DOWN, false, 0},
        {"start\tdown\r", false, SDL_CONTROLLER_BUTTON_START, true, 0},
        {"lefty -1", true, SDL_CONTROLLER_AXIS_LEFTY, false, -32768},
        {"rightx 1", true, SDL_CONTROLLER_AXIS_RIGHTX, false, 32767},
        {"leftx 0", true, SDL_CONTROLLER_AXIS_LEFTX, false, 0},
    };
    for (const Case& c : cases) {
        std::string error;
        auto l = ParsePadLine(c.line, error);
        ASSERT_TRUE(l) << c.line << ": " << error;
        EXPECT_EQ(l->isAxis, c.isAxis) << c.line;
        EXPECT_EQ(l->index, c.index) << c.line;
        EXPECT_EQ(l->down, c.down) << c.line;
        EXPECT_EQ(l->value, c.value) << c.line;
    }
}

TEST(VirtualPadLines, BlankAndCommentLinesAreNoErrorAndBadLinesSayWhy) {
    std::string error;
    // Nothing is returned for a blank line or for a bad one; only the text in `error` tells them
    // apart.
    EXPECT_FALSE(ParsePadLine("", error));
    EXPECT_EQ(error, "");
    EXPECT_FALSE(ParsePadLine("   # a note", error));
    EXPECT_EQ(error, "");
    struct Case {
        const char* line;
        const char* error;
    } cases[] = {
        {"jump down", "no controller button or axis \"jump\""},
        {"a", "button \"a\" takes down or up, not \"\""},
        {"a pressed", "button \"a\" takes down or up, not \"pressed\""},
        {"leftx 1.5", "axis \"leftx\" takes a number from -1 to 1, not \"1.5\""},
        {"leftx half", "axis \"leftx\" takes a number from -1 to 1, not \"half\""},
        {"a down now", "one control and one value to a line"},
    };
    // `error` is shared by all cases, so each call must replace the previous message rather than
    // add to it.
    for (const Case& c : cases) {
        EXPECT_FALSE(ParsePadLine(c.line, error)) << c.line;
        EXPECT_EQ(error, c.error) << c.line;
    }
}

TEST(ControllerAxes, BothEndsAreAFullPushAndTheCentreIsAPlainZero) {
    struct Case {
        int axis, raw;
        StickAxis stick;
        // The Y axis changes sign: raw -32768 on the left stick is MoveY 1. Dividing that by 32767
        // alone would give slightly more than 1, yet exactly a full push is expected. A raw 100 is
        // close enough to the centre to count as 0.
        float value;
    } cases[] = {
        {SDL_CONTROLLER_AXIS_LEFTY, -32768, StickAxis::MoveY, 1},
        {SDL_CONTROLLER_AXIS_LEFTY, 32767, StickAxis::MoveY, -1},
        {SDL_CONTROLLER_AXIS_LEFTX, -32768, StickAxis::MoveX, -1},
        {SDL_CONTROLLER_AXIS_RIGHTY, 100, StickAxis::LookY, 0},
        {SDL_CONTROLLER_AXIS_RIGHTX, 16384, StickAxis::LookX, 16384 / 32767.0f},
    };
    for (const Case& c : cases) {
        // Starts outside the valid range, so a mapping that never sets the value fails.
        float v = 99;
        auto stick = MapAxis(c.axis, c.raw, v);
        ASSERT_TRUE(stick) << c.axis;
        EXPECT_EQ(*stick, c.stick) << c.axis;
        EXPECT_FLOAT_EQ(v, c.value) << c.axis << " " << c.raw;
        if (c.value == 0) {
            // The float comparison above treats -0 and 0 as equal, so the sign needs its own
            // check.
            EXPECT_FALSE(std::signbit(v)) << "a centred stick records as -0";
        }
    }
}

} // namespace
} // namespace sneak::client
