#include "platform/audio/AudioSource.hpp"
#include "platform/audio/AudioSystem.hpp"
#include "platform/object/World.hpp"
#include "platform/time/Time.hpp"
#include "support/TestEngine.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

namespace sneak::test {
namespace {

// An output that writes down what it is told, as a real device would hear it.
class RecordingDevice : public AudioDevice {
public:
    std::vector<std::string>& log;
    explicit RecordingDevice(std::vector<std::string>& l) : log(l) {}
    bool WantsSamples() const override { return false; }
    void Start(VoiceId, const AudioClip& clip, float volume, bool loop) override {
        log.push_back("start " + clip.Name() + " " + FormatFloat(volume) + (loop ? " loop" : ""));
    }
    void Stop(VoiceId) override { log.push_back("stop"); }
    void SetVolume(VoiceId, float volume) override {
        log.push_back("volume " + FormatFloat(volume));
    }
    void SetListener(float volume, bool paused) override {
        log.push_back("listener " + FormatFloat(volume) + (paused ? " paused" : ""));
    }
};

class AudioSourceTest : public ::testing::Test {
protected:
    void SetUp() override { engine.LoadFixture("audio_sources"); }
    AudioSource& Source(const char* path) {
        return *engine.Find(path)->GetComponent<AudioSource>();
    }
    const AudioClip* Clip(const char* name) { return engine->Audio().Clips().Find(name); }
    TestEngine engine;
};

TEST_F(AudioSourceTest, OneShotPlaysBesideTheClipAndLeavesItAlone) {
    AudioSource& music = Source("Music");
    const AudioClip* own = music.clip;
    const AudioClip* shot = Clip("door_open");
    ASSERT_NE(own, nullptr);
    ASSERT_NE(shot, nullptr);
    EXPECT_FALSE(music.IsPlaying());

    music.PlayOneShot(shot);
    EXPECT_EQ(music.clip, own) << "a one-shot never replaces the source's clip";
    EXPECT_TRUE(music.IsPlaying());
    engine.Advance(shot->Length() + 0.05);
    EXPECT_FALSE(music.IsPlaying()) << "the one-shot ended with its clip's length";

    // Two one-shots overlap; Stop silences both and the clip.
    music.Play();
    music.PlayOneShot(shot);
    music.PlayOneShot(shot);
    EXPECT_TRUE(music.IsPlaying());
    music.Stop();
    EXPECT_FALSE(music.IsPlaying());
    EXPECT_EQ(music.clip, own);
}

TEST_F(AudioSourceTest, PlayingFollowsTheClipLengthOnUnscaledTimeAndTheListenerPause) {
    AudioSource& door = Source("Door");
    const float length = door.clip->Length();
    EXPECT_FLOAT_EQ(length, 0.6f);
    door.Play();
    engine.Advance(0.3);
    // The game's pause (time scale 0) does not hold sound.
    Time::SetTimeScale(0);
    engine.Advance(0.2);
    EXPECT_TRUE(door.IsPlaying());
    engine.Advance(0.15);
    EXPECT_FALSE(door.IsPlaying());
    Time::SetTimeScale(1);

    // The listener's pause does.
    door.Play();
    engine.Advance(0.3);
    engine->Audio().SetListenerPaused(true);
    engine.Advance(2.0);
    EXPECT_TRUE(door.IsPlaying());
    engine->Audio().SetListenerPaused(false);
    engine.Advance(0.2);
    EXPECT_TRUE(door.IsPlaying());
    engine.Advance(0.15);
    EXPECT_FALSE(door.IsPlaying());

    // Play while playing starts over.
    door.Play();
    engine.Advance(0.5);
    door.Play();
    engine.Advance(0.5);
    EXPECT_TRUE(door.IsPlaying());
}

TEST_F(AudioSourceTest, LoopingSourcesPlayOnEnableAndStopWhenSwitchedOff) {
    AudioSource& ambience = Source("Ambience");
    EXPECT_TRUE(ambience.IsPlaying());
    engine.Advance(10);
    EXPECT_TRUE(ambience.IsPlaying()) << "a looping clip plays past its length";

    ambience.SetEnabled(false);
    EXPECT_FALSE(ambience.IsPlaying());
    Log::ClearCaptured();
    ambience.Play();
    ambience.PlayOneShot(Clip("hit"));
    EXPECT_FALSE(ambience.IsPlaying());
    EXPECT_TRUE(Log::Contains(LogLevel::Warning,
                              "audio source \"Ambience\" is disabled; its clip not played"));

    ambience.SetEnabled(true); // plays on enable again
    EXPECT_TRUE(ambience.IsPlaying());
    engine.Find("Ambience")->SetActive(false);
    EXPECT_FALSE(ambience.IsPlaying());
}

TEST_F(AudioSourceTest, TheDeviceHearsStartsStopsVolumesAndTheListener) {
    std::vector<std::string> log;
    engine->Audio().SetDevice(std::make_unique<RecordingDevice>(log));
    AudioSource& door = Source("Door");
    door.Play();
    door.PlayOneShot(Clip("hit"), 0.5f);
    door.SetVolume(0.5f);
    door.Stop();
    engine->Audio().SetListenerVolume(1.5f);
    engine->Audio().SetListenerPaused(true);
    EXPECT_FLOAT_EQ(engine->Audio().ListenerVolume(), 1.0f) << "the listener volume is clamped";
    EXPECT_EQ(log, (std::vector<std::string>{"listener 1", "start door_open 0.8", "start hit 0.4",
                                             "volume 0.5", "volume 0.25", "stop", "stop",
                                             "listener 1", "listener 1 paused"}));
    engine->Audio().SetDevice(nullptr);
}

TEST_F(AudioSourceTest, ClipNamesInDataAndFromCallsAreChecked) {
    struct Case {
        const char* value;
        const char* reason;
    };
    const Case cases[] = {
        {R"("clip:no_such_sound")", "unknown clip \"no_such_sound\" (not in sounds.json)"},
        {R"("door_open")", "expected a clip \"clip:NAME\", got \"door_open\""},
        {"3", "expected a clip \"clip:NAME\", got an integer"},
    };
    for (const Case& c : cases) {
        DataErrors errors = engine.LoadText(
            std::string(
                R"({ "objects": [ { "name": "S", "components": [ { "type": "AudioSource", "clip": )") +
            c.value + " } ] } ] }");
        ASSERT_EQ(errors.size(), 1u) << c.value;
        EXPECT_EQ(errors[0].path, "/objects/0/components/0/clip");
        EXPECT_EQ(errors[0].reason, c.reason);
    }
    // A null clip loads; playing it is a logged fault.
    ASSERT_TRUE(engine
                    .LoadText(R"({ "objects": [ { "name": "S", "components": [
                        { "type": "AudioSource", "clip": null } ] } ] })")
                    .empty());
    AudioSource& s = Source("S");
    s.Play();
    EXPECT_TRUE(Log::Contains(LogLevel::Error, "audio source \"S\" has no clip to play"));
    // One-shots named from data go through the same list.
    const OpInfo* op = s.Type()->FindOp("PlayOneShot", ArgKind::String);
    ASSERT_NE(op, nullptr);
    op->Call(s, std::string("clip:hit"));
    EXPECT_TRUE(s.IsPlaying());
    op->Call(s, std::string("clip:nope"));
    EXPECT_TRUE(
        Log::Contains(LogLevel::Error, "audio source \"S\": PlayOneShot: unknown clip \"nope\""));
}

