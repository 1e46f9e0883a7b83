/*
 * Runs one level from preparation to its result. The first frame claims the shared instance, stops
 * time, picks the level and fills the screens; the objective's OK button then lets time run, sends
 * the owner off and brings up the tip. Each frame counts the time down until it runs out or the
 * task is marked done. Results come through routines that wait first and look up the UIManager
 * only afterwards, so nothing found before a wait is relied on later. A retry refills the
 * countdown and puts player and owner back without preparing the level again.
 */
#include "game/gameplay/GameManager.hpp"

#include "game/ads/MonetisationScript.hpp"
#include "game/ai/DoorController.hpp"
#include "game/ai/EnemyController.hpp"
#include "game/core/ComponentHelpers.hpp"
#include "game/core/Keys.hpp"
#include "game/gameplay/PerfomTasks.hpp"
#include "game/gameplay/PlayerHandler.hpp"
#include "game/gameplay/UIManager.hpp"
#include "platform/audio/AudioSource.hpp"
#include "platform/log/Log.hpp"
#include "platform/object/World.hpp"
#include "platform/physics/RigidBody.hpp"
#include "platform/store/Store.hpp"
#include "platform/time/Time.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>

namespace sneak::game {

namespace {

using Task = LevelHandler::TaskType;

// Logs a miss under the calling operation's name and returns null, so callers must test the result
// before any screen work.
UIManager* Screens(const char* operation) {
    UIManager* ui = UIManager::instance.Get();
    if (!ui) Log::Error(std::string("GameManager.") + operation + ": no live UIManager");
    return ui;
}

// A label left unset is passed over in silence.
void SetTextIfSet(const Ref<Text>& label, std::string text) {
    if (Text* t = label.Get()) t->SetText(std::move(text));
}

// A float as it reads by default: the shortest text that reads back as the same value.
std::string DefaultDecimal(float value) {
    // The shortest form of a float fits in 32 characters, so the conversion cannot run out of
    // room. 1.5f gives "1.5" and 2.0f gives "2".
    char buf[32];
    auto res = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, res.ptr);
}

} // namespace

std::string FormatLevelTime(float seconds) {
    // Minutes and seconds of the whole seconds left, truncated toward zero. Time past zero
    // (and NaN) reads "00:00"; values beyond the integer range are held at its top.
    int64_t whole = 0;
    // The range is settled before the cast, since converting NaN or a float outside the integer
    // range is undefined. 2147483647 is not exact as a float and rounds up to 2147483648, so
    // whatever is below the limit fits.
    if (std::isnan(seconds) || seconds <= 0)
        whole = 0;
    else if (seconds >= 2147483647.0f)
        whole = std::numeric_limits<int32_t>::max();
    else
        whole = static_cast<int32_t>(seconds);

    // 125.5 leaves whole = 125, so minutes is 2 and rest is 5, which reads "02:05". Minutes are
    // padded to two digits but never cut: 6000 reads "100:00".
    const int64_t minutes = whole / 60;
    const int64_t rest = whole % 60;
    std::string text = std::to_string(minutes);
    if (text.size() < 2) text.insert(0, 2 - text.size(), '0');
    text += rest < 10 ? ":0" : ":";
    text += std::to_string(rest);
    return text;
}

// --- lifecycle --------------------------------------------------------------------------

void GameManager::OnFirstFrame() {
    Singleton();
    // The preparation runs even in a second controller on its way out.
    Initialized();
}

void GameManager::OnFrame() {
    // Comes before the early return, so a player who falls is put back even when the level is
    // already lost or won.
    ReturnFallenPlayer();
    // No level in play (its preparation failed and said why): nothing to count down.
    if (isGameOver || isTaskDone || !currentLevelHandler) return;
    // Scaled by the scale in force now, so the frame that prepared the level (and held
    // the game) counts nothing: the countdown stands at the full time until play begins.
    levelTime -= Time::UnscaledDeltaTime() * Time::TimeScale();

    // Without screens the countdown still runs and can still end the level; only the display is
    // skipped.
    UIManager* ui = UIManager::instance.Get();
    if (!ui && !reportedNoScreens_) {
        Log::Error("GameManager: no live UIManager to show the countdown on");
        reportedNoScreens_ = true;
    }
    if (ui) SetTextIfSet(ui->timeText, FormatLevelTime(levelTime));

    // From the next frame on isGameOver stops the countdown, so this block runs once each time the
    // clock runs out. RetryAgainAfterWatchedVideo clears the flag.
    if (levelTime <= 0) {
        isGameOver = true;
        if (ui) {
            SetActiveIfSet(ui->playerControls, false);
            SetActiveIfSet(ui->timeOverPanel, true);
            SetTextIfSet(ui->timeText, "00:00");
        }
    }
}

