/*
 * Shows a focused, centred notice while the store reports a write failure. No state is kept here:
 * whether it is up is read from the store on each call, so it goes away once a retry clears the
 * failure text.
 */
#include "client/StoreNotice.hpp"

#include "platform/log/Log.hpp"
#include "platform/store/Store.hpp"

#include <imgui.h>

#include <algorithm>
#include <string>

namespace sneak::client {

bool StoreNoticeUp(const Store& store) {
    return !store.WriteFailure().empty();
}

bool DrawStoreNotice(Store& store, float width, float height, float px) {
    if (!StoreNoticeUp(store)) return false;
    // Sized by the text but capped by the window: at 1280 by 720 with 16-pixel text it is 480 by
    // 224.
    const float w = std::min(width * 0.8f, px * 30), h = std::min(height * 0.6f, px * 14);
    ImGui::SetNextWindowPos({(width - w) * 0.5f, (height - h) * 0.5f});
    ImGui::SetNextWindowSize({w, h});
    ImGui::SetNextWindowFocus();
    ImGui::PushStyleColor(ImGuiCol_WindowBg, IM_COL32(60, 16, 16, 245));
    ImGui::Begin("##store-notice", nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                     ImGuiWindowFlags_NoSavedSettings);
    ImGui::PushTextWrapPos(w - px);
    ImGui::TextUnformatted("Progress cannot be saved");
    ImGui::Spacing();
    const std::string why = "progress cannot be saved: " + store.WriteFailure();
    ImGui::TextUnformatted(why.c_str());
    ImGui::Spacing();
    ImGui::TextUnformatted("The game is stopped until it can save. Free the store (close the "
                           "other program, free disk space) and retry, or quit.");
    ImGui::PopTextWrapPos();
    bool quit = false;
    // Pinned three text heights above the bottom edge, so a long reason does not push the buttons
    // down.
    ImGui::SetCursorPosY(h - px * 3);
    if (ImGui::Button("Retry", {px * 6, px * 2})) store.RetryWrites();
    ImGui::SameLine();
    if (ImGui::Button("Quit", {px * 6, px * 2})) {
        // Logged before returning, while the store can still tell how many writes it holds.
        Log::Error("quit with " + std::to_string(store.HeldWrites()) +
                   " writes not saved: " + store.WriteFailure());
        quit = true;
    }
    ImGui::End();
    ImGui::PopStyleColor();
    return quit;
}

} // namespace sneak::client
