/*
 * Feeds hand-made touches to TouchHandler and compares the turn, pinch and sweep values it
 * computes. Those results are static fields that each Calculate overwrites, so Measure calls it
 * and copies them out at once. A touch carries its position now and its delta, and the place it
 * had a frame ago is position minus delta; the expected changes follow from comparing the two.
 */
#include "game/sequences/TouchHandler.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace sneak::test {
namespace {

using game::TouchHandler;

Touch T(Vec2 pos, Vec2 delta, TouchPhase phase = TouchPhase::Moved) {
    Touch t;
    t.position = pos;
    t.delta = delta;
    t.phase = phase;
    return t;
}

// The order of these fields must match the braces in Measure and in the table rows, which fill
// them by position.
struct Results {
    float turnAngleDelta, turnAngle, pinchDistanceDelta, pinchDistance, sweepDistanceDelta;
};

Results Measure(const std::vector<Touch>& touches) {
    TouchHandler::Calculate(touches);
    return {TouchHandler::turnAngleDelta, TouchHandler::turnAngle, TouchHandler::pinchDistanceDelta,
            TouchHandler::pinchDistance, TouchHandler::sweepDistanceDelta};
}

// Every worked example of the gesture rules; expected values are exact floats.
TEST(TouchHandler, WorkedExamples) {
    struct Row {
        const char* name;
        std::vector<Touch> touches;
        Results want;
        bool sweepOnly = false; // the fingers also pinch and turn a little
    };
    const Vec2 z{0, 0};
    // In "pinch apart" the fingers stood at x 100 and 300 and are now at 90 and 310, so the
    // distance went from 200 to 220: a change of 20. In "common sweep up" both move by 5, and the
    // sweep is 5, not the sum.
    const Row rows[] = {
        {"no touches", {}, {0, 0, 0, 0, 0}},
        {"one touch", {T({1, 1}, {0, 9})}, {0, 0, 0, 0, 0}},
        {"three touches",
         {T({1, 1}, {0, 9}), T({5, 1}, {0, 9}), T({9, 1}, {0, 9})},
         {0, 0, 0, 0, 0}},
        {"both stationary",
         {T({100, 100}, {0, 5}, TouchPhase::Stationary),
          T({300, 100}, {0, 5}, TouchPhase::Stationary)},
         {0, 0, 0, 0, 0}},
        {"common sweep up", {T({100, 100}, {0, 5}), T({300, 100}, {0, 5})}, {0, 0, 0, 0, 5}},
        {"opposite vertical deltas: no sweep",
         {T({100, 100}, {0, 0.2f}), T({300, 100}, {0, -0.2f})},
         {0, 0, 0, 0, 0},
         true},
        {"one delta under 0.1: no sweep",
         {T({100, 100}, {0, 0.05f}), T({300, 100}, {0, 0.5f})},
         {0, 0, 0, 0, 0},
         true},
        {"a float 0.1 is above the double 0.1",
         {T({100, 100}, {0, 0.1f}), T({300, 100}, {0, 0.1f})},
         {0, 0, 0, 0, 0.1f}},
        {"pinch apart", {T({90, 100}, {-10, 0}), T({310, 100}, {10, 0})}, {0, 0, 20, 220, 0}},
        {"same point", {T({5, 5}, z), T({5, 5}, z)}, {0, 0, 0, 0, 0}},
    };
    for (const Row& row : rows) {
        Results got = Measure(row.touches);
        EXPECT_EQ(got.sweepDistanceDelta, row.want.sweepDistanceDelta) << row.name;
        // In these rows the fingers move by different amounts, so the line between them tilts
        // slightly and the other results are not exactly 0.
        if (row.sweepOnly) continue;
        EXPECT_EQ(got.turnAngleDelta, row.want.turnAngleDelta) << row.name;
        EXPECT_EQ(got.turnAngle, row.want.turnAngle) << row.name;
        EXPECT_EQ(got.pinchDistanceDelta, row.want.pinchDistanceDelta) << row.name;
        EXPECT_EQ(got.pinchDistance, row.want.pinchDistance) << row.name;
    }
}

// Angles are in degrees, counted from the positive x axis towards positive y, so straight down is
// 270 and not -90.
TEST(TouchHandler, AngleDirections) {
    struct Row {
        Vec2 to;
        float want;
    };
    const Row rows[] = {
        {{10, 0}, 0},           {{0, 10}, 90}, {{-10, 0}, 180},
        {{0, -10}, 270},        {{0, 0}, 0}, // the same point
        {{1000, -0.001f}, 360},              // its float length equals x: unsigned 0, pointing down
    };
    for (const Row& row : rows)
        EXPECT_FLOAT_EQ(TouchHandler::Angle({0, 0}, row.to), row.want)
            << row.to.x << ", " << row.to.y;
    // EXPECT_FLOAT_EQ allows a few rounding steps, so this pins the exact value: the upper end 360
    // can be returned and is not wrapped to 0.
    EXPECT_EQ(TouchHandler::Angle({0, 0}, {1000, -0.001f}), 360.0f); // exactly
}

// A touch line at `deg` now that stood at `prevDeg` one frame ago (second finger on a
// circle of radius 100 around the still first one).
std::vector<Touch> Turn(float prevDeg, float deg) {
    const double r = 100, k = 3.14159265358979323846 / 180;
    const Vec2 c{500, 500};
    const Vec2 now{float(c.x + r * std::cos(deg * k)), float(c.y + r * std::sin(deg * k))};
    const Vec2 before{float(c.x + r * std::cos(prevDeg * k)),
                      float(c.y + r * std::sin(prevDeg * k))};
    // The delta is the full step from the old place to the new one, so that position minus delta
    // gives back `before`. One moved finger is enough for a gesture.
    return {T(c, {0, 0}, TouchPhase::Stationary), T(now, now - before)};
}

TEST(TouchHandler, TurnTakesTheShortWay) {
    // From 350 to 10 the plain difference is -340, and the short way is +20. The delta is scaled
    // by 1.5707964, giving about 31.416, while turnAngle stays the unscaled current angle.
    Results r = Measure(Turn(350, 10));
    EXPECT_NEAR(r.turnAngleDelta, 20 * 1.5707964f, 1e-3);
    EXPECT_NEAR(r.turnAngle, 10, 1e-3);

    // Exactly half a turn reads +180 whichever way it went.
    for (auto [from, to] : {std::pair{0.0f, 180.0f}, std::pair{180.0f, 0.0f}}) {
        // The second finger jumps across the first, from x 100 to -100 or back, written out in
        // whole numbers so that the half turn is exact and not blurred by sine and cosine
        // rounding.
        std::vector<Touch> t = {
            T({0, 0}, {0, 0}, TouchPhase::Stationary),
            T(to == 180 ? Vec2{-100, 0} : Vec2{100, 0}, to == 180 ? Vec2{-200, 0} : Vec2{200, 0})};
        r = Measure(t);
        EXPECT_FLOAT_EQ(r.turnAngleDelta, 180 * 1.5707964f) << from << " -> " << to;
    }
}

TEST(TouchHandler, ResultsClearedByTheNextCallWithoutAGesture) {
    Measure({T({100, 100}, {0, 5}), T({300, 100}, {0, 5})});
    EXPECT_EQ(TouchHandler::sweepDistanceDelta, 5);
    // Without a reset on an empty list the static field would still hold the 5 from the call
    // before.
    Measure({});
    EXPECT_EQ(TouchHandler::sweepDistanceDelta, 0);
}

} // namespace
} // namespace sneak::test
