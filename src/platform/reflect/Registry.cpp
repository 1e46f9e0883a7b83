/*
 * Holds the table of reflected types and answers lookups by name or by C++ type. Types are added
 * to the one Registry from Get(), which owns them. Searches for fields and operations walk from a
 * TypeInfo along its `base` links, so inherited members are found and those of the derived type
 * come first. A lookup without a match gives null or an empty list.
 */
#include "platform/reflect/Registry.hpp"

namespace sneak {

const char* ArgKindName(ArgKind kind) {
    switch (kind) {
    case ArgKind::None:
        return "nothing";
    case ArgKind::Bool:
        return "bool";
    case ArgKind::Int:
        return "int";
    case ArgKind::Float:
        return "float";
    case ArgKind::String:
        return "string";
    case ArgKind::Object:
        return "object";
    case ArgKind::Component:
        return "component";
    }
    return "?";
}

// --- types ------------------------------------------------------------------------

const FieldInfo* TypeInfo::FindField(std::string_view n) const {
    for (const TypeInfo* t = this; t; t = t->base)
        for (const FieldInfo& f : t->fields)
            if (f.name == n) return &f;
    return nullptr;
}

std::vector<const OpInfo*> TypeInfo::FindOps(std::string_view n) const {
    std::vector<const OpInfo*> out;
    for (const TypeInfo* t = this; t; t = t->base)
        for (const OpInfo& op : t->ops)
            if (op.name == n) out.push_back(&op);
    return out;
}

const OpInfo* TypeInfo::FindOp(std::string_view n, ArgKind arg) const {
    // FindOps() lists the derived type's operations first, so an overload there hides one in a
    // base with the same name and argument kind.
    for (const OpInfo* op : FindOps(n))
        if (op->arg == arg) return op;
    return nullptr;
}

// True for the type itself too. It compares addresses, so it relies on one TypeInfo per type.
bool TypeInfo::IsA(const TypeInfo& other) const {
    for (const TypeInfo* t = this; t; t = t->base)
        if (t == &other) return true;
    return false;
}

Registry& Registry::Get() {
    // Built on the first call, so code that registers types during static initialisation finds it
    // ready in any order.
    static Registry registry;
    return registry;
}

Registry::Registry() = default;

void Registry::AddObjectOp(ObjectOpInfo op) {
    // The first operation under a name wins and later ones are dropped, whereas AddObjectKey()
    // overwrites.
    for (const ObjectOpInfo& o : objectOps_)
        if (o.name == op.name) return;
    objectOps_.push_back(std::move(op));
}

TypeInfo& Registry::Add(std::string name, std::type_index cpp) {
    auto info = std::make_unique<TypeInfo>();
    info->name = name;
    info->cpp = cpp;
    // Kept because ownership moves into byName_ next; byCpp_ holds only this plain pointer.
    TypeInfo* raw = info.get();
    byName_[std::move(name)] = std::move(info);
    byCpp_[cpp] = raw;
    return *raw;
}

const TypeInfo* Registry::Find(std::string_view name) const {
    auto it = byName_.find(name);
    return it == byName_.end() ? nullptr : it->second.get();
}

const TypeInfo* Registry::Find(std::type_index cpp) const {
    auto it = byCpp_.find(cpp);
    return it == byCpp_.end() ? nullptr : it->second;
}

std::vector<std::string> Registry::TypeNames() const {
    std::vector<std::string> out;
    for (const auto& [name, info] : byName_)
        out.push_back(name);
    return out;
}

void Registry::AddObjectKey(std::string key, std::string typeName) {
    objectKeys_[std::move(key)] = std::move(typeName);
}

const std::string* Registry::ObjectKeyType(std::string_view key) const {
    auto it = objectKeys_.find(key);
    return it == objectKeys_.end() ? nullptr : &it->second;
}

const ObjectOpInfo* Registry::FindObjectOp(std::string_view name) const {
    for (const ObjectOpInfo& op : objectOps_)
        if (op.name == name) return &op;
    return nullptr;
}

const TypeInfo* FindTypeByCpp(std::type_index index) {
    return Registry::Get().Find(index);
}

} // namespace sneak
