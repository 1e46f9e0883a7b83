#include "platform/time/Time.hpp"

#include "platform/log/Log.hpp"
#include "platform/time/Clock.hpp"

#include <string>

namespace sneak::Time {

namespace {
Clock* g_clock = nullptr;
// What time reads as with no clock bound: a stopped clock at 0.
Clock g_stopped;

// Like a missing service: an error naming the call, and the call goes nowhere.
Clock& Bound(const char* call) {
    if (g_clock) return *g_clock;
    Log::Error(std::string("Time::") + call + ": no clock is bound (no engine runs)");
    g_stopped = Clock{};
    return g_stopped;
}
} // namespace

void Bind(Clock* clock) {
    g_clock = clock;
}
void Unbind(const Clock* clock) {
    if (g_clock == clock) g_clock = nullptr;
}

float DeltaTime() {
    return Bound("DeltaTime").DeltaTime();
}
float UnscaledDeltaTime() {
    return Bound("UnscaledDeltaTime").UnscaledDeltaTime();
}
float TimeScale() {
    return Bound("TimeScale").TimeScale();
}
void SetTimeScale(float scale) {
    Bound("SetTimeScale").SetTimeScale(scale);
}
double Now() {
    return Bound("Now").Time();
}
double RealNow() {
    return Bound("RealNow").RealTime();
}
uint64_t FrameCount() {
    return Bound("FrameCount").Frame();
}

} // namespace sneak::Time
