/*
 * Draws the settings screen and edits the shared Settings object in place. Draw runs once a frame
 * and gathers into one flag whether a widget changed something. If so, Changed calls the owner's
 * apply callback and then writes the file. Clash is worked out afresh each frame from the current
 * bindings, and it only warns: a shared key is still applied and saved.
 */
#include "client/SettingsWindow.hpp"

#include "platform/log/Log.hpp"

#include <imgui.h>

namespace sneak::client {

// The settings are held by reference and must outlive the window. The callback must not be empty,
// since Changed calls it without a test.
SettingsWindow::SettingsWindow(Settings& settings, std::filesystem::path file,
                               std::function<void()> apply)
    : settings_(settings), file_(std::move(file)), apply_(std::move(apply)) {}

std::string SettingsWindow::Clash(const ControlSettings& c) {
    // Each pair is visited once with a below b, and the first clash found is returned. Pause and
    // Back may share a key, an exemption that relies on Pause coming before Back in the enum.
    for (size_t a = 0; a < kControlActionCount; ++a)
        for (size_t b = a + 1; b < kControlActionCount; ++b)
            if (c.bindings[a] == c.bindings[b] && !(ControlAction(a) == ControlAction::Pause &&
                                                    ControlAction(b) == ControlAction::Back))
                return std::string("\"") + EnumNames<ControlAction>::names[a] + "\" and \"" +
                       EnumNames<ControlAction>::names[b] + "\" share the key \"" +
                       EnumNames<Key>::names[size_t(c.bindings[a])] + "\"";
    return "";
}

void SettingsWindow::Changed() {
    apply_();
    std::string error;
    // A failed save is only logged, so the change stays in force for this run.
    if (!SaveSettings(file_, settings_, error)) Log::Warning(error);
}

void SettingsWindow::Draw() {
    if (!open) return;
    ImGuiIO& io = ImGui::GetIO();
    ImGui::SetNextWindowPos({io.DisplaySize.x * 0.5f, io.DisplaySize.y * 0.5f}, ImGuiCond_Always,
                            {0.5f, 0.5f});
    ImGui::SetNextWindowSize({io.DisplaySize.x * 0.8f, io.DisplaySize.y * 0.9f}, ImGuiCond_Always);
    if (ImGui::Begin("Settings", nullptr,
                     ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoMove |
                         ImGuiWindowFlags_NoResize)) {
        bool changed = false;
        if (ImGui::Button("Back")) open = false;
        ImGui::SameLine();
        if (ImGui::Button("Reset to defaults")) {
            // Assigned in place, so references to the settings, here and in the owner, stay valid.
            settings_ = Settings{};
            changed = true;
        }
        ImGui::Separator();
        // A negative width is measured from the right edge, leaving 45% of the window for the
        // labels.
        ImGui::PushItemWidth(-ImGui::GetWindowWidth() * 0.45f);
        ControlSettings& c = settings_.controls;
        // The |= matters: with || a change in one widget would skip drawing the ones after it in
        // that frame.
        changed |=
            ImGui::SliderFloat("Mouse sensitivity", &c.mouseSensitivity, 0.01f, 1.0f, "%.2f");
        changed |= ImGui::SliderFloat("Stick sensitivity", &c.stickSensitivity, 20, 400, "%.0f");
        changed |= ImGui::Checkbox("Invert Y", &c.invertY);
        changed |= ImGui::SliderFloat("Field of view", &settings_.fieldOfView, 40, 110, "%.0f deg");
        changed |= ImGui::SliderFloat("Master volume", &settings_.masterVolume, 0, 1, "%.2f");
        changed |= ImGui::SliderFloat("Music volume", &settings_.musicVolume, 0, 1, "%.2f");
        changed |= ImGui::SliderFloat("Effects volume", &settings_.effectsVolume, 0, 1, "%.2f");
        changed |= ImGui::Checkbox("Fullscreen", &settings_.fullscreen);
        changed |= ImGui::Checkbox("Vsync", &settings_.vsync);
        changed |= ImGui::SliderInt("Frame cap (0: none)", &settings_.frameCap, 0, 240);
        changed |= ImGui::Checkbox("Captions", &settings_.captions);
        changed |= ImGui::Checkbox("Simulated ads (for testing)", &settings_.simulatedAds);
        // Applied when the slider is let go, so the window does not rescale under the drag.
        ImGui::SliderFloat("UI scale", &settings_.uiScale, 0.5f, 3, "%.2f");
        // This asks about the last item submitted, so it must directly follow the UI scale slider.
        changed |= ImGui::IsItemDeactivatedAfterEdit();
        ImGui::Separator();
        ImGui::TextUnformatted("Keys");
        for (size_t a = 0; a < kControlActionCount; ++a) {
            int k = int(c.bindings[a]);
            // ImGui takes a plain function pointer here, so the lambda must capture nothing.
            auto getter = [](void*, int i, const char** out) {
                *out = EnumNames<Key>::names[size_t(i)];
                return true;
            };
            if (ImGui::Combo(EnumNames<ControlAction>::names[a], &k, getter, nullptr,
                             int(kKeyCount))) {
                c.bindings[a] = Key(k);
                changed = true;
            }
        }
        ImGui::PopItemWidth();
        if (std::string clash = Clash(c); !clash.empty()) {
            ImGui::PushStyleColor(ImGuiCol_Text, IM_COL32(255, 200, 80, 255));
            ImGui::TextWrapped("%s", clash.c_str());
            ImGui::PopStyleColor();
        }
        if (changed) Changed();
    }
    // ImGui needs End after Begin even when Begin returns false.
    ImGui::End();
}

} // namespace sneak::client
