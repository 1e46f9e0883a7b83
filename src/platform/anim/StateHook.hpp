#pragma once

#include "platform/object/Component.hpp"
#include "platform/reflect/Registry.hpp"

namespace sneak {

class Animator;
struct AnimatorState;

// Code attached to states of an animator in data ("hooks": ["@Door:MyHook"]). The animator
// calls it when the state is entered, on every later update while the state is current,
// and when the state is left. A hook is called while its own component is enabled,
// wherever it sits in the scene.
class StateHook : public Component {
public:
    ~StateHook() override = 0;

    virtual void OnStateEnter(Animator&, const AnimatorState&) {}
    virtual void OnStateUpdate(Animator&, const AnimatorState&) {}
    virtual void OnStateExit(Animator&, const AnimatorState&) {}

    static void Reflect(TypeBuilder<StateHook>&) {}
};

inline StateHook::~StateHook() = default;

} // namespace sneak
