#pragma once

#include "client/Desktop.hpp"
#include "client/Overlays.hpp"
#include "client/Recorder.hpp"
#include "client/Settings.hpp"
#include "client/SettingsWindow.hpp"
#include "platform/app/FrontEnd.hpp"
#include "platform/input/Input.hpp"

#include <deque>
#include <filesystem>
#include <memory>
#include <string>

union SDL_Event;
struct _SDL_GameController;

namespace sneak {
class Button;
class Engine;
} // namespace sneak

namespace sneak::client {

class AdOverlay;
class SdlAudioDevice;

struct SessionOptions {
    std::string scene; // empty: the start scene of the list
    std::filesystem::path settingsFile;
    SettingsLoad loaded;          // what the file held when the window opened
    std::filesystem::path record; // empty: no recording
    int quitAfter = 0;            // frames; 0: until the player quits
    bool simulatedAds = false;    // --ads: show the simulated networks' ads
    bool recordReplace = false;   // --force: a recording may replace an existing file
};

// A person playing in the window: SDL's devices into the front-end core, the frame
// loop at the display's pace, the scene and widgets drawn after each frame, and the
// desktop's own screens on top (settings, frame timings, captions, reload errors).
// What the input means (dialogs, focus, taps, prompts) is the core's.
class Session : public InputSource {
public:
    Session(Engine& engine, Desktop& desktop, SessionOptions options);
    ~Session() override;
    // Runs until the player or the game quits; the exit code.
    int Run();

    void Poll(Input&) override {} // events are fed before the frame's recorded step
    void ApplyCursor(CursorLockMode mode, bool visible) override;

private:
    bool Start();
    void HandleEvent(const SDL_Event& e);
    void Key(int scancode, bool down);
    // A window pixel (y down) as a point of the game's layout (y up).
    Vec2 ToLayout(float x, float y) const;
    WidgetStyle Style() const;
    void Draw();
    void ApplySettings();
    void Reload();

    Engine& engine_;
    Desktop& desktop_;
    SessionOptions options_;
    Settings settings_;
    FrontEnd front_;
    SettingsWindow settingsWindow_;
    Overlays overlays_;
    Recorder recorder_;
    SdlAudioDevice* audio_ = nullptr; // owned by the engine's audio system
    AdOverlay* ads_ = nullptr;        // owned by the engine's ads system
    _SDL_GameController* controller_ = nullptr;
    bool quit_ = false;
    bool relative_ = false;
    bool screenshot_ = false; // F12: write the next frame to a picture
    float pointerX_ = -1, pointerY_ = -1;
    double now_ = 0;
    double lastDt_ = 0;
};

} // namespace sneak::client
