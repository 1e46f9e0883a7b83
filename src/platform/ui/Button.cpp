#include "platform/ui/Button.hpp"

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

} // namespace sneak
