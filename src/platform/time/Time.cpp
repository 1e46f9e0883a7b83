#include "platform/time/Time.hpp"

#include "platform/time/Clock.hpp"

#include <stdexcept>
#include <string>

namespace sneak::Time {

namespace {
Clock* g_clock = nullptr;

Clock& Bound(const char* call) {
    if (!g_clock)
        throw std::logic_error(std::string("Time::") + call +
                               ": no clock is bound (no engine runs)");
    return *g_clock;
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
