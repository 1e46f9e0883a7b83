#include "client/Widgets.hpp"

#include "client/Overlays.hpp"

#include "platform/app/FrontEnd.hpp"
#include "platform/object/World.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/Ui.hpp"
#include "support/TestEngine.hpp"

#include <gtest/gtest.h>
#include <imgui.h>

namespace sneak::client {
namespace {

// Widget text follows the layout, which grows with the UI scale only up to 1; the text
// laid over the game takes the whole scale. Neither drops below 16 px at 720 lines.
TEST(Widgets, TextFollowsTheWindowAndNeverDropsBelowSixteenPixelsAt720) {
    struct Case {
        float fontSize, height, uiScale, widget, reading;
    } cases[] = {
        {24, 720, 1, 24, 24},    {24, 1440, 1, 48, 48},   {24, 720, 2, 24, 48},
        {24, 720, 100, 24, 72},  {8, 720, 1, 16, 16},     {8, 1440, 1, 32, 32},
        {12, 720, 0.5f, 16, 16}, {48, 720, 0.5f, 24, 24},
    };
    for (const Case& c : cases) {
        WidgetStyle style;
        style.screen = {c.height * 16 / 9, c.height};
        style.uiScale = c.uiScale;
        EXPECT_FLOAT_EQ(TextPixels(c.fontSize, style), c.widget)
            << c.fontSize << " at " << c.height << " x" << c.uiScale;
        EXPECT_FLOAT_EQ(ReadingPixels(c.fontSize, style), c.reading)
            << c.fontSize << " at " << c.height << " x" << c.uiScale;
    }
}

TEST(Widgets, TheLayoutScalesWithTheWindowAndTheUiScaleUpToTheWindowsHeight) {
    WidgetStyle style;
    style.screen = {1920, 1080};
    EXPECT_EQ(style.Layout(), Vec2(1280, 720));
    style.screen = {1280, 720};
    style.uiScale = 0.5f;
    EXPECT_EQ(style.Layout(), Vec2(2560, 1440));
    style.uiScale = 0.1f;
    EXPECT_EQ(style.Layout(), Vec2(2560, 1440));
    style.uiScale = 3; // a larger layout would run off the window
    EXPECT_EQ(style.Layout(), Vec2(1280, 720));
}

TEST(Widgets, OnScreenControlsGrowToTouchSizeAroundTheirCentre) {
    ScreenRect small = TouchRect({{100, 100}, {140, 120}});
    EXPECT_EQ(small.Center(), Vec2(120, 110));
    EXPECT_EQ(small.Size(), Vec2(kTouchSize, kTouchSize));
    ScreenRect wide = TouchRect({{0, 0}, {300, 40}});
    EXPECT_EQ(wide.Size(), Vec2(300, kTouchSize));
    ScreenRect big = TouchRect({{0, 0}, {200, 150}});
    EXPECT_EQ(big.min, Vec2(0, 0));
    EXPECT_EQ(big.max, Vec2(200, 150));
}

// An ImGui context with its font atlas built and no settings file, for drawing widgets
// without a window; gone with the scope.
struct HeadlessImGui {
    ImGuiContext* context = ImGui::CreateContext();
    HeadlessImGui() {
        ImGui::GetIO().IniFilename = nullptr; // writes nothing into the working folder
        unsigned char* pixels = nullptr;
        int w = 0, h = 0;
        ImGui::GetIO().Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
    }
    ~HeadlessImGui() { ImGui::DestroyContext(context); }
    HeadlessImGui(const HeadlessImGui&) = delete;
    HeadlessImGui& operator=(const HeadlessImGui&) = delete;
};

// The zombie nights' thumb stick is a touch control: on the desktop it is neither drawn
// nor in the pointer's way until a finger is used, and goes again with the mouse.
TEST(Widgets, TheThumbStickShowsOnlyWhileTheTouchControlsDo) {
    HeadlessImGui imgui;
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = {1280, 720};
    test::TestEngine e;
    std::string error;
    ASSERT_TRUE(LoadUntilLive(*e, "Zombie", false, error)) << error;
    e->GetApplication().SetScreenSize({1280, 720});
    FrontEnd front(*e);
    SceneObject* stick = e.Find("UI/FPS_Controls/Stick");
    ASSERT_TRUE(stick && stick->ActiveInHierarchy());
    const ScreenRect r = stick->GetComponent<RectLayout>()->Rect({1280, 720});
    const Vec2 centre = r.Center();
    // Widget vertices inside the stick's rect (pixels, y down), as the desktop draws now.
    auto inStick = [&] {
        ImGui::NewFrame();
        WidgetStyle style;
        style.touchShown = front.TouchControlsShown();
        ImDrawList& list = *ImGui::GetBackgroundDrawList();
        DrawWidgets(e->GetWorld(), list, style);
        int n = 0;
        for (const ImDrawVert& v : list.VtxBuffer)
            n += v.pos.x > r.min.x && v.pos.x < r.max.x && v.pos.y > 720 - r.max.y &&
                 v.pos.y < 720 - r.min.y;
        ImGui::EndFrame();
        return n;
    };
    auto target = [&] {
        return Ui::PointerTargetAt(e->GetWorld(), centre, {1280, 720}, front.TouchControlsShown());
    };
    EXPECT_EQ(inStick(), 0);
    EXPECT_NE(target(), stick);
    front.Tap({640, 360});
    ASSERT_TRUE(front.TouchControlsShown());
    EXPECT_GT(inStick(), 20);
    EXPECT_EQ(target(), stick);
    front.PointerUsed();
    EXPECT_EQ(inStick(), 0);
}

// The end screens as the window draws them at 1280 x 720 and at 800 x 600: captions
// stay clear of every button, whichever way they have to move.
TEST(Widgets, CaptionsNeverCoverAButton) {
    auto scaled = [](std::vector<PixelBox> boxes, float k) {
        for (PixelBox& b : boxes)
            b = {b.x0 * k, b.y0 * k, b.x1 * k, b.y1 * k};
        return boxes;
    };
    // Mission failed: two rows of choices, the lower one where captions would go.
    const std::vector<PixelBox> failed{
        {510, 308, 770, 372}, {510, 398, 770, 462}, {360, 558, 620, 622}, {660, 558, 920, 622}};
    // Mission complete: a column down to the captions' line.
    const std::vector<PixelBox> complete{
        {510, 308, 770, 372}, {510, 398, 770, 462}, {510, 488, 770, 552}};
    // Buttons that reach the bottom edge: the captions go above them.
    const std::vector<PixelBox> low{{400, 600, 880, 710}};
    // A pause button in a corner is beside the captions, not under them.
    const std::vector<PixelBox> corner{{1130, 32, 1270, 88}};
    struct Case {
        const char* what;
        std::vector<PixelBox> buttons;
        float width, height;
        int lines;
    } cases[] = {
        {"failed 720", failed, 1280, 720, 1},
        {"failed 720, two lines", failed, 1280, 720, 2},
        {"failed 600", scaled(failed, 600 / 720.0f), 800, 600, 2},
        {"complete 720", complete, 1280, 720, 3},
        {"low 720", low, 1280, 720, 2},
        {"corner 720", corner, 1280, 720, 4},
        {"none 600", {}, 800, 600, 1},
    };
    for (const Case& c : cases) {
        float step = 38.4f * c.height / 720;
        float bottom = CaptionsBottom(c.buttons, c.width, c.height, step, c.lines);
        float top = bottom + step * 0.5f - step * float(c.lines), end = bottom + step * 0.5f;
        EXPECT_GE(top, 0) << c.what;
        EXPECT_LE(end, c.height) << c.what;
        for (const PixelBox& b : c.buttons) {
            bool across = b.x1 > c.width * 0.2f && b.x0 < c.width * 0.8f;
            EXPECT_FALSE(across && b.y1 > top && b.y0 < end)
                << c.what << ": captions " << top << ".." << end << " over a button at " << b.y0
                << ".." << b.y1;
        }
    }
    // With nothing in the way they keep their usual place, low in the middle.
    EXPECT_FLOAT_EQ(CaptionsBottom(corner, 1280, 720, 38.4f, 1), 720 * 0.78f);
    // A notice of several lines over the mission-failed choices goes above them, in the
    // window; one too tall for any gap keeps to the window's top.
    float top = ClearTop(failed, 340, 940, 720 * 0.22f, 260, 720, 8);
    EXPECT_GE(top, 0);
    for (const PixelBox& b : failed)
        EXPECT_FALSE(b.y1 > top && b.y0 < top + 260) << "a notice at " << top;
    EXPECT_FLOAT_EQ(ClearTop(failed, 340, 940, 720 * 0.22f, 500, 720, 8), 0);
}

const char* const kBadSettings =
    "settings file \"/home/a-player-with-a-long-name/.config/sneakhouse/settings.json\": "
    "\"mouseSensitivity\" is a number from 0.001 to 10, got \"fast\"; kept as "
    "\"/home/a-player-with-a-long-name/.config/sneakhouse/settings.json.bad\", the other "
    "settings were used";
const char* const kScreenshotSaved =
    "Screenshot saved: /home/a-player/.local/share/sneakhouse/screenshots/sneakhouse-12.png";

// Every shown button's rect in pixels, y down, found in the scene rather than in what
// was drawn: a picture-only button (the speaker) counts as much as a labelled one.
std::vector<PixelBox> SceneButtons(const World& world, const WidgetStyle& style) {
    std::vector<PixelBox> out;
    const float k = style.Scale();
    world.ForEachRoot([&](SceneObject& root) {
        std::vector<Button*> buttons;
        root.GetComponentsInChildren(buttons);
        for (const Button* b : buttons) {
            const RectLayout* r = b->Object().GetComponent<RectLayout>();
            if (!r || !b->Object().ActiveInHierarchy()) continue;
            ScreenRect rect = r->Rect(style.Layout());
            out.push_back({rect.min.x * k, style.screen.y - rect.max.y * k, rect.max.x * k,
                           style.screen.y - rect.min.y * k});
        }
    });
    return out;
}

// The HUD as drawn: no line of text runs into another or into a button it is not on, and
// the action buttons keep clear of the bottom middle, where the hand shows the held item.
void ExpectApart(const char* scene, Vec2 window, float ui) {
    auto meet = [](const PixelBox& a, const PixelBox& b) {
        return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1;
    };
    auto on = [](const PixelBox& t, const PixelBox& b) {
        return t.x0 >= b.x0 - 1 && t.x1 <= b.x1 + 1 && t.y0 >= b.y0 - 1 && t.y1 <= b.y1 + 1;
    };
    std::string where = std::string(scene) + " HUD at " + std::to_string(int(window.x)) + "x" +
                        std::to_string(int(window.y)) + " UI scale " + std::to_string(ui);
    const auto& lines = DrawnText();
    const auto& buttons = DrawnButtons();
    for (size_t i = 0; i < lines.size(); ++i) {
        bool onAButton = false;
        for (const PixelBox& b : buttons)
            onAButton = onAButton || on(lines[i], b);
        for (size_t j = i + 1; j < lines.size() && !onAButton; ++j)
            EXPECT_FALSE(meet(lines[i], lines[j]))
                << where << ": lines at " << lines[i].x0 << "," << lines[i].y0 << " and "
                << lines[j].x0 << "," << lines[j].y0;
        for (const PixelBox& b : buttons)
            EXPECT_FALSE(!on(lines[i], b) && meet(lines[i], b))
                << where << ": a line at " << lines[i].x0 << "," << lines[i].y0
                << " runs into a button at " << b.x0 << "," << b.y0;
    }
    // Where the hand shows the held key, at 16:9 and at 4:3 alike.
    const PixelBox hand{window.x * 0.6f, window.y * 0.8f, window.x * 0.8f, window.y * 0.9f};
    for (const PixelBox& b : buttons)
        EXPECT_FALSE(meet(b, hand))
            << where << ": a button at " << b.x0 << "," << b.y0 << " covers the held item";
}

// Two captions keep off a dialog's panel wherever the window leaves room for them above
// or below it, and never lie across its edge.
void ExpectCaptionsOffPanels(Vec2 window, const WidgetStyle& style, const std::string& where) {
    const float step = ReadingPixels(24, style) * 1.6f;
    const float bottom = PlaceCaptions(window.x, window.y, step, 2);
    const float top = bottom + step * 0.5f - 2 * step, end = bottom + step * 0.5f;
    for (const PixelBox& p : DrawnPanels()) {
        bool across = p.x1 > window.x * 0.2f && p.x0 < window.x * 0.8f;
        bool room = p.y0 >= 2.5f * step || p.y1 + 2.5f * step <= window.y;
        bool straddles = (top < p.y0 && end > p.y0) || (top < p.y1 && end > p.y1);
        EXPECT_FALSE(across && room && straddles)
            << where << " at " << window.x << "x" << window.y << ": captions " << top << ".." << end
            << " across the edge of a panel " << p.y0 << ".." << p.y1;
    }
}

// The pause dialog as a player opens it at the default scale, no action button up: the
// captions go below its panel, not onto its lower edge under the bottom row of choices.
TEST(Widgets, CaptionsKeepOffTheEdgeOfThePauseDialog) {
    HeadlessImGui imgui;
    ImGuiIO& io = ImGui::GetIO();
    test::TestEngine e;
    std::string error;
    ASSERT_TRUE(LoadUntilLive(*e, "GamePlay", false, error)) << error;
    e.Find("UIManager/ObjectiveDialogue")->SetActive(false);
    e.Find("UIManager/PauseDialogue")->SetActive(true);
    for (Vec2 window : {Vec2{1280, 720}, Vec2{800, 600}}) {
        io.DisplaySize = {window.x, window.y};
        ImGui::NewFrame();
        WidgetStyle style;
        style.screen = window;
        DrawWidgets(e->GetWorld(), *ImGui::GetBackgroundDrawList(), style);
        EXPECT_EQ(DrawnPanels().size(), 1u) << "the pause dialog's panel";
        ExpectCaptionsOffPanels(window, style, "GamePlay's pause dialog");
        ImGui::EndFrame();
    }
}

// Every screen a player meets, at both ends of the UI scale the settings take, at
// 1280 x 720 and at 800 x 600: each button and each line of widget text lies inside
// the window.
TEST(Widgets, EveryScreenFitsTheWindowAtBothEndsOfTheUiScale) {
    HeadlessImGui imgui;
    ImGuiIO& io = ImGui::GetIO();
    struct Screens {
        const char* scene;
        std::vector<const char*> panels; // shown one at a time; "" is the scene as it opens
        bool hud = false;                // "" with every action button shown: nothing overlaps
    } scenes[] = {
        {"MainMenu", {"", "@Canvas/LevelSelectionPanel"}},
        {"LevelSelection", {""}},
        {"GamePlay",
         {"", "@UIManager/ObjectiveDialogue", "@UIManager/TimeOverPanel",
          "@UIManager/WatchVideoPanel", "@UIManager/NoAdsAvailablePanel", "@UIManager/WonDialogue",
          "@UIManager/FailDialogue", "@UIManager/PauseDialogue", "@UIManager/TaskCompletePnl",
          "@UIManager/TipsPanel"},
         true},
        {"GamePlay_Copy",
         {"@UIManager1/Info", "@UIManager1/MissionComplete", "@UIManager1/AllMissionsDone",
          "@UIManager1/MissionFailed", "@UIManager1/NoAd", "@UIManager1/VideoFailed",
          "@UIManager1/Pause"}},
        {"Zombie", {"", "@UI/PauseMenu", "@UI/YouWin", "@UI/YouLose", "@UI/ExitDialog"}},
    };
    const Vec2 windows[] = {{1280, 720}, {800, 600}};
    const float uiScales[] = {0.5f, 1, 3}; // both ends and the default
    for (const Screens& sc : scenes) {
        test::TestEngine e;
        std::string error;
        ASSERT_TRUE(LoadUntilLive(*e, sc.scene, false, error)) << error;
        if (sc.hud) {
            e.Find("UIManager/ObjectiveDialogue")->SetActive(false);
            for (const char* b : {"PickUp", "Drop", "Perform", "DoorButton"})
                e.Find(std::string("UIManager/PlayerControls/") + b)->SetActive(true);
        }
        for (const char* panel : sc.panels) {
            SceneObject* shown = *panel ? e.Find(panel + 1) : nullptr; // past the "@"
            if (*panel && !shown) {
                ADD_FAILURE() << sc.scene << " has no " << panel;
                continue;
            }
            bool was = shown && shown->ActiveSelf();
            if (shown) shown->SetActive(true);
            for (Vec2 window : windows)
                for (float ui : uiScales) {
                    io.DisplaySize = {window.x, window.y};
                    ImGui::NewFrame();
                    WidgetStyle style;
                    style.screen = window;
                    style.uiScale = ui;
                    DrawWidgets(e->GetWorld(), *ImGui::GetBackgroundDrawList(), style);
                    auto inside = [&](const PixelBox& b) {
                        return b.x0 >= -1 && b.y0 >= -1 && b.x1 <= window.x + 1 &&
                               b.y1 <= window.y + 1;
                    };
                    for (const auto* list : {&DrawnButtons(), &DrawnText()})
                        for (const PixelBox& b : *list)
                            EXPECT_TRUE(inside(b))
                                << sc.scene << " " << panel << " at " << window.x << "x" << window.y
                                << " UI scale " << ui << ": " << b.x0 << "," << b.y0 << " .. "
                                << b.x1 << "," << b.y1;
                    EXPECT_FALSE(DrawnText().empty()) << sc.scene << " " << panel;
                    ExpectCaptionsOffPanels(window, style,
                                            std::string(sc.scene) + " " + panel + " UI scale " +
                                                std::to_string(ui));
                    if (sc.hud && !*panel) ExpectApart(sc.scene, window, ui);
                    // A bad settings file's message and a saved screenshot's path wrap
                    // inside the window and keep clear of the buttons, the speaker too.
                    for (const char* notice : {kBadSettings, kScreenshotSaved}) {
                        NoticeBox n = PlaceNotice(DrawnButtons(), ImGui::GetFont(), notice, style);
                        EXPECT_TRUE(inside({n.x0, n.y0, n.x1, n.y1}))
                            << sc.scene << " " << panel << " at " << window.x << "x" << window.y
                            << " UI scale " << ui << ": the notice at " << n.x0 << "," << n.y0
                            << " .. " << n.x1 << "," << n.y1;
                        for (const PixelBox& b : SceneButtons(e->GetWorld(), style))
                            EXPECT_FALSE(b.x1 > n.x0 && b.x0 < n.x1 && b.y1 > n.y0 && b.y0 < n.y1)
                                << sc.scene << " " << panel << " at " << window.x << "x" << window.y
                                << " UI scale " << ui << ": \"" << notice
                                << "\" covers a button at " << b.x0 << "," << b.y0;
                    }
                    ImGui::EndFrame();
                }
            if (shown) shown->SetActive(was);
        }
    }
}

} // namespace
} // namespace sneak::client
