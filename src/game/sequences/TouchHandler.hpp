#pragma once

#include "platform/input/Touch.hpp"
#include "platform/math/Vec2.hpp"
#include "platform/object/Component.hpp"
#include "platform/reflect/Registry.hpp"

#include <span>

namespace sneak::game {

// Measures a two-finger gesture each call: pinch, turn and vertical sweep. All state
// is static and recomputed from the current touches by every call.
class TouchHandler : public Component {
public:
    static constexpr float pinchTurnRatio = 1.5707964f;
    static constexpr float minTurnAngle = 0.0f;
    static constexpr float pinchRatio = 1.0f;
    static constexpr float minPinchDistance = 0.0f;
    static constexpr float panRatio = 1.0f;
    static constexpr float minPanDistance = 0.0f;

    static inline float turnAngleDelta = 0;
    static inline float turnAngle = 0;
    static inline float pinchDistanceDelta = 0;
    static inline float pinchDistance = 0;
    static inline float sweepDistanceDelta = 0;

    // From this frame's touches of the asker's world.
    static void Calculate(const Component& asker);
    // From the given touches; what Calculate does with the engine's.
    static void Calculate(std::span<const Touch> touches);

    static float Angle(Vec2 pos1, Vec2 pos2);

    // What a script's or a button's "Calculate" does: this frame's touches of its world.
    void CalculateFromThisFrame() { Calculate(*this); }

    static void Reflect(TypeBuilder<TouchHandler>& t) {
        t.StaticField("turnAngleDelta", &turnAngleDelta)
            .StaticField("turnAngle", &turnAngle)
            .StaticField("pinchDistanceDelta", &pinchDistanceDelta)
            .StaticField("pinchDistance", &pinchDistance)
            .StaticField("sweepDistanceDelta", &sweepDistanceDelta);
        t.Op("Calculate", &TouchHandler::CalculateFromThisFrame);
    }
};

} // namespace sneak::game
