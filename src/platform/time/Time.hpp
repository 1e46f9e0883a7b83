#pragma once

#include <cstdint>

namespace sneak {

class Clock;

namespace Time {

// Shorthand for the bound clock: the very Clock that Service<Clock>() returns to the
// components of the engine's world, bound by the engine for its lifetime. It stays a
// shorthand because free routines (the asynchronous scene load) and value helpers
// read the time scale with no component at hand. With none bound, a call logs an
// error naming it and reads a stopped clock at 0.
void Bind(Clock* clock);
void Unbind(const Clock* clock); // only if it is still the bound one

float DeltaTime();         // scaled seconds of this frame
float UnscaledDeltaTime(); // seconds of this frame
float TimeScale();
void SetTimeScale(float scale);
double Now();     // scaled seconds since start
double RealNow(); // unscaled seconds since start
uint64_t FrameCount();

} // namespace Time
} // namespace sneak
