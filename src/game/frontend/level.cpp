/*
 * Opens the entries the player has reached and turns a press on one into a scene load. The first
 * frame sets time to its normal pace and runs the unlocking pass, which takes the progress mark
 * from the store. A press ends in one private method that records the chosen mission, shows the
 * loading panel and starts the routine that loads the gameplay scene.
 */
#include "game/frontend/level.hpp"

#include "game/core/AsyncSceneLoad.hpp"
#include "game/core/Keys.hpp"
#include "game/core/MissionProgress.hpp"
#include "game/core/SceneNames.hpp"
#include "game/frontend/LevelSelection.hpp"
#include "platform/log/Log.hpp"
#include "platform/scene/SceneManager.hpp"
#include "platform/store/Store.hpp"
#include "platform/time/Time.hpp"
#include "platform/ui/Button.hpp"

#include <algorithm>

namespace sneak::game {

void level::OnFirstFrame() {
    Time::SetTimeScale(1);
    Unlocker();
}

void level::Unlocker() {
    const Store* store = Service<Store>();
    const int a = store ? MissionsReached(*store) : 0;
    // A mark beyond the entries opens them all and nothing else.
    const int last = std::min(a, int(Levels.size()) - 1);
    // The mark is inclusive: 2 opens entries 0, 1 and 2. An empty Levels gives last = -1, so the
    // loop does not run.
    for (int k = 0; k <= last; ++k) {
        if (size_t(k) >= lockImage.size()) {
            Log::Error("level.Unlocker: no lockImage for entry " + std::to_string(k));
            return;
        }
        SceneObject* entry = Levels[size_t(k)].Get();
        Button* button = entry ? entry->GetComponent<Button>() : nullptr;
        Image* lock = lockImage[size_t(k)].Get();
        if (!button || !lock) {
            Log::Error("level.Unlocker: entry " + std::to_string(k) + " has no " +
                       (!button ? "button" : "lock image"));
            return;
        }
        button->SetInteractable(true);
        lock->SetEnabled(false);
        // The padlock's own button explains a locked entry; an open one has nothing to say.
        if (Button* why = lock->Object().GetComponent<Button>()) why->SetEnabled(false);
    }
}

void level::Back() {
    if (SceneManager* scenes = Service<SceneManager>()) scenes->LoadScene(Scenes::MainMenu);
}

void level::Select(int k) {
    ShowFallbackInterstitial("level.Select_Level");
    // The number goes into the store before the load starts, because the load itself is given
    // nothing but the scene name.
    if (Store* store = Service<Store>()) SetCurrentMission(*store, k);
    if (SceneObject* panel = loading.Get()) panel->SetActive(true);
    StartRoutine(LoadNewScene(std::string(Scenes::GamePlayCopy)));
}

Routine level::LoadNewScene(std::string sceneName) {
    AsyncLoadOptions options;
    options.loadingPanel = loading;
    options.preWait = 1;
    return LoadSceneAsync(*this, std::move(sceneName), options);
}

} // namespace sneak::game
