#pragma once

#include "platform/math/Vec3.hpp"

struct ImGuiStyle;

namespace sneak::client {

// The look of every menu and HUD widget: colours, corners, outlines and the size of
// button words. Layout stays with the widgets; this says only how they are painted.
struct Theme {
    Vec3 panel{0.07f, 0.09f, 0.2f};     // dialog and menu backs
    Vec3 panelRim{0.36f, 0.45f, 0.75f}; // the light edge round a panel
    Vec3 button{0.16f, 0.48f, 0.95f};   // the face of a button that can be pressed
    Vec3 buttonShade{0.1f, 0.3f, 0.7f}; // its lower edge, so it stands up off the panel
    Vec3 outline{0.04f, 0.08f, 0.22f};  // a dark rim that keeps a face apart from the scene
    Vec3 disabled{0.38f, 0.38f, 0.42f}; // a face that cannot be pressed
    Vec3 hatch{0.75f, 0.75f, 0.78f};    // its stripes
    Vec3 label{1, 1, 1};                // words on a face
    Vec3 labelOff{0.78f, 0.78f, 0.8f};  // words on a face that cannot be pressed
    Vec3 track{0.1f, 0.11f, 0.2f};      // a slider's groove
    Vec3 fill{0.98f, 0.7f, 0.22f};      // the part of it that is set
    Vec3 fillOff{0.45f, 0.45f, 0.45f};  // that part on a slider that cannot move
    Vec3 knob{1, 1, 1};
    Vec3 knobOff{0.7f, 0.7f, 0.7f};
    Vec3 plate{0.03f, 0.04f, 0.1f}; // behind lines of text over the scene
    Vec3 timer{0.05f, 0.08f, 0.18f};
    Vec3 splash{0.1f, 0.14f, 0.28f};
    float plateAlpha = 0.72f;
    float rounding = 14; // corner radius of faces and panels, layout units
    float outlineWidth = 2.5f;
    float shade = 5;  // height of a face's lower edge
    float shadow = 4; // offset of the drop shadow under a face
    float shadowAlpha = 0.35f;
    float gloss = 0.16f;      // white over the upper half of a face
    float hoverLift = 1.18f;  // a face under the pointer brightens by this much
    float labelFontSize = 26; // button words, layout units
};

// The game's one theme.
const Theme& GameTheme();

// Sets ImGui's own style (the windows of the settings and the like) to match the
// theme, at `scale` pixels per layout unit. Called once, when the window opens.
void ApplyTheme(const Theme& theme, ImGuiStyle& style, float scale);

} // namespace sneak::client
