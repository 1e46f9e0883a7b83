#pragma once

#include <algorithm>
#include <cmath>
#include <limits>

namespace sneak {

// Equal within a relative 1e-6, or within eight times the smallest float near zero:
// the comparison that fades and countdowns use to know they have arrived.
inline bool Approximately(float a, float b) {
    const float scale = std::max(std::fabs(a), std::fabs(b));
    return std::fabs(b - a) <
           std::max(1e-6f * scale, std::numeric_limits<float>::denorm_min() * 8.0f);
}

// `from` moved toward `to` by at most `maxStep`, never past it.
inline float MoveTowards(float from, float to, float maxStep) {
    if (std::fabs(to - from) <= maxStep) return to;
    return from + (to > from ? maxStep : -maxStep);
}

// `t` wrapped into 0..length.
inline float Repeat(float t, float length) {
    return std::clamp(t - std::floor(t / length) * length, 0.0f, length);
}

// The shortest signed turn from angle `current` to `target`, in degrees, in (-180, 180].
inline float DeltaAngle(float current, float target) {
    float r = Repeat(target - current, 360.0f);
    if (r > 180.0f) r -= 360.0f;
    return r;
}

} // namespace sneak
