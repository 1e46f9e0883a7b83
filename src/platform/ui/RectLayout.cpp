/*
 * Turns a widget's anchors, pivot, position and size into a screen rectangle, recursing through
 * ancestor layouts on each call with nothing cached.
 */
#include "platform/ui/RectLayout.hpp"

#include "platform/object/SceneObject.hpp"

namespace sneak {

ScreenRect RectLayout::Rect(Vec2 screenSize) const {
    ScreenRect parent{{0, 0}, screenSize};
    for (SceneObject* o = Object().Parent(); o; o = o->Parent())
        if (const RectLayout* up = o->GetComponent<RectLayout>()) {
            parent = up->Rect(screenSize);
            break;
        }
    Vec2 span = parent.Size();
    Vec2 a0{parent.min.x + span.x * anchorMin.x, parent.min.y + span.y * anchorMin.y};
    Vec2 a1{parent.min.x + span.x * anchorMax.x, parent.min.y + span.y * anchorMax.y};
    Vec2 extent = (a1 - a0) + size;
    // With a parent 200 wide from 0, both anchors 0.5, pivot 0, position 10 and size 100, at.x is
    // 110 and the box spans 110 to 210.
    Vec2 at{a0.x + (a1.x - a0.x) * pivot.x + position.x,
            a0.y + (a1.y - a0.y) * pivot.y + position.y};
    Vec2 min{at.x - extent.x * pivot.x, at.y - extent.y * pivot.y};
    return {min, min + extent};
}

} // namespace sneak
