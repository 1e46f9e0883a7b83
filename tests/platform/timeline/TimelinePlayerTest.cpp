/*
 * Plays timelines from scene data and checks their effect on a camera object and a counter
 * component as time advances. The fixture timeline lasts 3 s: it switches the camera on for a
 * stretch, calls Hit on the way and End at its last moment, and the player raises events when a
 * play begins and ends. Tests advance the engine, then read the counts, the camera's active state
 * and the player's time.
 */
#include "platform/timeline/TimelinePlayer.hpp"
#include "platform/object/World.hpp"
#include "platform/timeline/TimelineAsset.hpp"
#include "support/TestEngine.hpp"

#include <gtest/gtest.h>

namespace sneak::test {
namespace {

// Signals and player events name the operation to call as text in the scene data, so the strings
// given to Op must match the "call" values there. The counts are running totals; nothing resets
// them within a test.
class TimelineTestCounter : public Component {
public:
    int hits = 0, ends = 0, played = 0, stopped = 0;
    void Hit() { ++hits; }
    void End() { ++ends; }
    void Played() { ++played; }
    void Stopped() { ++stopped; }
    static void Reflect(TypeBuilder<TimelineTestCounter>& t) {
        t.Op("Hit", &TimelineTestCounter::Hit)
            .Op("End", &TimelineTestCounter::End)
            .Op("Played", &TimelineTestCounter::Played)
            .Op("Stopped", &TimelineTestCounter::Stopped);
    }
};

class TimelinePlayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        Registry::Get().Register<TimelineTestCounter>("TimelineTestCounter");
        engine.LoadFixture("timeline_cutscene");
        director = engine.Find("Director")->GetComponent<TimelinePlayer>();
        counter = engine.Find("Counter")->GetComponent<TimelineTestCounter>();
        cam = engine.Find("Cutscene/Cam");
    }
    TestEngine engine;
    TimelinePlayer* director = nullptr;
    TimelineTestCounter* counter = nullptr;
    SceneObject* cam = nullptr;
};

TEST_F(TimelinePlayerTest, ActivationTrackAndSignalsActAtTheirTimes) {
    EXPECT_DOUBLE_EQ(director->GetDuration(), 3.0);
    director->Play();
    EXPECT_EQ(counter->played, 1);
    // The steps bracket each change. They add up to 0.45, 0.55, 0.95, 1.05, 2.55 and 3.05 s, so
    // the camera comes on during the second step and Hit is called during the fourth.
    engine.Advance(0.45);
    EXPECT_FALSE(cam->ActiveSelf());
    engine.Advance(0.1);
    EXPECT_TRUE(cam->ActiveSelf());
    EXPECT_NEAR(director->GetTime(), 0.55, 1e-6);
    engine.Advance(0.4);
    EXPECT_EQ(counter->hits, 0);
    engine.Advance(0.1);
    EXPECT_EQ(counter->hits, 1);
    engine.Advance(1.5); // 2.55 s
    EXPECT_FALSE(cam->ActiveSelf()) << "the clip ends at 2.5 s";
    EXPECT_EQ(counter->ends, 0);
    EXPECT_TRUE(director->IsPlaying());

    // 2.55 + 0.5 = 3.05 s passes the 3 s end, so the play finishes by itself and the time returns
    // to 0.
    engine.Advance(0.5);
    EXPECT_EQ(counter->ends, 1) << "a signal at the very end fires";
    EXPECT_EQ(counter->hits, 1);
    EXPECT_FALSE(director->IsPlaying());
    EXPECT_EQ(counter->stopped, 1);
    EXPECT_DOUBLE_EQ(director->GetTime(), 0.0);
    engine.Advance(1.0);
    EXPECT_EQ(counter->stopped, 1);
}

