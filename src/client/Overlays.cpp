/*
 * Paints the layer above the game with ImGui and saves screenshots. Caption and Notice store text
 * with the time it runs out, and Draw, given the current time in its frame, drops or skips what
 * has expired and paints the rest, so these times must come from one clock. PlaceNotice works out
 * the plate and text size without drawing, and Draw uses its result as it stands. WriteScreenshot
 * keeps no state here and hands back a message for the caller to show.
 */
#include "client/Overlays.hpp"

#include "client/Desktop.hpp"
#include "client/Png.hpp"
#include "client/Renderer.hpp"
#include "platform/app/Engine.hpp"
#include "platform/app/FrontEnd.hpp"
#include "platform/log/Log.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/RectLayout.hpp"

#include <imgui.h>

#include <algorithm>
#include <cstdio>

namespace sneak::client {

// The old copy of a repeated text goes first, so the line moves to the newest place with a fresh
// three seconds.
void Overlays::Caption(const std::string& text, double now) {
    // A sound that repeats (steps, sobs) keeps one line, shown for longer.
    std::erase_if(captions_, [&](const auto& shown) { return shown.text == text; });
    captions_.push_back({text, now + 3.0});
    // Four lines at most; the front holds the oldest.
    while (captions_.size() > 4)
        captions_.pop_front();
}

// There is a single slot: a new notice replaces the one showing, even if that had time left.
void Overlays::Notice(std::string text, double now, double seconds) {
    notice_ = std::move(text);
    noticeUntil_ = now + seconds;
}

NoticeBox PlaceNotice(const std::vector<PixelBox>& buttons, ImFont* font, const std::string& text,
                      const WidgetStyle& style) {
    const float width = style.screen.x, height = style.screen.y;
    // The smallest text size the loop may reach: 16 pixels in a window 720 high, 32 at 1440, and
    // never below 4.
    const float least = std::max(height / 720.0f, 0.25f) * 16;
    NoticeBox n;
    n.pixels = ReadingPixels(18, style);
    n.wrap = width * 0.7f;
    // Clear of a dialog's buttons, as the captions are; at a large UI scale a long notice
    // is drawn smaller until it fits the window beside them.
    for (;;) {
        // Measured anew on each pass, since smaller text also wraps into fewer or shorter lines.
        ImVec2 size = font->CalcTextSizeA(n.pixels, 1e9f, n.wrap, text.c_str());
        n.x0 = width * 0.5f - size.x * 0.5f - 12;
        n.x1 = width * 0.5f + size.x * 0.5f + 12;
        float tall = size.y + 16;
        n.y0 = ClearTop(buttons, n.x0, n.x1, height * 0.22f - 8, tall, height, 8);
        // The outer max decides when the plate is taller than the window: its top stays at 0 and
        // the overflow goes off the bottom.
        n.y0 = std::max(0.0f, std::min(n.y0, height - tall));
        n.y1 = n.y0 + tall;
        bool clear = true;
        // Strict comparisons, so a plate that only touches a button's edge counts as clear.
        for (const PixelBox& b : buttons)
            clear = clear && !(b.x1 > n.x0 && b.x0 < n.x1 && b.y1 > n.y0 && b.y0 < n.y1);
        if ((clear && n.y1 <= height) || n.pixels <= least) return n;
        // Shrinking lands exactly on `least`, which ends the loop even if a button is still
        // covered: with a least of 16, a size of 18 becomes 16, not 14.4.
        n.pixels = std::max(least, n.pixels * 0.8f);
    }
}

void Overlays::Draw(ImDrawList& fg, const WidgetStyle& style, const Frame& f) {
    ImFont* font = style.font;
    float width = style.screen.x, height = style.screen.y;
    float text = ReadingPixels(24, style);
    float cx = width * 0.5f, cy = height * 0.5f;
    if (f.front.IsPlaying()) {
        if (f.front.FirstPerson()) {
            float s = std::max(8.0f, height / 90.0f);
            fg.AddLine({cx - s, cy}, {cx + s, cy}, IM_COL32(255, 255, 255, 220), 2);
            fg.AddLine({cx, cy - s}, {cx, cy + s}, IM_COL32(255, 255, 255, 220), 2);
        }
        if (std::string prompt = f.front.Prompt(); !prompt.empty())
            DrawPlateText(fg, font, text, cx, cy + height * 0.12f, prompt);
    }
    if (const Button* b = f.front.FocusedButton())
        if (const RectLayout* r = b->Object().GetComponent<RectLayout>()) {
            // The layout's y runs up and ImGui's down, so the rectangle's max.y gives the ring's
            // top. At scale 1 in a window 720 high, y from 100 to 150 becomes 564 to 626, padding
            // included.
            ScreenRect rect = r->Rect(style.Layout());
            float k = style.Scale(), pad = 6;
            ImVec2 lo{rect.min.x * k - pad, height - rect.max.y * k - pad};
            ImVec2 hi{rect.max.x * k + pad, height - rect.min.y * k + pad};
            fg.AddRect(lo, hi, IM_COL32(255, 210, 60, 255), 12, 0, 4);
        }
    // Expired lines go before the count is taken, so PlaceCaptions is told the number of lines
    // really drawn.
    std::erase_if(captions_, [&](const Shown& c) { return c.until < f.now; });
    float y = PlaceCaptions(width, height, text * 1.6f, int(captions_.size()));
    for (auto it = captions_.begin(); it != captions_.end();)
        if (it->until < f.now)
            it = captions_.erase(it);
        else {
            // The oldest line is drawn at the starting y and each newer one 1.6 text heights above
            // it.
            DrawPlateText(fg, font, text, cx, y, it->text);
            y -= text * 1.6f;
            ++it;
        }
    if (!notice_.empty() && f.now < noticeUntil_) {
        NoticeBox n = PlaceNotice(DrawnButtons(), font, notice_, style);
        fg.AddRectFilled({n.x0, n.y0}, {n.x1, n.y1}, IM_COL32(0, 0, 0, 200), 6);
        fg.AddText(font, n.pixels, {n.x0 + 12, n.y0 + 8}, IM_COL32(255, 200, 80, 255),
                   notice_.c_str(), nullptr, n.wrap);
    }
    if (showTimings) {
        // The first measured frame sets the rate and later ones move it by a tenth: at 60 fps, a
        // 20 ms frame (50 fps) gives 59. A frame time of 0 is passed over, as it would divide by
        // zero.
        if (f.frameSeconds > 0)
            fps_ = fps_ == 0 ? 1 / f.frameSeconds : fps_ * 0.9 + 0.1 / f.frameSeconds;
        // The profile counts in microseconds, so only the total is divided to show milliseconds.
        const FrameProfile& p = f.profile;
        char buf[512];
        std::snprintf(buf, sizeof buf,
                      "%.0f fps  %.2f ms a frame\ngame %.2f ms\ninput %.0f us\nclock %.0f us\n"
                      "physics %.0f us (%d steps)\nupdate %.0f us\nroutines %.0f us\n"
                      "late %.0f us\nscenes %.0f us\nrender %.0f us\nmeshes %d",
                      fps_, f.frameSeconds * 1000, p.total / 1000, p.input, p.clock, p.physics,
                      p.physicsSteps, p.update, p.routines, p.late, p.scenes, p.render, f.meshes);
        float px = ReadingPixels(16, style);
        ImVec2 size = font->CalcTextSizeA(px, 1e9f, 0, buf);
        // At the left, below the top row where the game keeps its clock, cash and pause.
        ImVec2 at{20, height * 0.2f};
        fg.AddRectFilled({at.x - 10, at.y - 10}, {at.x + size.x + 10, at.y + size.y + 10},
                         IM_COL32(0, 0, 0, 180), 6);
        fg.AddText(font, px, at, IM_COL32(180, 255, 180, 255), buf);
    }
}

std::string WriteScreenshot(int width, int height) {
    // Beside the store, where the game already keeps the player's things.
    namespace fs = std::filesystem;
    fs::path dir = fs::path(Store::DefaultPath()).parent_path() / "screenshots";
    std::error_code ec;
    fs::create_directories(dir, ec);
    fs::path file;
    // Takes the lowest free number, so a deleted picture's number is used again. An error from
    // exists reads as "free" and ends the loop, leaving WritePng to report whether the file could
    // be written.
    for (int n = 1;; ++n) {
        file = dir / ("sneakhouse-" + std::to_string(n) + ".png");
        if (!fs::exists(file, ec)) break;
    }
    std::string error;
    if (!WritePng(file, ReadPixels(width, height), error)) {
        Log::Warning("screenshot: " + error);
        return "Screenshot not saved: " + error;
    }
    Log::Info("screenshot: " + file.string());
    return "Screenshot saved: " + file.string();
}

} // namespace sneak::client
