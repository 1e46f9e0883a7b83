/*
 * Maps field types to FieldTraits specialisations, chosen at compile time, that name the type,
 * load it from JSON and format it as text. Load() is given the LoadContext to report faults with
 * their path, and returns false on failure. Format() appends to its string, which lets a list be
 * built from its elements' own traits. References go through the functions in detail, so the scene
 * classes need only be declared here. TargetOf() tells which object or component a field's value
 * leads to.
 */
#pragma once

#include "platform/math/Quat.hpp"
#include "platform/reflect/LoadContext.hpp"
#include "platform/reflect/TypeOf.hpp"
#include "platform/time/Handle.hpp"

#include <nlohmann/json.hpp>

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace sneak {

class Component;
class SceneObject;

// What a field holds, for operands such as `@UI/UIManager:UIManager.timeText`.
struct FieldTarget {
    // TargetOf() sets at most one of the two; both stay null for a plain value, an empty reference
    // or an index past the end of a list.
    SceneObject* object = nullptr;
    Component* component = nullptr;
};

// How a field type is read from scene data and shown in scenario output.
// Specialise it for a new field type next to that type.
template <class T>
struct FieldTraits;

// Names of an enumeration's values, in value order from 0; specialise next to the enum.
template <class E>
struct EnumNames;

std::string FormatFloat(double v);
std::string JsonTypeName(const nlohmann::json& j);
// An asset named in data as "KIND:NAME" ("clip:door", "texture:wood"): `name` is NAME,
// or empty for null. False after failing the load with what was there instead.
bool ReadAssetReference(const nlohmann::json& j, LoadContext& ctx, std::string_view kind,
                        std::optional<std::string_view>& name);

// Takes only JSON true and false; 0, 1 and "true" are refused rather than converted.
template <>
struct FieldTraits<bool> {
    static const char* Kind() { return "bool"; }
    static bool Load(bool& out, const nlohmann::json& j, LoadContext& ctx) {
        if (!j.is_boolean()) return ctx.Fail("expected a bool, got " + JsonTypeName(j));
        out = j.get<bool>();
        return true;
    }
    static void Format(bool v, std::string& out) { out += v ? "true" : "false"; }
};

template <>
struct FieldTraits<int> {
    static const char* Kind() { return "int"; }
    static bool Load(int& out, const nlohmann::json& j, LoadContext& ctx);
    static void Format(int v, std::string& out) { out += std::to_string(v); }
};

template <>
struct FieldTraits<float> {
    static const char* Kind() { return "float"; }
    static bool Load(float& out, const nlohmann::json& j, LoadContext& ctx);
    static void Format(float v, std::string& out) { out += FormatFloat(v); }
};

template <>
struct FieldTraits<double> {
    static const char* Kind() { return "double"; }
    static bool Load(double& out, const nlohmann::json& j, LoadContext& ctx);
    static void Format(double v, std::string& out) { out += FormatFloat(v); }
};

template <>
struct FieldTraits<std::string> {
    static const char* Kind() { return "string"; }
    static bool Load(std::string& out, const nlohmann::json& j, LoadContext& ctx) {
        if (!j.is_string()) return ctx.Fail("expected a string, got " + JsonTypeName(j));
        out = j.get<std::string>();
        return true;
    }
    // Appended without quotes, so the list ["a", "b"] comes out as [a, b].
    static void Format(const std::string& v, std::string& out) { out += v; }
};

template <>
struct FieldTraits<Vec3> {
    static const char* Kind() { return "vector"; }
    static bool Load(Vec3& out, const nlohmann::json& j, LoadContext& ctx);
    static void Format(Vec3 v, std::string& out);
};

// Rotations are written as Euler angles in degrees.
template <>
struct FieldTraits<Quat> {
    static const char* Kind() { return "rotation"; }
    static bool Load(Quat& out, const nlohmann::json& j, LoadContext& ctx);
    static void Format(Quat v, std::string& out);
};

// Loads an enumeration by name or by number. Either way the position in EnumNames<E>::names is the
// value, so the names must follow the values from 0 without gaps. With the names "Off" and "On",
// both "On" and 1 give E(1), and 2 is refused as out of range 0..1.
template <class E>
requires std::is_enum_v<E>
struct FieldTraits<E> {
    static const char* Kind() { return "enum"; }
    static bool Load(E& out, const nlohmann::json& j, LoadContext& ctx) {
        const auto& names = EnumNames<E>::names;
        if (j.is_string()) {
            for (size_t i = 0; i < names.size(); ++i)
                if (j.get<std::string>() == names[i]) {
                    out = E(i);
                    return true;
                }
            std::string list;
            for (auto n : names)
                list += (list.empty() ? "" : ", ") + std::string(n);
            return ctx.Fail("unknown value \"" + j.get<std::string>() + "\" (one of " + list + ")");
        }
        if (j.is_number_integer()) {
            // Read unsigned as such, so a huge value cannot wrap into range.
            if ((!j.is_number_unsigned() && j.get<long long>() < 0) ||
                j.get<unsigned long long>() >= names.size())
                return ctx.Fail("enum value " + j.dump() + " out of range 0.." +
                                std::to_string(names.size() - 1));
            out = E(j.get<unsigned long long>());
            return true;
        }
        return ctx.Fail("expected an enum name or number, got " + JsonTypeName(j));
    }
    static void Format(E v, std::string& out) {
        const auto& names = EnumNames<E>::names;
        // A negative value turns into a huge index here, so like a value past the last name it is
        // printed as a number.
        size_t i = size_t(v);
        out += i < names.size() ? std::string(names[i]) : std::to_string(int(v));
    }
};

namespace detail {
bool LoadObjectRef(Ref<SceneObject>& out, const nlohmann::json& j, LoadContext& ctx);
bool LoadComponentRef(Component*& out, const nlohmann::json& j, LoadContext& ctx,
                      const TypeInfo* want, const std::function<bool(Component*)>& isWanted);
void FormatObject(const SceneObject* o, std::string& out);
void FormatComponent(const Component* c, std::string& out);
} // namespace detail

// This full specialisation is taken before the constrained Ref<T> one is considered, so
// is_base_of_v is not asked here about a class that is only declared.
template <>
struct FieldTraits<Ref<SceneObject>> {
    static const char* Kind() { return "object"; }
    static bool Load(Ref<SceneObject>& out, const nlohmann::json& j, LoadContext& ctx) {
        return detail::LoadObjectRef(out, j, ctx);
    }
    static void Format(const Ref<SceneObject>& v, std::string& out) {
        detail::FormatObject(v.Get(), out);
    }
};

// For references to component types. LoadComponentRef() gets both the registered TypeInfo of T,
// which is null when T is not in the registry, and a dynamic_cast test that works without it.
template <class T>
requires std::is_base_of_v<Component, T>
struct FieldTraits<Ref<T>> {
    static const char* Kind() { return "component"; }
    static bool Load(Ref<T>& out, const nlohmann::json& j, LoadContext& ctx) {
        Component* c = nullptr;
        if (!detail::LoadComponentRef(c, j, ctx, FindTypeByCpp(typeid(T)),
                                      [](Component* x) { return dynamic_cast<T*>(x) != nullptr; }))
            return false;
        out = Ref<T>(dynamic_cast<T*>(c));
        return true;
    }
    static void Format(const Ref<T>& v, std::string& out) { detail::FormatComponent(v.Get(), out); }
};

// Reads the elements with their own traits, so lists of lists work as well. A value that is no
// list leaves `out` alone; after a bad element `out` has the new length but is not fully loaded.
template <class T>
struct FieldTraits<std::vector<T>> {
    static const char* Kind() { return "list"; }
    static bool Load(std::vector<T>& out, const nlohmann::json& j, LoadContext& ctx) {
        if (!j.is_array()) return ctx.Fail("expected a list, got " + JsonTypeName(j));
        // Emptied before resize() so that each element starts default-built; otherwise an element
        // whose loader fails without writing would keep a value from an earlier load.
        out.clear();
        out.resize(j.size());
        bool ok = true;
        for (size_t i = 0; i < j.size(); ++i) {
            auto scope = ctx.Push(i);
            // Loads before looking at `ok`, so faults in later elements are reported too.
            ok = FieldTraits<T>::Load(out[i], j[i], ctx) && ok;
        }
        return ok;
    }
    static void Format(const std::vector<T>& v, std::string& out) {
        out += '[';
        for (size_t i = 0; i < v.size(); ++i) {
            if (i) out += ", ";
            FieldTraits<T>::Format(v[i], out);
        }
        out += ']';
    }
};

// A list of flags: std::vector<bool> hands out proxies, not bool&, so it reads its own way.
template <>
struct FieldTraits<std::vector<bool>> {
    static const char* Kind() { return "list"; }
    static bool Load(std::vector<bool>& out, const nlohmann::json& j, LoadContext& ctx) {
        if (!j.is_array()) return ctx.Fail("expected a list, got " + JsonTypeName(j));
        // Filled apart from `out` and moved over only when all flags loaded, so a fault leaves the
        // old content in place, unlike in the general list above.
        std::vector<bool> read(j.size());
        bool ok = true;
        for (size_t i = 0; i < j.size(); ++i) {
            auto scope = ctx.Push(i);
            bool flag = false;
            ok = FieldTraits<bool>::Load(flag, j[i], ctx) && ok;
            read[i] = flag;
        }
        if (ok) out = std::move(read);
        return ok;
    }
    static void Format(const std::vector<bool>& v, std::string& out) {
        out += '[';
        for (size_t i = 0; i < v.size(); ++i) {
            if (i) out += ", ";
            FieldTraits<bool>::Format(v[i], out);
        }
        out += ']';
    }
};

// --- what a field holds, for operands that reach through it ------------------------
template <class T>
FieldTarget TargetOf(const T&, size_t) {
    // The fallback for values that lead nowhere, such as an int; overload resolution prefers the
    // Ref and vector forms below where they fit.
    return {};
}
inline FieldTarget TargetOf(const Ref<SceneObject>& r, size_t) {
    return {r.Get(), nullptr};
}
template <class T>
requires std::is_base_of_v<Component, T> FieldTarget TargetOf(const Ref<T>& r, size_t) {
    return {nullptr, r.Get()};
}
template <class T>
FieldTarget TargetOf(const std::vector<T>& v, size_t index) {
    // Picks one element, then asks the overload for its type. If that element is a list itself,
    // its first item is used, because the inner index is fixed at 0. With three references, index
    // 2 gives the last one and index 3 an empty target.
    return index < v.size() ? TargetOf(v[index], 0) : FieldTarget{};
}

} // namespace sneak
