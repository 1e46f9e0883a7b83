/*
 * Sends ad requests from a small level's GameManager to the MonetisationScript service and checks
 * what comes back to the level. The rewarded test builds a fresh engine for each table row, puts
 * the level into a lost state, fixes the network and the viewer's answer in the static settings,
 * then reads the outcome from the manager, the panels, the time scale and the audio listener. The
 * other test loads the level twice into one engine and checks that the first service still
 * answers. The settings outlast an engine, so they are set before the request and put back at the
 * end.
 */
#include "game/ads/MonetisationScript.hpp"
#include "game/gameplay/GameManager.hpp"
#include "platform/audio/AudioSystem.hpp"
#include "platform/time/Time.hpp"
#include "support/TestEngine.hpp"

#include <gtest/gtest.h>

namespace sneak::test {
namespace {

using game::AdNetwork;
using game::AdOutcome;
using game::GameManager;
using game::MonetisationScript;

// TimeOver starts shown and the other two panels hidden, so a change to either kind can be seen.
// The level handler's time of 30 is what a retry puts back into levelTime.
constexpr const char* kLevel = R"({ "objects": [
  { "name": "MonetisationScript", "components": [ { "type": "MonetisationScript" } ] },
  { "name": "UIManager",
    "components": [ { "type": "UIManager", "timeOverPanel": "@UIManager/TimeOver",
                      "watchVideoPanel": "@UIManager/Watch",
                      "noAdsAvailablePanel": "@UIManager/NoAds" } ],
    "children": [ { "name": "TimeOver" }, { "name": "Watch", "active": false },
                  { "name": "NoAds", "active": false } ] },
  { "name": "Level", "active": false, "components": [ { "type": "LevelHandler", "time": 30 } ] },
  { "name": "GameManager", "components": [
      { "type": "GameManager", "levelsHandler": ["@Level:LevelHandler"] } ] }
] })";

// A rewarded request is settled by the networks' state and the viewer, and its result
// goes to the mode the build index names: only the prank scene (2) has it here.
TEST(MonetisationScriptTest, RewardedRequestReachesThePrankLevelOnly) {
    struct Case {
        int buildIndex;
        AdNetwork network;
        AdOutcome outcome;
        bool retried;
        bool noAdsShown;
    };
    // A completed view at index 3 gives back time and sound but no retry. Without a network, index
    // 2 shows the no-ads panel, while 3 and 1 do not.
    const Case cases[] = {
        {2, AdNetwork::Primary, AdOutcome::Completed, true, false},
        {2, AdNetwork::Fallback, AdOutcome::Completed, true, false},
        {2, AdNetwork::Primary, AdOutcome::Skipped, false, false},
        {2, AdNetwork::Fallback, AdOutcome::Failed, false, false},
        {2, AdNetwork::None, AdOutcome::Completed, false, true},
        {3, AdNetwork::Primary, AdOutcome::Completed, false, false},
        {3, AdNetwork::None, AdOutcome::Completed, false, false},
        {1, AdNetwork::None, AdOutcome::Completed, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "index " << c.buildIndex << " network " << int(c.network)
                                        << " outcome " << int(c.outcome));
        TestEngine engine;
        DataErrors errors = engine.LoadText(kLevel);
        ASSERT_TRUE(errors.empty()) << errors[0].Message();
        engine.Frames(1);
        engine->GetWorld().ActiveScene().buildIndex = c.buildIndex;
        GameManager* gm = GameManager::instance.Get();
        ASSERT_NE(gm, nullptr);
        // Neither value is what a retry leaves, so a level that was not retried still reads true
        // and -1.
        gm->isGameOver = true;
        gm->levelTime = -1;
        engine->Audio().SetListenerPaused(true);

        MonetisationScript::settings = {AdNetwork::Primary, c.network, c.outcome};
        gm->WatchVideo();

        // The request is counted even when no network can serve it.
        EXPECT_EQ(MonetisationScript::instancee->rewardedRequests, 1);
        EXPECT_EQ(!gm->isGameOver, c.retried);
        EXPECT_FLOAT_EQ(gm->levelTime, c.retried ? 30.0f : -1.0f);
        EXPECT_EQ(engine.Find("UIManager/NoAds")->ActiveSelf(), c.noAdsShown);
        // With index 2 and no network the no-ads panel replaces this one; with index 3 and no
        // network nothing is swapped and it stays.
        EXPECT_EQ(engine.Find("UIManager/TimeOver")->ActiveSelf(), !c.retried && !c.noAdsShown);
        // A watched video gives the game back its time and sound wherever it was watched.
        const bool earned = c.network != AdNetwork::None && c.outcome == AdOutcome::Completed;
        EXPECT_EQ(Time::TimeScale(), earned ? 1.0f : 0.0f);
        EXPECT_EQ(engine->Audio().ListenerPaused(), !earned);
    }
    MonetisationScript::settings = {};
}

// The service outlives the scene that brought it; the copy in a later scene removes
// itself and requests keep going to the first.
TEST(MonetisationScriptTest, OneServiceAcrossScenes) {
    TestEngine engine;
    ASSERT_TRUE(engine.LoadText(kLevel).empty());
    engine.Frames(1);
    MonetisationScript* first = MonetisationScript::instancee.Get();
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(engine.LoadText(kLevel).empty());
    // Lets the second copy start and remove itself before the search below collects the services.
    engine.Frames(2);
    EXPECT_EQ(MonetisationScript::instancee.Get(), first);
    GameManager::instance->ShowAd();
    EXPECT_EQ(first->interstitialRequests, 1);
    std::vector<MonetisationScript*> all;
    engine->GetWorld().ForEachRoot(
        [&](SceneObject& root) { root.GetComponentsInChildren(all, true); });
    EXPECT_EQ(all, std::vector<MonetisationScript*>{first});
}

} // namespace
} // namespace sneak::test
