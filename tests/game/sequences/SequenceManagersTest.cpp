/*
 * Loads scenes holding the sequence managers, lets frames or seconds pass and checks the resulting
 * state, the log or the overlay's opacity. The activity and UI tests each build their own scene,
 * while the fade tests share a fixture that has one fader and its overlay ready. Expected
 * opacities are ranges while a fade is running, since time advances in frames, and exact values
 * once it has ended.
 */
#include "game/sequences/ActivityManager.hpp"
#include "game/sequences/Fading.hpp"
#include "game/sequences/GameManager1.hpp"
#include "game/sequences/UIManager1.hpp"
#include "platform/log/Log.hpp"
#include "platform/ui/CanvasGroup.hpp"
#include "platform/ui/Text.hpp"
#include "support/TestEngine.hpp"

#include <gtest/gtest.h>

#include <string>

namespace sneak::test {
namespace {

// Finds the text anywhere in a captured error line. Lines from before a test count too unless it
// clears the capture first.
bool LoggedError(std::string_view part) {
    for (const LogEntry& e : Log::Captured())
        if (e.level == LogLevel::Error && e.text.find(part) != std::string::npos) return true;
    return false;
}

TEST(ActivityManager, ASelectedObjectWithoutAnActivityIsAnErrorLine) {
    TestEngine engine;
    // Cleared before the load, so that errors logged during the load or in either frame are kept
    // for the checks.
    Log::ClearCaptured();
    ASSERT_TRUE(engine
                    .LoadText(R"({ "objects": [
        { "name": "GameManager1", "components": [ { "type": "GameManager1" } ] },
        { "name": "ActivityManager",
          "components": [ { "type": "ActivityManager", "Activities": "@Activities" } ] },
        { "name": "Activities", "children": [ { "name": "Plain" } ] } ] })")
                    .empty());
    engine.Frames(2);
    EXPECT_TRUE(engine.Find("Activities/Plain")->ActiveSelf());
    EXPECT_TRUE(LoggedError("ActivityManager: \"Activities/Plain\" has no Activity component"));
    // Completing "the current activity" then has nothing to complete, and says so.
    game::ActivityManager::Instance()->CurrentActivityComplete();
    EXPECT_TRUE(LoggedError("CurrentActivityComplete: no current activity"));
}

TEST(UIManager1, WithoutTheSwitchItPreparesOnItsOwnFirstFrame) {
    TestEngine engine;
    // Stored before the scene is loaded, so the value is in place whenever the manager reads it.
    // The 1 picks the second entry of "LevelObjectives", "one", and becomes CurrentLevel.
    engine->GetStore().SetInt("Activity", 1);
    ASSERT_TRUE(engine
                    .LoadText(R"({ "objects": [
        { "name": "GameManager1", "components": [ { "type": "GameManager1" } ] },
        { "name": "UIManager1", "components": [ { "type": "UIManager1",
            "InitFromGameManager": false, "LevelObjectives": ["zero", "one"],
            "LevelObjectiveText": "@UIManager1/Objective:Text" } ],
          "children": [ { "name": "Objective", "components": [ { "type": "Text" } ] } ] } ] })")
                    .empty());
    engine.Frames(1);
    // Nothing has been added to the hub's chain, so the text checked below was not set through it.
    EXPECT_TRUE(game::GameManager1::Instance((*engine).GetWorld())->m_InitAllBehavior.Empty());
    EXPECT_EQ(engine.Find("UIManager1/Objective")->GetComponent<Text>()->GetText(), "one");
    EXPECT_EQ(game::UIManager1::Instance((*engine).GetWorld())->CurrentLevel, 1);
}

class FadeTest : public ::testing::Test {
protected:
    // A failed assertion here is fatal, and the test body is then not run with null pointers.
    void SetUp() override {
        ASSERT_TRUE(engine
                        .LoadText(R"({ "objects": [
            { "name": "GameManager1", "components": [ { "type": "GameManager1" } ] },
            { "name": "Fading", "components": [ { "type": "Fading",
                "Fader": "@Fading/Overlay:CanvasGroup" } ],
              "children": [ { "name": "Overlay", "active": false,
                              "components": [ { "type": "CanvasGroup" } ] } ] } ] })")
                        .empty());
        engine.Frames(1);
        fader = game::Fading::Instance((*engine).GetWorld());
        overlay = engine.Find("Fading/Overlay")->GetComponent<CanvasGroup>();
    }
    TestEngine engine;
    // Both pointers refer to components owned by the engine's world and must not be used after it
    // is gone.
    game::Fading* fader = nullptr;
    CanvasGroup* overlay = nullptr;
};

TEST_F(FadeTest, FadeInAtSpeedTwoIsOpaqueWithinHalfASecondAndBlocksUntilThen) {
    // Without FadeOutOnLoad nothing fades at the start.
    EXPECT_FALSE(engine.Find("Fading/Overlay")->ActiveSelf());
    // The last argument is the opacity to start from, and it applies at once, before any time
    // passes.
    fader->DoFading(game::FadingMode::FadeIn, 2, 0);
    EXPECT_TRUE(engine.Find("Fading/Overlay")->ActiveSelf());
    EXPECT_EQ(overlay->alpha, 0);
    EXPECT_TRUE(overlay->blocksInput);
    // At speed 2 opacity grows by 2 per second: 0.4 s gives about 0.8, and the full 1 is reached
    // at 0.5 s, before the 0.55 s of the next check.
    engine.Advance(0.4);
    EXPECT_GT(overlay->alpha, 0.7f);
    EXPECT_LT(overlay->alpha, 1);
    EXPECT_TRUE(overlay->blocksInput);
    engine.Advance(0.15);
    EXPECT_EQ(overlay->alpha, 1);
    EXPECT_FALSE(overlay->blocksInput);
}

TEST_F(FadeTest, ANewFadeCutsTheRunningOneAndStartsFromItsOwnOpacity) {
    fader->DoFading(game::FadingMode::FadeIn, 1, 0);
    engine.Advance(0.5);
    EXPECT_GT(overlay->alpha, 0.4f);
    fader->DoFading(game::FadingMode::FadeOut, 1, 1);
    // The running fade had reached about 0.5; the new one starts from its own 1 instead of going
    // on from there.
    EXPECT_EQ(overlay->alpha, 1);
    // At speed 1 opacity is still about 0.5 after 1.5 s and 0 after 2.1 s, so the fade-out holds
    // its start value for about a second before it falls.
    engine.Advance(1.5);
    EXPECT_GT(overlay->alpha, 0.4f);
    EXPECT_LT(overlay->alpha, 0.6f);
    engine.Advance(0.6);
    EXPECT_EQ(overlay->alpha, 0);
}

} // namespace
} // namespace sneak::test
