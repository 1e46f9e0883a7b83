/*
 * Checks sound playback and the sound list that feeds it. The first group loads a scene, drives
 * its sources with Play, PlayOneShot and Stop, and moves engine time forward by fixed amounts to
 * see when IsPlaying turns false; a recording device can be put in to read the calls a sound
 * device would receive. The second group writes sound definitions to a temporary JSON file, loads
 * them into a clip bank and measures the synthesised samples: lengths, zero crossings, peaks and
 * the likeness of neighbours. Faulty data is judged by the path and reason of the error it yields.
 */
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
    // The list belongs to the test and is held by reference, so it must outlive the device.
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
    // The path must name an object of the loaded scene that carries an AudioSource, since the
    // result is dereferenced at once.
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
    // The time played is 0.3 + 0.2 = 0.5 s, short of the 0.6 s clip; the 0.15 s that follows makes
    // 0.65 s and ends it. On scaled time the clip would still stand at 0.3 s and the second check
    // would fail.
    engine.Advance(0.2);
    EXPECT_TRUE(door.IsPlaying());
    engine.Advance(0.15);
    EXPECT_FALSE(door.IsPlaying());
    Time::SetTimeScale(1);

    // The listener's pause does.
    door.Play();
    engine.Advance(0.3);
    engine->Audio().SetListenerPaused(true);
    // These two seconds do not count: the clip resumes at 0.3 s, reaches 0.5 s after the next 0.2
    // s and is past its end at 0.65 s.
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
    // A full second has gone by since the first Play but only 0.5 s since the second, so the clip
    // is still within its 0.6 s.
    engine.Advance(0.5);
    EXPECT_TRUE(door.IsPlaying());
}

TEST_F(AudioSourceTest, LoopingSourcesPlayOnEnableAndStopWhenSwitchedOff) {
    AudioSource& ambience = Source("Ambience");
    // Nothing here has called Play: the source started by itself when the fixture scene was
    // loaded.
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
    // The door's own volume is 0.8, so a one-shot at 0.5 starts at 0.8 * 0.5 = 0.4. SetVolume(0.5)
    // reaches both voices: the clip goes to 0.5 and the one-shot, keeping its own factor, to 0.25.
    // Stop then ends the two voices. The first entry is the listener state sent on SetDevice;
    // Ambience, looping since the scene was loaded, gets no start entry on the new device.
    EXPECT_EQ(log, (std::vector<std::string>{"listener 1", "start door_open 0.8", "start hit 0.4",
                                             "volume 0.5", "volume 0.25", "stop", "stop",
                                             "listener 1", "listener 1 paused"}));
    // The log vector is local while the engine belongs to the fixture and lives longer, so the
    // device that refers to the vector is taken out here.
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
    // This is the form that takes a string, as data would call it: the name after the clip: prefix
    // is looked up in the sound list. It plays although the source's own clip is null, since a
    // one-shot brings its own.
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
            // The stream must close before the bank reads the file, or buffered text could be
            // missing; hence the inner block.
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
    for (const char* name :
         {"music_a",       "music_b",         "door_open",  "drawer",       "pick_up_drop",
          "hit",           "crying",          "laughing",   "yelling",      "sofa_screaming",
          "glass_break",   "level_complete",  "level_fail", "button_click", "footstep_wood",
          "footstep_tile", "footstep_carpet", "door_close", "drawer_open",  "drawer_close",
          "music_menu"}) {
        const AudioClip* c = bank.Find(name);
        ASSERT_NE(c, nullptr) << name;
        EXPECT_GT(c->Length(), 0) << name;
    }
    for (const char* music : {"music_a", "music_b", "music_menu"})
        EXPECT_GT(bank.Find(music)->Length(), 15.0f) << music << " is long enough to loop";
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
    // Half a second at 8000 samples a second gives 4000. A 100 Hz tone has 50 periods in that
    // time; the tolerance of one allows for the first, which may begin at zero with no crossing to
    // count.
    std::vector<float> s = beep->Synthesise(bank.SampleRate());
    ASSERT_EQ(s.size(), 4000u);
    int rising = 0; // upward zero crossings: one per period
    for (size_t i = 1; i < s.size(); ++i)
        if (s[i - 1] < 0 && s[i] >= 0) ++rising;
    EXPECT_NEAR(rising, 50, 1);
    EXPECT_NEAR(*std::max_element(s.begin(), s.end()), 1.0f, 0.01f);

    const AudioClip* tune = bank.Find("tune");
    // One pass lasts 0.25 + 0.5 = 0.75 s and three make 2.25 s, or 18000 samples at 8000 a second.
    EXPECT_FLOAT_EQ(tune->Length(), 2.25f);
    EXPECT_EQ(tune->Synthesise(8000).size(), 18000u);
    // The tune contains noise, so this also requires the noise to repeat exactly from one call to
    // the next.
    EXPECT_EQ(tune->Synthesise(8000), tune->Synthesise(8000)) << "the same sound every run";
}

