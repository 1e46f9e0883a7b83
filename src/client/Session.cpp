#include "client/Session.hpp"
#include "client/StoreNotice.hpp"

#include "client/AdOverlay.hpp"
#include "client/Captions.hpp"
#include "client/Renderer.hpp"
#include "client/SdlAudio.hpp"
#include "client/SdlInput.hpp"
#include "platform/app/Engine.hpp"
#include "platform/app/SettingsLink.hpp"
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

namespace {

std::string Fmt(const char* f, double a, double b) {
    char buf[96];
    std::snprintf(buf, sizeof buf, f, a, b);
    return buf;
}

} // namespace

Session::Session(Engine& engine, Desktop& desktop, SessionOptions options)
    : engine_(engine), desktop_(desktop), options_(std::move(options)), front_(engine),
      settingsWindow_(settings_, options_.settingsFile, [this] { ApplySettings(); }) {}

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
    ApplySettings();
    if (!options_.record.empty() &&
        !recorder_.Open(options_.record, options_.recordReplace, error)) {
        std::fprintf(stderr, "sneakhouse: %s\n", error.c_str());
        return false;
    }
    engine_.GetApplication().SetScreenSize(Style().Layout());
    engine_.EnableControls(true);
    engine_.GetInput().SetSource(this);
    front_.record = [this](const std::string& line) { recorder_.Line(line); };
    recorder_.Begin(engine_);
    engine_.renderHook = [this] { Draw(); };

    // The same steps as a script's `load` and `load-file`, so a replay runs the same frames.
    std::string scene = options_.scene.empty() ? engine_.Scenes().List().NameAt(0) : options_.scene;
    bool isFile = scene.ends_with(".json");
    recorder_.Scene(scene, isFile);
    if (!LoadUntilLive(engine_, scene, isFile, error)) {
        std::fprintf(stderr, "sneakhouse: %s\n", error.c_str());
        return false;
    }
    return true;
}

void Session::ApplyCursor(CursorLockMode mode, bool visible) {
    relative_ = mode != CursorLockMode::None;
    SDL_SetRelativeMouseMode(relative_ ? SDL_TRUE : SDL_FALSE);
    SDL_ShowCursor(visible || !relative_ ? SDL_ENABLE : SDL_DISABLE);
}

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
    bool own = scancode == SDL_SCANCODE_F3 || scancode == SDL_SCANCODE_F5 ||
               scancode == SDL_SCANCODE_F11 || scancode == SDL_SCANCODE_F12;
    if (own && !down) return;
    if (down) {
        if (scancode == SDL_SCANCODE_F11) {
            settings_.fullscreen = !settings_.fullscreen;
            desktop_.SetFullscreen(settings_.fullscreen);
            return;
        }
        if (scancode == SDL_SCANCODE_F3) {
            overlays_.showTimings = !overlays_.showTimings;
            engine_.SetProfiling(
                overlays_.showTimings); // the frame reads no clock while it is hidden
            return;
        }
        if (scancode == SDL_SCANCODE_F12) {
            screenshot_ = true;
            return;
        }
        if (scancode == SDL_SCANCODE_F5) {
            Reload();
            return;
        }
        if (ads_ && ads_->Showing()) {
            // The ad is over the game: its keys are the ad's, the game gets none.
            if (scancode == SDL_SCANCODE_ESCAPE || scancode == SDL_SCANCODE_RETURN) ads_->Close();
            return;
        }
        if (scancode == SDL_SCANCODE_ESCAPE && settingsWindow_.open) {
            settingsWindow_.Close();
            return;
        }
        front_.PointerOrKeyUsed();
    }
    if (settingsWindow_.open && down) return; // typing in the settings screen moves nobody
    if (auto k = MapKey(scancode)) front_.Key(*k, down);
}

WidgetStyle Session::Style() const {
    int w, h;
    desktop_.Size(w, h);
    WidgetStyle style;
    style.screen = {float(w), float(h)};
    style.uiScale = settings_.uiScale;
    style.font = desktop_.Font();
    // The touch controls show once a finger is used, and go with the mouse or keys;
    // pause and back stay, as the mouse clicks them too.
    style.controls = front_.Controls();
    for (size_t a = 0; a < kControlActionCount; ++a)
        if (ControlAction(a) == ControlAction::Pause || ControlAction(a) == ControlAction::Back)
            style.controls[a] = nullptr;
        else if (!front_.TouchControlsShown())
            std::swap(style.controls[a], style.hidden[a]);
    return style;
}

