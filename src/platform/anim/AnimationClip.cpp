/*
 * Reads a clip from JSON and answers what its curves give at a moment. Loading fills a local clip:
 * each curve settles its property first, because that fixes how many numbers a key holds, and then
 * stores times and values as two flat arrays in step. Once the lists are read, the length is
 * derived or checked, the events are sorted and the result is moved to the caller. At run time
 * ClipTime turns a state's running time into the clip time that Sample takes.
 */
#include "platform/anim/AnimationClip.hpp"

#include "platform/reflect/DataRecord.hpp"
#include "platform/reflect/Registry.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace sneak {

// This is also the stride of values: key k starts at values[k * Width()]. Sample and LoadKeys both
// rely on it.
int ClipCurve::Width() const {
    switch (property) {
    case CurveProperty::Position:
    case CurveProperty::Rotation:
    case CurveProperty::Scale:
        return 3;
    case CurveProperty::Active:
    case CurveProperty::Float:
        return 1;
    }
    return 1;
}

void ClipCurve::Sample(float time, float* out) const {
    const int w = Width();
    const size_t n = times.size();
    if (n == 0) {
        std::fill(out, out + w, 0.0f);
        return;
    }
    // upper_bound finds the first key later than time. With times 0, 1, 3 and time 2 that is key
    // 2, so lo is 1 and f is 0.5. Of keys that share a time, the last one counts from that time
    // on, which gives a sudden jump.
    size_t hi = size_t(std::upper_bound(times.begin(), times.end(), time) - times.begin());
    if (hi == 0 || hi == n || property == CurveProperty::Active) {
        // Before the first key, after the last, or a stepped flag: hold a key.
        size_t k = hi == 0 ? 0 : hi - 1;
        std::copy_n(values.begin() + long(k * w), w, out);
        return;
    }
    size_t lo = hi - 1;
    float span = times[hi] - times[lo];
    float f = span > 0 ? (time - times[lo]) / span : 1.0f;
    for (int i = 0; i < w; ++i) {
        float a = values[lo * w + i], b = values[hi * w + i];
        out[i] = a + (b - a) * f;
    }
}

// With length 2, a state time of 5 gives 1 when looping and 2 otherwise; a looping clip at exactly
// 2 is back at 0. The length test also keeps fmod from a zero divisor.
float AnimationClip::ClipTime(double stateTime) const {
    if (length <= 0) return 0;
    if (loop) return float(std::fmod(stateTime, double(length)));
    return float(std::min(stateTime, double(length)));
}

namespace {

// Float is set together with type and field, so code that meets a Float curve may follow both
// pointers without a null test.
bool LoadProperty(ClipCurve& c, const nlohmann::json& j, LoadContext& ctx) {
    if (!j.is_string()) return ctx.Fail("expected a property name, got " + JsonTypeName(j));
    const std::string& p = j.get_ref<const std::string&>();
    if (p == "position") {
        c.property = CurveProperty::Position;
    } else if (p == "rotation") {
        c.property = CurveProperty::Rotation;
    } else if (p == "scale") {
        c.property = CurveProperty::Scale;
    } else if (p == "active") {
        c.property = CurveProperty::Active;
    } else {
        // Split at the first dot: "CanvasGroup.alpha" gives the type CanvasGroup and the field
        // alpha. A dot at either end would leave one name empty and is refused.
        size_t dot = p.find('.');
        if (dot == std::string::npos || dot == 0 || dot + 1 == p.size())
            return ctx.Fail("unknown property \"" + p +
                            "\" (position, rotation, scale, active or Type.field)");
        std::string typeName = p.substr(0, dot), fieldName = p.substr(dot + 1);
        const TypeInfo* type = Registry::Get().Find(typeName);
        if (!type) return ctx.Fail("unknown component type \"" + typeName + "\" in \"" + p + "\"");
        const FieldInfo* field = type->FindField(fieldName);
        if (!field) return ctx.Fail("type " + typeName + " has no field \"" + fieldName + "\"");
        if (std::strcmp(field->kind, "float") != 0)
            return ctx.Fail("field \"" + p + "\" is a " + field->kind +
                            "; only float fields can be keyed");
        c.property = CurveProperty::Float;
        c.type = type;
        c.field = field;
    }
    return true;
}

// Keeps reading after a bad key so that one pass reports the faults of the whole list. A key of
// the wrong shape is left out entirely, while one with a negative or falling time is still stored,
// and the next key is compared with it.
bool LoadKeys(ClipCurve& c, const nlohmann::json& j, LoadContext& ctx) {
    if (!j.is_array() || j.empty()) return ctx.Fail("expected a non-empty list of keys");
    const int w = c.Width();
    const char* form = w == 3                                ? "[time, x, y, z]"
                       : c.property == CurveProperty::Active ? "[time, true|false]"
                                                             : "[time, value]";
    bool ok = true;
    for (size_t i = 0; i < j.size(); ++i) {
        auto scope = ctx.Push(i);
        const auto& k = j[i];
        bool fits = k.is_array() && k.size() == size_t(w + 1) && k[0].is_number();
        for (int v = 1; fits && v <= w; ++v)
            fits = c.property == CurveProperty::Active ? k[size_t(v)].is_boolean()
                                                       : k[size_t(v)].is_number();
        if (!fits) {
            ok = ctx.Fail(std::string("expected a key ") + form);
            continue;
        }
        float t = 0;
        {
            auto at = ctx.Push(size_t(0));
            if (!FieldTraits<float>::Load(t, k[0], ctx)) {
                ok = false;
                continue;
            }
        }
        if (t < 0) ok = ctx.Fail("key time " + FormatFloat(t) + " is negative");
        // Equal times pass: two keys at the same moment make a jump.
        if (!c.times.empty() && t < c.times.back())
            ok = ctx.Fail("key times must rise: " + FormatFloat(t) + " comes after " +
                          FormatFloat(c.times.back()));
        c.times.push_back(t);
        for (int v = 1; v <= w; ++v) {
            float x = 0;
            if (c.property == CurveProperty::Active) {
                x = k[size_t(v)].get<bool>() ? 1.0f : 0.0f;
            } else {
                auto at = ctx.Push(size_t(v));
                // Load stands before && so that it runs even when an earlier value has failed.
                ok = FieldTraits<float>::Load(x, k[size_t(v)], ctx) && ok;
            }
            c.values.push_back(x);
        }
    }
    return ok;
}

bool LoadCurve(ClipCurve& c, const nlohmann::json& j, LoadContext& ctx) {
    c.where = {ctx.File(), ctx.Path(), ""};
    DataRecord r(j, ctx, "a curve");
    r.Read("target", c.target);
    bool ok = true;
    if (const auto* p = r.Take("property", true)) {
        auto scope = ctx.Push("property");
        ok = LoadProperty(c, *p, ctx);
    }
    // A refused property leaves c.property at its default, so the keys would be measured against a
    // width that may be wrong.
    if (const auto* k = r.Take("keys", true); k && ok) {
        auto scope = ctx.Push("keys");
        LoadKeys(c, *k, ctx);
    }
    if (!c.target.empty() && (c.target.front() == '@' || c.target.front() == '/')) {
        auto scope = ctx.Push("target");
        ctx.Fail("a curve target is a path below the animated object, such as \"Leaf\" or "
                 "\"Arm/Hand\", not \"" +
                 c.target + "\"");
    }
    return r.Finish();
}

bool LoadEvent(ClipEvent& e, const nlohmann::json& j, LoadContext& ctx) {
    e.where = {ctx.File(), ctx.Path(), ""};
    DataRecord r(j, ctx, "a clip event");
    r.Read("time", e.time, true);
    if (r.Read("call", e.call, true) && e.call.empty()) {
        auto scope = ctx.Push("call");
        ctx.Fail("an event needs the name of an operation");
    }
    if (const auto* a = r.Take("arg")) e.arg = *a;
    if (e.time < 0) {
        auto scope = ctx.Push("time");
        ctx.Fail("event time " + FormatFloat(e.time) + " is negative");
    }
    return r.Finish();
}

} // namespace

