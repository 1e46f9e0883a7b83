#pragma once

#include "game/core/Manager.hpp"
#include "platform/object/Component.hpp"
#include "platform/reflect/Registry.hpp"

#include <string>

namespace sneak::game {

// Keeps one rewarded video of the second network loaded, shows it and grants the
// reward through the ad service when a view is completed.
class RewardedAdsButton : public Component, public Manager<RewardedAdsButton> {
public:
    std::string AdUnitId = "Rewarded_Android";
    std::string _adUnitId;
    static inline bool adLoaded = false;

    void OnCreate() override;
    void LoadAd();
    void ShowAd();

    void OnAdLoaded(const std::string& unit);
    void OnShowComplete(const std::string& unit, bool completed);
    void OnAdFailedToLoad(const std::string& unit, const std::string& error,
                          const std::string& message);
    void OnShowFailure(const std::string& unit, const std::string& error,
                       const std::string& message);

    static void Reflect(TypeBuilder<RewardedAdsButton>& t) {
        t.Field("AdUnitId", &RewardedAdsButton::AdUnitId)
            .Field("_adUnitId", &RewardedAdsButton::_adUnitId);
        t.Op("LoadAd", &RewardedAdsButton::LoadAd).Op("ShowAd", &RewardedAdsButton::ShowAd);
    }
};

} // namespace sneak::game
