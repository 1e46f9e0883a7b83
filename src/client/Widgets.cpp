#include "client/Widgets.hpp"

#include "client/Icons.hpp"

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
    static constexpr Named kNamed[] = {
        {"panel", {0.08f, 0.12f, 0.25f}},
        {"button", {0.2f, 0.45f, 0.8f}},
        {"level_button", {0.2f, 0.45f, 0.8f}},
        {"black", {0, 0, 0}},
        {"white", {1, 1, 1}},
        {"timer", {0.05f, 0.08f, 0.18f}},
        {"splash", {0.1f, 0.14f, 0.28f}},
    };
    for (const Named& n : kNamed)
        if (image.sprite == n.sprite) return n.colour;
    uint32_t h = 2166136261u;
    for (char c : image.sprite)
        h = (h ^ uint8_t(c)) * 16777619u;
    return {0.15f + float(h & 0xff) / 255 * 0.3f, 0.15f + float((h >> 8) & 0xff) / 255 * 0.3f,
            0.2f + float((h >> 16) & 0xff) / 255 * 0.3f};
}

// Thin diagonal stripes across a face that cannot be pressed.
void HatchDisabled(ImDrawList& list, Box box, float scale, float alpha) {
    float step = std::max(14 * scale, 6.0f);
    float h = box.max.y - box.min.y;
    list.PushClipRect(box.min, box.max, true);
    for (float x = box.min.x - h; x < box.max.x; x += step)
        list.AddLine({x, box.max.y}, {x + h, box.min.y},
                     Colour({0.75f, 0.75f, 0.78f}, alpha * 0.35f), std::max(1.5f * scale, 1.0f));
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
    float y = (box.min.y + box.max.y) * 0.5f - total * 0.5f;
    for (const Line& l : lines) {
        float x = (box.min.x + box.max.x) * 0.5f - l.width * 0.5f;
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
        if (image && image->IsActiveAndEnabled() && (!button || iconButton)) {
            float a = image->alpha * alpha;
            if (!DrawIcon(list, image->sprite, box.min.x, box.min.y, box.max.x, box.max.y, a))
                list.AddRectFilled(box.min, box.max, Colour(ImageColour(*image), a));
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
            Vec3 base = tinted ? ImageColour(*image) : Vec3{0.2f, 0.45f, 0.8f};
            if (tinted && image->sprite.empty() && image->color == Vec3::One())
                base = {0.2f, 0.45f, 0.8f}; // a plain white face: the game's button blue
            Vec3 face = !live ? Vec3{0.38f, 0.38f, 0.4f} : hover ? base * 1.25f : base;
            float a = alpha * (live ? 1.0f : 0.7f);
            float round = 10 * scale;
            list.AddRectFilled(box.min, box.max, Colour(face, a), round);
            list.AddRect(box.min, box.max, Colour(live ? Vec3::One() : Vec3{0.6f, 0.6f, 0.6f}, a),
                         round, 0, 2 * scale);
            if (!live) HatchDisabled(list, box, scale, a); // shown by shape, not by grey alone
            if (!button->label.empty() && !HasChildText(o)) {
                static std::vector<TextRun> label(1);
                label[0].text = button->label;
                label[0].color = live ? Vec3::One() : Vec3{0.75f, 0.75f, 0.75f};
                label[0].fontSize = 24;
                DrawRuns(list, style.font ? style.font : ImGui::GetFont(), label, 1, style, box, a);
            }
        }
        if (slider && slider->IsActiveAndEnabled()) {
            bool live = slider->Interactive();
            float midY = (box.min.y + box.max.y) * 0.5f;
            float h = std::max(6.0f * scale, 4.0f);
            ImVec2 t0{box.min.x, midY - h}, t1{box.max.x, midY + h};
            list.AddRectFilled(t0, t1, Colour({0.15f, 0.15f, 0.18f}, alpha * 0.9f), h);
            float fx = box.min.x + (box.max.x - box.min.x) * slider->NormalizedValue();
            Vec3 fill = live ? Vec3{0.25f, 0.7f, 0.35f} : Vec3{0.45f, 0.45f, 0.45f};
            list.AddRectFilled(t0, {fx, t1.y}, Colour(fill, alpha), h);
            float knob = (box.max.y - box.min.y) * 0.45f;
            // A fixed slider shows a hollow knob: its state is a shape, not only a grey.
            if (live)
                list.AddCircleFilled({fx, midY}, knob, Colour(Vec3::One(), alpha));
            else
                list.AddCircle({fx, midY}, knob, Colour({0.7f, 0.7f, 0.7f}, alpha), 0, 2 * scale);
        }
        if (const Text* text = o.GetComponent<Text>(); text && text->IsActiveAndEnabled())
            DrawText(list, *text, style, box, alpha);
    }
    for (const auto& child : o.Children())
        DrawObject(*child, list, style, rect);
}

} // namespace

float WidgetStyle::Scale() const {
    return std::max(screen.y / 720.0f, 0.25f) * std::clamp(uiScale, 0.5f, 3.0f);
}

float TextPixels(float fontSize, const WidgetStyle& style) {
    float windowScale = std::max(style.screen.y / 720.0f, 0.25f);
    float px = std::max(fontSize, 1.0f) * style.Scale();
    return std::max(px, 16.0f * windowScale);
}

void DrawWidgets(const World& world, ImDrawList& list, const WidgetStyle& style) {
    world.ForEachRoot([&](SceneObject& root) { DrawObject(root, list, style, std::nullopt); });
}

void DrawPlateText(ImDrawList& list, ImFont* font, float pixels, float cx, float cy,
                   const std::string& text) {
    if (!font) font = ImGui::GetFont();
    ImVec2 size = font->CalcTextSizeA(pixels, 1e9f, 0, text.c_str());
    float pad = pixels * 0.4f;
    ImVec2 a{cx - size.x * 0.5f - pad, cy - size.y * 0.5f - pad * 0.5f};
    ImVec2 b{cx + size.x * 0.5f + pad, cy + size.y * 0.5f + pad * 0.5f};
    list.AddRectFilled(a, b, IM_COL32(0, 0, 0, 170), pad);
    list.AddText(font, pixels, {cx - size.x * 0.5f, cy - size.y * 0.5f},
                 IM_COL32(255, 255, 255, 255), text.c_str());
}

} // namespace sneak::client
