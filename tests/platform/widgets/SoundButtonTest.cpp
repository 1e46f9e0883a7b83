/*
 * Follows the sound setting between the store key "sound_on" and the button's picture: read for
 * the first frame, flipped without storing by ToggleSprite, flipped and stored by a press. Cases
 * call Start to prepare the store and load the button, except the last, which loads a button
 * without an image.
 */
#include "platform/widgets/SoundButton.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/Image.hpp"
#include "support/TestEngine.hpp"

#include <gtest/gtest.h>

#include <optional>

namespace sneak::test {
namespace {

class SoundButtonTest : public ::testing::Test {
protected:
    // Loads the button over a store where "sound_on" holds `stored` (absent: nullopt).
    void Start(std::optional<int> stored) {
        Store& store = engine->GetStore();
        // Start runs several times within one case, so the value of the previous row has to go, or
        // "absent" would not be absent.
        store.DeleteAll();
        if (stored) store.SetInt("sound_on", *stored);
        engine.LoadFixture("ui_sound_button");
        // The checks look at what the button shows after its first frame, so that frame has to run
        // before Start hands over.
        engine.Frames(1);
        object = engine.Find("SoundButton/Button");
        widget = object->GetComponent<SoundButton>();
    }
    std::string Sprite() { return object->GetComponent<Image>()->sprite; }

    TestEngine engine;
    // Both are null until Start has run and are looked up again by each Start, so Sprite() needs a
    // Start before it.
    SceneObject* object = nullptr;
    SoundButton* widget = nullptr;
};

TEST_F(SoundButtonTest, FirstFrameShowsTheStoredSetting) {
    struct Case {
        std::optional<int> stored;
        bool on;
    };
    // Only a stored 1 counts as on; an absent key and a 2 both show as off.
    for (const Case& c :
         {Case{std::nullopt, false}, Case{0, false}, Case{1, true}, Case{2, false}}) {
        SCOPED_TRACE(c.stored ? std::to_string(*c.stored) : "absent");
        Start(c.stored);
        EXPECT_EQ(widget->isOn, c.on);
        EXPECT_EQ(Sprite(), c.on ? "speaker_on" : "speaker_off");
        // Reading the setting leaves the store as it was.
        EXPECT_EQ(engine->GetStore().HasKey("sound_on"), c.stored.has_value());
    }
}

TEST_F(SoundButtonTest, ToggleSpriteFlipsOnlyThePictureWhileItsOwnPressStoresTheSetting) {
    Start(1);
    widget->ToggleSprite();
    EXPECT_FALSE(widget->isOn);
    EXPECT_EQ(Sprite(), "speaker_off");
    EXPECT_EQ(engine->GetStore().GetInt("sound_on"), 1); // someone else owns the setting here
    widget->ToggleSprite();
    EXPECT_EQ(Sprite(), "speaker_on");

    // Pressed by the player: flips and stores, each time.
    ASSERT_TRUE(object->GetComponent<Button>()->Click());
    // The second ToggleSprite brought the picture back in line with the stored 1, so the first
    // press goes to off and writes 0, and the next one restores 1.
    EXPECT_EQ(Sprite(), "speaker_off");
    EXPECT_EQ(engine->GetStore().GetInt("sound_on"), 0);
    ASSERT_TRUE(object->GetComponent<Button>()->Click());
    EXPECT_EQ(Sprite(), "speaker_on");
    EXPECT_EQ(engine->GetStore().GetInt("sound_on"), 1);
}

TEST_F(SoundButtonTest, WithoutAnImageItSaysSoAndStillKeepsItsState) {
    DataErrors errors = engine.LoadText(R"({ "objects": [
        { "name": "Bare", "components": [ { "type": "SoundButton" } ] } ] })");
    ASSERT_TRUE(errors.empty()) << errors[0].Message();
    // The missing image is logged during the load, before a frame runs, and is not a DataError.
    EXPECT_TRUE(Log::Contains(LogLevel::Error, "SoundButton @Bare: no image to show the sound "
                                               "state on (give it an Image or set \"image\")"));
    engine.Frames(1);
    SoundButton* bare = engine.Find("Bare")->GetComponent<SoundButton>();
    // Toggle stores the new state as well as flipping it, so even without a picture the store ends
    // up at 1.
    bare->Toggle();
    EXPECT_TRUE(bare->isOn);
    EXPECT_EQ(engine->GetStore().GetInt("sound_on"), 1);
}

} // namespace
} // namespace sneak::test
