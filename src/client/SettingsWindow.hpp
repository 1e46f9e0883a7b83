#pragma once

#include "client/Settings.hpp"

#include <filesystem>
#include <functional>
#include <string>

namespace sneak::client {

// The desktop's settings screen: every change is applied and saved as it is made,
// Back closes it, "Reset to defaults" puts every value back. A key bound to two actions
// is named under the list.
class SettingsWindow {
public:
    SettingsWindow(Settings& settings, std::filesystem::path file, std::function<void()> apply);

    bool open = false;
    // Draws it when open (inside an ImGui frame).
    void Draw();
    // Closes it, as Back does.
    void Close() { open = false; }
    // The pair of actions that share a key, or empty.
    static std::string Clash(const ControlSettings& controls);

private:
    void Changed();

    Settings& settings_;
    std::filesystem::path file_;
    std::function<void()> apply_;
};

} // namespace sneak::client
