#include "game/gameplay/GameManager.hpp"
#include "platform/audio/AudioSystem.hpp"
#include "platform/time/Time.hpp"
#include "support/TestEngine.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace sneak::test {
namespace {

using game::FormatLevelTime;
using game::GameManager;

// Minutes and seconds, not the seconds split before their last two digits: 120 s reads
// "02:00", never "01:20".
TEST(FormatLevelTimeTest, MinutesAndSecondsOfTheWholeSecondsLeft) {
    struct Case {
        float seconds;
        const char* text;
    };
    const Case cases[] = {
        {120, "02:00"},    {125.5f, "02:05"}, {90, "01:30"},         {60, "01:00"},
        {59.99f, "00:59"}, {9, "00:09"},      {0.4f, "00:00"},       {0.99f, "00:00"},
        {0, "00:00"},      {-0.5f, "00:00"},  {-75, "00:00"},        {600, "10:00"},
        {5999, "99:59"},   {6000, "100:00"},  {3e9f, "35791394:07"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatLevelTime(c.seconds), c.text) << c.seconds;
}

// Remembers which clip each started voice plays.
class ClipRecorder : public AudioDevice {
public:
    explicit ClipRecorder(std::vector<std::string>& started) : started_(started) {}
    bool WantsSamples() const override { return false; }
    void Start(VoiceId, const AudioClip& clip, float, bool) override {
        started_.push_back(clip.Name());
    }
    void Stop(VoiceId) override {}
    void SetVolume(VoiceId, float) override {}
    void SetListener(float, bool) override {}

private:
    std::vector<std::string>& started_;
};

std::string PlaylistScene(const std::string& clips) {
    return R"({ "objects": [
  { "name": "Music", "components": [ { "type": "AudioSource" } ] },
  { "name": "Level", "active": false,
    "components": [ { "type": "LevelHandler", "time": 100 } ] },
  { "name": "GameManager", "components": [
      { "type": "GameManager", "gamePlay_AudioSource": "@Music:AudioSource",
        "levelsHandler": ["@Level:LevelHandler"], "gamePlay_Clip": )" +
           clips + R"( } ] }
] })";
}

// The first two clips take turns for as long as the level runs; the waits count game
// time, so the playlist stands still while the objective holds the game.
TEST(GameManagerTest, PlaylistAlternatesTheFirstTwoClips) {
    struct Case {
        const char* clips;
        std::vector<std::string> firstCycle; // what plays in the first cycle and a bit
    };
    const Case cases[] = {
        {R"(["clip:door_open", "clip:hit"])", {"door_open", "hit", "door_open"}},
        {R"(["clip:door_open", "clip:hit", "clip:drawer"])", {"door_open", "hit", "door_open"}},
        {R"(["clip:door_open"])", {"door_open", "door_open", "door_open"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clips);
        TestEngine engine;
        std::vector<std::string> started;
        engine->Audio().SetDevice(std::make_unique<ClipRecorder>(started));
        DataErrors errors = engine.LoadText(PlaylistScene(c.clips));
        ASSERT_TRUE(errors.empty()) << errors[0].Message();
        engine.Frames(1);
        EXPECT_EQ(started, std::vector<std::string>{"door_open"}) << "asked for at preparation";

        engine.Advance(5); // held at time scale 0
        EXPECT_EQ(started.size(), 1u);

        Time::SetTimeScale(1);
        const auto* gm = engine.Find("GameManager")->GetComponent<GameManager>();
        float cycle = 0;
        for (size_t i = 0; i < std::min<size_t>(gm->gamePlay_Clip.size(), 2); ++i)
            cycle += gm->gamePlay_Clip[i]->Length();
        if (gm->gamePlay_Clip.size() == 1) cycle *= 2;
        engine.Advance(cycle + 0.05);
        EXPECT_EQ(started, c.firstCycle);
        engine->Audio().SetDevice(nullptr);
    }
}

// A playlist with nothing to play says so once and ends, rather than restarting itself
// without a wait.
TEST(GameManagerTest, PlaylistWithoutClipsEnds) {
    for (const char* clips : {"[]", "[null, null]"}) {
        SCOPED_TRACE(clips);
        TestEngine engine;
        DataErrors errors = engine.LoadText(PlaylistScene(clips));
        ASSERT_TRUE(errors.empty()) << errors[0].Message();
        engine.Frames(1);
        Time::SetTimeScale(1);
        engine.Frames(3);
        EXPECT_TRUE(Log::Contains(LogLevel::Error,
                                  "GameManager: gamePlay_Clip holds no clip to play; no music"));
    }
}

// With isTemp the scene's level number wins over the stored selection; a second
// controller leaves the first registered and removes itself.
TEST(GameManagerTest, TempLevelAndSecondController) {
    TestEngine engine;
    engine->GetStore().SetInt("SelectedLevelNumber", 0);
    DataErrors errors = engine.LoadText(R"({ "objects": [
  { "name": "L0", "active": false, "components": [ { "type": "LevelHandler", "time": 10 } ] },
  { "name": "L1", "active": false, "components": [ { "type": "LevelHandler", "time": 20 } ] },
  { "name": "GameManager", "components": [
      { "type": "GameManager", "isTemp": true, "tempLevelNumber": 1,
        "levelsHandler": ["@L0:LevelHandler", "@L1:LevelHandler"] } ] },
  { "name": "Second", "components": [
      { "type": "GameManager", "levelsHandler": ["@L0:LevelHandler"] } ] }
] })");
    ASSERT_TRUE(errors.empty()) << errors[0].Message();
    engine.Frames(2);
    auto* gm = engine.Find("GameManager")->GetComponent<GameManager>();
    EXPECT_EQ(gm->currentLevel, 1);
    EXPECT_FLOAT_EQ(gm->levelTime, 20);
    EXPECT_TRUE(engine.Find("L1")->ActiveSelf());
    EXPECT_EQ(GameManager::instance.Get(), gm);
    EXPECT_EQ(engine.Find("Second"), nullptr);
}

} // namespace
} // namespace sneak::test
