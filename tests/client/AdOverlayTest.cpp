#include "client/AdOverlay.hpp"
#include "platform/log/Log.hpp"

#include <gtest/gtest.h>

#include <optional>

namespace sneak::client {
namespace {

TEST(AdOverlay, ClosingDecidesTheOutcome) {
    double now = 100;
    AdOverlay overlay(now);
    std::optional<ads::Outcome> got;
    auto done = [&](ads::Outcome o) { got = o; };

    // A rewarded ad closed early is skipped; held to its end it is completed.
    overlay.Present(ads::AdKind::Rewarded, done);
    EXPECT_TRUE(overlay.Showing());
    now += 3;
    overlay.Close();
    EXPECT_EQ(got, ads::Outcome::Skipped);
    EXPECT_FALSE(overlay.Showing());
    got.reset();
    overlay.Present(ads::AdKind::Rewarded, done);
    now += AdOverlay::kRewardedSeconds;
    overlay.Close();
    EXPECT_EQ(got, ads::Outcome::Completed);

    // An interstitial cannot be closed before its countdown is over.
    got.reset();
    overlay.Present(ads::AdKind::Interstitial, done);
    now += 1;
    overlay.Close();
    EXPECT_FALSE(got);
    // A second ad while one shows fails at once and leaves the first alone.
    std::optional<ads::Outcome> second;
    overlay.Present(ads::AdKind::Rewarded, [&](ads::Outcome o) { second = o; });
    EXPECT_EQ(second, ads::Outcome::Failed);
    now += AdOverlay::kInterstitialSeconds;
    overlay.Close();
    EXPECT_EQ(got, ads::Outcome::Closed);
}

// The window tests read the log to know a session showed no ad at all.
TEST(AdOverlay, EachAdShownIsSaidInTheLogByKind) {
    double now = 0;
    AdOverlay overlay(now);
    Log::ClearCaptured();
    overlay.Present(ads::AdKind::Interstitial, [](ads::Outcome) {});
    EXPECT_TRUE(Log::Contains(LogLevel::Info, "sneakhouse: a simulated interstitial ad is shown"));
    EXPECT_FALSE(Log::Contains(LogLevel::Info, "sneakhouse: a simulated rewarded ad is shown"));
    // Refused while one shows: nothing new is in front of the player, nothing is said.
    overlay.Present(ads::AdKind::Rewarded, [](ads::Outcome) {});
    EXPECT_FALSE(Log::Contains(LogLevel::Info, "sneakhouse: a simulated rewarded ad is shown"));
    now += AdOverlay::kInterstitialSeconds;
    overlay.Close();
    overlay.Present(ads::AdKind::Rewarded, [](ads::Outcome) {});
    EXPECT_TRUE(Log::Contains(LogLevel::Info, "sneakhouse: a simulated rewarded ad is shown"));
}

} // namespace
} // namespace sneak::client