bool FieldTraits<AnimationClip>::Load(AnimationClip& out, const nlohmann::json& j,
                                      LoadContext& ctx) {
    DataRecord r(j, ctx, "a clip");
    AnimationClip clip;
    // Noted apart from the value, because a given length of 0 and a missing one both read as 0.
    const bool hasLength = j.is_object() && j.contains("length");
    r.Read("length", clip.length);
    r.Read("loop", clip.loop);
    if (const auto* curves = r.Take("curves")) {
        auto scope = ctx.Push("curves");
        if (!curves->is_array()) {
            ctx.Fail("expected a list of curves");
        } else {
            clip.curves.resize(curves->size());
            for (size_t i = 0; i < curves->size(); ++i) {
                auto s = ctx.Push(i);
                LoadCurve(clip.curves[i], (*curves)[i], ctx);
            }
        }
    }
    if (const auto* events = r.Take("events")) {
        auto scope = ctx.Push("events");
        if (!events->is_array()) {
            ctx.Fail("expected a list of events");
        } else {
            clip.events.resize(events->size());
            for (size_t i = 0; i < events->size(); ++i) {
                auto s = ctx.Push(i);
                LoadEvent(clip.events[i], (*events)[i], ctx);
            }
        }
    }
    if (!r.Finish()) return false;

    // Keys up to 1 and an event at 1.5 make a clip of 1.5 s when no length is given. Events are
    // not sorted yet, so each one is looked at, while a curve's last key is already its latest.
    float last = 0;
    for (const ClipCurve& c : clip.curves)
        if (!c.times.empty()) last = std::max(last, c.times.back());
    for (const ClipEvent& e : clip.events)
        last = std::max(last, e.time);
    if (!hasLength) {
        clip.length = last;
    } else if (clip.length < 0) {
        auto s = ctx.Push("length");
        return ctx.Fail("a clip length is not negative");
    } else {
        for (size_t i = 0; i < clip.events.size(); ++i)
            if (clip.events[i].time > clip.length) {
                auto s = ctx.Push("events");
                auto e = ctx.Push(i);
                return ctx.Fail("event at " + FormatFloat(clip.events[i].time) +
                                " s lies past the clip's length of " + FormatFloat(clip.length) +
                                " s");
            }
    }
    // Sorting waits until after the check above, whose index i must still be the event's place in
    // the file. It is stable, so events with equal times keep the file's order.
    std::stable_sort(clip.events.begin(), clip.events.end(),
                     [](const ClipEvent& a, const ClipEvent& b) { return a.time < b.time; });
    // out is written only here, so a failed load leaves it as it was.
    out = std::move(clip);
    return true;
}

void FieldTraits<AnimationClip>::Format(const AnimationClip& v, std::string& out) {
    out += "clip of " + FormatFloat(v.length) + " s" + (v.loop ? ", looping" : "");
}

} // namespace sneak
