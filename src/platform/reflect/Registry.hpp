/*
 * Turns component classes into tables that data can use by name: a TypeInfo per C++ class, holding
 * closures that load, print or call its members. Register creates the TypeInfo, fills in the
 * callback flags and the factory, then passes a TypeBuilder to the class's own Reflect, whose
 * Field, StaticField and Op calls append to that same TypeInfo. The closures for members take a
 * plain Component& and cast it back without a check, so they may run only on a component of the
 * class they were registered for. Order matters, since base types and component argument types are
 * looked up during registration.
 */
#pragma once

#include "platform/reflect/FieldTraits.hpp"
#include "platform/reflect/LoadContext.hpp"
#include "platform/reflect/TypeOf.hpp"
#include "platform/reflect/Value.hpp"

#include <nlohmann/json_fwd.hpp>

#include <concepts>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace sneak {

class Component;
class SceneObject;
class CallbackList;

struct FieldInfo {
    std::string name;
    // Not owned: this is the pointer FieldTraits<M>::Kind() returned, so that text has to live as
    // long as the entry.
    const char* kind = "";
    std::function<bool(Component&, const nlohmann::json&, LoadContext&)> load;
    std::function<std::string(const Component&)> format;
    // Object or component held by the field (element `index` of a list field).
    std::function<FieldTarget(const Component&, size_t index)> target;
    // The list a callbacks field holds; null for other kinds.
    std::function<const CallbackList*(const Component&)> callbacks;
};

struct OpInfo {
    std::string name;
    ArgKind arg = ArgKind::None;
    const TypeInfo* argType = nullptr; // for ArgKind::Component
    std::function<void(Component&, const Value&)> call;
    void Call(Component& c, const Value& v) const { call(c, v); }
};

// Operations callable on a scene object itself from data (SetActive).
struct ObjectOpInfo {
    std::string name;
    ArgKind arg = ArgKind::None;
    std::function<void(SceneObject&, const Value&)> call;
};

struct TypeInfo {
    std::string name;
    std::type_index cpp = typeid(void);
    const TypeInfo* base = nullptr;
    // CallbackFlags bits joined by or: a type that overrides OnFrame and OnPhysicsStep has 1 | 4 =
    // 5. An override inherited from a class between it and Component counts too.
    uint8_t callbacks = 0;
    std::function<std::unique_ptr<Component>()> create; // null for abstract bases
    std::vector<FieldInfo> fields;
    std::vector<OpInfo> ops;

    const FieldInfo* FindField(std::string_view n) const;
    // Every overload of the operation, nearest type first.
    std::vector<const OpInfo*> FindOps(std::string_view n) const;
    const OpInfo* FindOp(std::string_view n, ArgKind arg) const;
    bool IsA(const TypeInfo& other) const;
};

template <class T>
class TypeBuilder;

// Every component type the data may name, with its fields and operations.
class Registry {
public:
    static Registry& Get();

    // Registers T under `name`; T::Reflect(TypeBuilder<T>&) adds fields and operations.
    // Registering the same type again is a no-op.
    template <class T>
    void Register(std::string name);
    template <class T, class Base>
    void Register(std::string name);

    const TypeInfo* Find(std::string_view name) const;
    const TypeInfo* Find(std::type_index cpp) const;
    std::vector<std::string> TypeNames() const;

    // Object keys such as "collider" that stand for a component of a type.
    void AddObjectKey(std::string key, std::string typeName);
    const std::string* ObjectKeyType(std::string_view key) const;

    // Operations on a scene object itself; the object layer adds SetActive.
    void AddObjectOp(ObjectOpInfo op);
    const ObjectOpInfo* FindObjectOp(std::string_view name) const;

private:
    Registry();
    TypeInfo& Add(std::string name, std::type_index cpp);

    // The TypeInfo objects sit behind unique_ptr, so the raw pointers in byCpp_ and in
    // TypeInfo::base stay good as more types are added. std::less<> lets a string_view be looked
    // up without building a std::string.
    std::map<std::string, std::unique_ptr<TypeInfo>, std::less<>> byName_;
    std::unordered_map<std::type_index, TypeInfo*> byCpp_;
    std::map<std::string, std::string, std::less<>> objectKeys_;
    std::vector<ObjectOpInfo> objectOps_;
};

namespace detail {
// Maps a C++ parameter type to its ArgKind and takes that type out of a Value. std::get converts
// nothing and throws std::bad_variant_access on a mismatch, so a Value holding int 3 cannot go to
// an operation that takes a float; callers have to match OpInfo::arg first.
template <class A>
struct ArgOf;
template <>
struct ArgOf<void> {
    static constexpr ArgKind kind = ArgKind::None;
};
template <>
struct ArgOf<bool> {
    static constexpr ArgKind kind = ArgKind::Bool;
    static bool From(const Value& v) { return std::get<bool>(v); }
};
template <>
struct ArgOf<int> {
    static constexpr ArgKind kind = ArgKind::Int;
    static int From(const Value& v) { return std::get<int>(v); }
};
template <>
struct ArgOf<float> {
    static constexpr ArgKind kind = ArgKind::Float;
    static float From(const Value& v) { return std::get<float>(v); }
};
template <>
struct ArgOf<std::string> {
    static constexpr ArgKind kind = ArgKind::String;
    static std::string From(const Value& v) { return std::get<std::string>(v); }
};
template <>
struct ArgOf<SceneObject*> {
    static constexpr ArgKind kind = ArgKind::Object;
    static SceneObject* From(const Value& v) { return std::get<Ref<SceneObject>>(v).Get(); }
};
template <class T>
requires std::is_base_of_v<Component, T>
struct ArgOf<T*> {
    static constexpr ArgKind kind = ArgKind::Component;
    // The Value only says that it holds some component, so the cast checks the class at run time:
    // one of another class reaches the operation as null.
    static T* From(const Value& v) { return dynamic_cast<T*>(std::get<Ref<Component>>(v).Get()); }
};
template <class A>
using Decay = std::remove_cvref_t<A>;
} // namespace detail

