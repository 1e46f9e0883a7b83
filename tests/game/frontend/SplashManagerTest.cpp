/*
 * Brackets the splash wait from both sides: at 1.9 s the splash is still active, and by 2.2 s the
 * menu is, which leaves 0.2 s for the change.
 */
#include "support/TestEngine.hpp"

#include <gtest/gtest.h>

namespace sneak::test {
namespace {

TEST(SplashManagerTest, AsksForThreeHundredFramesAndLoadsTheMenuAfterItsWait) {
    TestEngine engine;
    DataErrors errors;
    ASSERT_TRUE(engine->Scenes().LoadNow("Splash", errors));
    engine.Frames(1);
    EXPECT_EQ(engine->GetApplication().TargetFrameRate(), 300);
    engine.Advance(1.9); // the splash scene waits 2 s
    EXPECT_EQ(engine->Scenes().ActiveName(), "Splash");
    engine.Advance(0.3);
    EXPECT_EQ(engine->Scenes().ActiveName(), "MainMenu");
}

} // namespace
} // namespace sneak::test
