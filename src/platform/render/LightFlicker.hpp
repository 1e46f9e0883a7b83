#pragma once

#include "platform/object/Component.hpp"
#include "platform/reflect/Registry.hpp"

namespace sneak {

class Light;

// Makes the light on its object flicker like a flame: its intensity wanders below
// the level the scene data gave it, by up to `amount` of it, about `rate` times a
// second. The wander follows game time, so a paused level holds the flame still and
// a headless run sees the same light on every run.
class LightFlicker : public Component {
public:
    float amount = 0.4f; // 0..1: the deepest dip, as a share of the light's intensity
    float rate = 7;      // dips a second

    void OnEnable() override;
    void OnFrame() override;
    void OnDisable() override;

    // The flicker's factor at game time `t`, within [1 - amount, 1].
    float Factor(double t) const;

    static void Reflect(TypeBuilder<LightFlicker>& t) {
        t.Field("amount", &LightFlicker::amount).Field("rate", &LightFlicker::rate);
    }

private:
    Light* light_ = nullptr;
    float base_ = 0;
};

} // namespace sneak
