/*
 * Handles the video offer in the missions: check0 asks the ad service for a rewarded video and
 * cancel for an interstitial. The service answers through RetryAgainAfterWatchedVideo, which
 * reloads the scene and stores 1 under Keys::Pos, or through OrvidVideoFailToLoad, which shows a
 * notice and then the failed panel.
 */
#include "game/ads/watchVideoManager.hpp"

#include "game/ads/MonetisationScript.hpp"
#include "game/core/ComponentHelpers.hpp"
#include "game/core/Keys.hpp"
#include "game/core/SceneNames.hpp"
#include "game/sequences/UIManager1.hpp"
#include "platform/log/Log.hpp"
#include "platform/store/Store.hpp"

namespace sneak::game {

namespace {
MonetisationScript* AdService(const char* operation) {
    MonetisationScript* s = MonetisationScript::instance.Get();
    if (!s)
        Log::Error(std::string("watchVideoManager.") + operation + ": no live MonetisationScript");
    return s;
}
} // namespace

void watchVideoManager::OnCreate() {
    ClaimInstance();
}

void watchVideoManager::OnFirstFrame() {
    Store* store = Service<Store>();
    if (!store) return;
    Log::Info(std::to_string(store->GetInt(Keys::Pos)));
    // Cleared once the scene is running, so a stored 1 serves a single start; whatever needs the
    // position must have read it before this.
    store->SetInt(Keys::Pos, 0);
}

void watchVideoManager::check0() {
    if (MonetisationScript* s = AdService("check0")) s->showRewarded();
}

void watchVideoManager::cancel() {
    if (MonetisationScript* s = AdService("cancel")) s->ShowInterstitial();
}

void watchVideoManager::OrvidVideoFailToLoad() {
    SceneObject* notice = noAdAvialbel.Get();
    if (!notice) {
        Log::Error("watchVideoManager.OrvidVideoFailToLoad: noAdAvialbel is not set");
        return;
    }
    // The notice replaces the failed screen it answers instead of lying over it.
    if (UIManager1* screens = UIManager1::Instance(GetWorld()))
        if (SceneObject* panel = screens->MissionFailedPanel.Get()) panel->SetActive(false);
    notice->SetActive(true);
    // The method is named by text, so renaming failed means changing this string and its entry in
    // Reflect too.
    Invoke("failed", 1.0f);
}

void watchVideoManager::failed() {
    SceneObject* notice = noAdAvialbel.Get();
    SceneObject* panel = failedPanel.Get();
    if (!notice || !panel) {
        Log::Error("watchVideoManager.failed: noAdAvialbel or failedPanel is not set");
        return;
    }
    notice->SetActive(false);
    panel->SetActive(true);
}

void watchVideoManager::RetryAgainAfterWatchedVideo() {
    UIManager1* screens = UIManager1::Instance(GetWorld());
    if (!screens) {
        Log::Error("watchVideoManager.RetryAgainAfterWatchedVideo: no UIManager1 to reload "
                   "the scene; no retry");
        // Leaving here also keeps the stored position unchanged, so no reward position is handed
        // over without a reload.
        return;
    }
    screens->LoadScene(std::string(Scenes::GamePlayCopy));
    // Written before the new scene exists, so its activity starts at the reward position.
    if (Store* store = Service<Store>()) store->SetInt(Keys::Pos, 1);
}

} // namespace sneak::game
