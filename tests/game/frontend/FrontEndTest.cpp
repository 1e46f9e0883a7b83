/*
 * Checks two front end pieces: the sound slider, wired in scene data so that a value change calls
 * SwitchSound on the same object, and the building of the store page link, which needs no scene.
 */
#include "game/frontend/MainMenuManeger.hpp"
#include "platform/audio/AudioSystem.hpp"
#include "platform/ui/Slider.hpp"
#include "support/TestEngine.hpp"

#include <gtest/gtest.h>

namespace sneak::test {
namespace {

// The volume follows the slider exactly, the store keeps its whole part, and without a
// sound button at "SoundButton/Button" only the picture flip is left out.
TEST(SoundManagerTest, VolumeAndStoreWithoutButton) {
    TestEngine engine;
    ASSERT_TRUE(engine
                    .LoadText(R"({ "objects": [ { "name": "SoundManager", "components": [
        { "type": "Slider", "onValueChanged": [
            { "target": "@SoundManager:SoundManager", "call": "SwitchSound" } ] },
        { "type": "SoundManager" } ] } ] })")
                    .empty());
    engine.Frames(1);
    Slider* slider = engine.Find("SoundManager")->GetComponent<Slider>();
    ASSERT_NE(slider, nullptr);
    engine->Audio().SetListenerVolume(1);
    EXPECT_FLOAT_EQ(slider->Value(), 0) << "a fresh install starts at 0";
    EXPECT_FLOAT_EQ(engine->Audio().ListenerVolume(), 1)
        << "the first frame leaves the volume alone";
    // 0.75 reaches the listener unchanged but is stored as 0, its whole part. The final 0 follows
    // a stored 1, so it proves that the store is written back down too.
    for (auto [value, stored] : {std::pair{0.75f, 0}, std::pair{1.0f, 1}, std::pair{0.0f, 0}}) {
        slider->SetValue(value);
        EXPECT_FLOAT_EQ(engine->Audio().ListenerVolume(), value);
        EXPECT_EQ(engine->GetStore().GetInt("sound_on"), stored) << value;
    }
}

TEST(MainMenuManegerTest, StorePageLink) {
    using game::MainMenuManeger;
    EXPECT_EQ(MainMenuManeger::StorePageLink("store.example", "com.sneakhouse.game"),
              "https://store.example/store/apps/details?id=com.sneakhouse.game");
    // A host that is not a plain name gives an empty link instead of a partly built one.
    for (const char* bad : {"", "evil.example/path?", "a b", ".example", "x@y"})
        EXPECT_EQ(MainMenuManeger::StorePageLink(bad, "com.sneakhouse.game"), "") << bad;
}

} // namespace
} // namespace sneak::test
