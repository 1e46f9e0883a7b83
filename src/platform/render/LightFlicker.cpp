#include "platform/render/LightFlicker.hpp"

#include "platform/log/Log.hpp"
#include "platform/object/SceneObject.hpp"
#include "platform/render/Light.hpp"
#include "platform/time/Time.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace sneak {

namespace {

float Noise(int64_t i) {
    uint32_t h = uint32_t(i) * 2654435761u ^ uint32_t(i >> 32);
    h ^= h >> 15;
    h *= 2246822519u;
    h ^= h >> 13;
    return float(h & 0xffffff) / float(0xffffff);
}

} // namespace

float LightFlicker::Factor(double t) const {
    // Smoothed value noise: a flame wavers, it does not strobe.
    double x = t * std::max(rate, 0.0f);
    int64_t i = int64_t(std::floor(x));
    float f = float(x - double(i));
    f = f * f * (3 - 2 * f);
    float n = Noise(i) + (Noise(i + 1) - Noise(i)) * f;
    return 1 - std::clamp(amount, 0.0f, 1.0f) * n;
}

void LightFlicker::OnEnable() {
    light_ = Object().GetComponent<Light>();
    if (!light_) {
        Log::Warning("light flicker \"" + Object().Path() + "\" has no light to flicker");
        return;
    }
    base_ = light_->intensity;
    light_->intensity = base_ * Factor(Time::Now());
}

void LightFlicker::OnFrame() {
    if (light_) light_->intensity = base_ * Factor(Time::Now());
}

void LightFlicker::OnDisable() {
    // Leave the light as the scene data set it, so enabling again starts from there.
    if (light_) light_->intensity = base_;
    light_ = nullptr;
}

} // namespace sneak
