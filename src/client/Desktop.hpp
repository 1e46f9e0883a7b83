#pragma once

#include "client/Png.hpp"
#include "client/Widgets.hpp"

#include <memory>
#include <string>

struct SDL_Window;
struct ImFont;

namespace sneak {
class World;
}

namespace sneak::client {

class Renderer;

// The pixels of the bound framebuffer's colour, as a picture.
Picture ReadPixels(int width, int height);

struct WindowOptions {
    int width = 1280, height = 720;
    bool hidden = false;    // for pictures: nothing shows on the screen
    bool offscreen = false; // SDL's offscreen driver will do (pictures without a display)
    bool fullscreen = false;
    bool vsync = true;
};

// A colour and depth framebuffer of one size, bound while it lives: what pictures and
// the render benchmark draw into, so every build draws the same pixels.
struct OffscreenTarget {
    unsigned fbo = 0, colour = 0, depth = 0;
    OffscreenTarget(int width, int height);
    ~OffscreenTarget();
    OffscreenTarget(const OffscreenTarget&) = delete;
    OffscreenTarget& operator=(const OffscreenTarget&) = delete;
    bool Complete() const;
};

// The SDL window with its OpenGL 3.3 core context, Dear ImGui on its SDL2 and OpenGL3
// back ends, and the scene renderer. One at a time.
class Desktop {
public:
    // Null, with the reason, when no window or context can be made (no display, no GL).
    static std::unique_ptr<Desktop> Open(const WindowOptions& options, std::string& error);
    ~Desktop();
    Desktop(const Desktop&) = delete;
    Desktop& operator=(const Desktop&) = delete;

    SDL_Window* Window() const { return window_; }
    Renderer& Scene() { return *renderer_; }
    ImFont* Font() const { return font_; }
    // Drawable size in pixels.
    void Size(int& width, int& height) const;

    void SetVsync(bool on);
    void SetFullscreen(bool on);
    bool Fullscreen() const { return fullscreen_; }

    // Renders one frame of the world off screen at the style's screen size, its widgets
    // as `style` says (the window's font is used), and reads it back.
    Picture Capture(const World& world, WidgetStyle style);

private:
    Desktop() = default;
    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    std::unique_ptr<Renderer> renderer_;
    ImFont* font_ = nullptr;
    bool imgui_ = false;
    bool fullscreen_ = false;
};

} // namespace sneak::client
