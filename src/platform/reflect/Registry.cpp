#include "platform/reflect/Registry.hpp"

#include "platform/log/Log.hpp"
#include "platform/object/SceneObject.hpp"
#include "platform/reflect/CallbackList.hpp"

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

// --- references -------------------------------------------------------------------

bool LoadContext::Fail(std::string reason) {
    errors_.push_back({file_, path_, std::move(reason)});
    return false;
}

LoadContext::Scope LoadContext::Push(std::string_view key) {
    size_t keep = path_.size();
    path_ += '/';
    // JSON pointer escaping keeps the path exact for keys with '/' or '~'.
    for (char c : key) {
        if (c == '~')
            path_ += "~0";
        else if (c == '/')
            path_ += "~1";
        else
            path_ += c;
    }
    return Scope(*this, keep);
}

LoadContext::Scope LoadContext::Push(size_t index) {
    size_t keep = path_.size();
    path_ += '/';
    path_ += std::to_string(index);
    return Scope(*this, keep);
}

LoadContext::Scope LoadContext::PushRaw(std::string_view pointer) {
    size_t keep = path_.size();
    path_ += pointer;
    return Scope(*this, keep);
}

SceneObject* LoadContext::ResolveObject(std::string_view ref) {
    if (ref.size() < 2 || ref[0] != '@') {
        Fail("expected a reference \"@path\", got \"" + std::string(ref) + "\"");
        return nullptr;
    }
    std::string_view path = ref.substr(1);
    SceneObject* o = finder_ ? finder_(path) : nullptr;
    if (!o) Fail("reference \"" + std::string(ref) + "\" names no object");
    return o;
}

Component* LoadContext::ResolveComponent(std::string_view ref, const TypeInfo* want,
                                         const std::function<bool(Component*)>& isWanted) {
    size_t colon = ref.find(':');
    std::string_view objPart = colon == std::string_view::npos ? ref : ref.substr(0, colon);
    SceneObject* o = ResolveObject(objPart);
    if (!o) return nullptr;
    if (colon != std::string_view::npos) {
        std::string_view typeName = ref.substr(colon + 1);
        const TypeInfo* type = Registry::Get().Find(typeName);
        if (!type) {
            Fail("unknown component type \"" + std::string(typeName) + "\" in \"" +
                 std::string(ref) + "\"");
            return nullptr;
        }
        if (want && !type->IsA(*want)) {
            Fail("\"" + std::string(ref) + "\" is a " + type->name + ", not a " + want->name);
            return nullptr;
        }
        Component* c = o->GetComponentOfType(*type);
        if (!c) Fail("object \"" + std::string(objPart) + "\" has no " + type->name);
        return c;
    }
    for (const auto& c : o->Components())
        if (!isWanted || isWanted(c.get())) return c.get();
    Fail("object \"" + std::string(objPart) + "\" has no " + (want ? want->name : "component"));
    return nullptr;
}

namespace detail {

bool LoadObjectRef(Ref<SceneObject>& out, const nlohmann::json& j, LoadContext& ctx) {
    if (j.is_null()) {
        out = nullptr;
        return true;
    }
    if (!j.is_string()) return ctx.Fail("expected a reference \"@path\", got " + JsonTypeName(j));
    const std::string& s = j.get_ref<const std::string&>();
    if (s.find(':') != std::string::npos)
        return ctx.Fail("\"" + s + "\" names a component where an object is expected");
    SceneObject* o = ctx.ResolveObject(s);
    out = o;
    return o != nullptr;
}

bool LoadComponentRef(Component*& out, const nlohmann::json& j, LoadContext& ctx,
                      const TypeInfo* want, const std::function<bool(Component*)>& isWanted) {
    out = nullptr;
    if (j.is_null()) return true;
    if (!j.is_string())
        return ctx.Fail("expected a reference \"@path:Type\", got " + JsonTypeName(j));
    out = ctx.ResolveComponent(j.get_ref<const std::string&>(), want, isWanted);
    return out != nullptr;
}

void FormatObject(const SceneObject* o, std::string& out) {
    out += o ? "@" + o->Path() : std::string("null");
}

void FormatComponent(const Component* c, std::string& out) {
    if (!c) {
        out += "null";
        return;
    }
    out += "@" + c->Object().Path() + ":" + std::string(c->TypeName());
}

} // namespace detail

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
    for (const OpInfo* op : FindOps(n))
        if (op->arg == arg) return op;
    return nullptr;
}

