/*
 * Lets reflected fields hold a Vec2, loading it from a JSON list and formatting it back the same
 * way; the list's shape is checked before either number is read.
 */
#pragma once

#include "platform/math/Vec2.hpp"
#include "platform/reflect/FieldTraits.hpp"

namespace sneak {

// Screen points and sizes are written as [x, y].
template <>
struct FieldTraits<Vec2> {
    static const char* Kind() { return "vector2"; }
    static bool Load(Vec2& out, const nlohmann::json& j, LoadContext& ctx) {
        if (!j.is_array())
            return ctx.Fail("expected a list of two numbers, got " + JsonTypeName(j));
        if (j.size() != 2)
            return ctx.Fail("expected a list of two numbers, got a list of " +
                            std::to_string(j.size()));
        if (!j[0].is_number() || !j[1].is_number())
            return ctx.Fail("expected a list of two numbers, got a list with a non-number");
        float v[2];
        bool ok = true;
        for (size_t i = 0; i < 2; ++i) {
            auto scope = ctx.Push(i);
            // Load comes before "&& ok" so the second number is still checked when the first
            // fails.
            ok = FieldTraits<float>::Load(v[i], j[i], ctx) && ok;
        }
        // Written only when both numbers loaded, so a failure leaves the caller's value untouched.
        if (ok) out = {v[0], v[1]};
        return ok;
    }
    static void Format(Vec2 v, std::string& out) {
        out += "[" + FormatFloat(v.x) + ", " + FormatFloat(v.y) + "]";
    }
};

} // namespace sneak
