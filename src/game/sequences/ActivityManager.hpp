#pragma once

#include "game/core/Manager.hpp"
#include "platform/object/Component.hpp"
#include "platform/object/SceneObject.hpp"
#include "platform/reflect/Registry.hpp"

#include <vector>

namespace sneak::game {

class Activity;

// Switches on the one activity of the scene whose child position equals the stored
// "Activity" and moves that index for the next load.
class ActivityManager : public Component, public Manager<ActivityManager> {
public:
    bool InitFromGameManager = true;
    Ref<SceneObject> Activities;
    std::vector<Ref<SceneObject>> Activity;

    static ActivityManager* Instance() { return instance.Get(); }

    void OnCreate() override;
    void OnFirstFrame() override;

    void Init();
    void NextActivity();
    void CurrentActivityComplete();
    // The owner's catch fails whichever activity runs, so one wiring serves all five.
    void CurrentActivityFailed();
    void NexActivityUnlock();
    void NexActivityUnlock(int i);
    size_t Count() const { return Activity.size(); }

    static void Reflect(TypeBuilder<ActivityManager>& t);

private:
    void GetActivites();
    // The stored index, or the last activity's when it points past the end.
    int SelectedIndex() const;

    Ref<game::Activity> currentActivity;
};

} // namespace sneak::game
