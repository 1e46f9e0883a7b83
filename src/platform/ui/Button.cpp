/*
 * Runs the click list when a click is allowed, and keeps the button filed in the input's action
 * index while it is enabled.
 */
#include "platform/ui/Button.hpp"

#include "platform/input/Input.hpp"
#include "platform/object/SceneObject.hpp"
#include "platform/ui/Ui.hpp"

namespace sneak {

bool Button::Clickable() const {
    return interactable && IsActiveAndEnabled() && Ui::GroupsLetPointerThrough(Object());
}

bool Button::Click() {
    if (!Clickable()) return false;
    onClick.Invoke();
    return true;
}

void Button::Index(bool live) {
    Input* input = GetServices().Get<Input>(); // a bare world has none, and no keys
    if (!input) return;
    ActionIndex& index = input->Actions();
    // Removal goes by the remembered action, because the action field may already hold a new name
    // when OnFieldWritten calls this.
    if (indexed_)
        index.Remove(*indexed_, *this);
    else
        index.RemovePlain(*this);
    // A live button whose name matches no action is filed as plain.
    indexed_ = live ? ActionNamed(action) : std::nullopt;
    if (indexed_)
        index.Add(*indexed_, *this);
    else if (live)
        index.AddPlain(*this);
}

void Button::OnEnable() {
    Index(true);
}

void Button::OnDisable() {
    Index(false);
}

void Button::OnFieldWritten() {
    if (IsActiveAndEnabled()) Index(true);
}

} // namespace sneak
