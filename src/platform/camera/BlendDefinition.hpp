#pragma once

#include "platform/anim/AnimationCurve.hpp"
#include "platform/reflect/FieldTraits.hpp"

#include <array>

namespace sneak {

// How the brain moves from one virtual camera to the next.
enum class BlendStyle : uint8_t { Cut, EaseInOut, EaseIn, EaseOut, Linear, Custom };

template <>
struct EnumNames<BlendStyle> {
    static constexpr std::array names = {"cut",     "easeInOut", "easeIn",
                                         "easeOut", "linear",    "custom"};
};

// A blend: its style, its time in seconds and, for the custom style, a curve from
// progress 0..1 to weight 0..1. Data form: { "style": "easeInOut", "time": 2 }.
struct BlendDefinition {
    BlendStyle style = BlendStyle::EaseInOut;
    float time = 2;
    AnimationCurve customCurve;

    BlendDefinition() = default;
    BlendDefinition(BlendStyle s, float t) : style(s), time(t) {}

    // True when the change is instant.
    bool IsCut() const { return style == BlendStyle::Cut || time <= 0; }
    // Weight of the new camera at `progress` (0..1) of the blend.
    float Weight(float progress) const;
};

template <>
struct FieldTraits<BlendDefinition> {
    static const char* Kind() { return "blend"; }
    static bool Load(BlendDefinition& out, const nlohmann::json& j, LoadContext& ctx);
    static void Format(const BlendDefinition& v, std::string& out);
};

} // namespace sneak
