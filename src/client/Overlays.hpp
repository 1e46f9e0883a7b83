#pragma once

#include "client/Widgets.hpp"

#include <deque>
#include <filesystem>
#include <string>
#include <vector>

struct ImDrawList;
struct ImFont;

namespace sneak {
class FrontEnd;
struct FrameProfile;
} // namespace sneak

namespace sneak::client {

// The desktop's own layer over the game: crosshair and prompt, the keyboard's focus
// ring, captions, notices (reloads, screenshots, a bad settings file) and the F3 panel.
class Overlays {
public:
    bool showTimings = false;

    void Caption(const std::string& text, double now);
    // A message for `seconds`, in the upper middle, clear of the game's corners.
    void Notice(std::string text, double now, double seconds);

    struct Frame {
        const FrontEnd& front;
        const FrameProfile& profile;
        int meshes;
        double now;
        double frameSeconds; // the last frame, measured
    };
    void Draw(ImDrawList& fg, const WidgetStyle& style, const Frame& f);

private:
    struct Shown {
        std::string text;
        double until;
    };
    std::deque<Shown> captions_;
    std::string notice_;
    double noticeUntil_ = 0;
    double fps_ = 0;
};

// Where a notice goes and how large: its plate (pixels, y down), its text's size and wrap
// width. Wrapped inside the window, in the upper middle unless a button is there.
struct NoticeBox {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    float pixels = 0, wrap = 0;
};
NoticeBox PlaceNotice(const std::vector<PixelBox>& buttons, ImFont* font, const std::string& text,
                      const WidgetStyle& style);

// Writes the window's picture under the store's folder, in "screenshots"; the message
// to show ("Screenshot saved: PATH" or why not).
std::string WriteScreenshot(int width, int height);

} // namespace sneak::client
