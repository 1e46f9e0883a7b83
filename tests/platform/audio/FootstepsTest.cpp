#include "platform/audio/Footsteps.hpp"
#include "platform/audio/AudioSource.hpp"
#include "platform/audio/AudioSystem.hpp"
#include "support/TestEngine.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace sneak::test {
namespace {

class StepDevice : public AudioDevice {
public:
    std::vector<std::string>& clips;
    explicit StepDevice(std::vector<std::string>& c) : clips(c) {}
    bool WantsSamples() const override { return false; }
    void Start(VoiceId, const AudioClip& clip, float, bool) override {
        clips.push_back(clip.Name());
    }
    void Stop(VoiceId) override {}
    void SetVolume(VoiceId, float) override {}
    void SetListener(float, bool) override {}
};

class FootstepsTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine.LoadFixture("footsteps");
        engine->Audio().SetDevice(std::make_unique<StepDevice>(clips));
        walker = engine.Find("Walker");
        steps = engine.Find("Walker/Feet")->GetComponent<Footsteps>();
        engine.Frames(1);
    }
    void TearDown() override { engine->Audio().SetDevice(nullptr); }
    // Walks along x at `speed` units a second for `seconds`, a frame at a time.
    void Walk(float speed, double seconds) {
        const int frames = int(seconds * 60 + 0.5);
        for (int i = 0; i < frames; ++i) {
            walker->Translate({speed / 60.0f, 0, 0});
            engine.Frames(1);
        }
    }
    TestEngine engine;
    std::vector<std::string> clips;
    SceneObject* walker = nullptr;
    Footsteps* steps = nullptr;
};

// A step a stride, the first half a stride in; each sounds of the floor under it.
TEST_F(FootstepsTest, StepsFollowTheStrideAndTheFloor) {
    Walk(3, 2); // 6 units on wood: steps at 0.5, 1.5, ... 5.5
    EXPECT_EQ(steps->steps, 6);
    EXPECT_EQ(steps->lastMaterial, "wood") << "a floor that names nothing is wood";
    Walk(3, 3); // on to x = 11: the tiles, named by their parent
    EXPECT_EQ(steps->lastMaterial, "tile");
    EXPECT_EQ(steps->steps, 15);
    Walk(3, 3); // x = 20: marble has no clip of its own
    EXPECT_EQ(steps->lastMaterial, "marble");
    ASSERT_FALSE(clips.empty());
    EXPECT_EQ(clips.front(), "footstep_wood");
    EXPECT_NE(std::find(clips.begin(), clips.end(), "footstep_tile"), clips.end());
    EXPECT_EQ(clips.back(), "footstep_wood") << "an unknown material sounds like the default";
    EXPECT_EQ(clips.size(), size_t(steps->steps));
}

TEST_F(FootstepsTest, NoStepsStandingCreepingFlyingOrPlaced) {
    engine.Advance(2);
    Walk(0.3f, 3); // slower than the least speed
    EXPECT_EQ(steps->steps, 0);
    walker->Translate({0, 5, 0}); // in the air: nothing below within reach
    engine.Frames(1);
    Walk(3, 2);
    EXPECT_EQ(steps->steps, 0);
    walker->SetPosition({-4, 0, 0}); // put back on the floor: a placement, no step
    engine.Frames(1);
    EXPECT_EQ(steps->steps, 0);
    Walk(3, 0.3); // 0.9 units: the first step comes half a stride in
    EXPECT_EQ(steps->steps, 1);
    EXPECT_TRUE(clips.size() == 1 && clips[0] == "footstep_wood");
}

TEST_F(FootstepsTest, TimeHeldHoldsTheSteps) {
    engine->GetClock().SetTimeScale(0);
    Walk(3, 1);
    EXPECT_EQ(steps->steps, 0) << "a held game makes no steps";
}

} // namespace
} // namespace sneak::test
