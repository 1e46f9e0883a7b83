#include "game/ads/MonetisationScript.hpp"

#include "game/core/SceneNames.hpp"
#include "game/gameplay/GameManager.hpp"
#include "platform/app/Engine.hpp"
#include "platform/app/Scenario.hpp"
#include "platform/audio/AudioSystem.hpp"
#include "platform/log/Log.hpp"
#include "platform/time/Time.hpp"

namespace sneak::game {

namespace {

GameManager* LevelController(const char* operation) {
    GameManager* gm = GameManager::instance.Get();
    if (!gm) Log::Error(std::string("MonetisationScript.") + operation + ": no live GameManager");
    return gm;
}

// The prank-level scene sits at build index 2. A scene loaded from a file outside the
// scene list (a test fixture) has no index; it counts as the prank scene while a level
// controller lives in it, so fixtures can play the rewarded paths.
bool InPrankScene() {
    const int index = Engine::Get().Scenes().ActiveBuildIndex();
    return index == Scenes::kGamePlayIndex || (index < 0 && GameManager::instance);
}

using R = ScenarioRunner;

bool AdsCommand(R& runner, const ScenarioLine& line, std::string& error) {
    using Ads = MonetisationScript;
    const auto& w = line.words;
    if (w.size() != 3) return runner.Usage(line, error);
    if (w[1] == "interstitial" || w[1] == "rewarded") {
        AdNetwork network{};
        if (!R::ParseEnum(w[2], network)) {
            error = "ads " + w[1] + ": unknown network " + R::Quote(w[2]) + " (" +
                    R::EnumList<AdNetwork>(", ") + ")";
            return false;
        }
        (w[1] == "interstitial" ? Ads::settings.interstitial : Ads::settings.rewarded) = network;
        return true;
    }
    if (w[1] == "outcome") {
        AdOutcome outcome{};
        if (!R::ParseEnum(w[2], outcome)) {
            error = "ads outcome: unknown outcome " + R::Quote(w[2]) + " (" +
                    R::EnumList<AdOutcome>(", ") + ")";
            return false;
        }
        Ads::settings.outcome = outcome;
        return true;
    }
    return runner.Usage(line, error);
}

} // namespace

void MonetisationScript::OnFirstFrame() {
    Singleton();
}

void MonetisationScript::Singleton() {
    GetWorld().MarkSurvive(&Object());
    MonetisationScript* live = instancee.Get();
    if (live && live != this)
        GetWorld().Destroy(&Object());
    else
        instancee = this;
}

void MonetisationScript::ShowInterstitial() {
    ++interstitialRequests;
    if (settings.interstitial != AdNetwork::None) ++interstitialsShown;
}

void MonetisationScript::showRewarded() {
    ++rewardedRequests;
    if (settings.rewarded == AdNetwork::None) {
        RewardFailed();
        return;
    }
    // A skipped or failed video grants nothing and tells nobody.
    if (settings.outcome != AdOutcome::Completed) return;
    RewardedVideoSuccess();
    GiveReward();
}

void MonetisationScript::RewardedVideoSuccess() {
    Time::SetTimeScale(1);
    if (AudioListener::IsPaused()) AudioListener::SetPaused(false);
}

void MonetisationScript::GiveReward() {
    // The scripted-sequence prompts (build index 3) take their reward once that mode
    // has them; any other scene gets nothing.
    if (!InPrankScene()) return;
    if (GameManager* gm = LevelController("GiveReward")) gm->RetryAgainAfterWatchedVideo();
}

void MonetisationScript::RewardFailed() {
    if (!InPrankScene()) return;
    if (GameManager* gm = LevelController("RewardFailed")) gm->OrvidVideoFailToLoad();
}

void MonetisationScript::Reflect(TypeBuilder<MonetisationScript>& t) {
    t.Field("interstitialRequests", &MonetisationScript::interstitialRequests)
        .Field("interstitialsShown", &MonetisationScript::interstitialsShown)
        .Field("rewardedRequests", &MonetisationScript::rewardedRequests);
    t.Op("ShowInterstitial", &MonetisationScript::ShowInterstitial)
        .Op("showRewarded", &MonetisationScript::showRewarded)
        .Op("GiveReward", &MonetisationScript::GiveReward);
}

void RegisterAdScenarioCommands() {
    const std::string networks = R::EnumList<AdNetwork>();
    R::RegisterCommand("ads",
                       "ads interstitial " + networks + "  # which network can serve an ad\n" +
                           "ads rewarded " + networks + "\nads outcome " +
                           R::EnumList<AdOutcome>() +
                           "  # what the viewer of a rewarded video does",
                       AdsCommand);
}

} // namespace sneak::game
