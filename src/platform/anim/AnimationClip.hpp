#pragma once

#include "platform/reflect/DataError.hpp"
#include "platform/reflect/FieldTraits.hpp"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace sneak {

struct FieldInfo;

// What a clip curve drives on its target object.
enum class CurveProperty : uint8_t {
    Position, // local position, keys [t, x, y, z]
    Rotation, // local rotation as Euler degrees, keys [t, x, y, z]
    Scale,    // local scale, keys [t, x, y, z]
    Active,   // the object's own active flag, keys [t, true|false], held until the next key
    Float,    // a float field of a component ("Type.field"), keys [t, v]
};

// Keys of one property of one object below the animated object.
struct ClipCurve {
    std::string target; // path from the animated object; empty: the object itself
    CurveProperty property = CurveProperty::Position;
    const TypeInfo* type = nullptr;   // CurveProperty::Float
    const FieldInfo* field = nullptr; // CurveProperty::Float
    std::vector<float> times;
    std::vector<float> values; // Width() values per key
    DataError where;           // file and JSON path, for faults found when binding

    int Width() const;
    // The curve at `time` (held before the first and after the last key) into
    // out[0 .. Width()).
    void Sample(float time, float* out) const;
};

// An operation called on the animated object's components when clip time passes `time`.
struct ClipEvent {
    float time = 0;
    std::string call;
    nlohmann::json arg; // null: the operation takes nothing
    DataError where;
};

// Keyed motion of an object and the objects below it, with events along it.
// Data form:
//   { "length": 1, "loop": false,
//     "curves": [ { "target": "Leaf", "property": "rotation", "keys": [[0, 0,0,0], [1, 0,90,0]] },
//                 { "target": "Overlay", "property": "CanvasGroup.alpha", "keys": [[0, 1], [1, 0]]
//                 } ],
//     "events": [ { "time": 0.5, "call": "Creak" } ] }
// Without "length" a clip lasts until its last key or event.
struct AnimationClip {
    float length = 0;
    bool loop = false;
    std::vector<ClipCurve> curves;
    std::vector<ClipEvent> events; // in time order

    // Clip time of a state that has run `stateTime` seconds.
    float ClipTime(double stateTime) const;
};

template <>
struct FieldTraits<AnimationClip> {
    static const char* Kind() { return "clip"; }
    static bool Load(AnimationClip& out, const nlohmann::json& j, LoadContext& ctx);
    static void Format(const AnimationClip& v, std::string& out);
};

} // namespace sneak