bool TypeInfo::IsA(const TypeInfo& other) const {
    for (const TypeInfo* t = this; t; t = t->base)
        if (t == &other) return true;
    return false;
}

Registry& Registry::Get() {
    static Registry registry;
    return registry;
}

Registry::Registry() {
    objectOps_.push_back({"SetActive", ArgKind::Bool,
                          [](SceneObject& o, const Value& v) { o.SetActive(std::get<bool>(v)); }});
}

TypeInfo& Registry::Add(std::string name, std::type_index cpp) {
    auto info = std::make_unique<TypeInfo>();
    info->name = name;
    info->cpp = cpp;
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

// --- callback lists ---------------------------------------------------------------

void CallbackList::CallEntry(const Entry& e, const Value& arg) {
    if (e.objectOp) {
        if (SceneObject* o = e.object.Get())
            e.objectOp->call(*o, arg);
        else
            Log::Error("callback " + e.label + ": target object is gone");
    } else if (e.op) {
        if (Component* c = e.component.Get())
            e.op->Call(*c, arg);
        else
            Log::Error("callback " + e.label + ": target component is gone");
    }
}

void CallbackList::Invoke() const {
    // Indexed walk: a callback may add listeners to this very list.
    for (size_t i = 0; i < entries_.size(); ++i)
        CallEntry(entries_[i], entries_[i].arg);
    for (size_t i = 0; i < listeners_.size(); ++i) {
        auto fn = listeners_[i]; // a copy: the listener may clear the list
        fn();
    }
}

bool ValueFromJson(const nlohmann::json& j, ArgKind kind, const TypeInfo* argType, Value& out,
                   LoadContext& ctx) {
    switch (kind) {
    case ArgKind::None:
        out = std::monostate{};
        return true;
    case ArgKind::Bool:
        if (!j.is_boolean()) return ctx.Fail("expected a bool argument, got " + JsonTypeName(j));
        out = j.get<bool>();
        return true;
    case ArgKind::Int: {
        int v = 0;
        if (!FieldTraits<int>::Load(v, j, ctx)) return false;
        out = v;
        return true;
    }
    case ArgKind::Float:
        if (!j.is_number()) return ctx.Fail("expected a number argument, got " + JsonTypeName(j));
        out = j.get<float>();
        return true;
    case ArgKind::String:
        if (!j.is_string()) return ctx.Fail("expected a string argument, got " + JsonTypeName(j));
        out = j.get<std::string>();
        return true;
    case ArgKind::Object: {
        Ref<SceneObject> r;
        if (!detail::LoadObjectRef(r, j, ctx)) return false;
        out = r;
        return true;
    }
    case ArgKind::Component: {
        Component* c = nullptr;
        auto isWanted = [argType](Component* x) {
            return !argType || (x->Type() && x->Type()->IsA(*argType));
        };
        if (!detail::LoadComponentRef(c, j, ctx, argType, isWanted)) return false;
        out = Ref<Component>(c);
        return true;
    }
    }
    return false;
}

bool FieldTraits<CallbackList>::Load(CallbackList& out, const nlohmann::json& j, LoadContext& ctx) {
    if (!j.is_array()) return ctx.Fail("expected a list of callbacks, got " + JsonTypeName(j));
    out.Clear();
    bool ok = true;
    for (size_t i = 0; i < j.size(); ++i) {
        auto scope = ctx.Push(i);
        const nlohmann::json& e = j[i];
        if (!e.is_object()) {
            ok = ctx.Fail("expected a callback object, got " + JsonTypeName(e));
            continue;
        }
        for (const auto& [key, value] : e.items())
            if (key != "target" && key != "call" && key != "arg") {
                auto s = ctx.Push(key);
                ok = ctx.Fail("unknown key \"" + key + "\" (callbacks have target, call, arg)");
            }
        if (!e.contains("target") || !e["target"].is_string() || !e.contains("call") ||
            !e["call"].is_string()) {
            ok = ctx.Fail("a callback needs \"target\" and \"call\" strings");
            continue;
        }
        const std::string& target = e["target"].get_ref<const std::string&>();
        const std::string& call = e["call"].get_ref<const std::string&>();
        const nlohmann::json arg = e.contains("arg") ? e["arg"] : nlohmann::json();
        CallbackList::Entry entry;
        entry.label = target + "." + call;
        if (target.find(':') == std::string::npos) {
            SceneObject* o = ctx.ResolveObject(target);
            if (!o) {
                ok = false;
                continue;
            }
            const ObjectOpInfo* op = Registry::Get().FindObjectOp(call);
            if (!op) {
                ok = ctx.Fail("an object has no operation \"" + call +
                              "\" (name a component as \"@path:Type\")");
                continue;
            }
            if (op->arg != ArgKind::None && arg.is_null()) {
                ok = ctx.Fail("operation \"" + call + "\" takes a " + ArgKindName(op->arg) +
                              " \"arg\"");
                continue;
            }
            if (!ValueFromJson(arg, op->arg, nullptr, entry.arg, ctx)) {
                ok = false;
                continue;
            }
            entry.object = o;
            entry.objectOp = op;
        } else {
            Component* c = ctx.ResolveComponent(target, nullptr, nullptr);
            if (!c) {
                ok = false;
                continue;
            }
            const TypeInfo* type = c->Type();
            std::vector<const OpInfo*> ops =
                type ? type->FindOps(call) : std::vector<const OpInfo*>{};
            if (ops.empty()) {
                ok = ctx.Fail("type " + std::string(c->TypeName()) + " has no operation \"" + call +
                              "\"");
                continue;
            }
            // Choose the overload that fits the argument given.
            const OpInfo* chosen = nullptr;
            for (const OpInfo* op : ops) {
                bool fits = arg.is_null()                ? op->arg == ArgKind::None
                            : op->arg == ArgKind::Int    ? arg.is_number_integer()
                            : op->arg == ArgKind::Float  ? arg.is_number()
                            : op->arg == ArgKind::Bool   ? arg.is_boolean()
                            : op->arg == ArgKind::String ? arg.is_string()
                                                         : arg.is_string() || arg.is_null();
                if (fits && (!chosen || (chosen->arg == ArgKind::Float && op->arg == ArgKind::Int)))
                    chosen = op;
            }
            if (!chosen) {
                std::string kinds;
                for (const OpInfo* op : ops)
                    kinds += (kinds.empty() ? "" : " or ") + std::string(ArgKindName(op->arg));
                ok = ctx.Fail("operation \"" + call + "\" takes " + kinds + ", got " +
                              JsonTypeName(arg));
                continue;
            }
            auto argScope = ctx.Push("arg");
            if (!ValueFromJson(arg, chosen->arg, chosen->argType, entry.arg, ctx)) {
                ok = false;
                continue;
            }
            entry.component = c;
            entry.op = chosen;
        }
        out.Add(std::move(entry));
    }
    return ok;
}

void FieldTraits<CallbackList>::Format(const CallbackList& v, std::string& out) {
    out += "[";
    for (size_t i = 0; i < v.Entries().size(); ++i)
        out += (i ? ", " : "") + v.Entries()[i].label;
    out += "]";
}

} // namespace sneak
