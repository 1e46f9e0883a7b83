/*
 * Starts the fallback ad network and answers its result. InitializeAds settles the application
 * identifier and hands over two callbacks; success leads to OnInitializationComplete, which asks
 * the interstitial and then the rewarded unit to load, and failure is only logged.
 */
#include "game/ads/AdsInitializer.hpp"

#include "game/ads/InterstitialAdExample.hpp"
#include "game/ads/RewardedAdsButton.hpp"
#include "platform/ads/AdsNetworks.hpp"
#include "platform/log/Log.hpp"

namespace sneak::game {

void AdsInitializer::InitializeAds() {
    ads::AdsSystem* system = Service<ads::AdsSystem>();
    if (!system) return;
    _gameId = GameId.empty() ? system->GetDeployment().fallbackAppId : GameId;
    // The callbacks hold a Ref instead of `this`, as the answer may come after the component is
    // gone; Get() then gives null and nothing runs.
    Ref<AdsInitializer> self = this;
    ads::InitListener listener;
    listener.onComplete = [self] {
        if (AdsInitializer* s = self.Get()) s->OnInitializationComplete();
    };
    listener.onFailed = [self](ads::InitError error, const std::string& message) {
        if (AdsInitializer* s = self.Get())
            s->OnInitializationFailed(std::string(ads::Name(error)), message);
    };
    system->Fallback().Initialize(_gameId, _testMode, std::move(listener));
}

void AdsInitializer::OnInitializationComplete() {
    Log::Info("Orvid Ads initialization complete.");
    InterstitialAdExample* interstitial = InterstitialAdExample::instance.Get();
    if (!interstitial) {
        Log::Error("AdsInitializer: no InterstitialAdExample in the scene; nothing loaded");
        // Leaving here skips the rewarded video too, even if its button exists.
        return;
    }
    interstitial->LoadAd();
    if (RewardedAdsButton* rewarded = RewardedAdsButton::instance.Get())
        rewarded->LoadAd();
    else
        Log::Info("this Reference is NULL");
}

void AdsInitializer::OnInitializationFailed(const std::string& error, const std::string& message) {
    Log::Info("Orvid Ads Initialization Failed: " + error + " - " + message);
}

} // namespace sneak::game
