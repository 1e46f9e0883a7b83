#include "game/GameTypes.hpp"
#include "game/ads/AdsInitializer.hpp"
#include "game/ads/InterstitialAdExample.hpp"
#include "game/ads/MonetisationScript.hpp"
#include "game/ads/RewardedAdsButton.hpp"
#include "platform/time/Scheduler.hpp"
#include "support/TestEngine.hpp"

#include <gtest/gtest.h>

namespace sneak::test {
namespace {

using game::InterstitialAdExample;
using game::RewardedAdsButton;

// The ad components reach the networks through the world's services: in a world
// without them (no engine) they say so and do nothing, instead of crashing.
TEST(FallbackAdsTest, AdComponentsInAWorldWithoutTheAdsServiceSaySo) {
    game::RegisterAll();
    Log::SetConsole(false);
    Log::ClearCaptured();
    Clock clock;
    Scheduler scheduler{clock};
    World world{scheduler, clock};
    SceneObject* o = world.CreateObject("Ads");
    o->AddComponent<game::AdsInitializer>();
    o->AddComponent<InterstitialAdExample>()->ShowAd();
    o->AddComponent<RewardedAdsButton>()->ShowAd();
    o->AddComponent<game::MonetisationScript>();
    for (const char* type :
         {"AdsInitializer", "InterstitialAdExample", "RewardedAdsButton", "MonetisationScript"})
        EXPECT_TRUE(Log::Contains(LogLevel::Error,
                                  std::string(type) +
                                      " on \"Ads\" needs the ads service, which this world "
                                      "runs without"))
            << type;
    o->SetActive(false);
}

// Without a rewarded component the initialisation still loads the interstitial and
// says so; the rewarded flag is never raised.
TEST(FallbackAdsTest, InitialisationWithoutRewardedComponent) {
    TestEngine engine;
    RewardedAdsButton::adLoaded = false;
    InterstitialAdExample::adLoaded = false;
    Log::ClearCaptured();
    ASSERT_TRUE(engine
                    .LoadText(R"({ "objects": [ { "name": "Ads", "components": [
        { "type": "AdsInitializer" }, { "type": "InterstitialAdExample" } ] } ] })")
                    .empty());
    engine.Frames(2);
    EXPECT_TRUE(Log::Contains(LogLevel::Info, "Orvid Ads initialization complete."));
    EXPECT_TRUE(Log::Contains(LogLevel::Info, "this Reference is NULL"));
    EXPECT_TRUE(InterstitialAdExample::adLoaded);
    EXPECT_FALSE(RewardedAdsButton::adLoaded);
}

// A bad application identifier fails the initialisation with its reason, and nothing
// is loaded.
TEST(FallbackAdsTest, BadApplicationIdentifier) {
    TestEngine engine;
    InterstitialAdExample::adLoaded = false;
    Log::ClearCaptured();
    ASSERT_TRUE(engine
                    .LoadText(R"({ "objects": [ { "name": "Ads", "components": [
        { "type": "AdsInitializer", "GameId": "no/such id" }, { "type": "InterstitialAdExample" },
        { "type": "RewardedAdsButton" } ] } ] })")
                    .empty());
    engine.Frames(2);
    EXPECT_TRUE(Log::Contains(LogLevel::Info, "Orvid Ads Initialization Failed: INVALID_ARGUMENT - "
                                              "invalid application identifier \"no/such id\""));
    EXPECT_FALSE(InterstitialAdExample::adLoaded);
}

// Only a completed view of its own unit grants the reward and loads again.
TEST(FallbackAdsTest, RewardOnlyForOwnCompletedView) {
    TestEngine engine;
    ASSERT_TRUE(engine
                    .LoadText(R"({ "objects": [
        { "name": "MonetisationScript", "components": [ { "type": "MonetisationScript" } ] },
        { "name": "Ads", "components": [ { "type": "AdsInitializer" },
          { "type": "InterstitialAdExample" }, { "type": "RewardedAdsButton" } ] } ] })")
                    .empty());
    engine.Frames(2);
    RewardedAdsButton* button = RewardedAdsButton::instance.Get();
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(RewardedAdsButton::adLoaded);
    // The network's own answer to each show is a failure; the completions come from here.
    engine->Ads().GetSettings().outcome = ads::Outcome::Failed;
    for (auto [unit, completed, reloads] : {std::tuple{"Interstitial_Android", true, false},
                                            std::tuple{"Rewarded_Android", false, false},
                                            std::tuple{"Rewarded_Android", true, true}}) {
        SCOPED_TRACE(std::string(unit) + (completed ? " completed" : " skipped"));
        Log::ClearCaptured();
        button->ShowAd();
        EXPECT_FALSE(RewardedAdsButton::adLoaded);
        button->OnShowComplete(unit, completed);
        EXPECT_EQ(Log::Contains(LogLevel::Info, "Loading rewarded Ad: Rewarded_Android"), reloads);
        engine.Frames(1);
        EXPECT_EQ(RewardedAdsButton::adLoaded, reloads);
    }
}

} // namespace
} // namespace sneak::test
