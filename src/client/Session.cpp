/*
 * Runs the game in its window, from the loaded settings to the exit code. Start connects the
 * engine to sound, input, overlays, the recorder and drawing, then loads the first scene. Run
 * repeats a frame: SDL events go through HandleEvent to front_ or the engine's input, the recorder
 * notes the step, the engine runs it, and the loop waits if a frame cap asks for it. Draw is the
 * engine's render hook and puts the world, widgets, windows and notices on the screen in that
 * order. The clock now_ times the captions and notices and is advanced only by Run.
 */
#include "client/Session.hpp"
#include "client/StoreNotice.hpp"

#include "client/AdOverlay.hpp"
#include "client/Captions.hpp"
#include "client/Renderer.hpp"
#include "client/SdlAudio.hpp"
#include "client/SdlInput.hpp"
#include "platform/app/Engine.hpp"
#include "platform/audio/AudioSystem.hpp"
#include "platform/camera/Camera.hpp"
#include "platform/log/Log.hpp"
#include "platform/physics/BodyController.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/Ui.hpp"

#include <SDL.h>
#include <epoxy/gl.h>
#include <imgui.h>
#include <imgui_impl_opengl3.h>
#include <imgui_impl_sdl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace sneak::client {

Session::Session(Engine& engine, Desktop& desktop, SessionOptions options)
    : engine_(engine), desktop_(desktop), options_(std::move(options)), front_(engine),
      settingsWindow_(settings_, options_.settingsFile, [this] { ApplySettings(); }) {}

// The engine outlives this object, and its render hook, input source and caption callback all lead
// back here. They are unhooked first so that nothing calls into a destroyed session.
Session::~Session() {
    engine_.renderHook = nullptr;
    engine_.GetInput().SetSource(nullptr);
    if (audio_) audio_->onStart = nullptr;
    if (ads_) engine_.Ads().SetViewer(nullptr); // it reads this session's clock
    if (controller_) SDL_GameControllerClose(controller_);
    SDL_SetRelativeMouseMode(SDL_FALSE);
}

bool Session::Start() {
    const SettingsLoad& loaded = options_.loaded;
    settings_ = loaded.settings;
    if (!loaded.problem.empty()) {
        Log::Warning(loaded.problem); // says what was kept and used
        overlays_.Notice(loaded.problem, 0, 10);
    }
    std::string error;
    auto device = SdlAudioDevice::Open(error);
    if (!device->Audible()) Log::Warning("sneakhouse: " + error + "; playing without sound");
    // The engine's audio takes ownership of the device below; audio_ is only a borrowed pointer
    // for settings, suspension and captions.
    audio_ = device.get();
    audio_->onStart = [this](const std::string& clip) {
        if (const char* c = CaptionFor(clip); c && settings_.captions) overlays_.Caption(c, now_);
    };
    engine_.Audio().SetDevice(std::move(device));
    // Players see no ads: without the overlay a request shows nothing and a rewarded
    // offer is granted at once. The simulated networks are for testing (--ads, settings).
    if (options_.simulatedAds || settings_.simulatedAds) {
        auto overlay = std::make_unique<AdOverlay>(now_);
        ads_ = overlay.get();
        engine_.Ads().SetViewer(std::move(overlay));
    }
    // Comes after the device is made, so that the saved volumes reach it.
    ApplySettings();
    if (!options_.record.empty() &&
        !recorder_.Open(options_.record, options_.recordReplace, error)) {
        std::fprintf(stderr, "sneakhouse: %s\n", error.c_str());
        return false;
    }
    engine_.GetApplication().SetScreenSize(Style().Layout());
    engine_.EnableControls(true);
    engine_.GetInput().SetSource(this);
    // Lets front_ write to the recording the input it handles itself.
    front_.record = [this](const std::string& line) { recorder_.Line(line); };
    // The ad sits over everything, settings over the game, the store's notice over both.
    front_.AddOverlay(
        {[this] { return ads_ && ads_->Showing(); }, [this] { ads_->Close(); }, true});
    front_.AddOverlay(
        {[this] { return settingsWindow_.open; }, [this] { settingsWindow_.Close(); }});
    front_.AddOverlay({[this] { return StoreNoticeUp(engine_.GetStore()); }, {}});
    recorder_.Begin(engine_);
    engine_.renderHook = [this] { Draw(); };

    // The same steps as a script's `load` and `load-file`, so a replay runs the same frames.
    std::string scene = options_.scene.empty() ? engine_.Scenes().List().NameAt(0) : options_.scene;
    bool isFile = scene.ends_with(".json");
    // The scene is noted before it loads, so its line precedes whatever the load adds to the
    // recording.
    recorder_.Scene(scene, isFile);
    if (!LoadUntilLive(engine_, scene, isFile, error)) {
        std::fprintf(stderr, "sneakhouse: %s\n", error.c_str());
        return false;
    }
    return true;
}

