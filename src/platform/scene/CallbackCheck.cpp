/*
 * Reports callback lists that would do nothing when fired. CheckCallbacks goes through the object
 * tree from the scene's roots, finds callback fields through each component's type information and
 * hands their lists to CheckEntries, which tests them entry by entry. Findings are only appended
 * to the caller's errors; the scene itself stays as it is.
 */
#include "platform/scene/CallbackCheck.hpp"

#include "platform/object/SceneObject.hpp"
#include "platform/reflect/CallbackList.hpp"
#include "platform/reflect/Registry.hpp"
#include "platform/ui/Button.hpp"

#include <functional>

namespace sneak {

namespace {

void CheckEntries(const Scene& scene, const Component& owner, const FieldInfo& field,
                  const CallbackList& list, DataErrors& errors) {
    const std::string where =
        "@" + owner.Object().Path() + ":" + std::string(owner.TypeName()) + "." + field.name;
    for (size_t i = 0; i < list.Entries().size(); ++i) {
        const CallbackList::Entry& e = list.Entries()[i];
        // An entry with a component needs that component's operation; only an entry without one
        // may count through its object and object operation.
        bool live = e.component ? e.op != nullptr : e.object && e.objectOp != nullptr;
        if (!live)
            errors.push_back({scene.file, "/objects",
                              where + " entry " + std::to_string(i) + " (" + e.label +
                                  ") reaches no live operation"});
    }
}

} // namespace

void CheckCallbacks(const Scene& scene, DataErrors& errors) {
    std::function<void(const SceneObject&)> walk = [&](const SceneObject& o) {
        for (const auto& c : o.Components()) {
            const TypeInfo* type = c->Type();
            // Fields are listed per type, so the base chain is followed to reach inherited
            // callback lists too.
            for (const TypeInfo* t = type; t; t = t->base)
                for (const FieldInfo& f : t->fields)
                    if (f.callbacks) CheckEntries(scene, *c, f, *f.callbacks(*c), errors);
            // An empty list passes CheckEntries without an error, so a button without any click
            // entry needs its own test.
            if (const auto* b = dynamic_cast<const Button*>(c.get()); b && b->onClick.Empty())
                errors.push_back({scene.file, "/objects",
                                  "button @" + o.Path() + " has nothing in its click list"});
        }
        for (const auto& child : o.Children())
            walk(*child);
    };
    for (const auto& root : scene.roots)
        walk(*root);
}

} // namespace sneak
