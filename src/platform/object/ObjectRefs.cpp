// Reading and showing references to objects and components: declared with the field
// loaders, written here because they walk scene objects.
#include "platform/object/SceneObject.hpp"
#include "platform/reflect/Registry.hpp"

namespace sneak {

// Failures are reported to the context here, so a caller needs only to test for null.
SceneObject* LoadContext::ResolveObject(std::string_view ref) {
    // A lone "@" is refused as well, so the finder never receives an empty path.
    if (ref.size() < 2 || ref[0] != '@') {
        Fail("expected a reference \"@path\", got \"" + std::string(ref) + "\"");
        return nullptr;
    }
    std::string_view path = ref.substr(1);
    SceneObject* o = finder_ ? finder_(path) : nullptr;
    if (!o) Fail("reference \"" + std::string(ref) + "\" names no object");
    return o;
}

// With a type after the colon, that type picks the component, want only limits which types are
// allowed, and isWanted is not asked. Without one, isWanted picks the first match and want only
// supplies the name for the error.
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
        // The named type may be want itself or one derived from it, but not a base of it.
        if (want && !type->IsA(*want)) {
            Fail("\"" + std::string(ref) + "\" is a " + type->name + ", not a " + want->name);
            return nullptr;
        }
        // Also finds a component of a derived type, and passes over those whose destruction has
        // been requested.
        Component* c = o->GetComponentOfType(*type);
        if (!c) Fail("object \"" + std::string(objPart) + "\" has no " + type->name);
        return c;
    }
    // With an empty isWanted the first component on the object is taken.
    for (const auto& c : o->Components())
        if (!isWanted || isWanted(c.get())) return c.get();
    Fail("object \"" + std::string(objPart) + "\" has no " + (want ? want->name : "component"));
    return nullptr;
}

namespace detail {

// Null in the data is a valid way to say no object and returns true; a reference that fails to
// resolve also leaves out null but returns false.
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
    // Cleared first, so every failure below leaves null and not the previous component.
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

// Writes the same "@path:Type" form that references are read in. A component without type
// information ends in ":?".
void FormatComponent(const Component* c, std::string& out) {
    if (!c) {
        out += "null";
        return;
    }
    out += "@" + c->Object().Path() + ":" + std::string(c->TypeName());
}

} // namespace detail

} // namespace sneak
