#pragma once

#include "game/core/Manager.hpp"
#include "platform/ads/AdsNetworks.hpp"
#include "platform/object/Component.hpp"
#include "platform/reflect/Registry.hpp"

#include <memory>
#include <string>

namespace sneak {
class SceneManager;
}

namespace sneak::game {

// The game's one ad service. It survives scene loads, keeps one primary interstitial
// and one primary rewarded ad loaded, falls back on the second network's components
// when its own are not loaded, and grants a reward in the mode that is running.
class MonetisationScript : public Component, public Manager<MonetisationScript> {
public:
    // Counters for scripts and tests: every request, and those a network served.
    int interstitialRequests = 0;
    int interstitialsShown = 0;
    int rewardedRequests = 0;

    void OnCreate() override;
    void OnFirstFrame() override;

    void Singleton();
    void ShowInterstitial();
    void showRewarded();
    // Grants the reward in the mode the active scene's build index names.
    void GiveReward();
    void RewardedVideoSuccess();
    void RewardedVideoFailure() {}

    void HandleOnAdClosed();
    void HandleRewardedAdFailedToShow() {}
    void HandleUserEarnedReward();

    bool InterstitialLoaded() const { return interstitialVanto && interstitialVanto->IsLoaded(); }
    bool RewardedLoaded() const { return rewardedVideoVanto && rewardedVideoVanto->IsLoaded(); }
    // A rewarded video would play now: the primary's or the live fallback's.
    bool RewardedVideoReady() const;

    static void Reflect(TypeBuilder<MonetisationScript>& t);

private:
    void LoadInterstitialVanto();
    void LoadRewardedVideoVanto();
    void RewardFailed();

    // From the deployment file when the component is made.
    std::string interstitialVANtoID;
    std::string rewardedVideoVANtoID;
    std::shared_ptr<ads::InterstitialAd> interstitialVanto;
    std::shared_ptr<ads::RewardedAd> rewardedVideoVanto;
};

// The gameplay mode of the active scene: its build index, or for a scene loaded from a
// file outside the scene list (a test fixture) the mode whose manager lives in it.
int ActiveAdMode(const SceneManager* scenes);

// Adds the `ads` scenario command.
void RegisterAdScenarioCommands();

} // namespace sneak::game
