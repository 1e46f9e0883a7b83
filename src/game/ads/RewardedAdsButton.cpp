#include "game/ads/RewardedAdsButton.hpp"

#include "game/ads/FallbackAdLoad.hpp"
#include "game/ads/MonetisationScript.hpp"
#include "platform/ads/AdsNetworks.hpp"
#include "platform/log/Log.hpp"

namespace sneak::game {

void RewardedAdsButton::OnCreate() {
    StoreInstance();
    _adUnitId = AdUnitId;
}

void RewardedAdsButton::LoadAd() {
    Log::Info("Loading rewarded Ad: " + _adUnitId);
    LoadFallbackAd(this, _adUnitId);
}

void RewardedAdsButton::ShowAd() {
    Ref<RewardedAdsButton> self = this;
    ads::ShowListener listener;
    listener.onFailure = [self](const std::string& unit, ads::ShowError e, const std::string& m) {
        if (RewardedAdsButton* s = self.Get()) s->OnShowFailure(unit, std::string(ads::Name(e)), m);
    };
    listener.onComplete = [self](const std::string& unit, ads::ShowState state) {
        if (RewardedAdsButton* s = self.Get())
            s->OnShowComplete(unit, state == ads::ShowState::Completed);
    };
    if (ads::AdsSystem* system = Service<ads::AdsSystem>())
        system->Fallback().Show(_adUnitId, std::move(listener));
    adLoaded = false;
}

void RewardedAdsButton::OnAdLoaded(const std::string&) {
    Log::Info("ad Loaded");
    adLoaded = true;
}

void RewardedAdsButton::OnShowComplete(const std::string& unit, bool completed) {
    // A skipped or unknown view, or another unit's, grants nothing and loads nothing.
    if (unit != _adUnitId || !completed) return;
    if (MonetisationScript* service = MonetisationScript::instance.Get())
        service->GiveReward();
    else
        Log::Error("RewardedAdsButton: no live MonetisationScript to grant the reward");
    LoadAd();
}

void RewardedAdsButton::OnAdFailedToLoad(const std::string& unit, const std::string& error,
                                         const std::string& message) {
    Log::Info("Error loading Ad Unit " + unit + ": " + error + " - " + message);
    // The flag is static: one raised by an earlier scene's load would promise a video
    // the network no longer has, and the request would end in a silent failed show.
    if (unit == _adUnitId) adLoaded = false;
}

void RewardedAdsButton::OnShowFailure(const std::string& unit, const std::string& error,
                                      const std::string& message) {
    Log::Info("Error showing Ad Unit " + unit + ": " + error + " - " + message);
}

} // namespace sneak::game