// --- the sound list -----------------------------------------------------------------

class SoundListTest : public ::testing::Test {
protected:
    // Loads a sound list from text; returns its faults.
    DataErrors Load(const std::string& text) {
        auto file = std::filesystem::temp_directory_path() /
                    ("sneak_sounds_" + std::to_string(::getpid()) + ".json");
        {
            std::ofstream out(file);
            out << text;
        }
        DataErrors errors;
        bank.Load(file, errors);
        std::filesystem::remove(file);
        return errors;
    }
    ClipBank bank;
};

TEST_F(SoundListTest, TheShippedListLoadsWithTheClipsTheGameNames) {
    DataErrors errors;
    ASSERT_TRUE(bank.Load(AssetDir() / ClipBank::kFile, errors))
        << (errors.empty() ? "" : errors[0].Message());
    for (const char* name : {"music_a", "music_b", "door_open", "drawer", "pick_up_drop", "hit",
                             "crying", "laughing", "yelling", "sofa_screaming", "glass_break",
                             "level_complete", "level_fail", "button_click"}) {
        const AudioClip* c = bank.Find(name);
        ASSERT_NE(c, nullptr) << name;
        EXPECT_GT(c->Length(), 0) << name;
    }
    EXPECT_GT(bank.Find("music_a")->Length(), 15.0f) << "music clips are long enough to loop";
}

