#pragma once

#include "platform/object/Component.hpp"
#include "platform/reflect/Registry.hpp"

#include <string>

namespace sneak::game {

// Initialises the second ads network when it is made, then loads the fallback
// interstitial and rewarded video of its scene.
class AdsInitializer : public Component {
public:
    // Empty: the application identifier of the deployment file.
    std::string GameId;
    bool _testMode = true;
    std::string _gameId;

    void OnCreate() override { InitializeAds(); }
    void InitializeAds();
    void OnInitializationComplete();
    void OnInitializationFailed(const std::string& error, const std::string& message);

    static void Reflect(TypeBuilder<AdsInitializer>& t) {
        t.Field("GameId", &AdsInitializer::GameId)
            .Field("_testMode", &AdsInitializer::_testMode)
            .Field("_gameId", &AdsInitializer::_gameId);
        t.Op("InitializeAds", &AdsInitializer::InitializeAds);
    }
};

} // namespace sneak::game
