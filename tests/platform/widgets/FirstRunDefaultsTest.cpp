/*
 * Checks that loading a scene with a FirstRunDefaults component stores 1 for "music_on" and
 * "sound_on" where they are absent and leaves stored values alone. One case compares the store
 * right after the load; the other shows that a SoundButton reading the setting on its first frame
 * already finds the default.
 */
#include "platform/ui/Image.hpp"
#include "platform/widgets/SoundButton.hpp"
#include "support/TestEngine.hpp"

#include <gtest/gtest.h>

#include <optional>

namespace sneak::test {
namespace {

TEST(FirstRunDefaultsTest, WritesOnlyTheSettingsThatAreAbsent) {
    struct Case {
        const char* name;
        std::optional<int> music, sound; // stored before; nullopt: absent
        int wantMusic, wantSound;
    };
    const Case cases[] = {
        {"fresh install", std::nullopt, std::nullopt, 1, 1},
        {"both switched off", 0, 0, 0, 0},
        {"music off, sound never set", 0, std::nullopt, 0, 1},
        {"sound off, music never set", std::nullopt, 0, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestEngine engine;
        Store& store = engine->GetStore();
        // The store has to be filled before the scene loads: the defaults are written during the
        // load, as no frame runs before the checks.
        if (c.music) store.SetInt("music_on", *c.music);
        if (c.sound) store.SetInt("sound_on", *c.sound);
        DataErrors errors = engine.LoadText(R"({ "objects": [
            { "name": "Defaults", "components": [ { "type": "FirstRunDefaults" } ] } ] })");
        ASSERT_TRUE(errors.empty()) << errors[0].Message();
        // The fallback −1 differs from both wanted values, so a key that was never written cannot
        // pass for a stored 0.
        EXPECT_EQ(store.GetInt("music_on", -1), c.wantMusic);
        EXPECT_EQ(store.GetInt("sound_on", -1), c.wantSound);
    }
}

TEST(FirstRunDefaultsTest, ComponentsReadingOnTheirFirstFrameSeeTheDefaults) {
    TestEngine engine;
    // The defaults sit after the button in the scene and still come first.
    DataErrors errors = engine.LoadText(R"({ "objects": [
        { "name": "Button", "components": [
            { "type": "Image" },
            { "type": "SoundButton", "onSprite": "on", "offSprite": "off" } ] },
        { "name": "Defaults", "components": [ { "type": "FirstRunDefaults" } ] } ] })");
    ASSERT_TRUE(errors.empty()) << errors[0].Message();
    engine.Frames(1);
    // Without the default the key would be absent, which the button shows as off.
    EXPECT_TRUE(engine.Find("Button")->GetComponent<SoundButton>()->isOn);
    EXPECT_EQ(engine.Find("Button")->GetComponent<Image>()->sprite, "on");
}

} // namespace
} // namespace sneak::test