TEST_F(SoundListTest, SoundsAreMadeFromTheirDefinitions) {
    ASSERT_TRUE(Load(R"({ "sampleRate": 8000, "clips": {
        "beep": { "kind": "tone", "frequency": 100, "duration": 0.5, "volume": 1, "attack": 0, "release": 0 },
        "tune": { "kind": "sequence", "repeat": 3, "parts": [
            { "kind": "tone", "frequency": 200, "duration": 0.25 },
            { "kind": "noise", "duration": 0.5 } ] } } })")
                    .empty());
    const AudioClip* beep = bank.Find("beep");
    ASSERT_NE(beep, nullptr);
    std::vector<float> s = beep->Synthesise(bank.SampleRate());
    ASSERT_EQ(s.size(), 4000u);
    int rising = 0; // upward zero crossings: one per period
    for (size_t i = 1; i < s.size(); ++i)
        if (s[i - 1] < 0 && s[i] >= 0) ++rising;
    EXPECT_NEAR(rising, 50, 1);
    EXPECT_NEAR(*std::max_element(s.begin(), s.end()), 1.0f, 0.01f);

    const AudioClip* tune = bank.Find("tune");
    EXPECT_FLOAT_EQ(tune->Length(), 2.25f);
    EXPECT_EQ(tune->Synthesise(8000).size(), 18000u);
    EXPECT_EQ(tune->Synthesise(8000), tune->Synthesise(8000)) << "the same sound every run";
}

TEST_F(SoundListTest, FaultsNameTheClipAndTheKey) {
    struct Case {
        const char* clips;
        const char* path;
        const char* reason;
    };
    const Case cases[] = {
        {R"({ "a": { "kind": "bell", "duration": 1 } })", "/clips/a/kind",
         "unknown sound kind \"bell\""},
        {R"({ "a": { "kind": "tone", "frequency": 440 } })", "/clips/a",
         "a sound needs \"duration\""},
        {R"({ "a": { "kind": "noise", "duration": 1, "frequency": 3 } })", "/clips/a/frequency",
         "unknown key \"frequency\" in a sound"},
        {R"({ "a": { "kind": "tone", "frequency": -5, "duration": 1 } })", "/clips/a/frequency",
         "frequency must lie in (0, 20000]"},
        {R"({ "a": { "kind": "sequence", "parts": [] } })", "/clips/a/parts",
         "expected a non-empty list of sounds"},
        {R"({ "a": { "kind": "sequence", "repeat": 1000, "parts": [ { "kind": "noise", "duration": 1 } ] } })",
         "/clips/a", "a clip lasts at most 600 s"},
    };
    for (const Case& c : cases) {
        DataErrors errors = Load(std::string(R"({ "clips": )") + c.clips + " }");
        ASSERT_FALSE(errors.empty()) << c.clips;
        EXPECT_EQ(errors[0].path, c.path) << errors[0].Message();
        EXPECT_NE(errors[0].reason.find(c.reason), std::string::npos) << errors[0].Message();
        EXPECT_EQ(bank.Size(), 0u) << "a faulty list loads nothing";
    }
}

} // namespace
} // namespace sneak::test