// --- level controller -------------------------------------------------------------------

void GameManager::Singleton() {
    ClaimInstance();
}

void GameManager::Initialized() {
    // Holds the game while the objective dialogue is up; ObjectiveOKButton sets the scale back to
    // 1.
    Time::SetTimeScale(0);

    const Store* store = isTemp ? nullptr : Service<Store>();
    // With isTemp set the store is not consulted and tempLevelNumber decides. Otherwise the saved
    // selection counts, and 0 stands in when there is no store or no saved number.
    const int wanted =
        isTemp ? tempLevelNumber : (store ? store->GetInt(Keys::SelectedLevelNumber, 0) : 0);
    int level = wanted;
    // With 10 levels, 9 is kept, while 10 and -1 both fall back to 0.
    if (wanted < 0 || size_t(wanted) >= levelsHandler.size()) {
        Log::Error("GameManager: level number " + std::to_string(wanted) + " is out of range (" +
                   std::to_string(levelsHandler.size()) + " levels); playing level 0");
        level = 0;
    }
    // An empty list has no level 0 either, so the index is tested again before it is used.
    LevelHandler* handler =
        level < int(levelsHandler.size()) ? levelsHandler[level].Get() : nullptr;
    if (!handler) {
        Log::Error("GameManager: no LevelHandler for level " + std::to_string(level) +
                   "; the level is not prepared");
        return;
    }
    // Set only after the checks above, because OnFrame takes a missing handler to mean that there
    // is nothing to count down.
    currentLevel = level;
    currentLevelHandler = handler;
    levelTime = handler->time;

    // Only the level's own target is live: the lock belongs to the key levels alone.
    const Task task = handler->taskType;
    {
        if (PerfomTasks* effects = PerfomTasks::instance.Get()) {
            if (task == Task::OpenMainDoor) {
                effects->MainDoorLockEnable_Disable(false);
                effects->MainDoorLayer();
            } else {
                effects->MainDoorLockEnable_Disable(true);
            }
            if (task == Task::ThrowBag) {
                if (effects->upperWindow)
                    effects->upperWindow->SetActive(false);
                else
                    Log::Error("GameManager: PerfomTasks has no upperWindow to hide");
            }
        } else {
            Log::Error("GameManager: no live PerfomTasks to prepare the house for the task");
        }
    }

    handler->Object().SetActive(true);
    PlacePlayerAtSpawnPoint("Initialized");

    if (UIManager* ui = Screens("Initialized")) {
        SetTextIfSet(ui->objectiveText, handler->objectiveText);
        SetActiveIfSet(ui->objectiveDialogue, true);
        // The hint stays readable after its tip has gone: on the HUD and when paused.
        const std::string goal =
            handler->objectiveText + (handler->hint.empty() ? "" : ". " + handler->hint);
        // "Open the door" with the hint "Find the key" reads "Open the door. Find the key"; an
        // empty hint adds no full stop.
        SetTextIfSet(ui->goalText, goal);
        SetTextIfSet(ui->pauseGoalText, goal);
    }

    // One length per clip, at the same index; a null clip keeps 0. The playlist adds these up and
    // waits by them, so they must be filled before its routine starts.
    gamePlay_clip_Length.assign(gamePlay_Clip.size(), 0.0f);
    for (size_t i = 0; i < gamePlay_Clip.size(); ++i)
        if (gamePlay_Clip[i]) gamePlay_clip_Length[i] = gamePlay_Clip[i]->Length();
    StartRoutine(PlayGamePlaySound_Coroutine());
}

// Moves the player only when both references are set; otherwise position and rotation both stay.
// The operation name serves the log alone, and if both references are missing the message names
// playerHandler.
void GameManager::PlacePlayerAtSpawnPoint(const char* operation) {
    PlayerHandler* player = playerHandler.Get();
    SceneObject* spawn = playerSpawnPoint.Get();
    if (!player || !spawn) {
        Log::Error(std::string("GameManager.") + operation + ": " +
                   (player ? "playerSpawnPoint" : "playerHandler") +
                   " is not set; the player stays where he is");
        return;
    }
    player->Object().SetPosition(spawn->Position());
    player->Object().SetRotation(spawn->Rotation());
}

