#pragma once

#include "game/core/Manager.hpp"
#include "game/gameplay/InteractableObjects.hpp"
#include "game/gameplay/LevelHandler.hpp"
#include "platform/object/Component.hpp"
#include "platform/object/SceneObject.hpp"
#include "platform/reflect/Registry.hpp"
#include "platform/time/Routine.hpp"

#include <string>
#include <vector>

namespace sneak {
class AudioClip;
class AudioSource;
} // namespace sneak

namespace sneak::game {

class PlayerHandler;
class DoorController;

// The prank level controller: prepares the selected level, runs the countdown and the
// music, and offers the operations through which a level is won, lost or retried.
class GameManager : public Component, public Manager<GameManager> {
public:
    Ref<PlayerHandler> playerHandler;
    Ref<SceneObject> playerSpawnPoint;
    Ref<AudioSource> gamePlay_AudioSource;
    Ref<AudioSource> doorOpen_AudioSource;
    Ref<AudioSource> sofa_Screaming_AudioSource;
    Ref<AudioSource> pickUp_Drop_AudioSource;
    Ref<AudioSource> hit_AudioSource;
    Ref<AudioSource> crying_AudioSource;
    Ref<AudioSource> laughing_AudioSource;
    Ref<AudioSource> drawer_AudioSource;
    Ref<AudioSource> fail_AudioSource;
    Ref<AudioSource> complete_AudioSource;
    Ref<AudioSource> yelling_AudioSource;
    Ref<AudioSource> glassBreak_AudioSource;
    Ref<SceneObject> DropLaptop;
    // The music playlist; the first two entries take turns.
    std::vector<const AudioClip*> gamePlay_Clip;
    std::vector<Ref<LevelHandler>> levelsHandler;
    Ref<LevelHandler> currentLevelHandler;
    Ref<InteractableObjects> currentInteractableObjects;
    Ref<InteractableObjects> secondaryInterctableObject;
    Ref<DoorController> doorController;
    int currentLevel = 0;
    int tempLevelNumber = 0;
    float levelTime = 0;
    // How far below the spawn point a fallen player is put back at it.
    float fallResetDepth = 20;
    bool isGameOver = false;
    bool isTemp = false;
    // Set by the perform-task action once the task is done; the countdown stops then,
    // so no time-over panel comes up over a won level.
    bool isTaskDone = false;

    // --- lifecycle ------------------------------------------------------------------
    void OnFirstFrame() override; // Singleton(), then Initialized()
    void OnFrame() override;      // countdown and time-over

    // --- level controller -----------------------------------------------------------
    void Singleton();
    void Initialized();
    Routine PlayGamePlaySound_Coroutine();
    void ObjectiveOKButton();
    void StartLevel();
    Routine Enable_Tips_Panel();
    Routine LevelWonAfterSomeSeconds(float time);
    Routine LevelFailAfterSomeSeconds(float time);
    Routine WaitBeforeCutScene(float time);
    void ShowAd();
    void WatchVideo();
    void OrvidVideoFailToLoad();
    void RetryAgainAfterWatchedVideo();
    Routine WatchVideoAfterSomeSeconds(float time);

    // --- carrying -------------------------------------------------------------------
    void PickUp_InteractableObjects();
    void Drop_InteractableObjects();

    // --- task and door resolution ---------------------------------------------------
    void PerformTask();
    void PerfomDifferentTask();
    void Open_Close_Door();

    static void Reflect(TypeBuilder<GameManager>& t);

private:
    void PickUpObjects();
    void DropObjects();
    // Hides the carried item's in-hand model; its flag stays, as the task saw it.
    void PutAwayCarriedModel();

    // The routines offered to data and scripts by name, started on the controller.
    void StartLevelWonAfterSomeSeconds(float time);
    void StartLevelFailAfterSomeSeconds(float time);
    void StartWaitBeforeCutScene(float time);
    void StartWatchVideoAfterSomeSeconds(float time);

    void PlacePlayerAtSpawnPoint(const char* operation);
    void ReturnFallenPlayer();

    std::vector<float> gamePlay_clip_Length;
    bool reportedNoScreens_ = false; // the countdown tells of a missing UIManager once
};

// The countdown label: whole seconds (truncated toward zero) in the pattern "00:00",
// so 125.5 reads "01:25", 90 reads "00:90" and -75 reads "-00:75".
std::string FormatLevelTime(float seconds);

} // namespace sneak::game