// Any lock mode switches to relative motion. A free cursor is shown even when visible is false;
// only a locked one can be hidden.
void Session::ApplyCursor(CursorLockMode mode, bool visible) {
    relative_ = mode != CursorLockMode::None;
    SDL_SetRelativeMouseMode(relative_ ? SDL_TRUE : SDL_FALSE);
    SDL_ShowCursor(visible || !relative_ ? SDL_ENABLE : SDL_DISABLE);
}

// Pushes out the settings that others keep a copy of or act on; Start and the settings window both
// call it, so it must bear repeating. The UI scale, captions and frame cap are missing here
// because they are read from settings_ at each use.
void Session::ApplySettings() {
    engine_.Controls().settings = settings_.controls;
    front_.fieldOfView = settings_.fieldOfView;
    if (audio_)
        audio_->SetMix(settings_.masterVolume, settings_.musicVolume, settings_.effectsVolume);
    desktop_.SetVsync(settings_.vsync);
    if (desktop_.Fullscreen() != settings_.fullscreen) desktop_.SetFullscreen(settings_.fullscreen);
}

void Session::Key(int scancode, bool down) {
    // The desktop's own keys never reach the game (nor a recording).
    switch (scancode) {
    case SDL_SCANCODE_F11:
        // Changes the setting along with the window, so the choice is saved when Run ends and
        // ApplySettings does not turn it back.
        if (down) desktop_.SetFullscreen(settings_.fullscreen = !settings_.fullscreen);
        return;
    case SDL_SCANCODE_F3:
        if (down) engine_.SetProfiling(overlays_.showTimings = !overlays_.showTimings);
        return; // the frame reads no clock while the timings are hidden
    case SDL_SCANCODE_F12:
        // Only a request, which Draw serves once the frame is complete. The release of the key
        // must not clear it.
        screenshot_ = screenshot_ || down;
        return;
    case SDL_SCANCODE_F5:
        if (down) Reload();
        return;
    default:
        break;
    }
    if (down && !front_.OverlayUp()) front_.PointerOrKeyUsed();
    if (auto k = MapKey(scancode)) front_.Key(*k, down);
}

WidgetStyle Session::Style() const {
    int w, h;
    desktop_.Size(w, h);
    WidgetStyle style;
    style.screen = {float(w), float(h)};
    style.uiScale = settings_.uiScale;
    style.font = desktop_.Font();
    front_.DrawnControls(style.controls, style.hidden);
    style.touchShown = front_.TouchControlsShown();
    return style;
}

// SDL counts y from the top of the window, the layout from the bottom. In a window 1080 high at a
// scale of 2, the point (200, 80) becomes (200, 1000) / 2 = (100, 500).
Vec2 Session::ToLayout(float x, float y) const {
    WidgetStyle style = Style();
    return Vec2{x, style.screen.y - y} / style.Scale();
}

