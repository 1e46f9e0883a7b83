/*
 * Lets the player pick a zombie level, with IsOpen as the single rule behind both the buttons'
 * look and the choice itself. Open refreshes the list and swaps the menu panel for the picker;
 * Close swaps them back. Choose stores the level before starting the load of the zombie scene.
 */
#include "game/frontend/ZombieLevelPicker.hpp"

#include "game/core/AsyncSceneLoad.hpp"
#include "game/core/Keys.hpp"
#include "game/core/SceneNames.hpp"
#include "game/frontend/SharedContentHandler.hpp"
#include "platform/log/Log.hpp"
#include "platform/store/Store.hpp"

namespace sneak::game {

// The range test comes first, so with 3 buttons index 3 is closed whatever the store holds. Index
// 0 opens even without a store; index 2 needs the value under Keys::Level(2) to be exactly 1.
bool ZombieLevelPicker::IsOpen(int levelIndex) const {
    if (levelIndex < 0 || size_t(levelIndex) >= levels_BTN.size()) return false;
    if (levelIndex == 0) return true;
    const Store* store = Service<Store>();
    return store && store->GetInt(Keys::Level(levelIndex)) == 1;
}

void ZombieLevelPicker::Refresh() {
    for (size_t i = 0; i < levels_BTN.size(); ++i)
        if (Button* b = levels_BTN[i].Get()) {
            const bool open = IsOpen(int(i));
            b->SetInteractable(open);
            // The padlock (a child named "Lock") shows, and explains, a locked night.
            for (size_t c = 0; c < b->Object().ChildCount(); ++c)
                if (SceneObject* lock = b->Object().Child(c); lock->Name() == "Lock")
                    lock->SetActive(!open);
        }
}

void ZombieLevelPicker::Open() {
    // Refreshed before the panel appears, so a level won since the last visit shows as open at
    // once.
    Refresh();
    if (SceneObject* p = mainMenu_Panel.Get()) p->SetActive(false);
    if (SceneObject* p = picker_Panel.Get()) p->SetActive(true);
    if (SharedContentHandler* hub = SharedContentHandler::instance.Get()) hub->PlayClick();
}

void ZombieLevelPicker::Close() {
    if (SceneObject* p = picker_Panel.Get()) p->SetActive(false);
    if (SceneObject* p = mainMenu_Panel.Get()) p->SetActive(true);
    if (SharedContentHandler* hub = SharedContentHandler::instance.Get()) hub->PlayClick();
}

void ZombieLevelPicker::Choose(int levelIndex) {
    // Asks the store again instead of trusting the button's state, since Choose is a registered
    // operation that takes whatever index it is given.
    if (!IsOpen(levelIndex)) {
        Log::Error("ZombieLevelPicker.Choose: zombie level " + std::to_string(levelIndex) +
                   " is not open");
        return;
    }
    if (Store* store = Service<Store>()) store->SetInt(Keys::CurrentLevel, levelIndex);
    if (SceneObject* p = picker_Panel.Get()) p->SetActive(false);
    AsyncLoadOptions options;
    options.loadingPanel = loadingPanel;
    StartRoutine(LoadSceneAsync(*this, std::string(Scenes::Zombie), options));
}

} // namespace sneak::game
