/*
 * Evaluates a piecewise linear curve and reads one from JSON. Loading gathers keys in a local
 * vector and checks that their times do not fall; the binary search in Evaluate depends on that
 * order. A curve built straight from a key list gets no such check, so its caller must supply
 * sorted keys.
 */
#include "platform/anim/AnimationCurve.hpp"

#include <algorithm>

namespace sneak {

float AnimationCurve::Evaluate(float time) const {
    if (keys_.empty()) return 0;
    if (time <= keys_.front().time) return keys_.front().value;
    if (time >= keys_.back().time) return keys_.back().value;
    // The returns above leave time strictly between the first and last key, so hi and hi - 1 both
    // exist. Keys (0, 0) and (2, 10) at time 0.5 give f = 0.25 and the value 2.5.
    auto hi = std::upper_bound(keys_.begin(), keys_.end(), time,
                               [](float t, const Key& k) { return t < k.time; });
    auto lo = hi - 1;
    float span = hi->time - lo->time;
    float f = span > 0 ? (time - lo->time) / span : 1.0f;
    return lo->value + (hi->value - lo->value) * f;
}

bool FieldTraits<AnimationCurve>::Load(AnimationCurve& out, const nlohmann::json& j,
                                       LoadContext& ctx) {
    if (!j.is_array())
        return ctx.Fail("expected a list of [time, value] keys, got " + JsonTypeName(j));
    std::vector<AnimationCurve::Key> keys;
    bool ok = true;
    for (size_t i = 0; i < j.size(); ++i) {
        auto scope = ctx.Push(i);
        const auto& k = j[i];
        if (!k.is_array() || k.size() != 2 || !k[0].is_number() || !k[1].is_number()) {
            ok = ctx.Fail("expected a key [time, value]");
            continue;
        }
        AnimationCurve::Key key{};
        bool fits = true;
        for (size_t n = 0; n < 2; ++n) {
            auto at = ctx.Push(n);
            fits = FieldTraits<float>::Load(n == 0 ? key.time : key.value, k[n], ctx) && fits;
        }
        if (!fits) {
            ok = false;
            continue;
        }
        if (!keys.empty() && key.time < keys.back().time) {
            ok = ctx.Fail("key times must rise: " + FormatFloat(key.time) + " comes after " +
                          FormatFloat(keys.back().time));
            continue;
        }
        keys.push_back(key);
    }
    // One bad key rejects the list and leaves out unchanged; the loop still runs on to report the
    // others.
    if (ok) out = AnimationCurve(std::move(keys));
    return ok;
}

void FieldTraits<AnimationCurve>::Format(const AnimationCurve& v, std::string& out) {
    out += '[';
    for (size_t i = 0; i < v.Keys().size(); ++i)
        out += (i ? ", [" : "[") + FormatFloat(v.Keys()[i].time) + ", " +
               FormatFloat(v.Keys()[i].value) + "]";
    out += ']';
}

} // namespace sneak
