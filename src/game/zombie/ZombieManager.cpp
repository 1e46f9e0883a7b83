/*
 * Runs one attempt at a zombie level by showing and hiding scene objects from a few routines.
 * OnCreate reads the level number from the store, places the player and starts Time_CO, which
 * idles while TimeRunning is false and hands over to GameLose_CO at zero. The win and lose
 * routines both clear TimeRunning on the registered instance. Which screen is open is read back
 * from the objects' own active state. Leaving goes through StartLoading, which puts back the time
 * scale that the pause and the win set to 0.
 */
#include "game/zombie/ZombieManager.hpp"

#include "game/core/AsyncSceneLoad.hpp"
#include "game/core/Keys.hpp"
#include "game/core/SceneNames.hpp"
#include "platform/log/Log.hpp"
#include "platform/scene/SceneManager.hpp"
#include "platform/store/Store.hpp"
#include "platform/time/Time.hpp"

namespace sneak::game {

namespace {
void Show(const Ref<SceneObject>& object, bool active) {
    if (SceneObject* o = object.Get()) o->SetActive(active);
}
bool IsShown(const Ref<SceneObject>& object) {
    SceneObject* o = object.Get();
    return o && o->ActiveSelf();
}
} // namespace

void ZombieManager::OnCreate() {
    Show(Env, true);
    StoreInstance();
    if (Store* store = Service<Store>()) CurrentLevel = store->GetInt(Keys::CurrentLevel);

    SceneObject* levels = Levels.Get();
    SceneObject* spawns = PlayerSpawnPositions.Get();
    SceneObject* player = Player.Get();
    // A negative level wraps to a huge index here, which does no harm because the test below
    // rejects CurrentLevel < 0 before it looks at the index.
    const auto index = size_t(CurrentLevel);
    if (CurrentLevel < 0 || !levels || !spawns || !player || index >= levels->ChildCount() ||
        index >= spawns->ChildCount()) {
        Log::Error("ZombieManager: no level " + std::to_string(CurrentLevel) +
                   " (its content under Levels and spawn point under PlayerSpawnPositions)");
        // Returning here means that Time_CO never starts, so a level that could not be set up
        // cannot run out of time.
        return;
    }
    // This switches on the chosen child and leaves its siblings as they are, so the scene has to
    // keep the other levels inactive.
    levels->Child(index)->SetActive(true);
    SceneObject* spawn = spawns->Child(index);
    // The player is moved while the set-up is still going on and activated last, so that it
    // becomes active already standing at the spawn point.
    player->SetPosition(spawn->Position());
    player->SetRotation(spawn->Rotation());
    player->SetActive(true);
    if (Text* t = LevelObjectiveText.Get())
        t->SetText(index < LevelObjectives.size() ? LevelObjectives[index] : std::string());
    if (Text* t = LongObjectiveText.Get())
        t->SetText(index < LongObjectiveArray.size() ? LongObjectiveArray[index] : std::string());

    // The countdown runs from the set-up, on the level's own limit when it has one.
    if (index < LevelTimings.size()) TotalTime = LevelTimings[index];
    StartRoutine(Time_CO());
}

// With TotalTime 3 and the clock running, the text reads 3, 2 and 1 for one wait each, then "0" as
// the lose routine starts.
Routine ZombieManager::Time_CO() {
    for (;;) {
        if (Text* t = TimeText.Get()) t->SetText(std::to_string(TotalTime));
        co_await Seconds(1);
        // The flag is read after the wait, so a pause that begins and ends within a single wait
        // costs no time, while one still open at its end leaves TotalTime as it was.
        if (!TimeRunning) continue;
        --TotalTime;
        if (TotalTime <= 0) {
            TotalTime = 0;
            if (Text* t = TimeText.Get()) t->SetText("0");
            // Out of time: the lose screen once, and the countdown is over.
            StartRoutine(GameLose_CO(true));
            co_return;
        }
    }
}

void ZombieManager::levelcomplete() {
    StartRoutine(levelcomplete_CO());
}

Routine ZombieManager::levelcomplete_CO() {
    co_await Seconds(0.2f);
    if (ZombieManager* live = instance.Get()) live->TimeRunning = false;
    // As on the lose screen, the pause goes: Esc or its button would open the pause
    // dialog over the win screen.
    Show(FPS_Controls, false);
    Show(Pausebtn, false);
    Show(Env, false);
    Show(Player, false);
    Time::SetTimeScale(0);
    Show(YouWin, true);
    // Finishing level 2 writes 1 under Keys::Level(3), the key of the level after it; CurrentLevel
    // itself is not changed in the store.
    if (Store* store = Service<Store>()) store->SetInt(Keys::Level(CurrentLevel + 1), 1);
}

void ZombieManager::GameLose() {
    StartRoutine(GameLose_CO(false));
}

// Both causes of a loss end here. gameLose is set only after the 1.5 second wait, so a second call
// during the wait gets past the first test; losing_ then keeps it from overwriting timeOver_, and
// it merely repeats the same Show calls.
Routine ZombieManager::GameLose_CO(bool timeOver) {
    if (gameLose) co_return;
    if (!losing_) {
        losing_ = true;
        timeOver_ = timeOver;
    }
    Show(LoseCam, true);
    Show(LoseSound, true);
    if (ZombieManager* live = instance.Get()) live->TimeRunning = false;
    Show(FPS_Controls, false);
    Show(Pausebtn, false);
    Show(TimeImage, false);
    Show(timemY, false);
    co_await Seconds(1.5f);
    Show(Env, false);
    Show(Player, false);
    gameLose = true;
    // The two messages get opposite values, so exactly one wording goes with the lose screen.
    Show(CaughtMessage, !timeOver_);
    Show(TimeOverMessage, timeOver_);
    Show(YouLose, true);
}

void ZombieManager::PauseButton() {
    if (IsShown(PauseMenu)) return;
    Time::SetTimeScale(0);
    Show(FPS_Controls, false);
    Show(PauseMenu, true);
    TimeRunning = false;
}

void ZombieManager::Resume() {
    // Without this test a stray call would set the time scale to 1 and restart the countdown
    // although no pause was open.
    if (!IsShown(PauseMenu)) return;
    TimeRunning = true;
    Time::SetTimeScale(1);
    Show(FPS_Controls, true);
    Show(PauseMenu, false);
}

void ZombieManager::StartLoading(std::string levelName) {
    // The pause and the win screen leave the scale at 0, so it is restored before the loading
    // routine starts.
    Time::SetTimeScale(1);
    StartRoutine(Loading(std::move(levelName)));
}

void ZombieManager::Restart() {
    if (SceneManager* scenes = Service<SceneManager>()) StartLoading(scenes->ActiveName());
}

void ZombieManager::Next() {
    StartLoading(std::string(Scenes::LevelSelection));
}

void ZombieManager::Menu() {
    // A second call would find the covered screen already hidden, overwrite coveredByExit_ with an
    // empty reference, and leave No with nothing to bring back.
    if (IsShown(ExitDialog)) return;
    // The question replaces the screen it was asked from (an end screen or the pause
    // dialog); No brings that screen back.
    coveredByExit_ = IsShown(YouLose)     ? YouLose
                     : IsShown(YouWin)    ? YouWin
                     : IsShown(PauseMenu) ? PauseMenu
                                          : Ref<SceneObject>();
    Show(coveredByExit_, false);
    Show(ExitDialog, true);
}

void ZombieManager::YesExitToMenu() {
    StartLoading(std::string(Scenes::MainMenu));
}

void ZombieManager::NoToMenu() {
    if (!IsShown(ExitDialog)) return;
    Show(ExitDialog, false);
    Show(coveredByExit_, true);
    coveredByExit_ = nullptr;
}

// Not a coroutine itself: it fills in the options and returns the routine made by LoadSceneAsync
// for StartRoutine to run.
Routine ZombieManager::Loading(std::string levelName) {
    AsyncLoadOptions options;
    options.loadingPanel = loading;
    options.preWait = 1.5f;
    options.progressLabel = LoadingText;
    return LoadSceneAsync(*this, std::move(levelName), options);
}

void ZombieManager::Reflect(TypeBuilder<ZombieManager>& t) {
    // The registry is given these strings, so renaming a member in C++ leaves its registered name
    // unchanged.
    t.Field("Env", &ZombieManager::Env)
        .Field("Player", &ZombieManager::Player)
        .Field("PauseMenu", &ZombieManager::PauseMenu)
        .Field("YouWin", &ZombieManager::YouWin)
        .Field("YouLose", &ZombieManager::YouLose)
        .Field("ExitDialog", &ZombieManager::ExitDialog)
        .Field("FPS_Controls", &ZombieManager::FPS_Controls)
        .Field("Pausebtn", &ZombieManager::Pausebtn)
        .Field("TimeImage", &ZombieManager::TimeImage)
        .Field("loading", &ZombieManager::loading)
        .Field("LoadingText", &ZombieManager::LoadingText)
        .Field("Levels", &ZombieManager::Levels)
        .Field("CurrentLevel", &ZombieManager::CurrentLevel)
        .Field("PlayerSpawnPositions", &ZombieManager::PlayerSpawnPositions)
        .Field("LevelTimings", &ZombieManager::LevelTimings)
        .Field("TotalTime", &ZombieManager::TotalTime)
        .Field("TimeRunning", &ZombieManager::TimeRunning)
        .Field("TimeText", &ZombieManager::TimeText)
        .Field("LevelObjectives", &ZombieManager::LevelObjectives)
        .Field("LevelObjectiveText", &ZombieManager::LevelObjectiveText)
        .Field("LongObjectiveText", &ZombieManager::LongObjectiveText)
        .Field("LongObjectiveArray", &ZombieManager::LongObjectiveArray)
        .Field("LoseSound", &ZombieManager::LoseSound)
        .Field("LoseCam", &ZombieManager::LoseCam)
        .Field("timemY", &ZombieManager::timemY)
        .Field("CaughtMessage", &ZombieManager::CaughtMessage)
        .Field("TimeOverMessage", &ZombieManager::TimeOverMessage);
    t.Op("levelcomplete", &ZombieManager::levelcomplete)
        .Op("GameLose", &ZombieManager::GameLose)
        .Op("PauseButton", &ZombieManager::PauseButton)
        .Op("Resume", &ZombieManager::Resume)
        .Op("Restart", &ZombieManager::Restart)
        .Op("Next", &ZombieManager::Next)
        .Op("Menu", &ZombieManager::Menu)
        .Op("YesExitToMenu", &ZombieManager::YesExitToMenu)
        .Op("NoToMenu", &ZombieManager::NoToMenu)
        .Op("BtnSFX", &ZombieManager::BtnSFX)
        .Op("StartTime", &ZombieManager::StartTime);
}

} // namespace sneak::game
