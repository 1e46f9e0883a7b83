#pragma once

#include "platform/app/PlayerControls.hpp"
#include "platform/math/Vec2.hpp"
#include "platform/ui/RectLayout.hpp"

#include <array>
#include <string>
#include <vector>

struct ImDrawList;
struct ImFont;

namespace sneak {
class Button;
class World;
} // namespace sneak

namespace sneak::client {

// How widgets are drawn this frame. Scenes lay out in units of a 1280 × 720 screen
// (by height): the layout, its text and the pointer scale with the window and the
// player's UI scale (up to 1, where the layout fills the window's height), so a menu
// fills a large window as it fills a small one.
struct WidgetStyle {
    Vec2 screen{1280, 720}; // the window, pixels
    float uiScale = 1;      // the player's setting, on top of the window's size
    Vec2 pointer{-1, -1};   // layout units, y up; for the hover look
    ImFont* font = nullptr;
    // The on-screen controls of this frame (null where the scene has none): drawn and
    // hit at touch size whatever their rect.
    std::array<Button*, kControlActionCount> controls{};
    // Controls left out of the picture (the touch controls while nobody touches).
    std::array<Button*, kControlActionCount> hidden{};
    // A finger was used: touch-only pictures (a thumb stick) are drawn too.
    bool touchShown = false;

    // Pixels per layout unit.
    float Scale() const;
    // The screen in layout units: what the game's widgets and pointer see.
    Vec2 Layout() const { return screen / Scale(); }
};

// Pixels of text for a label of `fontSize` at this window size: it grows with the
// window and the UI scale, and never drops below 16 px at 720 lines.
float TextPixels(float fontSize, const WidgetStyle& style);
// Pixels of the text the client lays over the game (captions, notices, prompts, its own
// windows), which wraps or shrinks to fit: it takes the whole UI scale.
float ReadingPixels(float fontSize, const WidgetStyle& style);

// Draws every active widget of the world in its rect, in scene order (children over
// their parents): images, buttons with their disabled look, sliders, plain and rich
// labels, each faded by its canvas groups. An object without a rect of its own fills
// the rect of the nearest ancestor that has one; with none above it, it is not drawn.
void DrawWidgets(const World& world, ImDrawList& list, const WidgetStyle& style);

// A rectangle of the window in pixels, y down (ImGui's space).
struct PixelBox {
    float x0, y0, x1, y1;
};
// The faces of the buttons that the last DrawWidgets drew, where the player sees them.
const std::vector<PixelBox>& DrawnButtons();
// The lines of widget text that the last DrawWidgets drew, each as wide as its words.
const std::vector<PixelBox>& DrawnText();
// The dialog panels (pictures holding buttons, short of the whole window) it drew.
const std::vector<PixelBox>& DrawnPanels();

// Where a stack of `lines` captions sits: the centre line (pixels, y down) of its lowest
// line, each line `step` high, centred across `width`. Low in the middle of the screen,
// unless that covers a button: then below the lowest covered one if the stack fits
// there, else above the highest, so a caption never hides a dialog's choices.
// The top of a box `tall` pixels high across x0..x1, at `top` unless a button is there:
// then `gap` below the lowest button across it if it fits the window, else above the
// highest (never above the window's top).
float ClearTop(const std::vector<PixelBox>& buttons, float x0, float x1, float top, float tall,
               float height, float gap);

float CaptionsBottom(const std::vector<PixelBox>& buttons, float width, float height, float step,
                     int lines);
// CaptionsBottom clear of the buttons and the dialog panels the last DrawWidgets drew.
float PlaceCaptions(float width, float height, float step, int lines);

// A line of text centred at `center` (y down, ImGui's space) on a dark plate.
void DrawPlateText(ImDrawList& list, ImFont* font, float pixels, float centerX, float centerY,
                   const std::string& text);

} // namespace sneak::client