Vec2 Session::ToLayout(float x, float y) const {
    WidgetStyle style = Style();
    return Vec2{x, style.screen.y - y} / style.Scale();
}

void Session::HandleEvent(const SDL_Event& e) {
    ImGui_ImplSDL2_ProcessEvent(&e);
    ImGuiIO& io = ImGui::GetIO();
    Input& input = engine_.GetInput();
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
        if (e.key.repeat) break;
        // The desktop's own keys work everywhere; the rest not while typing in settings.
        if ((e.key.keysym.scancode >= SDL_SCANCODE_F1 &&
             e.key.keysym.scancode <= SDL_SCANCODE_F12) ||
            !(io.WantCaptureKeyboard && settingsWindow_.open))
            Key(e.key.keysym.scancode, true);
        break;
    case SDL_KEYUP:
        Key(e.key.keysym.scancode, false);
        break;
    case SDL_MOUSEMOTION:
        if (e.motion.which == SDL_TOUCH_MOUSEID) break;
        relative_ ? front_.PointerOrKeyUsed() : front_.PointerUsed();
        pointerX_ = float(e.motion.x);
        pointerY_ = float(e.motion.y);
        // A free cursor still drags the missions' camera while the right button is held.
        if (relative_ || (e.motion.state & SDL_BUTTON_RMASK)) {
            Vec2 d{float(e.motion.xrel), float(-e.motion.yrel)};
            input.AddMouseDelta(d);
            recorder_.Line(Fmt("mouse-move %g %g", d.x, d.y));
        }
        break;
    case SDL_MOUSEBUTTONUP:
        if (auto b = MapMouseButton(e.button.button); b && e.button.which != SDL_TOUCH_MOUSEID) {
            input.SetMouseButton(*b, false);
            recorder_.Line(std::string("mouse-button ") +
                           EnumNames<MouseButton>::names[size_t(*b)] + " up");
        }
        break;
    case SDL_MOUSEWHEEL:
        if (e.wheel.which == SDL_TOUCH_MOUSEID || io.WantCaptureMouse || e.wheel.y == 0) break;
        input.AddScroll(float(e.wheel.y));
        recorder_.Line("mouse-wheel " + std::to_string(e.wheel.y));
        break;
    case SDL_MOUSEBUTTONDOWN:
        if (e.button.which == SDL_TOUCH_MOUSEID || io.WantCaptureMouse) break;
        front_.PointerUsed();
        if (auto b = MapMouseButton(e.button.button)) {
            input.SetMouseButton(*b, true);
            recorder_.Line(std::string("mouse-button ") +
                           EnumNames<MouseButton>::names[size_t(*b)] + " down");
        }
        if (!relative_ && e.button.button == SDL_BUTTON_LEFT)
            front_.Click(ToLayout(float(e.button.x), float(e.button.y)));
        break;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
        Vec2 p = ToLayout(e.tfinger.x * float(w), e.tfinger.y * float(h));
        int id = int(e.tfinger.fingerId & 0x7fffffff);
        std::string error;
        const char* what = e.type == SDL_FINGERDOWN ? "begin"
                           : e.type == SDL_FINGERUP ? "end"
                                                    : "move";
        bool ok = e.type == SDL_FINGERDOWN ? input.BeginTouch(id, p, error)
                  : e.type == SDL_FINGERUP ? input.EndTouch(id, error)
                                           : input.MoveTouch(id, p, error);
        if (!ok) break;
        recorder_.Line(e.type == SDL_FINGERUP ? "touch end " + std::to_string(id)
                                              : std::string("touch ") + what + " " +
                                                    std::to_string(id) + Fmt(" %g %g", p.x, p.y));
        if (e.type == SDL_FINGERDOWN) front_.Tap(p);
        break;
    }
    case SDL_CONTROLLERDEVICEADDED:
        if (!controller_) controller_ = SDL_GameControllerOpen(e.cdevice.which);
        break;
    case SDL_CONTROLLERAXISMOTION: {
        float v = 0;
        if (auto axis = MapAxis(e.caxis.axis, e.caxis.value, v)) front_.Stick(*axis, v);
        break;
    }
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
        bool down = e.type == SDL_CONTROLLERBUTTONDOWN;
        auto pad = MapPad(e.cbutton.button);
        if (pad && ads_ && ads_->Showing()) {
            if (down && (*pad == PadButton::A || *pad == PadButton::B)) ads_->Close();
        } else if (pad) {
            front_.Pad(*pad, down);
        }
        break;
    }
    default:
        break;
    }
}

