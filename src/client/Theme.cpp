/*
 * Supplies one shared theme and translates it into ImGui's style. ApplyTheme starts from a fresh
 * style, sets sizes in layout units, scales them to pixels, and then fills the colour table from
 * the theme's palette, so game widgets and ImGui windows match.
 */
#include "client/Theme.hpp"

#include <imgui.h>

#include <algorithm>

namespace sneak::client {

const Theme& GameTheme() {
    // Built on the first call and never changed, so callers may keep the reference.
    static const Theme theme;
    return theme;
}

namespace {

// Brightened colours can pass 1: the button's blue, 0.95 times a lift of 1.18, is 1.121 and is
// clamped to 1. Alpha is passed through as given.
ImVec4 Rgba(Vec3 c, float a = 1) {
    return {std::clamp(c.x, 0.0f, 1.0f), std::clamp(c.y, 0.0f, 1.0f), std::clamp(c.z, 0.0f, 1.0f),
            a};
}

} // namespace

void ApplyTheme(const Theme& t, ImGuiStyle& style, float scale) {
    // Starting over discards earlier scaling, so a second call does not multiply the sizes twice.
    style = ImGuiStyle();
    style.WindowRounding = t.rounding;
    style.ChildRounding = t.rounding;
    style.PopupRounding = t.rounding * 0.6f;
    style.FrameRounding = t.rounding * 0.6f;
    style.GrabRounding = t.rounding * 0.6f;
    style.ScrollbarRounding = t.rounding;
    style.TabRounding = t.rounding * 0.6f;
    style.WindowBorderSize = t.outlineWidth * 0.6f;
    style.FrameBorderSize = 1;
    style.WindowPadding = {16, 14};
    style.FramePadding = {12, 7};
    style.ItemSpacing = {12, 9};
    style.GrabMinSize = 16;
    style.WindowTitleAlign = {0.5f, 0.5f};
    // Must follow the sizes above, since it multiplies what is already set: at scale 2 the window
    // padding of 16 by 14 becomes 32 by 28.
    style.ScaleAllSizes(scale);

    ImVec4* c = style.Colors;
    const Vec3 hover = t.button * t.hoverLift;
    c[ImGuiCol_Text] = Rgba(t.label);
    c[ImGuiCol_TextDisabled] = Rgba(t.labelOff);
    c[ImGuiCol_WindowBg] = Rgba(t.panel, 0.96f);
    // Fully transparent, so a child region shows the window's own back instead of a second layer.
    c[ImGuiCol_ChildBg] = Rgba(t.panel, 0);
    c[ImGuiCol_PopupBg] = Rgba(t.panel, 0.98f);
    c[ImGuiCol_Border] = Rgba(t.panelRim, 0.8f);
    c[ImGuiCol_BorderShadow] = Rgba(t.outline, 0);
    c[ImGuiCol_FrameBg] = Rgba(t.track);
    c[ImGuiCol_FrameBgHovered] = Rgba(t.track * 1.6f);
    c[ImGuiCol_FrameBgActive] = Rgba(t.track * 2.0f);
    c[ImGuiCol_TitleBg] = Rgba(t.buttonShade);
    c[ImGuiCol_TitleBgActive] = Rgba(t.button);
    c[ImGuiCol_TitleBgCollapsed] = Rgba(t.buttonShade, 0.8f);
    c[ImGuiCol_ScrollbarBg] = Rgba(t.track, 0.6f);
    c[ImGuiCol_ScrollbarGrab] = Rgba(t.buttonShade);
    c[ImGuiCol_ScrollbarGrabHovered] = Rgba(t.button);
    c[ImGuiCol_ScrollbarGrabActive] = Rgba(hover);
    c[ImGuiCol_CheckMark] = Rgba(t.fill);
    c[ImGuiCol_SliderGrab] = Rgba(t.fill);
    c[ImGuiCol_SliderGrabActive] = Rgba(t.knob);
    c[ImGuiCol_Button] = Rgba(t.button);
    c[ImGuiCol_ButtonHovered] = Rgba(hover);
    c[ImGuiCol_ButtonActive] = Rgba(t.buttonShade);
    c[ImGuiCol_Header] = Rgba(t.buttonShade);
    c[ImGuiCol_HeaderHovered] = Rgba(t.button);
    c[ImGuiCol_HeaderActive] = Rgba(hover);
    c[ImGuiCol_Separator] = Rgba(t.panelRim, 0.5f);
    c[ImGuiCol_Tab] = Rgba(t.buttonShade);
    c[ImGuiCol_TabHovered] = Rgba(hover);
    c[ImGuiCol_TabActive] = Rgba(t.button);
    c[ImGuiCol_NavHighlight] = Rgba(t.fill);
    c[ImGuiCol_ModalWindowDimBg] = Rgba(t.plate, 0.6f);
}

} // namespace sneak::client
