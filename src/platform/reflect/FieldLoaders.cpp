/*
 * Turns JSON values into numbers, vectors and rotations, and turns those back into text for output
 * and messages. The field loaders check JSON type and range first, report a mismatch through
 * LoadContext::Fail() and leave `out` untouched on a fault. Vectors and rotations share
 * LoadThree(), which sends each component through the float loader and so gets the same range
 * check.
 */
#include "platform/reflect/FieldTraits.hpp"

#include <cfloat>
#include <charconv>
#include <climits>
#include <cmath>

namespace sneak {

// --- formatting -------------------------------------------------------------------

std::string FormatFloat(double v) {
    if (std::isnan(v)) return "nan";
    if (std::isinf(v)) return v > 0 ? "inf" : "-inf";
    // Shortest text that reads back to the same float: 0.1f shows as "0.1".
    char buf[64];
    // Tries float precision first and goes on to double only if narrowing changed the value: the
    // double 1.0/3 differs from its float, so it prints as "0.3333333333333333" rather than
    // "0.33333334".
    auto res = std::to_chars(buf, buf + sizeof buf, float(v));
    if (double(float(v)) != v) res = std::to_chars(buf, buf + sizeof buf, v);
    // to_chars() writes no terminating null, so the end of the text comes from res.ptr.
    return std::string(buf, res.ptr);
}

std::string JsonTypeName(const nlohmann::json& j) {
    if (j.is_null()) return "null";
    if (j.is_boolean()) return "a bool";
    // Tested before is_number(), which is also true for integers.
    if (j.is_number_integer()) return "an integer";
    if (j.is_number()) return "a number";
    if (j.is_string()) return "a string";
    if (j.is_array()) return "a list";
    return "an object";
}

bool ReadAssetReference(const nlohmann::json& j, LoadContext& ctx, std::string_view kind,
                        std::optional<std::string_view>& name) {
    name.reset();
    if (j.is_null()) return true;
    const std::string prefix = std::string(kind) + ":";
    if (!j.is_string() || !j.get_ref<const std::string&>().starts_with(prefix))
        return ctx.Fail("expected a " + std::string(kind) + " \"" + prefix + "NAME\", got " +
                        (j.is_string() ? "\"" + j.get<std::string>() + "\"" : JsonTypeName(j)));
    // This is a view into the string held by `j`, so `j` must outlive `name`. For kind "clip",
    // "clip:door" drops five characters and gives "door"; "clip:" gives an empty name, which still
    // differs from null.
    name = std::string_view(j.get_ref<const std::string&>()).substr(prefix.size());
    return true;
}

// --- scalar field types -----------------------------------------------------------

bool FieldTraits<int>::Load(int& out, const nlohmann::json& j, LoadContext& ctx) {
    // Unsigned values past the signed range are checked as they are, never wrapped.
    if (j.is_number_unsigned()) {
        auto v = j.get<unsigned long long>();
        if (v > (unsigned long long)INT_MAX)
            return ctx.Fail("int " + std::to_string(v) + " out of range " +
                            std::to_string(INT_MIN) + ".." + std::to_string(INT_MAX));
        out = int(v);
        return true;
    }
    // is_number_integer() is true for unsigned values too, so this branch has to come second; it
    // serves values such as -5.
    if (j.is_number_integer()) {
        auto v = j.get<long long>();
        if (v < INT_MIN || v > INT_MAX)
            return ctx.Fail("int " + std::to_string(v) + " out of range " +
                            std::to_string(INT_MIN) + ".." + std::to_string(INT_MAX));
        out = int(v);
        return true;
    }
    if (j.is_number_float())
        return ctx.Fail("expected an int, got the number " + j.dump() +
                        " (a fraction or exponent is no whole number)");
    return ctx.Fail("expected an int, got " + JsonTypeName(j));
}

bool FieldTraits<float>::Load(float& out, const nlohmann::json& j, LoadContext& ctx) {
    if (!j.is_number()) return ctx.Fail("expected a number, got " + JsonTypeName(j));
    const double v = j.get<double>();
    // A double past the float range would load as infinity and run on silently.
    if (std::fabs(v) > double(FLT_MAX))
        return ctx.Fail("number " + j.dump() + " is out of range for a float (beyond ±" +
                        FormatFloat(FLT_MAX) + ")");
    out = float(v);
    return true;
}

bool FieldTraits<double>::Load(double& out, const nlohmann::json& j, LoadContext& ctx) {
    if (!j.is_number()) return ctx.Fail("expected a number, got " + JsonTypeName(j));
    out = j.get<double>();
    return true;
}

// A wrong shape gives one fault at the path of the list; a component out of range is reported at
// its own index. `v` may be partly filled on failure, so callers use it only after true.
static bool LoadThree(float (&v)[3], const nlohmann::json& j, LoadContext& ctx) {
    if (!j.is_array() || j.size() != 3 || !j[0].is_number() || !j[1].is_number() ||
        !j[2].is_number())
        return ctx.Fail("expected a list of three numbers, got " + JsonTypeName(j));
    bool ok = true;
    for (size_t i = 0; i < 3; ++i) {
        auto scope = ctx.Push(i);
        // The load stands left of && so that a bad component does not stop later ones from being
        // checked: [1e39, 0, 1e39] gives faults at indexes 0 and 2.
        ok = FieldTraits<float>::Load(v[i], j[i], ctx) && ok;
    }
    return ok;
}

bool FieldTraits<Vec3>::Load(Vec3& out, const nlohmann::json& j, LoadContext& ctx) {
    float v[3];
    if (!LoadThree(v, j, ctx)) return false;
    out = {v[0], v[1], v[2]};
    return true;
}

void FieldTraits<Vec3>::Format(Vec3 v, std::string& out) {
    out += "[" + FormatFloat(v.x) + ", " + FormatFloat(v.y) + ", " + FormatFloat(v.z) + "]";
}

bool FieldTraits<Quat>::Load(Quat& out, const nlohmann::json& j, LoadContext& ctx) {
    float v[3];
    if (!LoadThree(v, j, ctx)) return false;
    out = Quat::Euler({v[0], v[1], v[2]});
    return true;
}

void FieldTraits<Quat>::Format(Quat v, std::string& out) {
    FieldTraits<Vec3>::Format(v.EulerAngles(), out);
}

} // namespace sneak
