/*
 * Chooses between two ad networks for each request and routes the outcome to the running game
 * mode. OnCreate reads the unit ids that OnFirstFrame needs when it initialises the primary
 * network and loads both ads. A show request tries the primary ad first, then the fallback
 * component whose static flag says it is loaded. A closed interstitial or an earned reward loads
 * the next ad, while rewards and failed requests go through TellRewardReceiver to the manager that
 * ActiveAdMode picks.
 */
#include "game/ads/MonetisationScript.hpp"

#include "game/ads/InterstitialAdExample.hpp"
#include "game/ads/RewardedAdsButton.hpp"
#include "game/ads/watchVideoManager.hpp"
#include "game/core/ComponentHelpers.hpp"
#include "game/core/SceneNames.hpp"
#include "game/gameplay/GameManager.hpp"
#include "platform/ads/AdsNetworks.hpp"
#include "platform/audio/AudioSystem.hpp"
#include "platform/log/Log.hpp"
#include "platform/scene/SceneManager.hpp"
#include "platform/time/Time.hpp"

namespace sneak::game {

// A build index of 0 or more wins even if another mode's manager is alive. Below that GameManager
// is tried first: with index -1 and only a watchVideoManager the result is kGamePlayCopyIndex, and
// with neither manager the -1 comes back and matches no mode.
int ActiveAdMode(const SceneManager* scenes) {
    const int index = scenes ? scenes->ActiveBuildIndex() : -1;
    if (index >= 0) return index;
    if (GameManager::instance) return Scenes::kGamePlayIndex;
    if (watchVideoManager::instance) return Scenes::kGamePlayCopyIndex;
    return index;
}

void MonetisationScript::OnCreate() {
    if (ads::AdsSystem* system = Service<ads::AdsSystem>()) {
        interstitialVANtoID = system->GetDeployment().interstitialUnit;
        rewardedVideoVANtoID = system->GetDeployment().rewardedUnit;
    }
}

void MonetisationScript::OnFirstFrame() {
    Singleton();
    // A copy that has just asked for its own end still loads; its ads are never shown.
    if (ads::AdsSystem* system = Service<ads::AdsSystem>()) system->Primary().Initialize([] {});
    LoadInterstitialVanto();
    LoadRewardedVideoVanto();
}

void MonetisationScript::Singleton() {
    GetWorld().MarkSurvive(&Object());
    ClaimInstance();
}

void MonetisationScript::LoadInterstitialVanto() {
    if (interstitialVanto) interstitialVanto->Destroy();
    ads::AdsSystem* system = Service<ads::AdsSystem>();
    if (!system) return;
    interstitialVanto = system->Primary().CreateInterstitial(interstitialVANtoID);
    // The callback keeps a Ref and resolves it when the ad closes, so a component that is gone by
    // then is skipped instead of being called through a dangling pointer.
    Ref<MonetisationScript> self = this;
    interstitialVanto->onClosed = [self] {
        if (MonetisationScript* s = self.Get()) s->HandleOnAdClosed();
    };
    interstitialVanto->Load(ads::AdRequest{});
}

void MonetisationScript::LoadRewardedVideoVanto() {
    // The previous ad is dropped, not destroyed.
    ads::AdsSystem* system = Service<ads::AdsSystem>();
    if (!system) return;
    rewardedVideoVanto = system->Primary().CreateRewarded(rewardedVideoVANtoID);
    Ref<MonetisationScript> self = this;
    rewardedVideoVanto->onFailedToShow = [self] {
        if (MonetisationScript* s = self.Get()) s->HandleRewardedAdFailedToShow();
    };
    rewardedVideoVanto->onUserEarnedReward = [self](const ads::Reward&) {
        if (MonetisationScript* s = self.Get()) s->HandleUserEarnedReward();
    };
    rewardedVideoVanto->Load(ads::AdRequest{});
}

void MonetisationScript::ShowInterstitial() {
    // Counted before an ad is looked for, so the gap to interstitialsShown is the number of
    // requests that reached no Show call: three requests with one served leave 3 and 1.
    ++interstitialRequests;
    if (InterstitialLoaded()) {
        ++interstitialsShown;
        interstitialVanto->Show();
    } else if (InterstitialAdExample::adLoaded) {
        if (InterstitialAdExample* fallback = InterstitialAdExample::instance.Get()) {
            ++interstitialsShown;
            fallback->ShowAd();
        } else {
            Log::Error("MonetisationScript.ShowInterstitial: the fallback interstitial is gone");
        }
    }
}

// Follows the same choice as showRewarded, so true means that method would reach one of its two
// show calls and not RewardFailed. Keep the two in step.
bool MonetisationScript::RewardedVideoReady() const {
    return RewardedLoaded() || (RewardedAdsButton::adLoaded && RewardedAdsButton::instance.Get());
}

// Unlike ShowInterstitial, a request that finds no video is answered through RewardFailed, because
// the mode's manager has a screen to change.
void MonetisationScript::showRewarded() {
    ++rewardedRequests;
    if (RewardedLoaded()) {
        rewardedVideoVanto->Show();
    } else if (RewardedAdsButton::adLoaded) {
        if (RewardedAdsButton* fallback = RewardedAdsButton::instance.Get())
            fallback->ShowAd();
        else
            RewardFailed(); // its scene is gone: no video can be shown
    } else {
        RewardFailed();
    }
}

void MonetisationScript::HandleOnAdClosed() {
    LoadInterstitialVanto();
}

void MonetisationScript::HandleUserEarnedReward() {
    RewardedVideoSuccess();
    LoadRewardedVideoVanto();
    // Comes last because in the missions it asks for a scene load; by then the clock and sound run
    // again and the next ad is already requested.
    GiveReward();
}

void MonetisationScript::RewardedVideoSuccess() {
    Time::SetTimeScale(1);
    if (AudioSystem* audio = Service<AudioSystem>()) audio->SetListenerPaused(false);
}

namespace {
// Who hears of a rewarded video's outcome: the level controller in the prank levels,
// the video manager in the missions, nobody elsewhere.
void TellRewardReceiver(const SceneManager* scenes, const char* op, void (GameManager::*onLevel)(),
                        void (watchVideoManager::*onMission)()) {
    const std::string where = std::string("MonetisationScript.") + op;
    // The mode is read when the outcome arrives, not when the video was requested, so a scene
    // change in between changes who is told.
    switch (ActiveAdMode(scenes)) {
    case Scenes::kGamePlayIndex:
        if (GameManager* gm = GameManager::instance.Get())
            (gm->*onLevel)();
        else
            Log::Error(where + ": no live GameManager");
        break;
    case Scenes::kGamePlayCopyIndex:
        if (watchVideoManager* w = watchVideoManager::instance.Get())
            (w->*onMission)();
        else
            Log::Error(where + ": no live watchVideoManager");
        break;
    default:
        break;
    }
}
} // namespace

// RewardedAdsButton calls this directly when a fallback view completes, so it cannot count on
// HandleUserEarnedReward having run first.
void MonetisationScript::GiveReward() {
    TellRewardReceiver(Service<SceneManager>(), "GiveReward",
                       &GameManager::RetryAgainAfterWatchedVideo,
                       &watchVideoManager::RetryAgainAfterWatchedVideo);
}

void MonetisationScript::RewardFailed() {
    TellRewardReceiver(Service<SceneManager>(), "RewardFailed", &GameManager::OrvidVideoFailToLoad,
                       &watchVideoManager::OrvidVideoFailToLoad);
}

void MonetisationScript::Reflect(TypeBuilder<MonetisationScript>& t) {
    t.Field("interstitialRequests", &MonetisationScript::interstitialRequests)
        .Field("interstitialsShown", &MonetisationScript::interstitialsShown)
        .Field("rewardedRequests", &MonetisationScript::rewardedRequests);
    t.Op("ShowInterstitial", &MonetisationScript::ShowInterstitial)
        .Op("showRewarded", &MonetisationScript::showRewarded)
        .Op("GiveReward", &MonetisationScript::GiveReward)
        .Op("RewardedVideoSuccess", &MonetisationScript::RewardedVideoSuccess)
        .Op("RewardedVideoFailure", &MonetisationScript::RewardedVideoFailure);
}

} // namespace sneak::game
