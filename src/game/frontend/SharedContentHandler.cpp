/*
 * Serves as the menu's shared hub: other components reach it through its static instance for panel
 * switches, the click sound and the way into gameplay. Creation may erase the store; the first
 * frame then claims the instance, restores the time scale and fills the cash label. Going to
 * gameplay swaps the panels before the load routine starts. Both reward entries meet in
 * GrantRewardedCash, which keeps store and label in step.
 */
#include "game/frontend/SharedContentHandler.hpp"

#include "game/core/AsyncSceneLoad.hpp"
#include "game/core/ComponentHelpers.hpp"
#include "game/core/Keys.hpp"
#include "game/core/SceneNames.hpp"
#include "platform/application/Application.hpp"
#include "platform/input/Input.hpp"
#include "platform/log/Log.hpp"
#include "platform/store/Store.hpp"
#include "platform/time/Time.hpp"

namespace sneak::game {

namespace {
// A panel left unset is logged by its field name and skipped, so the rest of the switch still
// runs.
void SetActive(const Ref<SceneObject>& object, bool active, const char* field) {
    if (SceneObject* o = object.Get())
        o->SetActive(active);
    else
        Log::Error(std::string("SharedContentHandler: ") + field + " is not set");
}
} // namespace

// Runs at creation so that this object's first frame already reads the emptied store for the cash
// label.
void SharedContentHandler::OnCreate() {
    if (!deletePlayerPrefs) return;
    if (Store* store = Service<Store>()) store->DeleteAll();
}

void SharedContentHandler::OnFirstFrame() {
    ClaimInstance();
    // The time scale is global and may still hold another value on arrival; LockedNotice's timed
    // hide counts on 1 here.
    Time::SetTimeScale(1);
    if (Text* label = playerCash.Get())
        if (const Store* store = Service<Store>())
            label->SetText(std::to_string(store->GetInt(Keys::PlayerCash)));
}

// Repeated each frame, so a cursor lock set elsewhere is undone by the next frame.
void SharedContentHandler::OnFrame() {
    if (Input* input = Service<Input>()) input->SetCursorLock(CursorLockMode::None);
}

void SharedContentHandler::PlayClick() {
    if (AudioSource* source = buttonAudioSource.Get()) source->Play();
}

void SharedContentHandler::Go_To_LevelSelection_From_MainMenu() {
    SetActive(mainMenu_Panel, false, "mainMenu_Panel");
    SetActive(levelSelection_Panel, true, "levelSelection_Panel");
    PlayClick();
}

void SharedContentHandler::Go_To_MainMenu_From_LevelSelection() {
    SetActive(mainMenu_Panel, true, "mainMenu_Panel");
    SetActive(levelSelection_Panel, false, "levelSelection_Panel");
    PlayClick();
}

// Shows the loading panel itself, which is why Wait passes empty options to the load routine.
void SharedContentHandler::Go_To_GamePlay_From_LevelSelection() {
    SetActive(levelSelection_Panel, false, "levelSelection_Panel");
    SetActive(loadingPanel, true, "loadingPanel");
    PlayClick();
    StartRoutine(Wait());
}

Routine SharedContentHandler::Wait() {
    return LoadSceneAsync(*this, std::string(Scenes::GamePlay), {});
}

// On Android this returns without granting anything; on other platforms the cash is added at once,
// with no video shown here.
void SharedContentHandler::Rewarded_Video_Show() {
    const Application* app = Service<Application>();
    if (!app || app->Platform() == PlatformKind::Android) return;
    GrantRewardedCash();
}

void SharedContentHandler::RewardedVideoCash() {
    GrantRewardedCash();
}

// Adds to the stored balance, not to the label's text: 150 in the store and a reward of 50 give
// 200. The reward is 0 until the scene sets it, and without a store neither balance nor label
// changes.
void SharedContentHandler::GrantRewardedCash() {
    Store* store = Service<Store>();
    if (!store) return;
    store->SetInt(Keys::PlayerCash, store->GetInt(Keys::PlayerCash) + rewarded_Video_Cash);
    // Read back, so the label shows what the store holds.
    if (Text* label = playerCash.Get())
        label->SetText(std::to_string(store->GetInt(Keys::PlayerCash)));
}

// The names are plain strings, so renaming a member leaves its registered name as it was.
void SharedContentHandler::Reflect(TypeBuilder<SharedContentHandler>& t) {
    t.Field("mainMenu_Panel", &SharedContentHandler::mainMenu_Panel)
        .Field("levelSelection_Panel", &SharedContentHandler::levelSelection_Panel)
        .Field("loadingPanel", &SharedContentHandler::loadingPanel)
        .Field("rewarded_Video_Cash", &SharedContentHandler::rewarded_Video_Cash)
        .Field("playerCash", &SharedContentHandler::playerCash)
        .Field("buttonAudioSource", &SharedContentHandler::buttonAudioSource)
        .Field("moreGamesLink", &SharedContentHandler::moreGamesLink)
        .Field("deletePlayerPrefs", &SharedContentHandler::deletePlayerPrefs);
    t.Op("Go_To_LevelSelection_From_MainMenu",
         &SharedContentHandler::Go_To_LevelSelection_From_MainMenu)
        .Op("Go_To_MainMenu_From_LevelSelection",
            &SharedContentHandler::Go_To_MainMenu_From_LevelSelection)
        .Op("Go_To_GamePlay_From_LevelSelection",
            &SharedContentHandler::Go_To_GamePlay_From_LevelSelection)
        .Op("Rewarded_Video_Show", &SharedContentHandler::Rewarded_Video_Show)
        .Op("RewardedVideoCash", &SharedContentHandler::RewardedVideoCash)
        .Op("PlayClick", &SharedContentHandler::PlayClick);
}

} // namespace sneak::game
