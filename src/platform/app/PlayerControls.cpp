#include "platform/app/PlayerControls.hpp"

#include "platform/app/FrontEnd.hpp"
#include "platform/object/World.hpp"
#include "platform/physics/BodyController.hpp"
#include "platform/ui/Button.hpp"

#include <algorithm>

namespace sneak {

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
    case ControlAction::Jump:
        return "jump";
    case ControlAction::Back:
        return "back";
    case ControlAction::MoveForward:
        return "move forward";
    case ControlAction::MoveBack:
        return "move back";
    case ControlAction::MoveLeft:
        return "move left";
    case ControlAction::MoveRight:
        return "move right";
    }
    return "";
}

Button* PlayerControls::FindButton(const World& world, ControlAction action) {
    const Input* input = world.GetServices().Get<Input>();
    return input ? input->Actions().Live(action) : nullptr;
}

void PlayerControls::Apply(World& world, const Input& input, float unscaledDt) {
    (void)world;
    const ActionIndex& index = input.Actions();
    bool jumpPressed = false;
    // A key that goes back in a dialog does only that, even where it also pauses.
    Button* back = index.Live(ControlAction::Back);
    Key backKey = settings.bindings[size_t(ControlAction::Back)];
    bool wentBack = back && back->Clickable() && input.KeyPressed(backKey);
    // Chosen before any is pressed: a press that opens a dialog does not let the same
    // key press the dialog's buttons too.
    std::array<Button*, kControlActionCount> pressed{};
    for (size_t a = 0; a < kControlActionCount; ++a) {
        if (!input.KeyPressed(settings.bindings[a])) continue;
        if (wentBack && ControlAction(a) != ControlAction::Back && settings.bindings[a] == backKey)
            continue;
        pressed[a] = index.Live(ControlAction(a));
        if (!pressed[a] && ControlAction(a) == ControlAction::Jump) jumpPressed = true;
    }
    for (Button* b : pressed)
        if (b) b->Click();

    auto* body = static_cast<BodyController*>(index.Body());
    if (!body) return;
    if (DialogUp(index)) {
        body->SetMoveInput(0, 0);
        return;
    }
    auto held = [&](ControlAction a) { return input.KeyHeld(settings.bindings[size_t(a)]); };
    float x = float(held(ControlAction::MoveRight)) - float(held(ControlAction::MoveLeft));
    float y = float(held(ControlAction::MoveForward)) - float(held(ControlAction::MoveBack));
    x = std::clamp(x + input.Axis(StickAxis::MoveX), -1.0f, 1.0f);
    y = std::clamp(y + input.Axis(StickAxis::MoveY), -1.0f, 1.0f);
    body->SetMoveInput(x, y);
    if (jumpPressed) body->RequestJump();

    // The mouse moves the view by counts, never by time: a count turns as far at any
    // frame rate. A stick is a turning speed, so it does go by time.
    float invert = settings.invertY ? -1.0f : 1.0f;
    Vec2 m = input.MouseDelta();
    float yaw = m.x * settings.mouseSensitivity;
    float pitch = -m.y * settings.mouseSensitivity * invert;
    float turn = settings.stickSensitivity * unscaledDt;
    yaw += input.Axis(StickAxis::LookX) * turn;
    pitch -= input.Axis(StickAxis::LookY) * turn * invert;
    // The arrows look as a stick does, so the keyboard alone can play; an arrow bound to
    // an action does that instead.
    auto arrow = [&](Key k) {
        bool bound = std::find(settings.bindings.begin(), settings.bindings.end(), k) !=
                     settings.bindings.end();
        return !bound && input.KeyHeld(k) ? 1.0f : 0.0f;
    };
    yaw += (arrow(Key::Right) - arrow(Key::Left)) * turn;
    pitch += (arrow(Key::Down) - arrow(Key::Up)) * turn; // a positive pitch looks down
    if (yaw != 0 || pitch != 0) body->SetLookInput(yaw, pitch);
}

} // namespace sneak
