#pragma once

#include "platform/ads/AdsNetworks.hpp"

#include <functional>

namespace sneak::client {

// The desktop's full-screen "Advertisement": a countdown, then a close button. A
// rewarded ad can be watched to the end (completed) or closed early (skipped); an
// interstitial closes once its countdown is over.
class AdOverlay final : public ads::AdViewer {
public:
    static constexpr double kInterstitialSeconds = 5;
    static constexpr double kRewardedSeconds = 10;

    explicit AdOverlay(const double& now) : now_(now) {}

    void Present(ads::AdKind kind, std::function<void(ads::Outcome)> done) override;
    bool Showing() const { return static_cast<bool>(done_); }
    // Draws it over everything; the player's click on its button ends it.
    void Draw(float width, float height, float textPixels);
    // Ends the ad shown as the player would by closing it now.
    void Close();

private:
    void Finish(ads::Outcome outcome);
    const double& now_;
    ads::AdKind kind_ = ads::AdKind::Interstitial;
    double start_ = 0;
    std::function<void(ads::Outcome)> done_;
};

} // namespace sneak::client
