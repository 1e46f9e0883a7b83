#include "game/ads/MonetisationScript.hpp"

#include "game/core/ComponentHelpers.hpp"
#include "game/core/SceneNames.hpp"
#include "game/gameplay/GameManager.hpp"
#include "platform/app/Engine.hpp"
#include "platform/app/Scenario.hpp"
#include "platform/audio/AudioSystem.hpp"
#include "platform/log/Log.hpp"
#include "platform/time/Time.hpp"

#include <optional>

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

template <class E>
std::optional<E> ParseName(const std::string& word) {
    const auto& names = EnumNames<E>::names;
    for (size_t i = 0; i < names.size(); ++i)
        if (word == names[i]) return E(i);
    return std::nullopt;
}

bool AdsCommand(ScenarioRunner&, const ScenarioLine& line, std::string& error) {
    using Ads = MonetisationScript;
    const auto& w = line.words;
    const char* usage = "usage: ads interstitial|rewarded primary|fallback|none | ads outcome "
                        "completed|skipped|failed";
    if (w.size() != 3) {
        error = usage;
        return false;
    }
    if (w[1] == "interstitial" || w[1] == "rewarded") {
        auto network = ParseName<AdNetwork>(w[2]);
        if (!network) {
            error = "ads " + w[1] + ": unknown network \"" + w[2] + "\" (primary, fallback, none)";
            return false;
        }
        (w[1] == "interstitial" ? Ads::settings.interstitial : Ads::settings.rewarded) = *network;
        return true;
    }
    if (w[1] == "outcome") {
        auto outcome = ParseName<AdOutcome>(w[2]);
        if (!outcome) {
            error = "ads outcome: unknown outcome \"" + w[2] + "\" (completed, skipped, failed)";
            return false;
        }
        Ads::settings.outcome = *outcome;
        return true;
    }
    error = usage;
    return false;
}

} // namespace

void MonetisationScript::OnFirstFrame() {
    Singleton();
}

void MonetisationScript::Singleton() {
    GetWorld().MarkSurvive(&Object());
    ClaimSingleton(instancee, this);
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
    if (AudioSystem* audio = Service<AudioSystem>()) audio->SetListenerPaused(false);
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
    ScenarioRunner::RegisterCommand("ads", AdsCommand);
}

} // namespace sneak::game
