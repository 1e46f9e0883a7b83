/*
 * Turns a blend's progress into the new camera's weight, and reads and prints blends as data. Load
 * fills a local value and hands it over only once the record's Finish succeeds, so a failed load
 * leaves the caller's blend as it was.
 */
#include "platform/camera/BlendDefinition.hpp"

#include "platform/reflect/DataRecord.hpp"

#include <algorithm>

namespace sneak {

// At progress 0.25 ease-in-out gives about 0.16, ease-in 0.06 and ease-out 0.44.
float BlendDefinition::Weight(float progress) const {
    const float t = std::clamp(progress, 0.0f, 1.0f);
    switch (style) {
    case BlendStyle::Cut:
        return 1;
    case BlendStyle::EaseInOut:
        return t * t * (3 - 2 * t);
    case BlendStyle::EaseIn:
        return t * t;
    case BlendStyle::EaseOut:
        return 1 - (1 - t) * (1 - t);
    case BlendStyle::Linear:
        return t;
    case BlendStyle::Custom:
        // Without a curve the custom style runs linearly; a curve that overshoots is held to 0..1.
        return customCurve.Empty() ? t : std::clamp(customCurve.Evaluate(t), 0.0f, 1.0f);
    }
    return t;
}

bool FieldTraits<BlendDefinition>::Load(BlendDefinition& out, const nlohmann::json& j,
                                        LoadContext& ctx) {
    DataRecord r(j, ctx, "a blend");
    BlendDefinition b;
    r.Read("style", b.style);
    if (r.Read("time", b.time) && b.time < 0) {
        auto s = ctx.Push("time");
        ctx.Fail("a blend time is not negative");
    }
    r.Read("customCurve", b.customCurve);
    if (b.style == BlendStyle::Custom && b.customCurve.Empty() && j.is_object())
        ctx.Fail("a custom blend needs a \"customCurve\"");
    if (!r.Finish()) return false;
    out = std::move(b);
    return true;
}

void FieldTraits<BlendDefinition>::Format(const BlendDefinition& v, std::string& out) {
    FieldTraits<BlendStyle>::Format(v.style, out);
    out += " " + FormatFloat(v.time) + " s";
}

} // namespace sneak
