#pragma once

#include "game/core/Manager.hpp"
#include "platform/object/CallbackList.hpp"
#include "platform/object/Component.hpp"
#include "platform/object/SceneObject.hpp"
#include "platform/reflect/Registry.hpp"
#include "platform/time/Routine.hpp"

#include <cstdint>

namespace sneak::game {

class UIManager1;

// One mission step of the scripted-sequence mode. Dormant from its creation until the
// activity manager switches it on; then it places the player and fires its callbacks.
class Activity : public Component, public Manager<Activity> {
public:
    Ref<SceneObject> PlayerInitPosition;
    Ref<SceneObject> playerPosReward;
    int32_t Cash = 100;
    float OnInitDelayTimer = 0;
    float OnCompleteDelayTimer = 0;
    CallbackList OnInit;
    CallbackList OnComplete;
    CallbackList OnFailed;

    static Activity* Instance() { return instance.Get(); }

    void OnCreate() override;
    void OnEnable() override;

    void OnActivityInit();
    void ActivityComplete(float delay);
    void ActivityComplete();
    void ActivityFailed();

    static void Reflect(TypeBuilder<Activity>& t);

private:
    Routine OnActivityInitIEnumerator(float timer);
    Routine OnComlpleteIEnumerator(float delay);

    Ref<UIManager1> UI;
};

} // namespace sneak::game
