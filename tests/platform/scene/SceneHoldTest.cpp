#include "platform/scene/SceneManager.hpp"
#include "support/TestEngine.hpp"

#include <gtest/gtest.h>

namespace sneak::test {
namespace {

// Held loads, synchronous and not, leave the running scene in place however many frames
// pass; dropped ones end failed, and a later load goes through once the hold is off.
TEST(SceneHoldTest, HeldLoadsWaitAndDroppedOnesFail) {
    TestEngine engine;
    ASSERT_TRUE(engine.LoadText(R"({ "objects": [ { "name": "Here" } ] })").empty());
    SceneManager& scenes = engine->Scenes();
    const std::string here = scenes.ActiveName();
    scenes.holdLoads = true;
    auto op = scenes.LoadSceneAsync("Splash");
    ASSERT_TRUE(scenes.LoadScene("Splash"));
    engine.Frames(30);
    EXPECT_EQ(scenes.ActiveName(), here);
    EXPECT_NE(engine.Find("Here"), nullptr);
    EXPECT_TRUE(scenes.Busy());
    EXPECT_FALSE(op->done);

    scenes.DropQueued();
    EXPECT_FALSE(scenes.Busy());
    EXPECT_TRUE(op->done && op->failed);
    scenes.holdLoads = false;
    engine.Frames(5);
    EXPECT_EQ(scenes.ActiveName(), here) << "a dropped load never runs";

    ASSERT_TRUE(scenes.LoadScene("Splash"));
    engine.Frames(1);
    EXPECT_EQ(scenes.ActiveName(), "Splash");
}

} // namespace
} // namespace sneak::test
