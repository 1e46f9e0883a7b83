/*
 * Clicks the buttons of a menu fixture by screen point, by direct call and from a scenario script,
 * and checks which clicks get through. Each button used here writes its own word into the Status
 * label, so the label tells whose click list ran. The tests vary the button's own state, the
 * canvas groups above it and an overlay in front of it, since any of these can hold a click off.
 */
#include "platform/ui/Button.hpp"
#include "platform/app/Engine.hpp"
#include "platform/app/Scenario.hpp"
#include "platform/ui/CanvasGroup.hpp"
#include "platform/ui/Text.hpp"
#include "platform/ui/Ui.hpp"
#include "support/TestEngine.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace sneak::test {
namespace {

constexpr Vec2 kScreen{1280, 720};
// Centres of the fixture's widgets on a 1280 × 720 screen.
constexpr Vec2 kPlay{640, 360};
constexpr Vec2 kGhost{200, 600};
constexpr Vec2 kThrough{1000, 600};

class ButtonTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine.LoadFixture("ui_menu");
        engine.Frames(1);
    }
    // The label is empty after a load. A test that expects a click to do nothing must call
    // ClearStatus first if an earlier click succeeded, or the old word is still there.
    std::string Status() { return engine.Find("Status")->GetComponent<Text>()->text; }
    void ClearStatus() { engine.Find("Status")->GetComponent<Text>()->SetText(""); }
    Button* ButtonAt(const char* path) { return engine.Find(path)->GetComponent<Button>(); }
    CanvasGroup* GroupAt(const char* path) {
        return engine.Find(path)->GetComponent<CanvasGroup>();
    }
    // True means a button took the click. Landing on something that merely catches the pointer,
    // such as the overlay or the menu's background image, gives false.
    bool PointerClick(Vec2 at) { return Ui::PointerClick(engine->GetWorld(), at, kScreen); }

    TestEngine engine;
};

