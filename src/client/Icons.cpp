/*
 * Draws a handful of named sprites as vector shapes in an ImGui draw list. DrawIcon looks the name
 * up in a table, wraps the target box and fade in a Frame, and hands both to the entry's draw
 * function. The shapes take their measures from the Frame, mostly as fractions of its shorter
 * side, so they scale with the box, and they take their colours through Ink, so one alpha fades
 * the whole icon.
 */
#include "client/Icons.hpp"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace sneak::client {

namespace {

struct Frame {
    ImVec2 min, max;
    float alpha;
    float W() const { return max.x - min.x; }
    float H() const { return max.y - min.y; }
    float Side() const { return std::min(W(), H()); }
    ImVec2 Centre() const { return {(min.x + max.x) * 0.5f, (min.y + max.y) * 0.5f}; }
    // The colour's own alpha is multiplied by the icon's fade, clamped, then rounded to a byte: a
    // plate at 0.8 in an icon faded to 0.5 gives 0.4, stored as 102.
    ImU32 Ink(int r, int g, int b, float a = 1) const {
        return IM_COL32(r, g, b, int(std::clamp(a * alpha, 0.0f, 1.0f) * 255 + 0.5f));
    }
    ImU32 White() const { return Ink(255, 255, 255); }
    // The dark rounded plate an icon stands on, so it reads over any background.
    void Plate(ImDrawList& l) const {
        l.AddRectFilled(min, max, Ink(12, 18, 38, 0.8f), Side() * 0.2f);
    }
};

// A closed padlock: shackle over a body with a keyhole. Sits at the top of what it locks,
// above the entry's own centred label, which stays readable.
void Padlock(ImDrawList& l, const Frame& f) {
    // Follows the height but stays between 14 and 48 pixels: a box 100 high gives 27, one 200 high
    // would give 54 and is held at 48.
    float s = std::clamp(f.H() * 0.27f, 14.0f, 48.0f);
    // The backing disc has a radius of 0.56 s and its centre lies 0.6 s below the top edge, so it
    // starts just inside the box.
    ImVec2 c{f.Centre().x, f.min.y + s * 0.6f};
    l.AddCircleFilled(c, s * 0.56f, f.Ink(0, 0, 0, 0.6f));
    float bw = s * 0.62f, bh = s * 0.44f, top = c.y - bh * 0.1f;
    float t = std::max(2.0f, s * 0.09f);
    // With y pointing down, the angles from pi to two pi trace the upper half of the circle, which
    // makes the shackle.
    l.PathArcTo({c.x, top}, bw * 0.32f, float(std::numbers::pi), 2 * float(std::numbers::pi));
    l.PathStroke(f.White(), 0, t);
    ImVec2 b0{c.x - bw * 0.5f, top}, b1{c.x + bw * 0.5f, top + bh};
    l.AddRectFilled(b0, b1, f.White(), s * 0.06f);
    l.AddCircleFilled({c.x, top + bh * 0.42f}, bh * 0.16f, f.Ink(30, 30, 30));
    l.AddRectFilled({c.x - bh * 0.06f, top + bh * 0.42f}, {c.x + bh * 0.06f, top + bh * 0.78f},
                    f.Ink(30, 30, 30));
}

// A speaker cone; with sound waves when on, crossed out when off.
void Speaker(ImDrawList& l, const Frame& f, bool on) {
    f.Plate(l);
    float s = f.Side();
    ImVec2 c = f.Centre();
    float x0 = c.x - s * 0.3f;
    l.AddRectFilled({x0, c.y - s * 0.1f}, {x0 + s * 0.14f, c.y + s * 0.1f}, f.White());
    l.AddTriangleFilled({x0 + s * 0.1f, c.y}, {x0 + s * 0.32f, c.y - s * 0.26f},
                        {x0 + s * 0.32f, c.y + s * 0.26f}, f.White());
    l.AddRectFilled({x0 + s * 0.1f, c.y - s * 0.1f}, {x0 + s * 0.32f, c.y + s * 0.1f}, f.White());
    // At least two pixels, so the strokes do not fade away in a small icon.
    float t = std::max(2.0f, s * 0.06f);
    ImVec2 w{x0 + s * 0.34f, c.y};
    if (on) {
        // Two arcs around the mouth of the cone, each reaching 0.8 radians, about 46 degrees,
        // above and below the horizontal.
        for (float r : {0.14f, 0.26f}) {
            l.PathArcTo(w, s * r, -0.8f, 0.8f);
            l.PathStroke(f.White(), 0, t);
        }
    } else {
        float d = s * 0.1f;
        ImVec2 x{x0 + s * 0.5f, c.y};
        l.AddLine({x.x - d, x.y - d}, {x.x + d, x.y + d}, f.Ink(255, 90, 90), t);
        l.AddLine({x.x - d, x.y + d}, {x.x + d, x.y - d}, f.Ink(255, 90, 90), t);
    }
}

// A clock face with two hands.
void Clock(ImDrawList& l, const Frame& f) {
    f.Plate(l);
    float s = f.Side();
    ImVec2 c = f.Centre();
    float r = s * 0.34f, t = std::max(2.0f, s * 0.06f);
    l.AddCircle(c, r, f.White(), 0, t);
    l.AddLine(c, {c.x, c.y - r * 0.7f}, f.White(), t);
    l.AddLine(c, {c.x + r * 0.5f, c.y}, f.White(), t);
}

// A thumb stick: a ring with four direction marks around a knob.
void Stick(ImDrawList& l, const Frame& f) {
    float s = f.Side();
    ImVec2 c = f.Centre();
    float r = s * 0.46f, t = std::max(2.0f, s * 0.025f);
    l.AddCircleFilled(c, r, f.Ink(20, 30, 60, 0.45f));
    l.AddCircle(c, r, f.Ink(255, 255, 255, 0.8f), 0, t);
    l.AddCircleFilled(c, r * 0.38f, f.Ink(255, 255, 255, 0.75f));
    // The marks are centred at 0.78 r and reach 0.1 r either way, so their tips end at 0.88 r,
    // inside the ring.
    float a = r * 0.78f, h = r * 0.1f;
    ImU32 ink = f.Ink(255, 255, 255, 0.9f);
    l.AddTriangleFilled({c.x, c.y - a - h}, {c.x - h, c.y - a + h}, {c.x + h, c.y - a + h}, ink);
    l.AddTriangleFilled({c.x, c.y + a + h}, {c.x + h, c.y + a - h}, {c.x - h, c.y + a - h}, ink);
    l.AddTriangleFilled({c.x - a - h, c.y}, {c.x - a + h, c.y + h}, {c.x - a + h, c.y - h}, ink);
    l.AddTriangleFilled({c.x + a + h, c.y}, {c.x + a - h, c.y - h}, {c.x + a - h, c.y + h}, ink);
}

// Plain function pointers keep the table constexpr. Speaker needs a third argument, so its two
// states go in as lambdas without captures, which convert to the same pointer type.
struct Entry {
    std::string_view sprite;
    void (*draw)(ImDrawList&, const Frame&);
};
constexpr Entry kIcons[] = {
    {"lock", Padlock},
    {"speaker_on", [](ImDrawList& l, const Frame& f) { Speaker(l, f, true); }},
    {"speaker_off", [](ImDrawList& l, const Frame& f) { Speaker(l, f, false); }},
    {"clock", Clock},
    {"stick", Stick},
};

// The whole name must match. The pointer leads into the static table, so it stays valid, and null
// means there is no icon.
const Entry* Find(std::string_view sprite) {
    for (const Entry& e : kIcons)
        if (e.sprite == sprite) return &e;
    return nullptr;
}

} // namespace

bool HasIcon(std::string_view sprite) {
    return Find(sprite) != nullptr;
}

bool DrawIcon(ImDrawList& list, std::string_view sprite, float minX, float minY, float maxX,
              float maxY, float alpha) {
    const Entry* e = Find(sprite);
    // An empty or inverted box also gives false, so a sprite that passes HasIcon can still go
    // undrawn.
    if (!e || maxX <= minX || maxY <= minY) return false;
    e->draw(list, Frame{{minX, minY}, {maxX, maxY}, alpha});
    return true;
}

} // namespace sneak::client
