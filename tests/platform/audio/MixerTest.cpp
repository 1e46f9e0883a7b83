/*
 * Checks how a sound's place relative to the listener becomes a gain for each ear, and how the
 * mixer adds voices into interleaved stereo. The spatial tests take gains from SpatialGain and
 * check them as numbers, or mix a hum with them and compare the loudness of the two channels. The
 * mixer test uses constant samples, so the expected sums can be worked out by hand. The last test
 * runs a whole scene with a device that keeps the gains it is sent while the camera turns.
 */
#include "platform/audio/Mixer.hpp"
#include "platform/audio/AudioSource.hpp"
#include "platform/audio/AudioSystem.hpp"
#include "platform/object/World.hpp"
#include "support/TestEngine.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <vector>

namespace sneak::test {
namespace {

// Root mean square of one channel of interleaved stereo.
float Rms(const std::vector<float>& stereo, int channel) {
    // Left samples sit at even indices and right ones at odd, so the sum steps by two and is
    // divided by half the buffer's size. The buffer must not be empty, or the division is 0 / 0.
    double sum = 0;
    for (size_t i = size_t(channel); i < stereo.size(); i += 2)
        sum += double(stereo[i]) * stereo[i];
    return float(std::sqrt(sum / double(stereo.size() / 2)));
}

std::vector<float> MixOne(Mixer::Samples samples, StereoGain gain, int frames) {
    Mixer mixer;
    mixer.Start(1, std::move(samples), 1, false);
    mixer.SetGain(1, gain);
    std::vector<float> out(size_t(2 * frames));
    mixer.Mix(out.data(), frames, 1, 1);
    return out;
}

Mixer::Samples Hum(size_t n) {
    // A step of 0.2 radians makes a period of about 31 samples, so the 2000 frames mixed below
    // hold some 64 periods and the loudness hardly depends on where the wave is cut.
    auto s = std::make_shared<std::vector<float>>(n);
    for (size_t i = 0; i < n; ++i)
        (*s)[i] = 0.5f * std::sin(float(i) * 0.2f);
    return s;
}

// A source beside the listener is louder on that side, through the mixer as a device
// would play it, and quieter at twice the distance; turning round swaps the sides.
TEST(SpatialSound, SideAndDistanceDecideTheChannels) {
    // The second vector points to the listener's right, as the cases show: a source at x = 4 is
    // louder on the right with +x and on the left with -x.
    const ListenerPose facingAhead{{0, 1, 0}, {1, 0, 0}};
    const ListenerPose facingBack{{0, 1, 0}, {-1, 0, 0}};
    struct Case {
        const char* what;
        const ListenerPose& listener;
        Vec3 source;
        int louder; // 0 left, 1 right, -1 neither
    };
    const Case cases[] = {
        {"right", facingAhead, {4, 1, 0}, 1},
        {"left", facingAhead, {-4, 1, 0}, 0},
        {"ahead", facingAhead, {0, 1, 4}, -1},
        {"right, turned round", facingBack, {4, 1, 0}, 0},
        {"left, turned round", facingBack, {-4, 1, 0}, 1},
    };
    const Mixer::Samples hum = Hum(4000);
    for (const Case& c : cases) {
        const StereoGain near = SpatialGain(c.listener, c.source, 2, 40);
        // Doubles the distance along the same line: with the listener at {0, 1, 0}, a source at
        // {4, 1, 0} moves to {8, 1, 0}.
        const Vec3 far = c.listener.position + (c.source - c.listener.position) * 2;
        const StereoGain away = SpatialGain(c.listener, far, 2, 40);
        const std::vector<float> a = MixOne(hum, near, 2000), b = MixOne(hum, away, 2000);
        const float left = Rms(a, 0), right = Rms(a, 1);
        if (c.louder == 1) {
            EXPECT_GT(right, 1.5f * left) << c.what;
        } else if (c.louder == 0) {
            EXPECT_GT(left, 1.5f * right) << c.what;
        } else {
            EXPECT_NEAR(left, right, 1e-4f) << c.what;
        }
        EXPECT_NEAR(Rms(b, 0) + Rms(b, 1), 0.5f * (left + right), 0.02f * (left + right))
            << c.what << ": twice as far is half as loud";
    }
}

TEST(SpatialSound, RangeEnds) {
    const ListenerPose l{};
    const StereoGain close = SpatialGain(l, {0, 0, 0.5f}, 2, 40);
    EXPECT_FLOAT_EQ(close.left, 1);
    EXPECT_FLOAT_EQ(close.right, 1) << "within the near distance: full, in the middle";
    const StereoGain atHead = SpatialGain(l, {}, 2, 40);
    EXPECT_FLOAT_EQ(atHead.left, atHead.right) << "no direction at the listener's head";
    const StereoGain fading = SpatialGain(l, {0, 0, 38}, 2, 40);
    // At 38 of 40 the plain falloff would be 2 / 38, about 0.053; the gain must lie under half of
    // that and still above zero.
    EXPECT_GT(fading.left, 0);
    EXPECT_LT(fading.left, 2.0f / 38 * 0.5f) << "fades out before the far distance";
    const StereoGain beyond = SpatialGain(l, {0, 0, 41}, 2, 40);
    EXPECT_EQ(beyond.left + beyond.right, 0) << "silent beyond the far distance";
    const StereoGain hardRight = SpatialGain(l, {10, 0, 0}, 2, 40);
    EXPECT_GT(hardRight.left, 0) << "the far ear still hears it";
    const StereoGain bad = SpatialGain(l, {0, 0, 3}, -1, -5);
    EXPECT_TRUE(std::isfinite(bad.left) && std::isfinite(bad.right)) << "a bad range stays sane";
}

TEST(SoundMixer, PitchLoopsAndVolumesGoIntoTheMix) {
    Mixer mixer;
    auto ones = std::make_shared<std::vector<float>>(100, 0.5f);
    mixer.Start(1, ones, 1, false, 2.0f); // twice as fast: over in 50 frames
    mixer.Start(2, ones, 0.5f, true);     // music, looping
    std::vector<float> out(2 * 300);
    // The third argument scales the looping voice only: 0.5 * 0.5 * 0.5 = 0.125, while the
    // one-shot comes through at its full 0.5. At pitch 2 the one-shot uses up its 100 samples in
    // 50 frames; the loop is in its third pass at frame 250.
    mixer.Mix(out.data(), 300, 0.5f, 1);
    EXPECT_FLOAT_EQ(out[0], 0.5f + 0.125f);
    EXPECT_FLOAT_EQ(out[2 * 60], 0.125f) << "the pitched one-shot ended after 50 frames";
    EXPECT_FLOAT_EQ(out[2 * 250 + 1], 0.125f) << "the loop keeps going";
    EXPECT_FALSE(mixer.Playing(1));
    EXPECT_TRUE(mixer.Playing(2));
    mixer.SetVolume(2, 4); // loud enough to clip
    // The loop alone gives 0.5 * 4 = 2 before the clamp, the one-shot being over.
    mixer.Mix(out.data(), 10, 1, 1);
    EXPECT_FLOAT_EQ(out[0], 1.0f) << "the sum is clamped";
}

// A device that keeps the gains it is given, so a scene can be listened to.
class GainDevice : public AudioDevice {
public:
    std::map<VoiceId, StereoGain>& gains;
    explicit GainDevice(std::map<VoiceId, StereoGain>& g) : gains(g) {}
    bool WantsSamples() const override { return true; }
    void Start(VoiceId voice, const AudioClip&, float, bool) override { gains[voice] = {}; }
    void SetGain(VoiceId voice, StereoGain gain) override { gains[voice] = gain; }
    void Stop(VoiceId) override {}
    void SetVolume(VoiceId, float) override {}
    void SetListener(float, bool) override {}
};

TEST(SpatialSound, PositionalSourcesFollowTheCameraAndPlainOnesStayPut) {
    TestEngine engine;
    ASSERT_TRUE(engine
                    .LoadText(R"({ "objects": [
        { "name": "Eye", "transform": { "position": [0, 1, 0], "rotation": [0, 180, 0] },
          "components": [ { "type": "Camera" } ] },
        { "name": "Step", "transform": { "position": [-6, 1, 0] },
          "components": [ { "type": "AudioSource", "clip": "clip:hit", "positional": true,
                            "minDistance": 1, "maxDistance": 30 } ] },
        { "name": "Music", "transform": { "position": [-6, 1, 0] },
          "components": [ { "type": "AudioSource", "clip": "clip:music_a", "loop": true } ] } ] })")
                    .empty());
    std::map<VoiceId, StereoGain> gains;
    engine->Audio().SetDevice(std::make_unique<GainDevice>(gains));
    engine.Find("Step")->GetComponent<AudioSource>()->Play();
    engine.Find("Music")->GetComponent<AudioSource>()->Play();
    engine.Advance(0.05);
    ASSERT_EQ(gains.size(), 2u);
    // The map is ordered by voice id; Step was played first, so this takes its id to be the lower
    // one.
    const StereoGain step = gains.begin()->second, music = gains.rbegin()->second;
    EXPECT_GT(step.right, 2 * step.left) << "on the left of a camera that faces back: right";
    EXPECT_LT(step.left + step.right, 0.5f) << "six units away with a range from 1";
    EXPECT_FLOAT_EQ(music.left, 1);
    EXPECT_FLOAT_EQ(music.right, 1);

    // The camera turns to face ahead: the source moves to the left ear.
    engine.Find("Eye")->SetLocalEulerAngles({0, 0, 0});
    engine.Advance(0.05);
    EXPECT_GT(gains.begin()->second.left, 2 * gains.begin()->second.right);
    // The gains map was declared after the engine and is destroyed before it, so the device that
    // refers to the map has to go first.
    engine->Audio().SetDevice(nullptr);
}

} // namespace
} // namespace sneak::test