// Runs every frame, so missing references are passed over here without a log;
// PlacePlayerAtSpawnPoint reports them when a placement is really asked for.
void GameManager::ReturnFallenPlayer() {
    PlayerHandler* player = playerHandler.Get();
    SceneObject* spawn = playerSpawnPoint.Get();
    if (!player || !spawn) return;
    // With the spawn point at height 1 and a depth of 20, the player is put back at height -19 or
    // lower.
    if (player->Object().Position().y > spawn->Position().y - fallResetDepth) return;
    Log::Warning("GameManager: the player fell out of the house; back to the spawn point");
    PlacePlayerAtSpawnPoint("ReturnFallenPlayer");
    // Moving the object does not stop it: without this the speed gathered in the fall would carry
    // on at the spawn point.
    if (RigidBody* body = player->_rigidBody.Get()) body->SetVelocity({0, 0, 0});
}

Routine GameManager::PlayGamePlaySound_Coroutine() {
    // Entries 0 and 1 take turns; a single clip takes both turns. A list without a
    // playable clip ends the playlist rather than spinning without a wait. One routine
    // plays for the whole level, each round checked as a fresh start would be.
    for (;;) {
        const size_t count = std::min<size_t>(gamePlay_Clip.size(), 2);
        float cycle = 0;
        for (size_t i = 0; i < count; ++i)
            if (gamePlay_Clip[i] && i < gamePlay_clip_Length.size())
                cycle += gamePlay_clip_Length[i];
        // A positive sum means at least one turn of the round has a real wait. This exit also
        // covers an empty list, whose count of 0 would otherwise reach the remainder below as a
        // division by zero.
        if (cycle <= 0) {
            Log::Error("GameManager: gamePlay_Clip holds no clip to play; no music");
            co_return;
        }
        for (size_t turn = 0; turn < 2; ++turn) {
            // With two clips the turns give 0 and 1; with one clip both give 0.
            const size_t i = turn % count;
            // Fetched again each turn, since the source may have gone away during the wait before.
            AudioSource* source = gamePlay_AudioSource.Get();
            if (!source) {
                Log::Error("GameManager: gamePlay_AudioSource is not set; no music");
                co_return;
            }
            if (gamePlay_Clip[i]) source->PlayOneShot(gamePlay_Clip[i]);
            // PlayOneShot does not hold up the routine, so the wait keeps the next clip from
            // starting over this one. A null entry has length 0 and gives up its turn without a
            // real pause.
            co_await Seconds(i < gamePlay_clip_Length.size() ? gamePlay_clip_Length[i] : 0.0f);
        }
    }
}

// Ends the hold that Initialized put on time, and starts the level even when no UIManager is live
// to close the dialogue.
void GameManager::ObjectiveOKButton() {
    Time::SetTimeScale(1);
    if (UIManager* ui = Screens("ObjectiveOKButton")) SetActiveIfSet(ui->objectiveDialogue, false);
    StartLevel();
}

void GameManager::StartLevel() {
    // A level without a house owner still gets its tip.
    if (EnemyController* owner = EnemyController::instance.Get()) owner->SetDestinationAtStart();
    StartRoutine(Enable_Tips_Panel());
}

// The tip appears 1.5 seconds after the start and stays for 5, so it goes at about 6.5. The
// UIManager is looked up again after the second wait because it may be gone by then.
Routine GameManager::Enable_Tips_Panel() {
    co_await Seconds(1.5f);
    UIManager* ui = Screens("Enable_Tips_Panel");
    if (!ui) co_return;
    if (LevelHandler* level = currentLevelHandler.Get()) SetTextIfSet(ui->tipText, level->hint);
    SetActiveIfSet(ui->tipsPanel, true);
    co_await Seconds(5);
    if ((ui = Screens("Enable_Tips_Panel"))) SetActiveIfSet(ui->tipsPanel, false);
}

Routine GameManager::LevelWonAfterSomeSeconds(float time) {
    co_await Seconds(time);
    // The level-complete screen shows the house, not the tool still in the hand.
    PutAwayCarriedModel();
    if (UIManager* ui = Screens("LevelWonAfterSomeSeconds")) ui->LevelComplete();
}

