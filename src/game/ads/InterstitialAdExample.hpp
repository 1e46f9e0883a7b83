/*
 * Declares the stand-by interstitial that the ad service turns to when its own is not loaded. The
 * service reads the static adLoaded first, then calls ShowAd on the live instance.
 */
#pragma once

#include "game/core/Manager.hpp"
#include "platform/object/Component.hpp"
#include "platform/reflect/Registry.hpp"

#include <string>

namespace sneak::game {

// Keeps one interstitial of the second network loaded and shows it.
class InterstitialAdExample : public Component, public Manager<InterstitialAdExample> {
public:
    std::string AdUnitId = "Interstitial_Android";
    std::string _adUnitId;
    // Shared by the class, not held per instance, so it can still be true after the component is
    // gone; a caller must check instance as well.
    static inline bool adLoaded = false;
    void OnCreate() override;
    void LoadAd();
    void ShowAd();

    void OnAdLoaded(const std::string& unit);
    void OnAdFailedToLoad(const std::string& unit, const std::string& error,
                          const std::string& message);
    void OnShowFailure(const std::string& unit, const std::string& error,
                       const std::string& message);

    static void Reflect(TypeBuilder<InterstitialAdExample>& t) {
        t.Field("AdUnitId", &InterstitialAdExample::AdUnitId)
            .Field("_adUnitId", &InterstitialAdExample::_adUnitId);
        t.Op("LoadAd", &InterstitialAdExample::LoadAd).Op("ShowAd", &InterstitialAdExample::ShowAd);
    }
};

} // namespace sneak::game
