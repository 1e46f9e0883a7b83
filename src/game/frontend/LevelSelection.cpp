/*
 * Turns the stored unlock count into open and locked level buttons, and a press on one into a
 * scene load. The first frame seeds the store if needed, locks the whole list and then opens its
 * leading part. A choice shows the interstitial, stores the level number and calls
 * SharedContentHandler, which starts the load. The hub call carries no level number, so the store
 * has to be written first.
 */
#include "game/frontend/LevelSelection.hpp"

#include "game/ads/InterstitialAdExample.hpp"
#include "game/core/ComponentHelpers.hpp"
#include "game/core/Keys.hpp"
#include "game/frontend/SharedContentHandler.hpp"
#include "platform/log/Log.hpp"
#include "platform/object/SceneObject.hpp"
#include "platform/store/Store.hpp"

#include <algorithm>

namespace sneak::game {

void ShowFallbackInterstitial(const char* caller) {
    // Its ready flag is not consulted: an empty network answers with its show failure.
    if (InterstitialAdExample* ad = InterstitialAdExample::instance.Get())
        ad->ShowAd();
    else
        Log::Error(std::string(caller) + ": no live InterstitialAdExample; no interstitial");
}

void LevelSelection::OnFirstFrame() {
    ClaimInstance();
    Initialization();
}

void LevelSelection::Initialization() {
    Store* store = Service<Store>();
    if (!store) return;
    // Once stays 1 after the first run, so later visits keep the unlocked count instead of putting
    // it back to 1. Erasing the store brings the seeding back.
    if (store->GetInt(Keys::Once) == 0) {
        store->SetInt(Keys::TotalUnlockedLevels, 1);
        store->SetInt(Keys::Once, 1);
    }
    auto lockOf = [](Button& b) { return b.Object().ChildCount() ? b.Object().Child(0) : nullptr; };
    // Locks all buttons first; the second loop only opens, so a button past the count stays locked
    // whatever state the scene gave it.
    for (const Ref<Button>& ref : levels_BTN) {
        Button* b = ref.Get();
        if (!b) continue;
        b->SetEnabled(false);
        if (SceneObject* lock = lockOf(*b)) lock->SetActive(true);
    }
    const int n = store->GetInt(Keys::TotalUnlockedLevels);
    Log::Info("TotalUnlockedLevels: " + std::to_string(n));
    // Keeps the index within the list: with 5 buttons a stored 8 opens 5, and a stored -1 opens
    // none.
    const int open = std::clamp(n, 0, int(levels_BTN.size()));
    for (int i = 0; i < open; ++i) {
        Button* b = levels_BTN[size_t(i)].Get();
        if (!b) continue;
        b->SetEnabled(true);
        if (SceneObject* lock = lockOf(*b)) lock->SetActive(false);
    }
}

void LevelSelection::Level_Selected(int levelNum) {
    // Checked before anything else, so a bad number shows no ad and leaves the stored selection as
    // it was.
    if (levelNum < 0 || levelNum >= kPrankLevelCount) {
        Log::Error("LevelSelection.Level_Selected: level " + std::to_string(levelNum) +
                   " is outside 0.." + std::to_string(kPrankLevelCount - 1));
        return;
    }
    ShowFallbackInterstitial("LevelSelection.Level_Selected");
    if (Store* store = Service<Store>()) store->SetInt(Keys::SelectedLevelNumber, levelNum);
    if (SharedContentHandler* hub = SharedContentHandler::instance.Get())
        hub->Go_To_GamePlay_From_LevelSelection();
    else
        Log::Error("LevelSelection.Level_Selected: no live SharedContentHandler");
}

void LevelSelection::Back() {
    if (SharedContentHandler* hub = SharedContentHandler::instance.Get())
        hub->Go_To_MainMenu_From_LevelSelection();
    else
        Log::Error("LevelSelection.Back: no live SharedContentHandler");
}

} // namespace sneak::game