Routine GameManager::LevelFailAfterSomeSeconds(float time) {
    co_await Seconds(time);
    if (UIManager* ui = Screens("LevelFailAfterSomeSeconds")) ui->LevelFail();
}

Routine GameManager::WaitBeforeCutScene(float time) {
    Log::Info("Time: " + DefaultDecimal(time));
    co_await Seconds(time);
    if (EnemyController* owner = EnemyController::instance.Get()) owner->Object().SetActive(false);
    LevelHandler* level = currentLevelHandler.Get();
    if (!level) {
        Log::Error("GameManager.WaitBeforeCutScene: no level in play");
        co_return;
    }
    SetActiveIfSet(level->cutScene, true);
    StartRoutine(LevelWonAfterSomeSeconds(level->cutSceneTime));
}

// The panel closes and time runs again whether or not an interstitial could be asked for, so a
// missing ad service does not hold the player up.
void GameManager::ShowAd() {
    if (MonetisationScript* ads = MonetisationScript::instance.Get())
        ads->ShowInterstitial();
    else
        Log::Error("GameManager.ShowAd: no live MonetisationScript; no interstitial");
    if (UIManager* ui = Screens("ShowAd")) SetActiveIfSet(ui->TaskCompletePnl, false);
    Time::SetTimeScale(1);
}

// Only asks for the video. The run is restored by RetryAgainAfterWatchedVideo, which is a separate
// operation and is not called from here.
void GameManager::WatchVideo() {
    if (MonetisationScript* ads = MonetisationScript::instance.Get())
        ads->showRewarded();
    else
        Log::Error("GameManager.WatchVideo: no live MonetisationScript; no video");
}

// Replaces the video offer and the time-over panel with the notice. isGameOver is left as it is,
// so a run that timed out stays over.
void GameManager::OrvidVideoFailToLoad() {
    UIManager* ui = Screens("OrvidVideoFailToLoad");
    if (!ui) return;
    SetActiveIfSet(ui->watchVideoPanel, false);
    SetActiveIfSet(ui->timeOverPanel, false);
    SetActiveIfSet(ui->noAdsAvailablePanel, true);
}

// Resumes the level already in play instead of preparing it again: the clock, the controls, the
// player's place and the owner are reset, while the carried item and the chosen level stay as they
// were.
void GameManager::RetryAgainAfterWatchedVideo() {
    Time::SetTimeScale(1);
    // The flag and the clock have to be reset together. With the flag cleared but levelTime still
    // at or below 0, the next frame would end the run again.
    isGameOver = false;
    if (LevelHandler* level = currentLevelHandler.Get())
        levelTime = level->time;
    else
        Log::Error("GameManager.RetryAgainAfterWatchedVideo: no level in play");

    if (UIManager* ui = Screens("RetryAgainAfterWatchedVideo")) {
        SetActiveIfSet(ui->playerControls, true);
        SetActiveIfSet(ui->timeOverPanel, false);
        SetActiveIfSet(ui->failDialogue, false);
        SetActiveIfSet(ui->watchVideoPanel, false);
    }

    PlacePlayerAtSpawnPoint("RetryAgainAfterWatchedVideo");
    if (PlayerHandler* player = playerHandler.Get()) {
        // A kinematic body does not answer to forces or gravity, so this hands the player back to
        // physics in case the body was made kinematic when the run ended.
        if (RigidBody* body = player->_rigidBody.Get())
            body->SetKinematic(false);
        else
            Log::Error("GameManager.RetryAgainAfterWatchedVideo: the player has no _rigidBody");
    }

    if (EnemyController* owner = EnemyController::instance.Get()) owner->ResetToStart();
}

Routine GameManager::WatchVideoAfterSomeSeconds(float time) {
    // Runs on the house owner's component: the controller is reached afresh after the wait.
    co_await Seconds(time);
    if (UIManager* ui = Screens("WatchVideoAfterSomeSeconds"))
        SetActiveIfSet(ui->watchVideoPanel, true);
}