TEST_F(TimelinePlayerTest, ATimeSetNearTheEndReachesTheEndAndSkipsWhatItJumpedOver) {
    director->Play();
    // 0.6 s lies after the camera comes on but before Hit is due. The jump to about 2.9 s
    // therefore passes over Hit and lands beyond the camera's clip.
    engine.Advance(0.6);
    EXPECT_TRUE(cam->ActiveSelf());
    // 0.1f widened to double is 0.10000000149011612. Comparing with 3.0 - 0.1 would be off by
    // about 1.5e-9, too much for EXPECT_DOUBLE_EQ.
    director->SetTime(director->GetDuration() - double(0.1f));
    EXPECT_DOUBLE_EQ(director->GetTime(), 3.0 - 0.10000000149011612);
    // Five frames of 1/60 s make 0.083 s, short of the tenth that remains; the sixth gets there.
    engine.Frames(5);
    EXPECT_TRUE(director->IsPlaying());
    EXPECT_FALSE(cam->ActiveSelf()) << "evaluated at the new time";
    engine.Frames(1); // a tenth of a second after the jump
    EXPECT_FALSE(director->IsPlaying());
    EXPECT_EQ(counter->ends, 1);
    EXPECT_EQ(counter->hits, 0) << "the signal jumped over does not fire";
    EXPECT_EQ(counter->stopped, 1);

    // Out-of-range times are clamped.
    director->SetTime(-4);
    EXPECT_DOUBLE_EQ(director->GetTime(), 0.0);
    director->SetTime(99);
    EXPECT_DOUBLE_EQ(director->GetTime(), 3.0);
}

TEST_F(TimelinePlayerTest, WrapModesDecideWhatHappensAtTheEnd) {
    director->wrapMode = TimelineWrap::Hold;
    director->Play();
    // Half a second past the end, Hold keeps the play alive at exactly 3 s, so it takes the
    // explicit Stop below to end it.
    engine.Advance(3.5);
    EXPECT_TRUE(director->IsPlaying());
    EXPECT_DOUBLE_EQ(director->GetTime(), 3.0);
    EXPECT_EQ(counter->ends, 1);
    director->Stop();
    EXPECT_EQ(counter->stopped, 1);

    director->wrapMode = TimelineWrap::Loop;
    director->Play();
    // 4.2 s is one full pass of 3 s plus 1.2 s carried into the second. That second pass has gone
    // by Hit but not End, hence 1 + 2 hits and 1 + 1 ends.
    engine.Advance(4.2);
    EXPECT_TRUE(director->IsPlaying());
    EXPECT_NEAR(director->GetTime(), 1.2, 1e-3);
    EXPECT_EQ(counter->hits, 3) << "once per pass: the hold play, and both loops";
    EXPECT_EQ(counter->ends, 2);
}

TEST_F(TimelinePlayerTest, PlayingAnotherAssetEndsTheFirstAndRevertRestoresObjects) {
    auto* door = engine.Find("Timelines/Door")->GetComponent<TimelineAsset>();
    EXPECT_DOUBLE_EQ(door->Duration(), 1.0) << "without a duration: the last clip's end";
    director->Play();
    engine.Advance(0.6);
    director->Play(door);
    EXPECT_EQ(counter->stopped, 1);
    EXPECT_EQ(counter->played, 2);
    engine.Frames(1);
    EXPECT_TRUE(cam->ActiveSelf());
    // The door timeline started with Cam active (the first play had switched it on).
    engine.Find("Cutscene/Cam")->SetActive(false);
    // Without the switch-off by hand just above, the camera would still be active and the next
    // check would pass even if Stop restored nothing.
    director->Stop();
    EXPECT_TRUE(cam->ActiveSelf()) << "revert restores the state at the start of the play";

    // Pausing holds time; switching the player off ends the play and leaves objects.
    director->Play(door);
    engine.Advance(0.2);
    director->Pause();
    engine.Advance(1.0);
    EXPECT_NEAR(director->GetTime(), 0.2, 1e-3);
    director->Resume();
    engine.Advance(0.1);
    // Only 0.3 s of the door's 1 s has played, so the deactivation is what ends it. This third
    // Stopped follows those of the replaced play and the explicit Stop.
    engine.Find("Director")->SetActive(false);
    EXPECT_FALSE(director->IsPlaying());
    EXPECT_EQ(counter->stopped, 3);
    EXPECT_TRUE(cam->ActiveSelf());
}

