#pragma once

#include "platform/object/Component.hpp"
#include "platform/reflect/Registry.hpp"

#include <array>
#include <string>

namespace sneak::game {

// Which network has an ad ready, and how the viewer ends a rewarded video.
enum class AdNetwork : int32_t { Primary = 0, Fallback = 1, None = 2 };
enum class AdOutcome : int32_t { Completed = 0, Skipped = 1, Failed = 2 };

struct AdSettings {
    AdNetwork interstitial = AdNetwork::Primary;
    AdNetwork rewarded = AdNetwork::Primary;
    AdOutcome outcome = AdOutcome::Completed;
};

// The ad service, for now a stand-in that shows nothing: the real networks come later
// behind the same calls. What the networks would do is a setting (`ads ...` in
// scenario scripts): which network has an ad ready and how the viewer ends a video.
class MonetisationScript : public Component {
public:
    // One for the run, like the networks it stands for; scripts may set it before the
    // service exists.
    static inline AdSettings settings;

    static inline Ref<MonetisationScript> instancee;

    int interstitialRequests = 0; // every ShowInterstitial
    int interstitialsShown = 0;   // those a network had an ad ready for
    int rewardedRequests = 0;     // every showRewarded

    void OnFirstFrame() override; // Singleton()

    void Singleton();
    void ShowInterstitial();
    void showRewarded();
    // Grants the reward in the mode that is running, told apart by the build index.
    void GiveReward();

    static void Reflect(TypeBuilder<MonetisationScript>& t);

private:
    void RewardedVideoSuccess();
    void RewardFailed();
};

// Adds the `ads interstitial|rewarded primary|fallback|none` and
// `ads outcome completed|skipped|failed` scenario commands.
void RegisterAdScenarioCommands();

} // namespace sneak::game

template <>
struct sneak::EnumNames<sneak::game::AdNetwork> {
    static constexpr std::array names = {"primary", "fallback", "none"};
};
template <>
struct sneak::EnumNames<sneak::game::AdOutcome> {
    static constexpr std::array names = {"completed", "skipped", "failed"};
};
