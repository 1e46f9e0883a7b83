/*
 * Checks a scene's callback lists and button actions, adding what it finds to the caller's error
 * list without changing the scene. Both checks walk the object tree from the roots. The callback
 * check first flattens the tree into a list of components, which it then goes through twice; the
 * action check carries the active state down as it recurses.
 */
#include "platform/ui/CallbackCheck.hpp"

#include "platform/object/CallbackList.hpp"
#include "platform/object/SceneObject.hpp"
#include "platform/reflect/Registry.hpp"
#include "platform/ui/Button.hpp"

#include <functional>
#include <set>
#include <vector>

namespace sneak {

namespace {

void CheckEntries(const Scene& scene, const Component& owner, const FieldInfo& field,
                  const CallbackList& list, DataErrors& errors) {
    // Gives a place such as @Menu/Play:Button.onClick.
    const std::string where =
        "@" + owner.Object().Path() + ":" + std::string(owner.TypeName()) + "." + field.name;
    for (size_t i = 0; i < list.Entries().size(); ++i) {
        const CallbackList::Entry& e = list.Entries()[i];
        // An entry with a component is judged by op alone; objectOp counts only for an entry that
        // has an object and no component.
        bool live = e.component ? e.op != nullptr : e.object && e.objectOp != nullptr;
        if (!live)
            errors.push_back({scene.file, "/objects",
                              where + " entry " + std::to_string(i) + " (" + e.label +
                                  ") reaches no live operation"});
    }
}

} // namespace

void CheckCallbacks(const Scene& scene, DataErrors& errors) {
    std::vector<const Component*> all;
    // Inactive objects are gathered too, so faults in hidden menus show up at load.
    std::function<void(const SceneObject&)> gather = [&](const SceneObject& o) {
        for (const auto& c : o.Components())
            all.push_back(c.get());
        for (const auto& child : o.Children())
            gather(*child);
    };
    for (const auto& root : scene.roots)
        gather(*root);

    // A button that a component holds may get its listeners from code.
    std::set<const SceneObject*> held;
    constexpr size_t kListScan = 64; // list fields longer than this are not looked through
    // Following base types takes in inherited fields as well. Holding either the object or a
    // component on it counts as holding the button.
    for (const Component* c : all)
        for (const TypeInfo* t = c->Type(); t; t = t->base)
            for (const FieldInfo& f : t->fields)
                for (size_t i = 0; f.target && i < kListScan; ++i) {
                    // The index steps through a list field's elements; an empty slot does not end
                    // the scan.
                    FieldTarget ft = f.target(*c, i);
                    if (ft.object) held.insert(ft.object);
                    if (ft.component) held.insert(&ft.component->Object());
                }

    // This needs a second pass, because a button may come before the component that holds it.
    for (const Component* c : all) {
        for (const TypeInfo* t = c->Type(); t; t = t->base)
            for (const FieldInfo& f : t->fields)
                if (f.callbacks) CheckEntries(scene, *c, f, *f.callbacks(*c), errors);
        // An empty click list is excused when the button's object is in the held set.
        if (const auto* b = dynamic_cast<const Button*>(c);
            b && b->onClick.Empty() && !held.count(&b->Object()))
            errors.push_back({scene.file, "/objects",
                              "button @" + b->Object().Path() +
                                  " has nothing in its click list, and no component holds it"});
    }
}

} // namespace sneak

namespace sneak {

void CheckButtonActions(const Scene& scene, DataErrors& errors) {
    // One slot per action, null until an active button claims it. The first keeps the slot, so a
    // third button with the same action is also reported against the first.
    std::array<const Button*, kControlActionCount> live{};
    std::function<void(const SceneObject&, bool)> walk = [&](const SceneObject& o, bool active) {
        // A parent's inactive state carries down, so a child with its own flag on still counts as
        // inactive here.
        active = active && o.ActiveSelf();
        if (const Button* b = o.GetComponent<Button>(); b && !b->action.empty()) {
            std::optional<ControlAction> a = ActionNamed(b->action);
            std::string where = "@" + o.Path() + ":Button.action";
            // An unknown name is reported even for a hidden or disabled button; only the duplicate
            // check below asks for an active one.
            if (!a) {
                std::string list;
                for (auto n : EnumNames<ControlAction>::names)
                    list += (list.empty() ? "" : ", ") + std::string(n);
                errors.push_back(
                    {scene.file, "/objects",
                     where + ": no action \"" + b->action + "\" (one of " + list + ")"});
            } else if (active && b->Enabled()) {
                // Those that start hidden are checked as they appear, by the index.
                if (const Button* first = live[size_t(*a)])
                    errors.push_back({scene.file, "/objects",
                                      where + ": \"" + b->action + "\" is already answered by \"" +
                                          first->Object().Path() +
                                          "\"; one active button per action"});
                else
                    live[size_t(*a)] = b;
            }
        }
        for (const auto& child : o.Children())
            walk(*child, active);
    };
    for (const auto& root : scene.roots)
        walk(*root, true);
}

} // namespace sneak
