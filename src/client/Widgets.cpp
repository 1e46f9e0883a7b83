#include "client/Widgets.hpp"
#include "client/Icons.hpp"
#include "client/Theme.hpp"

#include "platform/object/World.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/Image.hpp"
#include "platform/ui/RectLayout.hpp"
#include "platform/ui/RichText.hpp"
#include "platform/ui/Slider.hpp"
#include "platform/ui/Ui.hpp"

#include <imgui.h>

#include <algorithm>
#include <optional>

namespace sneak::client {

namespace {

std::vector<PixelBox>& Drawn() {
    static std::vector<PixelBox> drawn; // cleared each frame, its room kept
    return drawn;
}
std::vector<PixelBox>& DrawnLines() {
    static std::vector<PixelBox> drawn;
    return drawn;
}
std::vector<PixelBox>& DrawnPanelBoxes() {
    static std::vector<PixelBox> drawn;
    return drawn;
}

ImU32 Colour(Vec3 c, float alpha) {
    auto u = [](float v) { return int(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
    return IM_COL32(u(c.x), u(c.y), u(c.z), u(alpha));
}

// Screen rect (y up) into ImGui's space (y down).
struct Box {
    ImVec2 min, max;
};
Box ToBox(const ScreenRect& r, const WidgetStyle& style) {
    float k = style.Scale();
    float h = style.screen.y;
    return {{r.min.x * k, h - r.max.y * k}, {r.max.x * k, h - r.min.y * k}};
}

// Sprites are names, not pictures: an untinted one is drawn in a colour of its own, so
// white labels on panels and buttons stay readable.
Vec3 ImageColour(const Image& image) {
    if (image.color != Vec3::One() || image.sprite.empty()) return image.color;
    struct Named {
        const char* sprite;
        Vec3 colour;
    };
    const Theme& t = GameTheme();
    const Named kNamed[] = {
        {"panel", t.panel},   {"button", t.button}, {"level_button", t.button},
        {"black", {0, 0, 0}}, {"white", {1, 1, 1}}, {"timer", t.timer},
        {"splash", t.splash},
    };
    for (const Named& n : kNamed)
        if (image.sprite == n.sprite) return n.colour;
    uint32_t h = 2166136261u;
    for (char c : image.sprite)
        h = (h ^ uint8_t(c)) * 16777619u;
    return {0.15f + float(h & 0xff) / 255 * 0.3f, 0.15f + float((h >> 8) & 0xff) / 255 * 0.3f,
            0.2f + float((h >> 16) & 0xff) / 255 * 0.3f};
}

// A button face: a soft shadow under it, a darker lower edge it stands on, a gloss
// over its upper half and a dark rim.
void DrawFace(ImDrawList& list, Box box, Vec3 face, bool live, float scale, float alpha) {
    const Theme& t = GameTheme();
    float round = t.rounding * scale;
    float shade = live ? t.shade * scale : 0;
    ImVec2 drop{0, t.shadow * scale};
    list.AddRectFilled({box.min.x + drop.y * 0.5f, box.min.y + drop.y},
                       {box.max.x + drop.y * 0.5f, box.max.y + drop.y},
                       Colour({0, 0, 0}, alpha * t.shadowAlpha), round);
    list.AddRectFilled(box.min, box.max, Colour(live ? t.buttonShade : face * 0.8f, alpha), round);
    list.AddRectFilled(box.min, {box.max.x, box.max.y - shade}, Colour(face, alpha), round);
    float midY = box.min.y + (box.max.y - box.min.y - shade) * 0.48f;
    list.AddRectFilled({box.min.x + 2 * scale, box.min.y + 2 * scale},
                       {box.max.x - 2 * scale, midY}, Colour({1, 1, 1}, alpha * t.gloss),
                       std::max(round - 2 * scale, 0.0f), ImDrawFlags_RoundCornersTop);
    list.AddRect(box.min, box.max, Colour(live ? t.outline : t.hatch * 0.8f, alpha), round, 0,
                 t.outlineWidth * scale);
}

// A picture without an icon of its own: a panel gets the theme's corners and a light
// rim, anything else (a fader, a bar) is a plain rectangle of its colour.
void DrawImageFace(ImDrawList& list, const Image& image, Box box, float scale, float alpha) {
    Vec3 colour = ImageColour(image);
    if (image.sprite != "panel") {
        list.AddRectFilled(box.min, box.max, Colour(colour, alpha));
        return;
    }
    const Theme& t = GameTheme();
    float round = t.rounding * 1.4f * scale;
    list.AddRectFilled(box.min, box.max, Colour(colour, alpha), round);
    list.AddRect(box.min, box.max, Colour(t.panelRim, alpha * 0.7f), round, 0,
                 t.outlineWidth * scale);
}

// Thin diagonal stripes across a face that cannot be pressed.
void HatchDisabled(ImDrawList& list, Box box, float scale, float alpha) {
    float step = std::max(14 * scale, 6.0f);
    float h = box.max.y - box.min.y;
    list.PushClipRect(box.min, box.max, true);
    for (float x = box.min.x - h; x < box.max.x; x += step)
        list.AddLine({x, box.max.y}, {x + h, box.min.y}, Colour(GameTheme().hatch, alpha * 0.35f),
                     std::max(1.5f * scale, 1.0f));
    list.PopClipRect();
}

bool HasChildText(const SceneObject& o) {
    for (const auto& c : o.Children())
        if (c->ActiveInHierarchy() && c->GetComponent<Text>()) return true;
    return false;
}

// Words of one style laid out left to right, wrapping inside the box; the whole block
// is centred in it.
struct Piece {
    const char* begin;
    const char* end;
    float width;
    float pixels;
    ImU32 colour;
    bool lineBreak;
};

void DrawRuns(ImDrawList& list, ImFont* font, const std::vector<TextRun>& runs, float scale,
              const WidgetStyle& style, Box box, float alpha) {
    static std::vector<Piece> pieces; // kept between frames: drawing allocates nothing
    pieces.clear();
    for (const TextRun& run : runs) {
        float px = TextPixels(run.fontSize, style) * scale;
        ImU32 col = Colour(run.color, alpha);
        const char* p = run.text.data();
        const char* end = p + run.text.size();
        while (p < end) {
            if (*p == '\n') {
                pieces.push_back({p, p, 0, px, col, true});
                ++p;
                continue;
            }
            const char* w = p;
            while (w < end && *w != ' ' && *w != '\n')
                ++w;
            while (w < end && *w == ' ')
                ++w;
            float width = font->CalcTextSizeA(px, 1e9f, 0, p, w).x;
            pieces.push_back({p, w, width, px, col, false});
            p = w;
        }
    }
    float boxW = box.max.x - box.min.x;
    // Lines: measure first, then draw centred.
    struct Line {
        size_t from, to;
        float width, height;
    };
    static std::vector<Line> lines;
    lines.clear();
    Line cur{0, 0, 0, 0};
    for (size_t i = 0; i < pieces.size(); ++i) {
        const Piece& pc = pieces[i];
        if (pc.lineBreak || (cur.width > 0 && cur.width + pc.width > boxW)) {
            cur.to = i;
            lines.push_back(cur);
            cur = {i + (pc.lineBreak ? 1 : 0), 0, 0, pc.pixels};
            if (pc.lineBreak) continue;
        }
        cur.width += pc.width;
        cur.height = std::max(cur.height, pc.pixels);
    }
    cur.to = pieces.size();
    lines.push_back(cur);
    float total = 0;
    for (const Line& l : lines)
        total += l.height;
    // Centred on the box, but never out of the window: at the smallest UI scale the
    // text's 16 px floor can be taller than a box at the edge.
    auto within = [](float at, float size, float room) {
        return std::clamp(at, 0.0f, std::max(0.0f, room - size));
    };
    float y = within((box.min.y + box.max.y) * 0.5f - total * 0.5f, total, style.screen.y);
    for (const Line& l : lines) {
        float x = within((box.min.x + box.max.x) * 0.5f - l.width * 0.5f, l.width, style.screen.x);
        if (l.width > 0) DrawnLines().push_back({x, y, x + l.width, y + l.height});
        for (size_t i = l.from; i < l.to; ++i) {
            const Piece& pc = pieces[i];
            list.AddText(font, pc.pixels, {x, y + (l.height - pc.pixels)}, pc.colour, pc.begin,
                         pc.end);
            x += pc.width;
        }
        y += l.height;
    }
}

void DrawText(ImDrawList& list, const Text& text, const WidgetStyle& style, Box box, float alpha) {
    ImFont* font = style.font ? style.font : ImGui::GetFont();
    if (const auto* rich = dynamic_cast<const RichText*>(&text)) {
        DrawRuns(list, font, rich->Runs(), 1, style, box, alpha);
        return;
    }
    static std::vector<TextRun> one(1);
    one[0].text = text.text;
    one[0].color = text.color;
    one[0].fontSize = text.fontSize;
    DrawRuns(list, font, one, 1, style, box, alpha);
}

// A dialog's panel: a picture that holds buttons of its own and leaves some of the window
// around it (a full-window shade is not one).
bool IsPanel(const SceneObject& o, const Box& box) {
    const ImVec2 window = ImGui::GetIO().DisplaySize;
    if (box.max.x - box.min.x > window.x * 0.9f || box.max.y - box.min.y > window.y * 0.9f)
        return false;
    for (const auto& child : o.Children())
        if (child->ActiveSelf() && child->GetComponent<Button>()) return true;
    return false;
}

void DrawObject(const SceneObject& o, ImDrawList& list, const WidgetStyle& style,
                std::optional<ScreenRect> parentRect) {
    if (!o.ActiveInHierarchy()) return;
    if (const Button* b = o.GetComponent<Button>();
        b && std::find(style.hidden.begin(), style.hidden.end(), b) != style.hidden.end())
        return;
    std::optional<ScreenRect> rect = parentRect;
    if (const RectLayout* layout = o.GetComponent<RectLayout>())
        rect = layout->Rect(style.Layout());
    if (rect) {
        Box box = ToBox(*rect, style);
        float alpha = Ui::GroupAlpha(o);
        float scale = style.Scale();
        const Image* image = o.GetComponent<Image>();
        const Button* button = o.GetComponent<Button>();
        const Slider* slider = o.GetComponent<Slider>();
        // A button with a picture and no words (a padlock, the speaker) is its picture.
        const bool iconButton = button && image && image->IsActiveAndEnabled() &&
                                button->label.empty() && HasIcon(image->sprite) && !HasChildText(o);
        if (image && image->IsActiveAndEnabled() && (!button || iconButton) &&
            (style.touchShown || !image->touchOnly)) {
            float a = image->alpha * alpha;
            if (!DrawIcon(list, image->sprite, box.min.x, box.min.y, box.max.x, box.max.y, a))
                DrawImageFace(list, *image, box, scale, a);
            if (!button && IsPanel(o, box))
                DrawnPanelBoxes().push_back({box.min.x, box.min.y, box.max.x, box.max.y});
            // The speaker is a button too: notices and captions keep clear of it.
            if (iconButton) Drawn().push_back({box.min.x, box.min.y, box.max.x, box.max.y});
        }
        // A button whose component is switched off (a locked level) still shows its face,
        // in the look of one that cannot be pressed.
        bool face = !iconButton && button &&
                    (button->IsActiveAndEnabled() || (image && image->IsActiveAndEnabled()));
        if (face) {
            if (std::find(style.controls.begin(), style.controls.end(), button) !=
                style.controls.end()) {
                rect = TouchRect(*rect);
                box = ToBox(*rect, style);
            }
            bool live = button->IsActiveAndEnabled() && button->Clickable();
            bool hover = live && rect->Contains(style.pointer);
            bool tinted = image && image->IsActiveAndEnabled();
            const Theme& t = GameTheme();
            Vec3 base = tinted ? ImageColour(*image) : t.button;
            if (tinted && image->sprite.empty() && image->color == Vec3::One())
                base = t.button; // a plain white face: the game's button colour
            Vec3 face = !live ? t.disabled : hover ? base * t.hoverLift : base;
            float a = alpha * (live ? 1.0f : 0.7f);
            DrawFace(list, box, face, live, scale, a);
            Drawn().push_back({box.min.x, box.min.y, box.max.x, box.max.y});
            if (!live) HatchDisabled(list, box, scale, a); // shown by shape, not by grey alone
            if (!button->label.empty() && !HasChildText(o)) {
                static std::vector<TextRun> label(1);
                label[0].text = button->label;
                label[0].color = live ? t.label : t.labelOff;
                label[0].fontSize = t.labelFontSize;
                DrawRuns(list, style.font ? style.font : ImGui::GetFont(), label, 1, style, box, a);
            }
        }
        if (slider && slider->IsActiveAndEnabled()) {
            bool live = slider->Interactive();
            float midY = (box.min.y + box.max.y) * 0.5f;
            float h = std::max(6.0f * scale, 4.0f);
            ImVec2 t0{box.min.x, midY - h}, t1{box.max.x, midY + h};
            const Theme& t = GameTheme();
            list.AddRectFilled(t0, t1, Colour(t.track, alpha * 0.9f), h);
            float fx = box.min.x + (box.max.x - box.min.x) * slider->NormalizedValue();
            Vec3 fill = live ? t.fill : t.fillOff;
            list.AddRectFilled(t0, {fx, t1.y}, Colour(fill, alpha), h);
            float knob = (box.max.y - box.min.y) * 0.45f;
            // A fixed slider shows a hollow knob: its state is a shape, not only a grey.
            if (live)
                list.AddCircleFilled({fx, midY}, knob, Colour(t.knob, alpha));
            else
                list.AddCircle({fx, midY}, knob, Colour(t.knobOff, alpha), 0, 2 * scale);
        }
        if (const Text* text = o.GetComponent<Text>(); text && text->IsActiveAndEnabled())
            DrawText(list, *text, style, box, alpha);
    }
    for (const auto& child : o.Children())
        DrawObject(*child, list, style, rect);
}

} // namespace

float WidgetStyle::Scale() const {
    // The scenes fill 720 units of height: a larger layout would run off the window, so
    // above 1 the UI scale grows only the text that wraps or fits itself (ReadingPixels).
    return std::max(screen.y / 720.0f, 0.25f) * std::clamp(uiScale, 0.5f, 1.0f);
}

float TextPixels(float fontSize, const WidgetStyle& style) {
    float windowScale = std::max(style.screen.y / 720.0f, 0.25f);
    float px = std::max(fontSize, 1.0f) * style.Scale();
    return std::max(px, 16.0f * windowScale);
}

float ReadingPixels(float fontSize, const WidgetStyle& style) {
    float windowScale = std::max(style.screen.y / 720.0f, 0.25f);
    float px = std::max(fontSize, 1.0f) * windowScale * std::clamp(style.uiScale, 0.5f, 3.0f);
    return std::max(px, 16.0f * windowScale);
}

const std::vector<PixelBox>& DrawnButtons() {
    return Drawn();
}

const std::vector<PixelBox>& DrawnText() {
    return DrawnLines();
}

const std::vector<PixelBox>& DrawnPanels() {
    return DrawnPanelBoxes();
}

float ClearTop(const std::vector<PixelBox>& buttons, float x0, float x1, float top, float tall,
               float height, float gap) {
    auto covers = [&](float y) {
        for (const PixelBox& b : buttons)
            if (b.x1 > x0 && b.x0 < x1 && b.y1 > y && b.y0 < y + tall) return true;
        return false;
    };
    if (!covers(top)) return top;
    float lowest = -1e9f, highest = 1e9f;
    for (const PixelBox& b : buttons)
        if (b.x1 > x0 && b.x0 < x1) {
            lowest = std::max(lowest, b.y1);
            highest = std::min(highest, b.y0);
        }
    float below = lowest + gap;
    if (below + tall <= height && !covers(below)) return below;
    return std::max(0.0f, highest - gap - tall);
}

float CaptionsBottom(const std::vector<PixelBox>& buttons, float width, float height, float step,
                     int lines) {
    // Captions are at most this wide; a button beside them is no matter.
    float tall = step * float(std::max(lines, 1));
    float top = ClearTop(buttons, width * 0.2f, width * 0.8f, height * 0.78f + step * 0.5f - tall,
                         tall, height, step * 0.25f);
    return top + tall - step * 0.5f;
}

float PlaceCaptions(float width, float height, float step, int lines) {
    // Clear of a dialog's panel as well as its buttons, never across the panel's edge.
    static std::vector<PixelBox> clear; // its room kept
    clear.assign(Drawn().begin(), Drawn().end());
    clear.insert(clear.end(), DrawnPanelBoxes().begin(), DrawnPanelBoxes().end());
    return CaptionsBottom(clear, width, height, step, lines);
}

void DrawWidgets(const World& world, ImDrawList& list, const WidgetStyle& style) {
    Drawn().clear();
    DrawnLines().clear();
    DrawnPanelBoxes().clear();
    world.ForEachRoot([&](SceneObject& root) { DrawObject(root, list, style, std::nullopt); });
}

void DrawPlateText(ImDrawList& list, ImFont* font, float pixels, float cx, float cy,
                   const std::string& text) {
    if (!font) font = ImGui::GetFont();
    ImVec2 size = font->CalcTextSizeA(pixels, 1e9f, 0, text.c_str());
    // A line too long for the window at this size is drawn smaller, never cut.
    float room = ImGui::GetIO().DisplaySize.x * 0.94f;
    if (room > 0 && size.x * 1.08f > room) {
        pixels *= room / (size.x * 1.08f);
        size = font->CalcTextSizeA(pixels, 1e9f, 0, text.c_str());
    }
    float pad = pixels * 0.4f;
    ImVec2 a{cx - size.x * 0.5f - pad, cy - size.y * 0.5f - pad * 0.5f};
    ImVec2 b{cx + size.x * 0.5f + pad, cy + size.y * 0.5f + pad * 0.5f};
    const Theme& t = GameTheme();
    list.AddRectFilled(a, b, Colour(t.plate, t.plateAlpha), pad);
    list.AddText(font, pixels, {cx - size.x * 0.5f, cy - size.y * 0.5f},
                 IM_COL32(255, 255, 255, 255), text.c_str());
}

} // namespace sneak::client
