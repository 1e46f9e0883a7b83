/*
 * Turns two simultaneous touches into pinch, turn and sweep amounts, left in static fields for
 * readers. The results are zeroed before the touches are examined, so any count other than two, or
 * two fingers that both stand still, reads as no gesture. Earlier positions are rebuilt as
 * position minus delta, so no touch has to be remembered between calls.
 */
#include "game/sequences/TouchHandler.hpp"

#include "platform/input/Input.hpp"
#include "platform/math/Mathf.hpp"

#include <algorithm>
#include <cmath>

namespace sneak::game {

namespace {
constexpr float kRadToDeg = 57.29578f;
constexpr double kSweepThreshold = 0.1; // compared in double: a float 0.1 counts as above

bool Moved(const Touch& t) {
    return t.phase == TouchPhase::Moved;
}
} // namespace

void TouchHandler::Calculate(const Component& asker) {
    if (const Input* input = asker.Service<Input>()) Calculate(input->Touches());
}

void TouchHandler::Calculate(std::span<const Touch> touches) {
    turnAngleDelta = turnAngle = pinchDistanceDelta = pinchDistance = sweepDistanceDelta = 0;
    if (touches.size() != 2) return;
    const Touch& t1 = touches[0];
    const Touch& t2 = touches[1];
    if (!Moved(t1) && !Moved(t2)) return;
    const Vec2 p1 = t1.position, d1 = t1.delta, p2 = t2.position, d2 = t2.delta;

    pinchDistance = Distance(p1, p2);
    pinchDistanceDelta = pinchDistance - Distance(p1 - d1, p2 - d2);

    // Both fingers must move the same vertical way: deltas of 4 and 6 give a sweep of 5, while 4
    // and -6 leave it at 0.
    const double y1 = d1.y, y2 = d2.y;
    if ((y1 > kSweepThreshold && y2 > kSweepThreshold) ||
        (y1 < -kSweepThreshold && y2 < -kSweepThreshold))
        sweepDistanceDelta = (d1.y + d2.y) * 0.5f;

    // Not above the minimum (0, or not a number) counts as no pinch.
    if (std::fabs(pinchDistanceDelta) > minPinchDistance)
        pinchDistanceDelta *= pinchRatio;
    else
        pinchDistance = pinchDistanceDelta = 0;

    turnAngle = Angle(p1, p2);
    const float previous = Angle(p1 - d1, p2 - d2);
    // Angles wrap at 360, so a plain subtraction would read a turn from 350 to 10 degrees as -340.
    turnAngleDelta = DeltaAngle(previous, turnAngle);
    if (std::fabs(turnAngleDelta) > minTurnAngle)
        turnAngleDelta *= pinchTurnRatio;
    else
        turnAngle = turnAngleDelta = 0;
}

float TouchHandler::Angle(Vec2 pos1, Vec2 pos2) {
    const Vec2 v = pos2 - pos1;
    const Vec2 reference{1, 0};
    const float n = std::sqrt(v.LengthSquared() * reference.LengthSquared());
    float a = 0;
    // Two touches at one point have no direction and keep angle 0 instead of dividing by zero. The
    // clamp stops rounding from pushing the cosine outside what acos accepts.
    if (n >= 1e-15f) {
        const float c = std::clamp((v.x * reference.x + v.y * reference.y) / n, -1.0f, 1.0f);
        a = float(std::acos(double(c))) * kRadToDeg;
    }
    // z of (v.x, v.y, 0) x (1, 0, 0) is -v.y: positive when v points downward.
    const float z = -v.y;
    // acos only covers 0 to 180, so the sign of v.y picks the half: v = (0, 1) gives 90, and v =
    // (0, -1) gives 360 - 90 = 270.
    return z > 0 ? 360.0f - a : a;
}

} // namespace sneak::game