// Calling a routine function directly hands its Routine back to the caller. This and the three
// wrappers after it pass the Routine to StartRoutine and return nothing, which is the form the
// reflected operations are bound to.
void GameManager::StartLevelWonAfterSomeSeconds(float time) {
    StartRoutine(LevelWonAfterSomeSeconds(time));
}
void GameManager::StartLevelFailAfterSomeSeconds(float time) {
    StartRoutine(LevelFailAfterSomeSeconds(time));
}
void GameManager::StartWaitBeforeCutScene(float time) {
    StartRoutine(WaitBeforeCutScene(time));
}
void GameManager::StartWatchVideoAfterSomeSeconds(float time) {
    StartRoutine(WatchVideoAfterSomeSeconds(time));
}

// The clip lengths and the flag for the missing-screens report are left out, as both are worked
// out while the level runs.
void GameManager::Reflect(TypeBuilder<GameManager>& t) {
    t.Field("playerHandler", &GameManager::playerHandler)
        .Field("playerSpawnPoint", &GameManager::playerSpawnPoint)
        .Field("gamePlay_AudioSource", &GameManager::gamePlay_AudioSource)
        .Field("doorOpen_AudioSource", &GameManager::doorOpen_AudioSource)
        .Field("sofa_Screaming_AudioSource", &GameManager::sofa_Screaming_AudioSource)
        .Field("pickUp_Drop_AudioSource", &GameManager::pickUp_Drop_AudioSource)
        .Field("hit_AudioSource", &GameManager::hit_AudioSource)
        .Field("crying_AudioSource", &GameManager::crying_AudioSource)
        .Field("laughing_AudioSource", &GameManager::laughing_AudioSource)
        .Field("drawer_AudioSource", &GameManager::drawer_AudioSource)
        .Field("fail_AudioSource", &GameManager::fail_AudioSource)
        .Field("complete_AudioSource", &GameManager::complete_AudioSource)
        .Field("yelling_AudioSource", &GameManager::yelling_AudioSource)
        .Field("glassBreak_AudioSource", &GameManager::glassBreak_AudioSource)
        .Field("DropLaptop", &GameManager::DropLaptop)
        .Field("gamePlay_Clip", &GameManager::gamePlay_Clip)
        .Field("levelsHandler", &GameManager::levelsHandler)
        .Field("currentLevelHandler", &GameManager::currentLevelHandler)
        .Field("currentInteractableObjects", &GameManager::currentInteractableObjects)
        .Field("secondaryInterctableObject", &GameManager::secondaryInterctableObject)
        .Field("doorController", &GameManager::doorController)
        .Field("currentLevel", &GameManager::currentLevel)
        .Field("tempLevelNumber", &GameManager::tempLevelNumber)
        .Field("levelTime", &GameManager::levelTime)
        .Field("fallResetDepth", &GameManager::fallResetDepth)
        .Field("isGameOver", &GameManager::isGameOver)
        .Field("isTemp", &GameManager::isTemp)
        .Field("isTaskDone", &GameManager::isTaskDone);
    // The four timed operations are bound to the Start wrappers under the plain routine names, so
    // "WaitBeforeCutScene" here reaches StartWaitBeforeCutScene. Data and scripts use the strings,
    // so a string has to stay as it is even when its method is renamed.
    t.Op("ObjectiveOKButton", &GameManager::ObjectiveOKButton)
        .Op("StartLevel", &GameManager::StartLevel)
        .Op("ShowAd", &GameManager::ShowAd)
        .Op("WatchVideo", &GameManager::WatchVideo)
        .Op("OrvidVideoFailToLoad", &GameManager::OrvidVideoFailToLoad)
        .Op("RetryAgainAfterWatchedVideo", &GameManager::RetryAgainAfterWatchedVideo)
        .Op("LevelWonAfterSomeSeconds", &GameManager::StartLevelWonAfterSomeSeconds)
        .Op("LevelFailAfterSomeSeconds", &GameManager::StartLevelFailAfterSomeSeconds)
        .Op("WaitBeforeCutScene", &GameManager::StartWaitBeforeCutScene)
        .Op("WatchVideoAfterSomeSeconds", &GameManager::StartWatchVideoAfterSomeSeconds)
        .Op("PickUp_InteractableObjects", &GameManager::PickUp_InteractableObjects)
        .Op("Drop_InteractableObjects", &GameManager::Drop_InteractableObjects)
        .Op("PerformTask", &GameManager::PerformTask)
        .Op("PerfomDifferentTask", &GameManager::PerfomDifferentTask)
        .Op("Open_Close_Door", &GameManager::Open_Close_Door);
}

} // namespace sneak::game