void Session::Reload() {
    const Scene& active = engine_.GetWorld().ActiveScene();
    std::string name = active.name;
    std::string file = active.file;
    DataErrors errors;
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
    ImGui::GetIO().FontGlobalScale = TextPixels(18, Style()) / 48.0f;
    WidgetStyle style = Style();
    style.pointer = relative_ ? Vec2{-1, -1} : ToLayout(pointerX_, pointerY_);
    DrawWidgets(engine_.GetWorld(), *ImGui::GetBackgroundDrawList(), style);
    if (engine_.GetApplication().TakeSettingsRequest()) settingsWindow_.open = true;
    if (settingsWindow_.open)
        settingsWindow_.Draw();
    else if (!front_.IsPlaying() && !engine_.GetWorld().FindComponent<SettingsLink>(true)) {
        // Scenes without a "Settings" button of their own get the client's.
        ImGui::SetNextWindowPos({float(w) - 10, 10}, ImGuiCond_Always, {1, 0});
        ImGui::Begin("##settings", nullptr,
                     ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_AlwaysAutoResize |
                         ImGuiWindowFlags_NoBackground);
        if (ImGui::Button("Settings")) settingsWindow_.open = true;
        ImGui::End();
    }
    overlays_.Draw(*ImGui::GetForegroundDrawList(), style,
                   {front_, engine_.Profile(), desktop_.Scene().DrawnMeshes(), now_, lastDt_});
    if (ads_) ads_->Draw(float(w), float(h), TextPixels(24, style));
    if (DrawStoreNotice(engine_.GetStore(), float(w), float(h), TextPixels(24, style)))
        quit_ = true;
    ImGui::PopFont();
    ImGui::Render();
    glViewport(0, 0, w, h);
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
    if (screenshot_) {
        screenshot_ = false;
        overlays_.Notice(WriteScreenshot(w, h), now_, 4);
    }
    SDL_GL_SwapWindow(desktop_.Window());
}

int Session::Run() {
    if (!Start()) return 1;
    const Uint64 freq = SDL_GetPerformanceFrequency();
    Uint64 last = SDL_GetPerformanceCounter();
    int frames = 0;
    Vec2 screen = engine_.GetApplication().ScreenSize();
    while (!quit_) {
        SDL_Event e;
        while (SDL_PollEvent(&e))
            HandleEvent(e);
        // The game lays out in the window's layout units (window and UI scale).
        if (Style().Layout() != screen) {
            screen = Style().Layout();
            engine_.GetApplication().SetScreenSize(screen);
            recorder_.Line(Fmt("screen %g %g", screen.x, screen.y));
        }
        front_.SetOverlay(settingsWindow_.open || (ads_ && ads_->Showing()) ||
                          StoreNoticeUp(engine_.GetStore()));
        front_.BeforeFrame();

        Uint64 nowCount = SDL_GetPerformanceCounter();
        double dt = std::clamp(double(nowCount - last) / double(freq), 0.001, 0.1);
        last = nowCount;
        now_ += dt;
        lastDt_ = dt;
        float step = float(dt);
        recorder_.Step(step);
        engine_.RunFrame(StoreNoticeUp(engine_.GetStore()) ? 0 : step); // stands still
        if (engine_.GetApplication().QuitRequested()) quit_ = true;
        if (options_.quitAfter > 0 && ++frames >= options_.quitAfter) quit_ = true;

        int cap = settings_.frameCap > 0 ? settings_.frameCap
                                         : engine_.GetApplication().TargetFrameRate();
        if (cap > 0) {
            double spent = double(SDL_GetPerformanceCounter() - nowCount) / double(freq);
            double wait = 1.0 / cap - spent;
            if (wait > 0.0005) SDL_Delay(Uint32(wait * 1000));
        }
    }
    recorder_.End(engine_);
    std::string error;
    if (!SaveSettings(options_.settingsFile, settings_, error)) Log::Warning(error);
    if (!recorder_.Failure().empty())
        std::fprintf(stderr, "sneakhouse: %s\n", recorder_.Failure().c_str());
    return recorder_.Failure().empty() ? 0 : 1;
}

} // namespace sneak::client