template <class T>
class TypeBuilder {
public:
    explicit TypeBuilder(TypeInfo& info) : info_(info) {}

    // Owner is deduced apart from T because a pointer to an inherited member has the base class in
    // its type, even when written as &T::member.
    template <class Owner, class M>
    TypeBuilder& Field(std::string name, M Owner::*member) {
        static_assert(std::is_base_of_v<Owner, T>);
        using Traits = FieldTraits<M>;
        FieldInfo f;
        f.name = std::move(name);
        f.kind = Traits::Kind();
        f.load = [member](Component& c, const nlohmann::json& j, LoadContext& ctx) {
            return Traits::Load(static_cast<T&>(c).*member, j, ctx);
        };
        f.format = [member](const Component& c) {
            std::string out;
            Traits::Format(static_cast<const T&>(c).*member, out);
            return out;
        };
        f.target = [member](const Component& c, size_t index) {
            return TargetOf(static_cast<const T&>(c).*member, index);
        };
        if constexpr (std::is_same_v<M, CallbackList>)
            f.callbacks = [member](const Component& c) {
                return &(static_cast<const T&>(c).*member);
            };
        else if constexpr (requires(const M& m) {
                               { m.Entries() } -> std::same_as<const CallbackList&>;
                           })
            // Lists that wrap one, such as a slider's value-changed list.
            f.callbacks = [member](const Component& c) {
                // The constraint above accepts only an Entries() that returns a reference; with
                // one that returned a copy, this would be the address of a temporary.
                return &(static_cast<const T&>(c).*member).Entries();
            };
        info_.fields.push_back(std::move(f));
        return *this;
    }

    template <class R, class Owner>
    TypeBuilder& Op(std::string name, R (Owner::*fn)()) {
        OpInfo op;
        op.name = std::move(name);
        op.call = [fn](Component& c, const Value&) { (static_cast<T&>(c).*fn)(); };
        info_.ops.push_back(std::move(op));
        return *this;
    }

    // Decay strips const and references before ArgOf is chosen, so a method taking const
    // std::string& uses ArgOf<std::string>. From then returns a temporary that lives until the
    // call ends.
    template <class R, class Owner, class A>
    TypeBuilder& Op(std::string name, R (Owner::*fn)(A)) {
        using Arg = detail::ArgOf<detail::Decay<A>>;
        OpInfo op;
        op.name = std::move(name);
        op.arg = Arg::kind;
        // Looked up now and not at call time, so the argument's class has to be registered before
        // this one, or argType stays null.
        if constexpr (Arg::kind == ArgKind::Component)
            op.argType = TypeOf<std::remove_pointer_t<detail::Decay<A>>>();
        op.call = [fn](Component& c, const Value& v) { (static_cast<T&>(c).*fn)(Arg::From(v)); };
        info_.ops.push_back(std::move(op));
        return *this;
    }

    // A static member shared by every instance, read and written through any of them.
    template <class M>
    TypeBuilder& StaticField(std::string name, M* variable) {
        using Traits = FieldTraits<M>;
        FieldInfo f;
        f.name = std::move(name);
        f.kind = Traits::Kind();
        // The component is ignored: loading the field through one instance changes the value for
        // them all.
        f.load = [variable](Component&, const nlohmann::json& j, LoadContext& ctx) {
            return Traits::Load(*variable, j, ctx);
        };
        f.format = [variable](const Component&) {
            std::string out;
            Traits::Format(*variable, out);
            return out;
        };
        f.target = [](const Component&, size_t) { return FieldTarget{}; };
        info_.fields.push_back(std::move(f));
        return *this;
    }

private:
    TypeInfo& info_;
};

template <class T>
void Registry::Register(std::string name) {
    // Leaving before Reflect runs keeps fields and operations from being appended twice. The name
    // given the second time is dropped.
    if (byCpp_.count(typeid(T))) return;
    TypeInfo& info = Add(std::move(name), typeid(T));
    info.callbacks = CallbackFlagsOf<T>();
    // Has to be if constexpr: make_unique<T> does not compile for an abstract T, so the line must
    // vanish for those.
    if constexpr (!std::is_abstract_v<T>) info.create = [] { return std::make_unique<T>(); };
    TypeBuilder<T> builder(info);
    T::Reflect(builder);
}

template <class T, class Base>
void Registry::Register(std::string name) {
    static_assert(std::is_base_of_v<Base, T>);
    Register<T>(std::move(name));
    TypeInfo* info = byCpp_.at(typeid(T));
    // Looked up once and not retried, so Base has to be registered before T. This also runs when T
    // was registered already, which lets a later call with a Base set the link.
    info->base = Find(typeid(Base));
}

} // namespace sneak
