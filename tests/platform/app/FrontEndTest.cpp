#include "platform/app/FrontEnd.hpp"

#include "platform/app/Engine.hpp"
#include "platform/physics/BodyController.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/RectLayout.hpp"
#include "platform/ui/Text.hpp"
#include "support/TestEngine.hpp"

namespace sneak {
namespace {

// The fixture's on-screen controls sit 200 units apart along y = 100, 20 units wide,
// under names no table would know.
struct OddActions {
    test::TestEngine e;
    FrontEnd front{*e};
    std::vector<std::string> recorded;
    OddActions() {
        e->GetApplication().SetScreenSize({1280, 720});
        e.LoadFixture("odd_actions");
        e->EnableControls(true);
        front.record = [this](const std::string& l) { recorded.push_back(l); };
        e.Frames(30); // on the floor
    }
    std::string Status() { return e.Find("Status")->GetComponent<Text>()->text; }
    BodyController& Body() { return *e.Find("Player")->GetComponent<BodyController>(); }
    void Step() {
        front.BeforeFrame();
        e->RunFrame();
    }
};

TEST(FrontEnd, EveryActionIsPressedByKeyControllerAndTap) {
    struct Case {
        const char* action;
        Key key;
        PadButton pad;
        int slot; // along the row of controls
    };
    const Case cases[] = {
        {"pick-up", Key::E, PadButton::A, 0},
        {"drop", Key::F, PadButton::B, 1},
        {"perform", Key::Q, PadButton::X, 2},
        {"door", Key::R, PadButton::Y, 3},
        {"pause", Key::Escape, PadButton::Start, 4},
        {"jump", Key::Space, PadButton::LeftShoulder, 5},
    };
    for (const Case& c : cases) {
        for (int how = 0; how < 3; ++how) {
            OddActions t;
            if (how == 0) {
                t.front.Key(c.key, true);
            } else if (how == 1) {
                t.front.Pad(c.pad, true);
            } else {
                // Beside the control, out of its own rect but inside its touch-sized one.
                EXPECT_TRUE(t.front.Tap({200.0f * c.slot + 100 + 35, 100})) << c.action;
                EXPECT_TRUE(t.front.TouchControlsShown());
            }
            t.Step();
            EXPECT_EQ(t.Status(), c.action) << c.action << " way " << how;
        }
    }
}

TEST(FrontEnd, ThePromptUsesTheWordsTheSceneGaveAButtonAndTheActionsOtherwise) {
    OddActions t;
    t.Step();
    const std::string dash = " \xE2\x80\x94 ";
    EXPECT_EQ(t.front.Prompt(), "E" + dash + "pick up    F" + dash + "drop    Q" + dash +
                                    "perform task    R" + dash + "open door");
    Button* door = t.e.Find("Hud/Door")->GetComponent<Button>();
    door->prompt = "close drawer";
    EXPECT_EQ(t.front.Prompt().substr(t.front.Prompt().rfind("    ") + 4),
              "R" + dash + "close drawer");
    door->SetInteractable(false);
    EXPECT_EQ(t.front.Prompt().find("drawer"), std::string::npos);
}

TEST(FrontEnd, LosingFocusReleasesKeysAndPausesAndStaysPausedAfterALoad) {
    OddActions t;
    t.front.Key(Key::W, true);
    t.Step();
    EXPECT_TRUE(t.front.IsPlaying());
    EXPECT_EQ(t.e->GetInput().CursorLock(), CursorLockMode::Locked);
    t.front.SetFocused(false);
    EXPECT_EQ(t.Status(), "pause");
    EXPECT_TRUE(t.e.Find("Dialog")->ActiveSelf());
    EXPECT_EQ(t.recorded.back(), "click \"@Hud/Pausebtn\"");
    t.Step();
    EXPECT_FALSE(t.e->GetInput().KeyHeld(Key::W));
    EXPECT_FALSE(t.front.IsPlaying());
    EXPECT_EQ(t.e->GetInput().CursorLock(), CursorLockMode::None);

    // Reloaded while unfocused: the level pauses again at once.
    std::string error;
    ASSERT_TRUE(
        LoadUntilLive(*t.e, (test::FixtureDir() / "odd_actions.scene.json").string(), true, error))
        << error;
    EXPECT_FALSE(t.e.Find("Dialog")->ActiveSelf());
    t.Step();
    EXPECT_TRUE(t.e.Find("Dialog")->ActiveSelf());
    t.front.SetFocused(true);
    t.Step();
    EXPECT_FALSE(t.front.IsPlaying()); // the pause dialog is still up
}

TEST(FrontEnd, ADialogFreesTheCursorStopsLookAndMoveAndTakesClicks) {
    OddActions t;
    t.e.Find("Dialog")->SetActive(true);
    t.Step();
    EXPECT_TRUE(t.front.DialogUp());
    EXPECT_FALSE(t.front.IsPlaying());
    EXPECT_EQ(t.e->GetInput().CursorLock(), CursorLockMode::None);
    EXPECT_TRUE(t.e->GetInput().CursorVisible());
    EXPECT_EQ(t.front.Prompt(), "");

    Vec3 start = t.e.Find("Player")->Position();
    float yaw = t.Body().Yaw();
    t.front.Key(Key::W, true);
    for (int i = 0; i < 30; ++i) {
        t.e->GetInput().AddMouseDelta({40, 0});
        t.Step();
    }
    EXPECT_NEAR(t.e.Find("Player")->Position().z, start.z, 0.01f);
    EXPECT_EQ(t.Body().Yaw(), yaw);

    EXPECT_TRUE(t.front.Click({640, 360})); // the dialog's button, mid-screen
    t.Step();
    EXPECT_FALSE(t.e.Find("Dialog")->ActiveSelf());
    EXPECT_TRUE(t.front.IsPlaying());
    t.Step();
    t.e.Advance(0.5);
    EXPECT_GT(t.e.Find("Player")->Position().z - start.z, 1.0f); // W still held
}

TEST(FrontEnd, KeyboardAloneOrAControllerAloneWorksADialog) {
    OddActions t;
    auto open = [&] {
        t.e.Find("Dialog")->SetActive(true);
        t.Step();
    };
    auto focused = [&] {
        Button* b = t.front.FocusedButton();
        return b ? b->Object().Name() : std::string("none");
    };
    open();
    EXPECT_EQ(focused(), "none");  // no ring until the keys are used
    t.front.Key(Key::Enter, true); // the first press shows the ring on the top button
    t.Step();
    EXPECT_EQ(focused(), "Fine");
    EXPECT_EQ(t.Status(), "");
    t.front.Key(Key::Enter, false);
    t.front.Key(Key::Down, true);
    t.front.Key(Key::Down, false);
    t.front.Key(Key::Enter, true);
    t.front.Key(Key::Enter, false);
    t.Step();
    EXPECT_EQ(t.Status(), "later");
    t.front.Key(Key::Tab, true); // on round: Later → Nope → Fine
    t.front.Key(Key::Tab, false);
    t.front.Key(Key::Tab, true);
    EXPECT_EQ(focused(), "Fine");
    t.front.PointerUsed(); // the mouse hides the ring again
    EXPECT_EQ(focused(), "none");
    // Esc goes back where the dialog has a way back, and does not pause as well.
    t.front.Key(Key::Escape, true);
    t.Step();
    EXPECT_EQ(t.Status(), "nope");
    EXPECT_FALSE(t.e.Find("Dialog")->ActiveSelf());
    t.front.Key(Key::Escape, false);
    t.Step();
    t.front.Key(Key::Escape, true); // playing again: Esc pauses
    t.Step();
    EXPECT_EQ(t.Status(), "pause");

    OddActions pad;
    pad.e.Find("Dialog")->SetActive(true);
    pad.Step();
    pad.front.Stick(StickAxis::MoveY, -0.9f); // the stick down: the ring on the top button
    pad.front.Stick(StickAxis::MoveY, 0);
    pad.front.Pad(PadButton::DpadDown, true);
    pad.front.Pad(PadButton::DpadDown, false);
    pad.front.Pad(PadButton::A, true);
    pad.Step();
    EXPECT_EQ(pad.Status(), "later");
    pad.front.Pad(PadButton::B, true);
    pad.Step();
    EXPECT_EQ(pad.Status(), "nope");
    EXPECT_FALSE(pad.e.Find("Dialog")->ActiveSelf());
    pad.front.Pad(PadButton::Start, true);
    pad.Step();
    EXPECT_EQ(pad.Status(), "pause");
}

TEST(FrontEnd, AnOverlayTakesPressesAndClosesOnItsOwnKeys) {
    OddActions t;
    bool ad = false, settings = false;
    t.front.AddOverlay({[&] { return ad; }, [&] { ad = false; }, true});
    t.front.AddOverlay({[&] { return settings; }, [&] { settings = false; }});
    Input& input = t.e->GetInput();
    t.front.Key(Key::W, true); // held from before the overlay
    settings = true;
    t.Step();
    EXPECT_FALSE(t.front.IsPlaying());
    EXPECT_EQ(input.CursorLock(), CursorLockMode::None);
    EXPECT_TRUE(input.KeyHeld(Key::W));
    t.recorded.clear();
    t.front.Key(Key::D, true);
    t.front.Key(Key::Enter, true); // settings close by Esc or B only
    t.front.Pad(PadButton::A, true);
    EXPECT_TRUE(settings);
    t.Step();
    EXPECT_FALSE(input.KeyHeld(Key::D));
    EXPECT_TRUE(t.recorded.empty()); // the game saw none of it
    t.front.Key(Key::W, false);      // a release still reaches the game
    t.Step();
    EXPECT_FALSE(input.KeyHeld(Key::W));
    t.front.Pad(PadButton::B, true);
    EXPECT_FALSE(settings);

    // The first overlay up takes the press: the ad over the settings.
    ad = settings = true;
    t.front.Key(Key::Escape, true);
    EXPECT_FALSE(ad);
    EXPECT_TRUE(settings);
    ad = true;
    t.front.Pad(PadButton::A, true); // an ad closes on confirm too
    EXPECT_FALSE(ad);
    t.front.Key(Key::Escape, true);
    EXPECT_FALSE(settings);
    t.Step();
    EXPECT_TRUE(t.front.IsPlaying());
}

TEST(FrontEnd, TouchesLooksAndScreenChangesAreRecordedAsScriptLines) {
    OddActions t;
    t.recorded.clear();
    EXPECT_TRUE(t.front.Touch(FrontEnd::TouchPhase::Begin, 3, {900, 500}));
    EXPECT_TRUE(t.front.TouchControlsShown());
    EXPECT_TRUE(t.front.Touch(FrontEnd::TouchPhase::Move, 3, {910.5f, 500}));
    EXPECT_TRUE(t.front.Touch(FrontEnd::TouchPhase::End, 3, {}));
    EXPECT_FALSE(t.front.Touch(FrontEnd::TouchPhase::End, 3, {})); // no such finger now
    t.front.Look({4, -2});
    t.front.SetScreen({1280, 720}); // unchanged: no line
    t.front.SetScreen({800, 600});
    EXPECT_EQ(t.e->GetApplication().ScreenSize(), (Vec2{800, 600}));
    const std::vector<std::string> want = {"touch begin 3 900 500",  "pointer-click 900 500",
                                           "touch move 3 910.5 500", "touch end 3",
                                           "mouse-move 4 -2",        "screen 800 600"};
    EXPECT_EQ(t.recorded, want);
}

TEST(FrontEnd, OffersItsOwnSettingsOnlyWhereTheSceneHasNone) {
    OddActions t;
    EXPECT_FALSE(t.front.OffersSettings()); // playing
    t.e.Find("Dialog")->SetActive(true);
    t.Step();
    EXPECT_TRUE(t.front.OffersSettings()); // a dialog, and the fixture has no settings button
    std::string error;
    ASSERT_TRUE(LoadUntilLive(*t.e, "MainMenu", false, error)) << error;
    EXPECT_FALSE(t.front.OffersSettings()); // the menu brings its own
}

// A scene goes live at the end of a frame and its components have their first frame in
// the next; a click in between must not find the menu's hub missing.
TEST(FrontEnd, AClickOnASceneThatJustWentLiveLandsOnceItHasHadItsFirstFrame) {
    test::TestEngine e;
    e->GetApplication().SetScreenSize({1280, 720});
    FrontEnd front{*e};
    std::vector<std::string> recorded;
    front.record = [&](const std::string& l) { recorded.push_back(l); };
    e->Scenes().LoadScene("MainMenu");
    for (int f = 0; e->Scenes().Busy() && f < 600; ++f)
        e->RunFrame();
    ASSERT_EQ(e->Scenes().ActiveName(), "MainMenu");
    const RectLayout* play = e.Find("Canvas/MainPanel/Play")->GetComponent<RectLayout>();
    ASSERT_NE(play, nullptr);
    const Vec2 at = play->Rect({1280, 720}).Center();

    EXPECT_TRUE(front.Click(at));
    EXPECT_TRUE(recorded.empty()); // nothing landed yet
    front.BeforeFrame();
    e->RunFrame(); // the hub's first frame
    EXPECT_TRUE(recorded.empty());
    front.BeforeFrame();
    ASSERT_FALSE(recorded.empty());
    EXPECT_EQ(recorded.front().rfind("pointer-click ", 0), 0u) << recorded.front();
    EXPECT_TRUE(e.Find("Canvas/LevelSelectionPanel")->ActiveSelf());
    EXPECT_FALSE(e.Find("Canvas/MainPanel")->ActiveSelf());
}

TEST(FrontEnd, LoadUntilLiveNamesWhatWentWrong) {
    test::TestEngine e;
    std::string error;
    EXPECT_FALSE(LoadUntilLive(*e, "NoSuchScene", false, error));
    EXPECT_EQ(error, "scene \"NoSuchScene\" is not in the scene list");
    EXPECT_FALSE(LoadUntilLive(*e, "/nonexistent/x.scene.json", true, error));
    EXPECT_NE(error.find("x.scene.json"), std::string::npos) << error;
    ASSERT_TRUE(LoadUntilLive(*e, "MainMenu", false, error)) << error;
    EXPECT_EQ(e->Scenes().ActiveName(), "MainMenu");
}

} // namespace
} // namespace sneak
