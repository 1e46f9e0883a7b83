// The `ads` scenario command: what the simulated networks do, and what is loaded.

#include "game/ads/InterstitialAdExample.hpp"
#include "game/ads/MonetisationScript.hpp"
#include "game/ads/RewardedAdsButton.hpp"
#include "platform/ads/AdsNetworks.hpp"
#include "platform/app/Scenario.hpp"

namespace sneak::game {

namespace {

constexpr const char* kUsage =
    "ads interstitial primary|fallback|none  # who fills from now on; loaded ads follow at once\n"
    "ads rewarded primary|fallback|none  # (primary: both networks fill)\n"
    "ads outcome completed|skipped|closed|failed  # how the viewer ends the next ads shown\n"
    "ads delay SECONDS  # how long a load takes\n"
    "ads expect interstitial|rewarded primary|fallback loaded|unloaded";

// Fallback state comes from static flags, so it can be read with no component at hand. Primary
// state needs a live MonetisationScript; without one the answer is false, and `ads expect rewarded
// primary unloaded` passes.
bool Loaded(bool rewarded, bool primary) {
    if (!primary) return rewarded ? RewardedAdsButton::adLoaded : InterstitialAdExample::adLoaded;
    const MonetisationScript* s = MonetisationScript::instance.Get();
    return s && (rewarded ? s->RewardedLoaded() : s->InterstitialLoaded());
}

// Matches a line by its word count and keywords, with w[0] being the command itself, so `ads delay
// 2` has three words. A branch that recognises its line returns from inside: true when done, false
// with `error` filled in.
bool AdsCommand(ScenarioRunner& runner, const ScenarioLine& line, std::string& error) {
    const auto& w = line.words;
    ads::AdsSystem* ads = runner.GetServices().Get<ads::AdsSystem>();
    if (!ads) {
        error = "ads: this run has no ad networks";
        return false;
    }
    ads::AdsSystem& system = *ads;
    if (w.size() == 3 && (w[1] == "interstitial" || w[1] == "rewarded")) {
        ads::Fill fill;
        if (!ads::ParseFill(w[2], fill)) {
            error = "ads " + w[1] + ": unknown network " + ScenarioRunner::Quote(w[2]) +
                    " (primary, fallback, none)";
            return false;
        }
        // Only the named kind changes; the other keeps its fill.
        system.SetFill(w[1] == "rewarded" ? ads::AdKind::Rewarded : ads::AdKind::Interstitial,
                       fill);
        return true;
    }
    if (w.size() == 3 && w[1] == "outcome") {
        // Parsed straight into the live settings, so there is no separate store as with the delay
        // below.
        if (!ads::ParseOutcome(w[2], system.GetSettings().outcome)) {
            error = "ads outcome: unknown outcome " + ScenarioRunner::Quote(w[2]) +
                    " (completed, skipped, closed, failed)";
            return false;
        }
        return true;
    }
    if (w.size() == 3 && w[1] == "delay") {
        double d = -1;
        // Both ends are accepted: 0 and 3600 pass, -1 and 3601 are refused, and the old delay then
        // stays.
        if (!ScenarioRunner::ParseNumber(w[2], d) || d < 0 || d > 3600) {
            error = "ads delay: " + ScenarioRunner::Quote(w[2]) +
                    " is not a number of seconds from 0 to 3600";
            return false;
        }
        system.GetSettings().loadDelay = d;
        return true;
    }
    // Every word is checked here, so a misspelled one falls through to the usage reply instead of
    // getting an error of its own.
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
    return runner.Usage(line, error);
}

} // namespace

// The handler and its usage text are local to this file; this call is their only way out.
void RegisterAdScenarioCommands() {
    ScenarioRunner::RegisterCommand("ads", kUsage, AdsCommand);
}

} // namespace sneak::game
