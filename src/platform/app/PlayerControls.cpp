#include "platform/app/PlayerControls.hpp"

#include "platform/object/World.hpp"
#include "platform/physics/BodyController.hpp"
#include "platform/ui/Button.hpp"

#include <algorithm>

namespace sneak {

namespace {

// Names the scenes give the buttons of each action, on the object or as the label.
constexpr std::array<std::array<std::string_view, 3>, kControlActionCount> kButtonNames{{
    {"PickUp", "PickUp_BTN", "pickUpHand_BTN"},
    {"Drop", "Drop_BTN", "dropHand_BTN"},
    {"Perform", "PerformTask", "performTask_BTN"},
    {"DoorButton", "Door_BTN", "doorOpenClose_BTN"},
    {"PauseButton", "Pause", "Pause_BTN"},
}};

bool Named(const Button& b, ControlAction action) {
    for (std::string_view n : kButtonNames[size_t(action)])
        if (b.Object().Name() == n || b.label == n) return true;
    return false;
}

Button* Search(SceneObject& o, ControlAction action) {
    if (!o.ActiveInHierarchy()) return nullptr;
    if (Button* b = o.GetComponent<Button>(); b && b->IsActiveAndEnabled() && Named(*b, action))
        return b;
    for (const auto& child : o.Children())
        if (Button* b = Search(*child, action)) return b;
    return nullptr;
}

BodyController* FindBody(const World& world) {
    BodyController* found = nullptr;
    world.ForEachRoot([&](SceneObject& root) {
        if (!found)
            if (BodyController* b = root.GetComponentInChildren<BodyController>();
                b && b->IsActiveAndEnabled())
                found = b;
    });
    return found;
}

} // namespace

std::string_view PlayerControls::Describe(ControlAction action) {
    switch (action) {
    case ControlAction::PickUp:
        return "pick up";
    case ControlAction::Drop:
        return "drop";
    case ControlAction::Perform:
        return "perform task";
    case ControlAction::Door:
        return "open door";
    case ControlAction::Pause:
        return "pause";
    }
    return "";
}

Button* PlayerControls::FindButton(const World& world, ControlAction action) {
    Button* found = nullptr;
    world.ForEachRoot([&](SceneObject& root) {
        if (!found) found = Search(root, action);
    });
    return found;
}

void PlayerControls::Apply(World& world, const Input& input, float unscaledDt) {
    for (size_t a = 0; a < kControlActionCount; ++a)
        if (input.KeyPressed(settings.bindings[a]))
            if (Button* b = FindButton(world, ControlAction(a))) b->Click();

    BodyController* body = FindBody(world);
    if (!body) return;
    auto held = [&](Key k1, Key k2) { return input.KeyHeld(k1) || input.KeyHeld(k2); };
    float x = float(held(Key::D, Key::Right)) - float(held(Key::A, Key::Left));
    float y = float(held(Key::W, Key::Up)) - float(held(Key::S, Key::Down));
    x = std::clamp(x + input.Axis(StickAxis::MoveX), -1.0f, 1.0f);
    y = std::clamp(y + input.Axis(StickAxis::MoveY), -1.0f, 1.0f);
    body->SetMoveInput(x, y);
    if (input.KeyPressed(Key::Space)) body->RequestJump();

    // The mouse moves the view by counts, never by time: a count turns as far at any
    // frame rate. A stick is a turning speed, so it does go by time.
    float invert = settings.invertY ? -1.0f : 1.0f;
    Vec2 m = input.MouseDelta();
    float yaw = m.x * settings.mouseSensitivity;
    float pitch = -m.y * settings.mouseSensitivity * invert;
    float turn = settings.stickSensitivity * unscaledDt;
    yaw += input.Axis(StickAxis::LookX) * turn;
    pitch -= input.Axis(StickAxis::LookY) * turn * invert;
    if (yaw != 0 || pitch != 0) body->SetLookInput(yaw, pitch);
}

} // namespace sneak
