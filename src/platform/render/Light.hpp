#pragma once

#include "platform/math/Vec3.hpp"
#include "platform/object/Component.hpp"
#include "platform/reflect/Registry.hpp"

#include <array>

namespace sneak {

enum class LightKind : uint8_t { Directional, Point };

template <>
struct EnumNames<LightKind> {
    static constexpr std::array names = {"directional", "point"};
};

// A light the client draws the scene with (the `light` key of scene data). A point
// light shines from its object up to `range`, fading to nothing there: a room's lamp.
// A directional light shines along its object's forward axis; the first one with
// `shadows` is the main light, and it shadows what lies below its object (so a light
// hung under a ceiling is not put in the ceiling's shadow).
class Light : public Component {
public:
    LightKind kind = LightKind::Point;
    Vec3 color{1, 0.92f, 0.8f};
    float intensity = 1;
    float range = 6;       // point lights: metres to darkness
    bool shadows = false;  // directional lights only
    float shadowArea = 24; // metres across the square its shadows cover

    static void Reflect(TypeBuilder<Light>& t) {
        t.Field("kind", &Light::kind)
            .Field("color", &Light::color)
            .Field("intensity", &Light::intensity)
            .Field("range", &Light::range)
            .Field("shadows", &Light::shadows)
            .Field("shadowArea", &Light::shadowArea);
    }
};

// The scene's sky (the `sky` key of scene data, one object a scene): the colour behind
// everything and the ambient light from above and below, so shadowed sides are not
// black. A night scene darkens all three.
class Sky : public Component {
public:
    Vec3 background{0.55f, 0.62f, 0.7f};
    Vec3 sky{0.49f, 0.5f, 0.53f};    // ambient from above, display colour
    Vec3 ground{0.32f, 0.3f, 0.28f}; // ambient from below

    static void Reflect(TypeBuilder<Sky>& t) {
        t.Field("background", &Sky::background)
            .Field("sky", &Sky::sky)
            .Field("ground", &Sky::ground);
    }
};

} // namespace sneak