// Notes follow the tune's beats and pitches; a layer lasts as long as its longest part
// and sums its parts; filters take the edge off noise or its body.
TEST_F(SoundListTest, TunesLayersAndFilters) {
    ASSERT_TRUE(Load(R"({ "sampleRate": 8000, "clips": {
        "tune": { "kind": "notes", "beat": 0.5, "wave": "square", "volume": 1, "attack": 0,
                  "release": 0, "notes": "A4 -:2 A5:1.5" },
        "both": { "kind": "layer", "parts": [
            { "kind": "tone", "frequency": 100, "duration": 0.5, "volume": 0.5, "attack": 0, "release": 0 },
            { "kind": "tone", "frequency": 100, "duration": 1, "volume": 0.25, "attack": 0, "release": 0 } ] },
        "hiss": { "kind": "noise", "duration": 1, "volume": 1, "highpass": 3000 },
        "rumble": { "kind": "noise", "duration": 1, "volume": 1, "lowpass": 200 },
        "plain": { "kind": "noise", "duration": 1, "volume": 1 },
        "fade": { "kind": "tone", "frequency": 50, "duration": 1, "volume": 1, "attack": 0,
                  "decay": 0.5, "sustain": 0.25, "pitchVariation": 0.1 } } })")
                    .empty());
    const AudioClip* tune = bank.Find("tune");
    // A note without a number lasts one beat, so the tune has 1 + 2 + 1.5 = 4.5 beats of 0.5 s.
    EXPECT_FLOAT_EQ(tune->Length(), 2.25f);
    const std::vector<float> t = tune->Synthesise(8000);
    ASSERT_EQ(t.size(), 18000u);
    auto rising = [&](size_t from, size_t to) {
        int n = 0;
        for (size_t i = from + 1; i < to; ++i)
            if (t[i - 1] < 0 && t[i] >= 0) ++n;
        return n;
    };
    // 440 Hz for 0.5 s makes 220 periods; A5, an octave up at 880 Hz, makes 660 in its 0.75 s.
    EXPECT_NEAR(rising(0, 4000), 220, 2) << "A4 for half a second";
    EXPECT_EQ(rising(4000, 12000), 0) << "two beats of rest";
    EXPECT_NEAR(rising(12000, 18000), 660, 3) << "A5 for a beat and a half";

    const std::vector<float> both = bank.Find("both")->Synthesise(8000);
    ASSERT_EQ(both.size(), 8000u);
    // The two tones share a frequency and start together, so their peaks add to 0.5 + 0.25 = 0.75
    // until the shorter one ends at sample 4000.
    EXPECT_NEAR(*std::max_element(both.begin(), both.begin() + 4000), 0.75f, 0.01f);
    EXPECT_NEAR(*std::max_element(both.begin() + 4000, both.end()), 0.25f, 0.01f);

    // Neighbouring samples of filtered noise: alike after a lowpass, opposed after a highpass.
    auto likeness = [&](const char* name) {
        const std::vector<float> s = bank.Find(name)->Synthesise(8000);
        // Sums the products of neighbours and divides by the power: near 1 when a sample resembles
        // the one before, below zero when they tend to alternate in sign, about zero when they are
        // unrelated.
        double same = 0, power = 0;
        for (size_t i = 1; i < s.size(); ++i) {
            same += double(s[i]) * s[i - 1];
            power += double(s[i]) * s[i];
        }
        return same / power;
    };
    EXPECT_GT(likeness("rumble"), 0.7);
    EXPECT_LT(likeness("hiss"), -0.3);
    EXPECT_NEAR(likeness("plain"), 0, 0.1);

    const AudioClip* fade = bank.Find("fade");
    EXPECT_FLOAT_EQ(fade->Definition().pitchVariation, 0.1f);
    const std::vector<float> f = fade->Synthesise(8000);
    // The level falls from 1 to the sustain of 0.25 over the first 4000 samples. The opening 800
    // include the first crest, a quarter of the way into the 160-sample period, when little has
    // been lost; 5000 to 7000 lies past the decay.
    EXPECT_NEAR(*std::max_element(f.begin(), f.begin() + 800), 1.0f, 0.05f);
    EXPECT_NEAR(*std::max_element(f.begin() + 5000, f.begin() + 7000), 0.25f, 0.02f)
        << "decayed to the sustain level";
}

TEST_F(SoundListTest, FaultsNameTheClipAndTheKey) {
    struct Case {
        const char* clips;
        const char* path;
        const char* reason;
    };
    // The path names the key where the fault is laid on one, and the clip itself for a missing
    // key, the total length, or the limits on volume, sustain and filters. Repeating a 1 s part
    // 1000 times gives 1000 s, over the 600 s limit.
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
        {R"({ "a": { "kind": "notes", "notes": "C4 H4" } })", "/clips/a/notes",
         "unknown note \"H4\""},
        {R"({ "a": { "kind": "notes", "notes": "C4:0" } })", "/clips/a/notes",
         "note \"C4:0\": beats lie in (0, 64]"},
        {R"({ "a": { "kind": "notes", "notes": "  " } })", "/clips/a/notes", "no notes to play"},
        {R"({ "a": { "kind": "noise", "duration": 1, "sustain": 2 } })", "/clips/a",
         "volume and sustain lie in 0..1"},
        {R"({ "a": { "kind": "noise", "duration": 1, "lowpass": -1 } })", "/clips/a",
         "lowpass and highpass lie in 0..20000 Hz"},
        {R"({ "a": { "kind": "rest", "duration": 1, "pitchVariation": 0.9 } })",
         "/clips/a/pitchVariation", "pitchVariation lies in 0..0.5"},
        {R"({ "a": { "kind": "layer", "parts": {} } })", "/clips/a/parts",
         "expected a non-empty list of sounds"},
    };
    for (const Case& c : cases) {
        DataErrors errors = Load(std::string(R"({ "clips": )") + c.clips + " }");
        ASSERT_FALSE(errors.empty()) << c.clips;
        EXPECT_EQ(errors[0].path, c.path) << errors[0].Message();
        EXPECT_NE(errors[0].reason.find(c.reason), std::string::npos) << errors[0].Message();
        // One bank serves the whole loop, so clips left behind by any row would show up here.
        EXPECT_EQ(bank.Size(), 0u) << "a faulty list loads nothing";
    }
}

} // namespace
} // namespace sneak::test
