#pragma once

#include "platform/object/Component.hpp"
#include "platform/physics/LayerMask.hpp"
#include "platform/reflect/Registry.hpp"

#include <string>

namespace sneak {

class AudioSource;

// What a floor is made of, for the steps on it: "wood", "tile", "carpet", ... Sits on
// the floor's object (the one whose collider a step lands on) or on one above it.
class FloorMaterial : public Component {
public:
    std::string material = "wood";

    static void Reflect(TypeBuilder<FloorMaterial>& t) {
        t.Field("material", &FloorMaterial::material);
    }
};

// Steps of a walking body: every `strideLength` of horizontal travel at `minSpeed` or
// more, while there is floor within `floorDistance` below, the audio source on this
// object plays the clip `clipPrefix` + the floor's material (the floor's FloorMaterial,
// else `material`; an unknown material falls back to `material`'s clip). It sits on
// the body or on a child that moves with it, so it needs nothing but its position.
class Footsteps : public Component {
public:
    float strideLength = 1.5f; // in this object's units: it grows with the body
    float minSpeed = 0.5f;
    float floorDistance = 2.5f; // measured down from this object
    LayerMask floorLayers{};
    std::string clipPrefix = "footstep_";
    std::string material = "wood";
    float volume = 0.6f;

    // What the last step sounded on, and how many there were (for scripts and tests).
    std::string lastMaterial;
    int steps = 0;

    void OnEnable() override;
    void OnLateFrame() override;

    static void Reflect(TypeBuilder<Footsteps>& t);

private:
    // The floor's material below, empty when the body is in the air.
    std::string FloorBelow() const;
    void Step();

    Vec3 last_;
    bool placed_ = false;
    float travelled_ = 0;
};

} // namespace sneak