void Session::HandleEvent(const SDL_Event& e) {
    // ImGui sees the event first, whether or not the game uses it too.
    ImGui_ImplSDL2_ProcessEvent(&e);
    ImGuiIO& io = ImGui::GetIO();
    int w, h;
    desktop_.Size(w, h);
    switch (e.type) {
    case SDL_QUIT:
        quit_ = true;
        break;
    case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST ||
            e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
            bool focused = e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED;
            front_.SetFocused(focused);
            if (audio_) audio_->SetSuspended(!focused);
        }
        break;
    case SDL_KEYDOWN:
        // A held key sends more key-down events; without this F11 would flip the window back and
        // forth.
        if (e.key.repeat) break;
        // Keys typed into the settings screen or a list it has open are its own (the
        // desktop's F keys work everywhere); Esc otherwise closes it.
        if (!settingsWindow_.open ||
            (e.key.keysym.scancode >= SDL_SCANCODE_F1 &&
             e.key.keysym.scancode <= SDL_SCANCODE_F12) ||
            !(io.WantTextInput ||
              ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId | ImGuiPopupFlags_AnyPopupLevel)))
            Key(e.key.keysym.scancode, true);
        break;
    case SDL_KEYUP:
        // Releases pass even while the settings screen is open, so a key held when it opened does
        // not stay down.
        Key(e.key.keysym.scancode, false);
        break;
    case SDL_MOUSEMOTION:
        // SDL also reports touches as mouse events under this id. They are dropped here and below
        // because the finger events already cover them.
        if (e.motion.which == SDL_TOUCH_MOUSEID) break;
        relative_ ? front_.PointerOrKeyUsed() : front_.PointerUsed();
        pointerX_ = float(e.motion.x);
        pointerY_ = float(e.motion.y);
        // A free cursor still drags the missions' camera while the right button is held.
        if (relative_ || (e.motion.state & SDL_BUTTON_RMASK))
            front_.Look({float(e.motion.xrel), float(-e.motion.yrel)});
        break;
    case SDL_MOUSEBUTTONUP:
        // Unlike the press, the release ignores WantCaptureMouse: a button pressed over the game
        // and let go over a window would otherwise stay down.
        if (auto b = MapMouseButton(e.button.button); b && e.button.which != SDL_TOUCH_MOUSEID) {
            engine_.GetInput().SetMouseButton(*b, false);
            // Mouse buttons and the wheel go straight to the engine's input and not through
            // front_, so their lines are recorded here.
            recorder_.Line(std::string("mouse-button ") +
                           EnumNames<MouseButton>::names[size_t(*b)] + " up");
        }
        break;
    case SDL_MOUSEWHEEL:
        // A purely sideways scroll has y at 0 and is ignored.
        if (e.wheel.which == SDL_TOUCH_MOUSEID || io.WantCaptureMouse || e.wheel.y == 0) break;
        engine_.GetInput().AddScroll(float(e.wheel.y));
        recorder_.Line("mouse-wheel " + std::to_string(e.wheel.y));
        break;
    case SDL_MOUSEBUTTONDOWN:
        if (e.button.which == SDL_TOUCH_MOUSEID || io.WantCaptureMouse) break;
        front_.PointerUsed();
        if (auto b = MapMouseButton(e.button.button)) {
            engine_.GetInput().SetMouseButton(*b, true);
            recorder_.Line(std::string("mouse-button ") +
                           EnumNames<MouseButton>::names[size_t(*b)] + " down");
        }
        // With a locked cursor the position means nothing, so clicks reach the widgets only while
        // it is free.
        if (!relative_ && e.button.button == SDL_BUTTON_LEFT)
            front_.Click(ToLayout(float(e.button.x), float(e.button.y)));
        break;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP:
        // Finger positions are fractions of the window: 0.5 across a width of 1920 is 960. The
        // mask cuts SDL's 64-bit finger id to a number that fits a non-negative int.
        front_.Touch(e.type == SDL_FINGERDOWN ? FrontEnd::TouchPhase::Begin
                     : e.type == SDL_FINGERUP ? FrontEnd::TouchPhase::End
                                              : FrontEnd::TouchPhase::Move,
                     int(e.tfinger.fingerId & 0x7fffffff),
                     ToLayout(e.tfinger.x * float(w), e.tfinger.y * float(h)));
        break;
    case SDL_CONTROLLERDEVICEADDED:
        // The first controller to appear is the one opened; later ones are left alone while it is
        // held.
        if (!controller_) controller_ = SDL_GameControllerOpen(e.cdevice.which);
        break;
    case SDL_CONTROLLERAXISMOTION: {
        float v = 0;
        if (auto axis = MapAxis(e.caxis.axis, e.caxis.value, v)) front_.Stick(*axis, v);
        break;
    }
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
        if (auto pad = MapPad(e.cbutton.button))
            front_.Pad(*pad, e.type == SDL_CONTROLLERBUTTONDOWN);
        break;
    default:
        break;
    }
}

void Session::Reload() {
    const Scene& active = engine_.GetWorld().ActiveScene();
    // Copied, because the load may replace the scene that active refers to, and both strings are
    // needed afterwards.
    std::string name = active.name;
    std::string file = active.file;
    DataErrors errors;
    // A listed scene is loaded by name. The file is used only for a scene the list does not know,
    // such as one started from a .json path.
    bool fromFile = engine_.Scenes().List().IndexOf(name) < 0 && !file.empty();
    bool ok = fromFile ? engine_.Scenes().LoadFileNow(file, errors)
                       : engine_.Scenes().LoadNow(name, errors);
    if (!ok) {
        // The running scene stays as it was.
        std::string message = "F5: the scene did not reload:";
        for (const DataError& e : errors)
            message += "\n" + e.Message();
        overlays_.Notice(message, now_, 10);
        return;
    }
    recorder_.Line(fromFile ? "# reloaded " + file : "# reloaded " + name);
    overlays_.Notice("F5: \"" + name + "\" reloaded", now_, 3);
}

