#pragma once

#include "platform/math/Vec2.hpp"

namespace sneak {

class SceneObject;
class World;

// The pointer's view of the widgets: which ones may take it, and what a click at a
// screen point lands on. See CanvasGroup for how groups take part.
namespace Ui {

// Product of the alphas of the enabled canvas groups on the object and above it.
float GroupAlpha(const SceneObject& object);
// Every enabled canvas group on the object and above it blocks input.
bool GroupsBlockInput(const SceneObject& object);
// A button or slider on this object may be worked by the pointer as far as its groups
// are concerned: they block input and are not fully transparent.
bool GroupsLetPointerThrough(const SceneObject& object);

// The topmost widget object under `point` that catches the pointer: an active object
// with a rect and an enabled image, button or slider, whose groups block input. Later
// objects draw over earlier ones and children over their parents. Null for none.
// A touch-only picture catches it only while `touchShown` (a front end that hides the
// touch controls passes false).
SceneObject* PointerTargetAt(const World& world, Vec2 point, Vec2 screenSize,
                             bool touchShown = true);

// A click of the pointer at `point`: it goes to the nearest button or slider on the
// target object or above it, which takes it only when it is clickable. Whatever catches
// the click and is no control swallows it. True when a control took the click.
bool PointerClick(const World& world, Vec2 point, Vec2 screenSize, bool touchShown = true);

} // namespace Ui
} // namespace sneak
