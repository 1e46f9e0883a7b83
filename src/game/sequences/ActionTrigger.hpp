#pragma once

#include "game/sequences/UpdateOptimizer.hpp"
#include "platform/object/CallbackList.hpp"
#include "platform/object/Component.hpp"
#include "platform/object/SceneObject.hpp"
#include "platform/reflect/Registry.hpp"

#include <string>

namespace sneak::game {

// An action with a short settle timer that the hub's tick chain advances; the trigger
// leaves the chain once half a second of game time has passed.
class ActionTrigger : public Component, public IUpdateOptimizer {
public:
    std::string ActionToPerform;
    Ref<SceneObject> TeleportPosition;
    bool PositionSet = false;
    CallbackList OnActionStart;
    CallbackList OnActionEnd;

    void AddUpdate() override;
    void RemoveUpdate() override;
    void TickUpdate() override;
    void SetDefaultState() {}

    static void Reflect(TypeBuilder<ActionTrigger>& t);

private:
    float positionSetTimer = 0.5f;
    float timer = 0;
};

} // namespace sneak::game
