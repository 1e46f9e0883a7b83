#pragma once

#include <cstdint>

namespace sneak::Time {

// The current engine's clock, for components.
float DeltaTime();         // scaled seconds of this frame
float UnscaledDeltaTime(); // seconds of this frame
float TimeScale();
void SetTimeScale(float scale);
double Now();     // scaled seconds since start
double RealNow(); // unscaled seconds since start
uint64_t FrameCount();

} // namespace sneak::Time
