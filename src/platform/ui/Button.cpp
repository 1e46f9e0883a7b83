#include "platform/ui/Button.hpp"

#include "platform/object/SceneObject.hpp"

namespace sneak {

bool Button::Clickable() const {
    return interactable && IsActiveAndEnabled();
}

bool Button::Click() {
    if (!Clickable()) return false;
    onClick.Invoke();
    return true;
}

} // namespace sneak
