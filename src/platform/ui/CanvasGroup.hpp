#pragma once

#include "platform/object/Component.hpp"
#include "platform/reflect/Registry.hpp"

namespace sneak {

// Opacity and input switch of a widget object and everything below it.
//
// Effects on the pointer, for the widgets the group governs (its own object and the
// objects below it; groups nest, and their alphas multiply):
// - not blocking input: the widgets take no pointer at all, clicks pass through them;
// - alpha 0 (after nesting): buttons and sliders ignore the pointer, since a player
//   cannot aim at what he does not see; a blocking group still catches the pointer,
//   so a fully transparent overlay that blocks input keeps the widgets behind it
//   unclickable (a fade that starts from transparent must hold the screen).
// A group that is disabled, or on an inactive object, has no effect.
// Code calling a button's list directly is never stopped by a group.
class CanvasGroup : public Component {
public:
    float alpha = 1; // 0..1; set through SetAlpha to keep it in range
    bool blocksInput = true;

    void SetAlpha(float value);
    void SetBlocksInput(bool value) { blocksInput = value; }

    void OnCreate() override;

    static void Reflect(TypeBuilder<CanvasGroup>& t) {
        t.Field("alpha", &CanvasGroup::alpha).Field("blocksInput", &CanvasGroup::blocksInput);
        t.Op("SetAlpha", &CanvasGroup::SetAlpha).Op("SetBlocksInput", &CanvasGroup::SetBlocksInput);
    }
};

} // namespace sneak
