/*
 * Decides which widget the pointer hits and what a click there does. PointerTargetAt walks the
 * active tree in draw order and keeps the last match; PointerClick then climbs from that target to
 * the nearest control. Canvas groups are combined afresh from the object up to its root on each
 * query, so nothing is cached between calls.
 */
#include "platform/ui/Ui.hpp"

#include "platform/object/World.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/CanvasGroup.hpp"
#include "platform/ui/Image.hpp"
#include "platform/ui/RectLayout.hpp"
#include "platform/ui/Slider.hpp"

#include <algorithm>

namespace sneak::Ui {

namespace {

template <class Fn>
void ForEachGroup(const SceneObject& object, Fn fn) {
    for (const SceneObject* o = &object; o; o = o->Parent())
        for (const auto& c : o->Components())
            if (auto* g = dynamic_cast<const CanvasGroup*>(c.get()); g && g->IsActiveAndEnabled())
                fn(*g);
}

bool CatchesPointer(const SceneObject& o, bool touchShown) {
    if (!o.ActiveInHierarchy() || !o.GetComponent<RectLayout>()) return false;
    bool graphic = false;
    for (const auto& c : o.Components()) {
        Component* x = c.get();
        if (!x->IsActiveAndEnabled()) continue;
        if (auto* image = dynamic_cast<Image*>(x))
            graphic = graphic || touchShown || !image->touchOnly;
        else if (dynamic_cast<Button*>(x) || dynamic_cast<Slider*>(x))
            graphic = true;
    }
    return graphic && GroupsBlockInput(o);
}

// Depth first in draw order; the last hit is the topmost.
void Visit(SceneObject& o, Vec2 point, Vec2 screen, bool touchShown, SceneObject*& hit) {
    if (!o.ActiveInHierarchy()) return;
    // A miss here does not stop the walk, since a child's rect may reach outside its parent's.
    if (CatchesPointer(o, touchShown) && o.GetComponent<RectLayout>()->Rect(screen).Contains(point))
        hit = &o;
    for (const auto& child : o.Children())
        Visit(*child, point, screen, touchShown, hit);
}

} // namespace

float GroupAlpha(const SceneObject& object) {
    float alpha = 1;
    // Each alpha is clamped before multiplying, so nested groups at 0.5 and 0.5 give 0.25 and a
    // value above 1 cannot brighten the result.
    ForEachGroup(object, [&](const CanvasGroup& g) { alpha *= std::clamp(g.alpha, 0.0f, 1.0f); });
    return alpha;
}

bool GroupsBlockInput(const SceneObject& object) {
    // Starts true, so an object under no enabled group blocks input.
    bool blocks = true;
    ForEachGroup(object, [&](const CanvasGroup& g) { blocks = blocks && g.blocksInput; });
    return blocks;
}

bool GroupsLetPointerThrough(const SceneObject& object) {
    return GroupsBlockInput(object) && GroupAlpha(object) > 0;
}

SceneObject* PointerTargetAt(const World& world, Vec2 point, Vec2 screenSize, bool touchShown) {
    SceneObject* hit = nullptr;
    world.ForEachRoot([&](SceneObject& root) { Visit(root, point, screenSize, touchShown, hit); });
    return hit;
}

bool PointerClick(const World& world, Vec2 point, Vec2 screenSize, bool touchShown) {
    SceneObject* target = PointerTargetAt(world, point, screenSize, touchShown);
    for (SceneObject* o = target; o; o = o->Parent()) {
        // The first control found ends the climb even if it refuses the click, so nothing above it
        // is tried. On an object with both, the button wins.
        if (Button* b = o->GetComponent<Button>()) return b->Click();
        if (Slider* s = o->GetComponent<Slider>()) {
            const RectLayout* rect = o->GetComponent<RectLayout>();
            if (!rect) return false;
            ScreenRect r = rect->Rect(screenSize);
            float width = r.Size().x;
            // For a rect from x 100 to 300 and a range of 0..10, a click at 150 gives t 0.25 and
            // value 2.5. A child hit outside the slider's rect can push t beyond 0..1; the slider
            // clamps the value.
            float t = width > 0 ? (point.x - r.min.x) / width : 0;
            return s->SetValueFromPointer(s->MinValue() + (s->MaxValue() - s->MinValue()) * t);
        }
    }
    return false;
}

} // namespace sneak::Ui