TEST_F(ButtonTest, PointerIgnoresAnUnusableButtonWhileCodeStillRunsItsList) {
    struct Case {
        const char* name;
        std::function<void(Button&)> spoil;
    };
    const Case cases[] = {
        {"not interactable", [](Button& b) { b.SetInteractable(false); }},
        {"component disabled", [](Button& b) { b.SetEnabled(false); }},
        {"object inactive", [](Button& b) { b.Object().SetActive(false); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a fresh scene because the previous one left its button unusable;
        // the button is looked up again after the load for the same reason.
        engine.LoadFixture("ui_menu");
        engine.Frames(1);
        Button* play = ButtonAt("Menu/Play");
        ASSERT_TRUE(play->Click());
        EXPECT_EQ(Status(), "play");

        c.spoil(*play);
        ClearStatus();
        EXPECT_FALSE(play->Clickable());
        EXPECT_FALSE(play->Click());
        EXPECT_FALSE(PointerClick(kPlay));
        EXPECT_EQ(Status(), "");

        play->onClick.Invoke(); // from code: the state is not consulted
        EXPECT_EQ(Status(), "play");
    }
}

TEST_F(ButtonTest, ScriptClickOnALockedButtonFailsAndNamesTheButton) {
    ScenarioRunner runner(*engine);
    EXPECT_FALSE(runner.RunText("click @Menu/Locked\n", "locked.scn"));
    // The prefix is the script name passed to RunText and the line of the failing command.
    EXPECT_EQ(runner.LastError(), "locked.scn:1: @Menu/Locked is not clickable (inactive, "
                                  "disabled, not interactable or held off by a canvas group)");
    EXPECT_EQ(Status(), "");
    // Turning interactable on is enough to unlock this button, and the click on the script's next
    // line already sees the change.
    ASSERT_TRUE(runner.RunText(
        "call @Menu/Locked:Button SetInteractable true\nclick @Menu/Locked\n", "unlocked.scn"))
        << runner.LastError();
    EXPECT_EQ(Status(), "locked");
}

TEST_F(ButtonTest, CanvasGroupsAtAlphaZeroOrNotBlockingHoldTheirButtonsOffThePointer) {
    Button* ghost = ButtonAt("Menu/Hidden/Ghost");
    Button* through = ButtonAt("Menu/Passthrough/Through");
    EXPECT_FALSE(ghost->Click());
    EXPECT_FALSE(through->Click());
    EXPECT_FALSE(PointerClick(kGhost));
    EXPECT_FALSE(PointerClick(kThrough));
    EXPECT_EQ(Status(), "");

    // Visible again and blocking again: both take the pointer.
    GroupAt("Menu/Hidden")->SetAlpha(0.5f);
    // Each group is given only the one setting it lacked: Hidden was at alpha 0, Passthrough was
    // not blocking.
    GroupAt("Menu/Passthrough")->SetBlocksInput(true);
    EXPECT_TRUE(PointerClick(kGhost));
    EXPECT_EQ(Status(), "ghost");
    EXPECT_TRUE(PointerClick(kThrough));
    EXPECT_EQ(Status(), "through");

    // Alphas multiply down the tree: a transparent parent hides a visible group.
    CanvasGroup* outer = engine.Find("Menu")->AddComponent<CanvasGroup>();
    // The ghost's own group is still at 0.5, so the product is 0 x 0.5 = 0. Disabling the outer
    // group below takes its factor out and leaves 0.5.
    outer->SetAlpha(0);
    engine.Frames(1);
    EXPECT_FALSE(ghost->Clickable());
    EXPECT_FLOAT_EQ(Ui::GroupAlpha(ghost->Object()), 0);

    // A disabled group has no say.
    outer->SetEnabled(false);
    EXPECT_TRUE(ghost->Clickable());
    EXPECT_FLOAT_EQ(Ui::GroupAlpha(ghost->Object()), 0.5f);
}

TEST_F(ButtonTest, BlockingOverlayCatchesThePointerEvenWhenTransparent) {
    // A click lands on the topmost catcher: the label over the button catches nothing,
    // so the button below it takes the click.
    EXPECT_EQ(Ui::PointerTargetAt(engine->GetWorld(), kPlay, kScreen), engine.Find("Menu/Play"));
    EXPECT_TRUE(PointerClick(kPlay));
    EXPECT_EQ(Status(), "play");

    SceneObject* overlay = engine.Find("Overlay");
    overlay->SetActive(true);
    engine.Frames(1);
    ClearStatus();
    EXPECT_EQ(Ui::PointerTargetAt(engine->GetWorld(), kPlay, kScreen), overlay);
    // The overlay is the topmost catcher but no button, so the click ends there instead of falling
    // through to Play.
    EXPECT_FALSE(PointerClick(kPlay));
    EXPECT_EQ(Status(), "");
    // The button itself is fine; only the pointer cannot reach it.
    EXPECT_TRUE(ButtonAt("Menu/Play")->Clickable());

    // The overlay stays active and in front; giving up its hold on input is enough to let the
    // click through.
    overlay->GetComponent<CanvasGroup>()->SetBlocksInput(false);
    EXPECT_TRUE(PointerClick(kPlay));
    EXPECT_EQ(Status(), "play");

    // A point over nothing but the background: caught by the menu's image, no control.
    ClearStatus();
    EXPECT_EQ(Ui::PointerTargetAt(engine->GetWorld(), {20, 20}, kScreen), engine.Find("Menu"));
    EXPECT_FALSE(PointerClick({20, 20}));
    EXPECT_EQ(Status(), "");
}

TEST_F(ButtonTest, CanvasGroupAlphaOutsideItsRangeIsReportedAndClamped) {
    DataErrors errors = engine.LoadText(R"({ "objects": [
        { "name": "Panel", "components": [ { "type": "CanvasGroup", "alpha": 1.5 } ] } ] })");
    // An alpha out of range does not fail the load: it goes to the log and the value is clamped.
    // Reading errors[0] here is fine because the message is built only when the list is not empty.
    ASSERT_TRUE(errors.empty()) << errors[0].Message();
    EXPECT_TRUE(
        Log::Contains(LogLevel::Error, "CanvasGroup @Panel: alpha 1.5 is outside 0..1, using 1"));
    EXPECT_FLOAT_EQ(engine.Find("Panel")->GetComponent<CanvasGroup>()->alpha, 1);
}

} // namespace
} // namespace sneak::test
