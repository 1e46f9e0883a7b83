/*
 * Keeps lists of references to buttons by action, to plain buttons and to bodies. Every add and
 * remove goes through Drop, which also clears dead references from that list, while lookups skip
 * any that died since.
 */
#include "platform/input/Actions.hpp"

#include "platform/log/Log.hpp"
#include "platform/object/SceneObject.hpp"
#include "platform/ui/Button.hpp"

#include <algorithm>

namespace sneak {

namespace {
template <class T>
void Drop(std::vector<Ref<T>>& list, const T* gone) {
    std::erase_if(list, [&](const Ref<T>& r) { return !r || r.Get() == gone; });
}
} // namespace

std::optional<ControlAction> ActionNamed(std::string_view name) {
    return EnumFromName<ControlAction>(name);
}

void ActionIndex::Add(ControlAction action, Button& button) {
    auto& list = buttons_[size_t(action)];
    // Dropping the button first keeps a repeated Add from reporting it against itself, and leaves
    // `back()` below a live button.
    Drop(list, &button);
    if (!list.empty())
        Log::Error("two live buttons answer \"" +
                   std::string(EnumNames<ControlAction>::names[size_t(action)]) + "\": \"" +
                   list.back()->Object().Path() + "\" and \"" + button.Object().Path() + "\"");
    list.emplace_back(&button);
}

void ActionIndex::Remove(ControlAction action, Button& button) {
    Drop(buttons_[size_t(action)], &button);
}

Button* ActionIndex::Live(ControlAction action) const {
    const auto& list = buttons_[size_t(action)];
    // Newest first: when the newer of two buttons goes, the older one gets the presses again.
    for (auto it = list.rbegin(); it != list.rend(); ++it)
        if (Button* b = it->Get()) return b;
    return nullptr;
}

void ActionIndex::AddPlain(Button& button) {
    Drop(plain_, &button);
    plain_.emplace_back(&button);
}

void ActionIndex::RemovePlain(Button& button) {
    Drop(plain_, &button);
}

void ActionIndex::AddBody(Component& body) {
    Drop(bodies_, &body);
    bodies_.emplace_back(&body);
}

void ActionIndex::RemoveBody(Component& body) {
    Drop(bodies_, &body);
}

// Oldest first, unlike Live: a second body takes over only once the first is gone. Adding a listed
// body again moves it to the end.
Component* ActionIndex::Body() const {
    for (const auto& r : bodies_)
        if (Component* c = r.Get()) return c;
    return nullptr;
}

} // namespace sneak
