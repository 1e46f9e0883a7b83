/*
 * Shows one simulated ad at a time as a window-filling ImGui panel and reports how it ended.
 * Present stores the callback and the start time, Draw measures the countdown against the
 * referenced clock now_, and the ad ends through Finish, reached either from Draw when a rewarded
 * countdown runs out or from Close. A non-empty done_ is what marks an ad as up, so storing,
 * testing and emptying that callback carries the whole state.
 */
#include "client/AdOverlay.hpp"

#include "platform/log/Log.hpp"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace sneak::client {

void AdOverlay::Present(ads::AdKind kind, std::function<void(ads::Outcome)> done) {
    // One ad at a time: a second one is refused at once rather than stacked.
    if (done_) {
        done(ads::Outcome::Failed);
        return;
    }
    kind_ = kind;
    start_ = now_;
    // Said in the log, so a session can show it put no ad in front of the player.
    Log::Info(kind == ads::AdKind::Rewarded ? "sneakhouse: a simulated rewarded ad is shown"
                                            : "sneakhouse: a simulated interstitial ad is shown");
    done_ = std::move(done);
}

// Empties done_ before the call, so a callback that presents the next ad at once finds the overlay
// free and its new callback is not wiped afterwards.
void AdOverlay::Finish(ads::Outcome outcome) {
    auto done = std::move(done_);
    done_ = nullptr;
    if (done) done(outcome);
}

void AdOverlay::Close() {
    if (!done_) return;
    double length = kind_ == ads::AdKind::Rewarded ? kRewardedSeconds : kInterstitialSeconds;
    // At 3 s, a rewarded ad (10 s) ends as skipped, while an interstitial (5 s) ignores the call
    // and stays up.
    bool over = now_ - start_ >= length;
    if (kind_ == ads::AdKind::Rewarded)
        Finish(over ? ads::Outcome::Completed : ads::Outcome::Skipped);
    else if (over)
        Finish(ads::Outcome::Closed);
}

void AdOverlay::Draw(float width, float height, float px) {
    if (!done_) return;
    bool rewarded = kind_ == ads::AdKind::Rewarded;
    double length = rewarded ? kRewardedSeconds : kInterstitialSeconds;
    double left = std::max(0.0, length - (now_ - start_));
    // Has to come before Begin, so the early return leaves no ImGui window or style colour open.
    if (rewarded && left <= 0) {
        Finish(ads::Outcome::Completed); // watched to the end
        return;
    }
    ImGui::SetNextWindowPos({0, 0});
    ImGui::SetNextWindowSize({width, height});
    ImGui::PushStyleColor(ImGuiCol_WindowBg, IM_COL32(20, 20, 28, 250));
    ImGui::Begin("##advertisement", nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                     ImGuiWindowFlags_NoSavedSettings);
    ImDrawList& list = *ImGui::GetWindowDrawList();
    ImFont* font = ImGui::GetFont();
    const char* title = "Advertisement";
    ImVec2 ts = font->CalcTextSizeA(px * 2, 1e9f, 0, title);
    list.AddText(font, px * 2, {(width - ts.x) * 0.5f, height * 0.35f},
                 IM_COL32(255, 255, 255, 255), title);
    char line[96];
    // Rounded up: 4.2 s left reads 5, and 1 stays until the countdown is over.
    if (left > 0)
        std::snprintf(line, sizeof line, rewarded ? "Reward in %d s" : "Close in %d s",
                      int(std::ceil(left)));
    else
        std::snprintf(line, sizeof line, "Thanks for watching");
    ImVec2 ls = font->CalcTextSizeA(px, 1e9f, 0, line);
    list.AddText(font, px, {(width - ls.x) * 0.5f, height * 0.35f + ts.y + px},
                 IM_COL32(220, 220, 220, 255), line);
    // Touch-sized, in the corner where a player looks for it.
    if (rewarded || left <= 0) {
        ImGui::SetCursorPos({width - px * 8, px});
        if (ImGui::Button(rewarded && left > 0 ? "Close early" : "Close", {px * 7, px * 2.5f}))
            Close();
    }
    ImGui::End();
    ImGui::PopStyleColor();
}

} // namespace sneak::client