TEST_F(TimelinePlayerTest, SignalsMayStopOrReplayTheirOwnTimeline) {
    // Both signals are due at 0.5 s, so in the same frame. The first calls Hit and then stops the
    // player, which must keep the second from calling End.
    ASSERT_TRUE(engine
                    .LoadText(R"({ "objects": [
        { "name": "Counter", "components": [ { "type": "TimelineTestCounter" } ] },
        { "name": "Show", "components": [ { "type": "TimelineAsset", "duration": 2, "signals": [
            { "time": 0.5, "events": [ { "target": "@Counter:TimelineTestCounter", "call": "Hit" },
                                        { "target": "@Director:TimelinePlayer", "call": "Stop" } ] },
            { "time": 0.5, "events": [ { "target": "@Counter:TimelineTestCounter", "call": "End" } ] } ] } ] },
        { "name": "Director", "components": [ { "type": "TimelinePlayer", "asset": "@Show:TimelineAsset",
            "playOnEnable": true,
            "stopped": [ { "target": "@Counter:TimelineTestCounter", "call": "Stopped" } ] } ] } ] })")
                    .empty());
    auto* p = engine.Find("Director")->GetComponent<TimelinePlayer>();
    auto* c = engine.Find("Counter")->GetComponent<TimelineTestCounter>();
    EXPECT_TRUE(p->IsPlaying()) << "plays on enable";
    // 1 s is past the signals but short of the 2 s duration, so reaching the end cannot be what
    // stopped the play.
    engine.Advance(1.0);
    EXPECT_EQ(c->hits, 1);
    EXPECT_EQ(c->ends, 0) << "signals after the stop in the same frame do not fire";
    EXPECT_EQ(c->stopped, 1);
    EXPECT_FALSE(p->IsPlaying());
}

TEST_F(TimelinePlayerTest, FaultsAreLoggedOrRefusedWithTheirPlace) {
    director->asset = nullptr;
    director->Play();
    EXPECT_TRUE(
        Log::Contains(LogLevel::Error, "timeline player \"Director\" has no asset to play"));
    EXPECT_FALSE(director->IsPlaying());

    struct Case {
        const char* asset;
        const char* path;
        const char* reason;
    };
    const Case cases[] = {
        {R"("activationTracks": [ { "object": "@Cam", "clips": [[2, 1]] } ])",
         "/activationTracks/0/clips/0", "ends after it starts"},
        {R"("activationTracks": [ { "object": "@Nowhere", "clips": [[0, 1]] } ])",
         "/activationTracks/0/object", "names no object"},
        {R"("activationTracks": [ { "clips": [[0, 1]] } ])", "/activationTracks/0",
         "an activation track needs \"object\""},
        {R"("signals": [ { "events": [] } ])", "/signals/0", "a signal needs \"time\""},
        {R"("signals": [ { "time": 1, "events": [], "retro": true } ])", "/signals/0/retro",
         "unknown key \"retro\" in a signal"},
    };
    // Cam is object 0 and T is object 1, so the last case, for example, must report
    // /objects/1/components/0/signals/0/retro.
    for (const Case& c : cases) {
        DataErrors errors = engine.LoadText(
            std::string(
                R"({ "objects": [ { "name": "Cam" }, { "name": "T", "components": [ { "type": "TimelineAsset", )") +
            c.asset + " } ] } ] }");
        // This has to be an ASSERT: the checks below read errors[0], which an empty list does not
        // have.
        ASSERT_FALSE(errors.empty()) << c.asset;
        EXPECT_EQ(errors[0].path, std::string("/objects/1/components/0") + c.path)
            << errors[0].Message();
        EXPECT_NE(errors[0].reason.find(c.reason), std::string::npos) << errors[0].Message();
    }
}

} // namespace
} // namespace sneak::test
