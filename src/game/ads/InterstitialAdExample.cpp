/*
 * Loads and shows the fallback interstitial, keeping `adLoaded` in step. A show clears the flag
 * and requests the next ad at once; OnAdLoaded sets it again when that load succeeds.
 */
#include "game/ads/InterstitialAdExample.hpp"

#include "game/ads/FallbackAdLoad.hpp"
#include "platform/ads/AdsNetworks.hpp"
#include "platform/log/Log.hpp"

namespace sneak::game {

void InterstitialAdExample::OnCreate() {
    StoreInstance();
    // The other methods read this copy, so a later change to AdUnitId has no effect on them.
    _adUnitId = AdUnitId;
}

void InterstitialAdExample::LoadAd() {
    Log::Info("Loading Ad: " + _adUnitId);
    LoadFallbackAd(this, _adUnitId);
}

void InterstitialAdExample::ShowAd() {
    Log::Info("Showing Ad: " + _adUnitId);
    Ref<InterstitialAdExample> self = this;
    ads::ShowListener listener;
    listener.onFailure = [self](const std::string& unit, ads::ShowError e, const std::string& m) {
        if (InterstitialAdExample* s = self.Get())
            s->OnShowFailure(unit, std::string(ads::Name(e)), m);
    };
    if (ads::AdsSystem* system = Service<ads::AdsSystem>())
        system->Fallback().Show(_adUnitId, std::move(listener));
    // Cleared before the new load, so that a load answering at once is not overwritten.
    adLoaded = false;
    LoadAd();
}

void InterstitialAdExample::OnAdLoaded(const std::string&) {
    adLoaded = true;
}

void InterstitialAdExample::OnAdFailedToLoad(const std::string& unit, const std::string& error,
                                             const std::string& message) {
    // The flag is left as it was and no retry is made; the next LoadAd call has to come from
    // elsewhere.
    Log::Info("Error loading Ad Unit: " + unit + " - " + error + " - " + message);
}

void InterstitialAdExample::OnShowFailure(const std::string& unit, const std::string& error,
                                          const std::string& message) {
    Log::Info("Error showing Ad Unit " + unit + ": " + error + " - " + message);
}

} // namespace sneak::game
