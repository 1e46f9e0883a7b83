/*
 * Declares the manager that receives the outcome of rewarded videos in the missions; its two scene
 * references are shown one after the other when no video can be played.
 */
#pragma once

#include "game/core/Manager.hpp"
#include "platform/object/Component.hpp"
#include "platform/object/SceneObject.hpp"
#include "platform/reflect/Registry.hpp"

namespace sneak::game {

// The rewarded-video prompts of the scripted-sequence scene and the hand-over of the
// reward position through "pos".
class watchVideoManager : public Component, public Manager<watchVideoManager> {
public:
    // Shown first, for one second; while it is unset OrvidVideoFailToLoad only logs an error and
    // schedules nothing.
    Ref<SceneObject> noAdAvialbel;
    // Takes the notice's place in failed, which changes neither object unless both are set.
    Ref<SceneObject> failedPanel;

    void OnCreate() override;
    void OnFirstFrame() override;
    void check0();
    void cancel();
    void OrvidVideoFailToLoad();
    void failed();
    void RetryAgainAfterWatchedVideo();

    static void Reflect(TypeBuilder<watchVideoManager>& t) {
        t.Field("noAdAvialbel", &watchVideoManager::noAdAvialbel)
            .Field("failedPanel", &watchVideoManager::failedPanel);
        t.Op("check0", &watchVideoManager::check0)
            .Op("cancel", &watchVideoManager::cancel)
            .Op("OrvidVideoFailToLoad", &watchVideoManager::OrvidVideoFailToLoad)
            .Op("failed", &watchVideoManager::failed)
            .Op("RetryAgainAfterWatchedVideo", &watchVideoManager::RetryAgainAfterWatchedVideo);
    }
};

} // namespace sneak::game
