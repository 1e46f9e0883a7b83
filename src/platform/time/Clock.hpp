#pragma once

#include <algorithm>
#include <cstdint>

namespace sneak {

// Game time. Unscaled dt is fixed headless and measured on the desktop; scaled time
// is what routines, delayed calls and physics count, so a time scale of 0 holds them.
class Clock {
public:
    static constexpr double kHeadlessDt = 1.0 / 60.0;
    static constexpr double kPhysicsStep = 0.02;
    static constexpr double kMaxDt = 0.1; // a stalled desktop frame never jumps further

    // Starts a frame of `unscaledDt` seconds.
    void BeginFrame(double unscaledDt) {
        dt_ = std::clamp(unscaledDt, 0.0, kMaxDt);
        scaledDt_ = dt_ * timeScale_;
        realTime_ += dt_;
        time_ += scaledDt_;
        ++frame_;
    }

    float DeltaTime() const { return float(scaledDt_); }
    float UnscaledDeltaTime() const { return float(dt_); }
    double ScaledDelta() const { return scaledDt_; }
    double UnscaledDelta() const { return dt_; }
    double Time() const { return time_; }
    double RealTime() const { return realTime_; }
    uint64_t Frame() const { return frame_; }

    float TimeScale() const { return float(timeScale_); }
    // Negative scales are meaningless and clamp to 0.
    // Every setter is held to 0..kMaxTimeScale (NaN is 0), so no frame owes endless steps.
    static constexpr double kMaxTimeScale = 100;
    void SetTimeScale(float scale) {
        timeScale_ = scale > 0 ? std::min(double(scale), kMaxTimeScale) : 0.0;
    }

private:
    double dt_ = 0, scaledDt_ = 0;
    double time_ = 0, realTime_ = 0;
    double timeScale_ = 1;
    uint64_t frame_ = 0;
};

} // namespace sneak