void Session::Draw() {
    int w, h;
    desktop_.Size(w, h);
    desktop_.Scene().Draw(engine_.GetWorld(), w, h);

    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    ImGui::NewFrame();
    ImGui::PushFont(desktop_.Font());
    // The scale is a ratio to 48: a reading size of 24 pixels gives 0.5.
    ImGui::GetIO().FontGlobalScale = ReadingPixels(18, Style()) / 48.0f;
    WidgetStyle style = Style();
    // While the cursor is locked its last position is stale, so the widgets get a point outside
    // the layout.
    style.pointer = relative_ ? Vec2{-1, -1} : ToLayout(pointerX_, pointerY_);
    // The background list lies behind all ImGui windows, so the settings window covers the
    // widgets; the overlays further down use the foreground list and cover both.
    DrawWidgets(engine_.GetWorld(), *ImGui::GetBackgroundDrawList(), style);
    if (engine_.GetApplication().TakeSettingsRequest()) settingsWindow_.open = true;
    if (settingsWindow_.open)
        settingsWindow_.Draw();
    else if (front_.OffersSettings()) {
        // The pivot (1, 0) places the window by its top right corner, 10 pixels from the edges
        // whatever its width.
        ImGui::SetNextWindowPos({float(w) - 10, 10}, ImGuiCond_Always, {1, 0});
        ImGui::Begin("##settings", nullptr,
                     ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_AlwaysAutoResize |
                         ImGuiWindowFlags_NoBackground);
        if (ImGui::Button("Settings")) settingsWindow_.open = true;
        ImGui::End();
    }
    overlays_.Draw(*ImGui::GetForegroundDrawList(), style,
                   {front_, engine_.Profile(), desktop_.Scene().DrawnMeshes(), now_, lastDt_});
    if (ads_) ads_->Draw(float(w), float(h), ReadingPixels(24, style));
    if (DrawStoreNotice(engine_.GetStore(), float(w), float(h), ReadingPixels(24, style)))
        quit_ = true;
    ImGui::PopFont();
    ImGui::Render();
    glViewport(0, 0, w, h);
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
    // Taken after rendering and before the swap, since the back buffer's content is undefined
    // afterwards. The notice is added too late for this frame, so it is not in its own picture.
    if (screenshot_) {
        screenshot_ = false;
        overlays_.Notice(WriteScreenshot(w, h), now_, 4);
    }
    SDL_GL_SwapWindow(desktop_.Window());
}

// Returns 1 when the start or the recording failed, otherwise 0. When Start fails the settings are
// not saved.
int Session::Run() {
    if (!Start()) return 1;
    const Uint64 freq = SDL_GetPerformanceFrequency();
    Uint64 last = SDL_GetPerformanceCounter();
    int frames = 0;
    while (!quit_) {
        SDL_Event e;
        while (SDL_PollEvent(&e))
            HandleEvent(e);
        front_.SetScreen(Style().Layout()); // window size and UI scale
        front_.BeforeFrame();

        Uint64 nowCount = SDL_GetPerformanceCounter();
        // A stall of two seconds counts as 0.1 s, so the game slows down instead of leaping ahead,
        // and a step is never 0 or negative. The session clock follows these clamped steps and not
        // real time.
        double dt = std::clamp(double(nowCount - last) / double(freq), 0.001, 0.1);
        last = nowCount;
        now_ += dt;
        lastDt_ = dt;
        float step = float(dt);
        recorder_.Step(step);
        engine_.RunFrame(StoreNoticeUp(engine_.GetStore()) ? 0 : step); // stands still
        if (engine_.GetApplication().QuitRequested()) quit_ = true;
        // Frames are counted only when a limit is set, as the first test skips the rest.
        if (options_.quitAfter > 0 && ++frames >= options_.quitAfter) quit_ = true;

        // The player's cap goes before the one the game asks for; if neither is above 0 the loop
        // does not wait here.
        int cap = settings_.frameCap > 0 ? settings_.frameCap
                                         : engine_.GetApplication().TargetFrameRate();
        if (cap > 0) {
            double spent = double(SDL_GetPerformanceCounter() - nowCount) / double(freq);
            double wait = 1.0 / cap - spent;
            // The wait is cut to whole milliseconds: at 60 frames a second with 6 ms spent, 10.67
            // ms are left and the delay is 10.
            if (wait > 0.0005) SDL_Delay(Uint32(wait * 1000));
        }
    }
    recorder_.End(engine_);
    std::string error;
    // Settings that cannot be saved only give a warning; a failed recording below also decides the
    // exit code.
    if (!SaveSettings(options_.settingsFile, settings_, error)) Log::Warning(error);
    if (!recorder_.Failure().empty())
        std::fprintf(stderr, "sneakhouse: %s\n", recorder_.Failure().c_str());
    return recorder_.Failure().empty() ? 0 : 1;
}

} // namespace sneak::client
