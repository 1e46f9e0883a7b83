/*
 * Reads lists of calls from scene data and runs them. Loading resolves the target and operation of
 * an entry, converts its argument to the kind that operation takes and stores the result, so
 * invoking needs no search by name. An entry belongs either to an object or to a component, and
 * the call goes by which of its two operation pointers is set. A target may disappear between
 * loading and calling, so its reference is tested at the time of the call.
 */
#include "platform/object/CallbackList.hpp"

#include "platform/log/Log.hpp"
#include "platform/object/SceneObject.hpp"
#include "platform/reflect/Registry.hpp"

namespace sneak {

// An entry with neither operation pointer set does nothing and logs nothing.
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
    // The size is read again on each pass, so a listener added during the walk still runs in this
    // Invoke.
    for (size_t i = 0; i < listeners_.size(); ++i) {
        auto fn = listeners_[i]; // a copy: the listener may clear the list
        fn();
    }
}

bool ValueFromJson(const nlohmann::json& j, ArgKind kind, const TypeInfo* argType, Value& out,
                   LoadContext& ctx) {
    // A case writes out only after its value has been accepted, so a failed conversion leaves the
    // old value there. ArgKind::None does not look at j at all.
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
    case ArgKind::Float: {
        // Whole numbers pass this test too, so 2 reaches a float operation as 2.0.
        if (!j.is_number()) return ctx.Fail("expected a number argument, got " + JsonTypeName(j));
        float v = 0;
        if (!FieldTraits<float>::Load(v, j, ctx)) return false;
        out = v;
        return true;
    }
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
        // Without an argType any component will do. The filter matters only for a reference that
        // names no type, where it picks among the components of the object.
        auto isWanted = [argType](Component* x) {
            return !argType || (x->Type() && x->Type()->IsA(*argType));
        };
        if (!detail::LoadComponentRef(c, j, ctx, argType, isWanted)) return false;
        // A null in the data gets here with c still null and gives an empty reference, not an
        // error.
        out = Ref<Component>(c);
        return true;
    }
    }
    return false;
}

bool FieldTraits<CallbackList>::Load(CallbackList& out, const nlohmann::json& j, LoadContext& ctx) {
    if (!j.is_array()) return ctx.Fail("expected a list of callbacks, got " + JsonTypeName(j));
    // Runs after the array test, so a value of the wrong kind leaves the old list alone. Listeners
    // added from code are removed too.
    out.Clear();
    bool ok = true;
    // A bad entry is reported and skipped while the rest are still read, so one load can show the
    // faults of several entries. On a false result the list may therefore hold the good ones.
    for (size_t i = 0; i < j.size(); ++i) {
        auto scope = ctx.Push(i);
        const nlohmann::json& e = j[i];
        if (!e.is_object()) {
            ok = ctx.Fail("expected a callback object, got " + JsonTypeName(e));
            continue;
        }
        // An unknown key fails the load but does not end the entry. With "args" written for "arg",
        // the key is reported first, and then the missing argument if the operation needs one.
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
        // From here on a missing "arg" and an explicit null are the same thing: no argument.
        const nlohmann::json arg = e.contains("arg") ? e["arg"] : nlohmann::json();
        CallbackList::Entry entry;
        entry.label = target + "." + call;
        // Any colon makes the target a component reference, so an object with a colon in its name
        // cannot be a target here.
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
            // Null has to be caught before the conversion, which would accept it as an empty
            // reference for an object or component argument.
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
            // This is the type of the component found, which may derive from the one named in the
            // target; its operations are the ones searched.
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
                // A reference argument is judged here only by being a string. Whether it names
                // something is found out by ValueFromJson below.
                bool fits = arg.is_null()                ? op->arg == ArgKind::None
                            : op->arg == ArgKind::Int    ? arg.is_number_integer()
                            : op->arg == ArgKind::Float  ? arg.is_number()
                            : op->arg == ArgKind::Bool   ? arg.is_boolean()
                            : op->arg == ArgKind::String ? arg.is_string()
                                                         : arg.is_string() || arg.is_null();
                // The first fit wins, except that int displaces float. With overloads for both, 3
                // fits each and goes to the int one whatever their order, while 3.5 fits only the
                // float one.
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
        // Reached only when target, operation and argument have all been resolved, so the stored
        // argument has the kind the stored operation takes.
        out.Add(std::move(entry));
    }
    return ok;
}

// Shows labels without arguments, for example [@UI/Panel.SetActive]. Listeners have no label and
// are left out.
void FieldTraits<CallbackList>::Format(const CallbackList& v, std::string& out) {
    out += "[";
    for (size_t i = 0; i < v.Entries().size(); ++i)
        out += (i ? ", " : "") + v.Entries()[i].label;
    out += "]";
}

} // namespace sneak
