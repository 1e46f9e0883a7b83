/*
 * Two-float arithmetic in which the compound operators assign the result of the plain ones, so
 * both give the same values.
 */
#pragma once

#include <cmath>

namespace sneak {

// A point or offset on the screen, in pixels.
struct Vec2 {
    float x = 0, y = 0;

    constexpr Vec2() = default;
    constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}

    constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator-() const { return {-x, -y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
    Vec2& operator+=(Vec2 o) { return *this = *this + o; }
    Vec2& operator-=(Vec2 o) { return *this = *this - o; }
    // Exact comparison: values that differ only by rounding are unequal.
    constexpr bool operator==(const Vec2&) const = default;

    float Length() const { return std::sqrt(x * x + y * y); }
    // Enough for comparing distances without a square root: {3, 4} gives 25, to test against a
    // squared radius.
    constexpr float LengthSquared() const { return x * x + y * y; }
};

inline float Distance(Vec2 a, Vec2 b) {
    return (a - b).Length();
}

} // namespace sneak
