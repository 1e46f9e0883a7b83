// The `ads` scenario command: what the simulated networks do, and what is loaded.

#include "game/ads/InterstitialAdExample.hpp"
#include "game/ads/MonetisationScript.hpp"
#include "game/ads/RewardedAdsButton.hpp"
#include "platform/app/Engine.hpp"
#include "platform/app/Scenario.hpp"
#include "platform/audio/AudioSystem.hpp"
#include "platform/time/Time.hpp"

#include <charconv>
#include <cmath>

namespace sneak::game {

namespace {

constexpr const char* kUsage =
    "usage: ads interstitial|rewarded primary|fallback|none | ads outcome "
    "completed|skipped|closed|failed | ads delay SECONDS | ads expect interstitial|rewarded "
    "primary|fallback loaded|unloaded | ads hold | ads expect listener paused|playing";

bool Loaded(bool rewarded, bool primary) {
    if (!primary) return rewarded ? RewardedAdsButton::isloaded : InterstitialAdExample::isLoaded;
    const MonetisationScript* s = MonetisationScript::instancee.Get();
    return s && (rewarded ? s->RewardedLoaded() : s->InterstitialLoaded());
}

bool AdsCommand(ScenarioRunner& runner, const ScenarioLine& line, std::string& error) {
    const auto& w = line.words;
    ads::AdsSystem& system = runner.GetEngine().Ads();
    if (w.size() == 3 && (w[1] == "interstitial" || w[1] == "rewarded")) {
        ads::Fill fill;
        if (!ads::ParseFill(w[2], fill)) {
            error = "ads " + w[1] + ": unknown network \"" + w[2] + "\" (primary, fallback, none)";
            return false;
        }
        system.SetFill(w[1] == "rewarded" ? ads::AdKind::Rewarded : ads::AdKind::Interstitial,
                       fill);
        return true;
    }
    if (w.size() == 3 && w[1] == "outcome") {
        if (!ads::ParseOutcome(w[2], system.GetSettings().outcome)) {
            error = "ads outcome: unknown outcome \"" + w[2] +
                    "\" (completed, skipped, closed, failed)";
            return false;
        }
        return true;
    }
    if (w.size() == 3 && w[1] == "delay") {
        double d = -1;
        auto [end, ec] = std::from_chars(w[2].data(), w[2].data() + w[2].size(), d);
        if (ec != std::errc() || end != w[2].data() + w[2].size() || !std::isfinite(d) || d < 0 ||
            d > 3600) {
            error = "ads delay: \"" + w[2] + "\" is not a number of seconds from 0 to 3600";
            return false;
        }
        system.GetSettings().loadDelay = d;
        return true;
    }
    if (w.size() == 5 && w[1] == "expect" && (w[2] == "interstitial" || w[2] == "rewarded") &&
        (w[3] == "primary" || w[3] == "fallback") && (w[4] == "loaded" || w[4] == "unloaded")) {
        const bool got = Loaded(w[2] == "rewarded", w[3] == "primary");
        if (got != (w[4] == "loaded")) {
            error = "expected the " + w[3] + " " + w[2] + " ad " + w[4] + ", got " +
                    (got ? "loaded" : "unloaded");
            return false;
        }
        return true;
    }
    // The game held as while a full-screen ad plays: time stopped, the listener paused.
    if (w.size() == 2 && w[1] == "hold") {
        Time::SetTimeScale(0);
        AudioListener::SetPaused(true);
        return true;
    }
    if (w.size() == 4 && w[1] == "expect" && w[2] == "listener" &&
        (w[3] == "paused" || w[3] == "playing")) {
        const bool paused = AudioListener::IsPaused();
        if (paused != (w[3] == "paused")) {
            error = "expected the listener " + w[3] + ", got " + (paused ? "paused" : "playing");
            return false;
        }
        return true;
    }
    error = kUsage;
    return false;
}

} // namespace

void RegisterAdScenarioCommands() {
    ScenarioRunner::RegisterCommand("ads", AdsCommand);
}

} // namespace sneak::game
