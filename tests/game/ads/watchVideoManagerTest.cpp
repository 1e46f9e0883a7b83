#include "game/ads/watchVideoManager.hpp"
#include "support/TestEngine.hpp"

#include <gtest/gtest.h>

namespace sneak::test {
namespace {

using game::watchVideoManager;

// Without the mission screens there is no loader to retry with: the reward is an error
// line, the scene stays and "pos" is not marked for a reload that never comes.
TEST(watchVideoManagerTest, RetryWithoutMissionScreens) {
    TestEngine engine;
    ASSERT_TRUE(engine
                    .LoadText(R"({ "objects": [ { "name": "GameManager1", "components": [
        { "type": "GameManager1" } ] },
      { "name": "watchVideoManager", "components": [ { "type": "watchVideoManager" } ] } ] })")
                    .empty());
    engine.Frames(1);
    watchVideoManager* prompts = watchVideoManager::instance.Get();
    ASSERT_NE(prompts, nullptr);
    Log::ClearCaptured();
    prompts->RetryAgainAfterWatchedVideo();
    engine.Frames(3);
    EXPECT_TRUE(Log::Contains(LogLevel::Error, "watchVideoManager.RetryAgainAfterWatchedVideo: no "
                                               "UIManager1 to reload the scene; no retry"));
    EXPECT_EQ(engine->GetStore().GetInt("pos"), 0);
    EXPECT_EQ(watchVideoManager::instance.Get(), prompts);
}

} // namespace
} // namespace sneak::test
