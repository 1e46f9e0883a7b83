#pragma once

#include "game/core/Manager.hpp"
#include "platform/object/Component.hpp"
#include "platform/object/SceneObject.hpp"
#include "platform/reflect/Registry.hpp"
#include "platform/time/Routine.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/Text.hpp"

#include <cstdint>
#include <string>

namespace sneak {
class Animator;
}

namespace sneak::game {

// The screens of a prank level: panels, dialogs, fade, unlock and leaving the scene.
class UIManager : public Component, public Manager<UIManager> {
public:
    Ref<SceneObject> fader;
    Ref<SceneObject> playerControls;
    Ref<SceneObject> objectiveDialogue;
    Ref<SceneObject> timeOverPanel;
    Ref<SceneObject> watchVideoPanel;
    Ref<SceneObject> noAdsAvailablePanel;
    Ref<SceneObject> TaskCompletePnl;
    Ref<SceneObject> wonDialogue;
    Ref<SceneObject> failDialogue;
    Ref<SceneObject> pauseDialogue;
    Ref<SceneObject> loading;
    Ref<SceneObject> tipsPanel;
    Ref<SceneObject> pickUpHand_BTN;
    Ref<SceneObject> dropHand_BTN;
    Ref<SceneObject> performTask_BTN;
    Ref<SceneObject> doorOpenClose_BTN;
    Ref<Button> nextButton;
    Ref<Text> tipText;
    Ref<Text> objectiveText;
    Ref<Text> timeText;
    // The level's objective and hint, on the HUD for the whole level and on the pause
    // dialog; either may be unset.
    Ref<Text> goalText;
    Ref<Text> pauseGoalText;
    // A line about the owner (he has seen the player, he gave up), shown for a while.
    Ref<Text> ownerCaption;

    void OnFirstFrame() override; // the singleton step

    void LevelComplete();
    void LevelFail();
    void Pause();
    void Resume();
    void Home();
    void Restart();
    void Next();
    void ShowNoAdsAvailable_Panel();
    void FaderControl();
    void WatchVideoCancelButton();
    void TaskComplete();
    void ShowOwnerCaption(std::string_view text);

    static void Reflect(TypeBuilder<UIManager>& t);

private:
    Routine Fader_Coroutine(Ref<Animator> anim);
    Routine Wait(std::string name);
    Routine TaskCompletePnlOn();
    Routine HideOwnerCaption(uint64_t shown);
    uint64_t ownerCaptions_ = 0;
};

} // namespace sneak::game
