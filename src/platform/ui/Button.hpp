#pragma once

#include "platform/input/Actions.hpp"
#include "platform/object/CallbackList.hpp"
#include "platform/object/Component.hpp"
#include "platform/reflect/Registry.hpp"

namespace sneak {

// A clickable widget. A click from the pointer (or a script's `click`) is ignored while
// the button is disabled, not interactable, not shown, or held off by a canvas group
// above it (see CanvasGroup); `onClick.Invoke()` from code always runs the list.
class Button : public Component {
public:
    CallbackList onClick;
    bool interactable = true;
    std::string label;
    // The control action that presses this button ("door", "pause", ...); empty: none.
    std::string action;
    // What the key prompt says this button does now ("close drawer"); empty: the
    // action's own words. The scene's scripts keep it in step with what is aimed at.
    std::string prompt;

    // What the pointer does: true when the click was taken.
    bool Click();
    bool Clickable() const;

    bool Interactable() const { return interactable; }
    void SetInteractable(bool value) { interactable = value; }

    void OnEnable() override;
    void OnDisable() override;
    void OnFieldWritten() override;

    static void Reflect(TypeBuilder<Button>& t) {
        t.Field("onClick", &Button::onClick)
            .Field("interactable", &Button::interactable)
            .Field("label", &Button::label)
            .Field("action", &Button::action)
            .Field("prompt", &Button::prompt);
        t.Op("Click", &Button::Click)
            .Op("SetInteractable", &Button::SetInteractable)
            .Op("SetEnabled", &Button::SetEnabled);
    }

private:
    void Index(bool live);
    std::optional<ControlAction> indexed_;
};

} // namespace sneak
