#pragma once

#include "platform/math/Vec2.hpp"
#include "platform/object/Component.hpp"
#include "platform/reflect/Registry.hpp"
#include "platform/ui/Vec2Field.hpp"

namespace sneak {

// An axis-aligned screen rectangle in pixels; origin at the bottom left, y up (the same
// space as touch and mouse positions).
struct ScreenRect {
    Vec2 min, max;
    Vec2 Size() const { return max - min; }
    Vec2 Center() const { return (min + max) * 0.5f; }
    bool Contains(Vec2 p) const {
        return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y;
    }
};

// Layout units a finger needs: an on-screen control smaller than this grows around its
// centre to it.
inline constexpr float kTouchSize = 96;
inline ScreenRect TouchRect(const ScreenRect& r) {
    Vec2 c = r.Center();
    Vec2 half{(r.Size().x > kTouchSize ? r.Size().x : kTouchSize) * 0.5f,
              (r.Size().y > kTouchSize ? r.Size().y : kTouchSize) * 0.5f};
    return {c - half, c + half};
}

// Where a widget object sits on the screen (scene key "rect"). Anchors are fractions
// of the parent's rect (the nearest ancestor with a layout, else the screen); `size` is
// added to the span between the anchors, so equal anchors give a fixed-size box and
// anchors 0..1 with size 0 fill the parent. `pivot` is the point of the box, as a
// fraction of it, that sits at the anchor point moved by `position`.
class RectLayout : public Component {
public:
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 position;
    Vec2 size{100, 100};

    ScreenRect Rect(Vec2 screenSize) const;

    static void Reflect(TypeBuilder<RectLayout>& t) {
        t.Field("anchorMin", &RectLayout::anchorMin)
            .Field("anchorMax", &RectLayout::anchorMax)
            .Field("pivot", &RectLayout::pivot)
            .Field("position", &RectLayout::position)
            .Field("size", &RectLayout::size);
    }
};

} // namespace sneak
