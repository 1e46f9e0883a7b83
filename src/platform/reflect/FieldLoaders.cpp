#include "platform/reflect/FieldTraits.hpp"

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
    auto res = std::to_chars(buf, buf + sizeof buf, float(v));
    if (double(float(v)) != v) res = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, res.ptr);
}

std::string JsonTypeName(const nlohmann::json& j) {
    if (j.is_null()) return "null";
    if (j.is_boolean()) return "a bool";
    if (j.is_number_integer()) return "an integer";
    if (j.is_number()) return "a number";
    if (j.is_string()) return "a string";
    if (j.is_array()) return "a list";
    return "an object";
}

// --- scalar field types -----------------------------------------------------------

bool FieldTraits<int>::Load(int& out, const nlohmann::json& j, LoadContext& ctx) {
    if (!j.is_number_integer()) return ctx.Fail("expected an int, got " + JsonTypeName(j));
    long long v = j.get<long long>();
    if (v < INT_MIN || v > INT_MAX) return ctx.Fail("int " + std::to_string(v) + " out of range");
    out = int(v);
    return true;
}

bool FieldTraits<float>::Load(float& out, const nlohmann::json& j, LoadContext& ctx) {
    if (!j.is_number()) return ctx.Fail("expected a number, got " + JsonTypeName(j));
    out = j.get<float>();
    return true;
}

bool FieldTraits<double>::Load(double& out, const nlohmann::json& j, LoadContext& ctx) {
    if (!j.is_number()) return ctx.Fail("expected a number, got " + JsonTypeName(j));
    out = j.get<double>();
    return true;
}

static bool LoadThree(float (&v)[3], const nlohmann::json& j, LoadContext& ctx) {
    if (!j.is_array() || j.size() != 3 || !j[0].is_number() || !j[1].is_number() ||
        !j[2].is_number())
        return ctx.Fail("expected a list of three numbers, got " + JsonTypeName(j));
    for (int i = 0; i < 3; ++i)
        v[i] = j[size_t(i)].get<float>();
    return true;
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
