/*
 * Drives animators in scenes loaded from a fixture or from inline JSON, and checks what a user of
 * the engine would see: poses, fades, event calls, hook calls, log lines and load errors. Two
 * small components registered by the test fixture act as witnesses, one counting the calls made by
 * clip events, the other writing hook calls to a shared list. A test loads a scene, sets a
 * parameter or plays a state, runs frames, and then reads the witnesses or the animated objects.
 * Registration has to come before the load, because scenes name component types by string.
 */
#include "platform/anim/Animator.hpp"
#include "platform/anim/StateHook.hpp"
#include "platform/object/World.hpp"
#include "platform/time/Time.hpp"
#include "platform/ui/CanvasGroup.hpp"
#include "support/TestEngine.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace sneak::test {
namespace {

// Receives the calls that clip events make. Reflect publishes the operations under the strings
// that an event's "call" uses, so renaming one there breaks the scenes that name it.
class AnimTestSound : public Component {
public:
    int creaks = 0;
    std::vector<int> knocks;
    void Creak() { ++creaks; }
    void Knock(int n) { knocks.push_back(n); }
    static void Reflect(TypeBuilder<AnimTestSound>& t) {
        t.Op("Creak", &AnimTestSound::Creak).Op("Knock", &AnimTestSound::Knock);
    }
};

// Global because the hooks are created by the scene load and the tests need one list that keeps
// their calls in order. It outlives each test, so SetUp empties it.
std::vector<std::string> g_hookCalls;

// Writes each call as "id.event state", for example "h.enter Idle". The id comes from the scene's
// JSON through Reflect.
class AnimTestHook : public StateHook {
public:
    std::string id;
    void OnStateEnter(Animator&, const AnimatorState& s) override {
        g_hookCalls.push_back(id + ".enter " + s.name);
    }
    void OnStateUpdate(Animator&, const AnimatorState& s) override {
        g_hookCalls.push_back(id + ".update " + s.name);
    }
    void OnStateExit(Animator&, const AnimatorState& s) override {
        g_hookCalls.push_back(id + ".exit " + s.name);
    }
    static void Reflect(TypeBuilder<AnimTestHook>& t) { t.Field("id", &AnimTestHook::id); }
};

// True when an error line ends with `text` (the line starts with the scene file's name).
class AnimatorTest : public ::testing::Test {
protected:
    void SetUp() override {
        Registry::Get().Register<AnimTestSound>("AnimTestSound");
        Registry::Get().Register<AnimTestHook, StateHook>("AnimTestHook");
        g_hookCalls.clear();
    }
    // The path must name an object that has an Animator, since a reference leaves no way to return
    // none.
    Animator& AnimatorOf(const char* path) {
        SceneObject* o = engine.Find(path);
        EXPECT_NE(o, nullptr) << path;
        return *o->GetComponent<Animator>();
    }
    // Degrees about the leaf's own y axis, relative to its parent: 0 is shut and 90 is fully open.
    // The leaf is looked up again at each call.
    float LeafYaw() { return engine.Find("Door/Leaf")->LocalEulerAngles().y; }
    TestEngine engine;
};

TEST_F(AnimatorTest, DoorOpenBoolSwingsTheLeafOverItsClipAndBack) {
    engine.LoadFixture("anim_door");
    Animator& door = AnimatorOf("Door");
    auto* sound = engine.Find("Door")->GetComponent<AnimTestSound>();
    engine.Frames(3);
    EXPECT_TRUE(door.IsInState("Closed"));
    EXPECT_NEAR(LeafYaw(), 0, 1e-3);

    door.SetBool("Open", true);
    // 15 frames at 60 a second are 0.25 s, and a quarter of 90 degrees is 22.5. One frame is worth
    // 1.5 degrees, so the 0.1 tolerance also proves that the frame taking the transition already
    // advances the clip.
    engine.Frames(15); // a quarter of the clip
    EXPECT_TRUE(door.IsInState("Opening"));
    EXPECT_NEAR(LeafYaw(), 22.5f, 0.1f);
    engine.Frames(13); // 28 frames: just before the event at 0.5 s
    EXPECT_EQ(sound->creaks, 0);
    // Now 31 frames, about 0.517 s, so the event time has been passed.
    engine.Frames(3);
    EXPECT_EQ(sound->creaks, 1) << "the event fires as the clip passes 0.5 s";
    engine.Advance(1.0);
    EXPECT_NEAR(LeafYaw(), 90, 1e-3) << "a finished clip holds its last pose";
    EXPECT_EQ(sound->creaks, 1) << "once per pass, not once per frame";

    // Paused game time holds the swing.
    door.SetBool("Open", false);
    // Half of the closing clip: 90 degrees down to 45.
    engine.Frames(30);
    EXPECT_NEAR(LeafYaw(), 45, 0.1f);
    Time::SetTimeScale(0);
    engine.Frames(30);
    EXPECT_NEAR(LeafYaw(), 45, 0.1f);
    // The scale is static state, not part of this animator, and the rest of the swing needs it
    // back at 1. The remaining half takes 0.5 s, which the 0.6 s below covers.
    Time::SetTimeScale(1);
    engine.Advance(0.6);
    EXPECT_TRUE(door.IsInState("Closing"));
    EXPECT_NEAR(LeafYaw(), 0, 1e-3);

    // Opening again plays the clip (and its event) from the start.
    door.SetBool("Open", true);
    // Passes 0.5 s a second time, giving one creak for each opening; the closing in between added
    // none.
    engine.Advance(1.0);
    EXPECT_EQ(sound->creaks, 2);
}

TEST_F(AnimatorTest, FaderOutBoolFadesItsOverlayAndSwitchesItOff) {
    engine.LoadFixture("anim_door");
    Animator& fader = AnimatorOf("Fader");
    SceneObject* overlay = engine.Find("Fader/Overlay");
    auto* group = overlay->GetComponent<CanvasGroup>();
    engine.Frames(2);
    EXPECT_FALSE(overlay->ActiveSelf());

    fader.SetBool("Out", true);
    // Half alpha after 15 frames means a fade of 30 frames, so the 20 that follow run past its end
    // and test that the last value holds.
    engine.Frames(15);
    EXPECT_TRUE(overlay->ActiveSelf());
    EXPECT_NEAR(group->alpha, 0.5f, 0.01f);
    engine.Frames(20);
    EXPECT_FLOAT_EQ(group->alpha, 1);

    fader.SetBool("Out", false);
    engine.Frames(15);
    EXPECT_NEAR(group->alpha, 0.5f, 0.01f);
    // The overlay must stay active while it fades, or the picture would jump to clear halfway
    // through.
    EXPECT_TRUE(overlay->ActiveSelf());
    engine.Frames(20);
    EXPECT_FLOAT_EQ(group->alpha, 0);
    EXPECT_FALSE(overlay->ActiveSelf()) << "the fade-in clip switches the overlay off at its end";
}

// Idle is entered first, as no default is given, and it alone has a hook, so the time spent in Hit
// and Loop adds no lines to the call list. Hit leaves by itself at exitTime 1, the end of its
// clip. Loop can only be reached from Idle.
constexpr const char* kHookScene = R"({ "objects": [
    { "name": "Hooks", "components": [ { "type": "AnimTestHook", "id": "h" } ] },
    { "name": "Man",
      "components": [ { "type": "AnimTestSound" } ],
      "animator": { "controller": {
        "parameters": { "Go": "trigger", "Sit": false },
        "states": [
          { "name": "Idle", "hooks": ["@Hooks:AnimTestHook"] },
          { "name": "Hit", "clip": { "length": 0.5, "events": [ { "time": 0, "call": "Knock", "arg": 7 } ] } },
          { "name": "Loop", "clip": { "length": 0.5, "loop": true,
                                     "events": [ { "time": 0.25, "call": "Creak" } ] } } ],
        "transitions": [
          { "from": "any", "to": "Hit", "when": { "Go": true } },
          { "from": "Hit", "to": "Idle", "exitTime": 1 },
          { "from": "Idle", "to": "Loop", "when": { "Sit": true } } ] } } } ] })";

TEST_F(AnimatorTest, HooksHearEnterEveryUpdateAndExit) {
    ASSERT_TRUE(engine.LoadText(kHookScene).empty());
    Animator& man = AnimatorOf("Man");
    engine.Frames(3);
    // The frame that enters a state calls enter without update, so three frames give one enter and
    // two updates.
    EXPECT_EQ(g_hookCalls,
              (std::vector<std::string>{"h.enter Idle", "h.update Idle", "h.update Idle"}));

    g_hookCalls.clear();
    man.SetTrigger("Go");
    engine.Frames(1);
    // The frame that leaves Idle sends exit and no last update.
    EXPECT_EQ(g_hookCalls, (std::vector<std::string>{"h.exit Idle"}));
    EXPECT_TRUE(man.IsInState("Hit"));

    // The trigger was consumed, so the any-state transition does not fire again; the
    // exit time brings the state back once its clip has played.
    g_hookCalls.clear();
    engine.Advance(0.5);
    EXPECT_TRUE(man.IsInState("Idle"));
    // Only the first entry is compared, because updates of Idle may follow it within the same half
    // second.
    ASSERT_FALSE(g_hookCalls.empty());
    EXPECT_EQ(g_hookCalls.front(), "h.enter Idle");

    // Play restarts a state, with its hooks, even when it is the current one.
    g_hookCalls.clear();
    man.Play("Idle");
    engine.Frames(1);
    EXPECT_EQ(g_hookCalls, (std::vector<std::string>{"h.exit Idle", "h.enter Idle"}));

    // A disabled hook is not called.
    engine.Find("Hooks")->GetComponent<AnimTestHook>()->SetEnabled(false);
    // Idle is still the current state, so two updates would show up here if the disabled hook were
    // called.
    g_hookCalls.clear();
    engine.Frames(2);
    EXPECT_TRUE(g_hookCalls.empty());
}

TEST_F(AnimatorTest, EventsWithArgumentsAndLoopingEventsFireAtEveryPass) {
    ASSERT_TRUE(engine.LoadText(kHookScene).empty());
    Animator& man = AnimatorOf("Man");
    auto* sound = engine.Find("Man")->GetComponent<AnimTestSound>();
    engine.Frames(1);
    man.SetTrigger("Go");
    engine.Frames(1);
    EXPECT_EQ(sound->knocks, (std::vector<int>{7})) << "an event at 0 fires on entry";

    // Longer than Hit's 0.5 s, so the man is back in Idle, the only state from which Sit leads to
    // Loop.
    engine.Advance(0.6);
    man.SetBool("Sit", true);
    engine.Advance(2.0); // four loops of 0.5 s, each passing 0.25
    EXPECT_EQ(sound->creaks, 4);
    // The normalized time counts whole loops instead of wrapping at 1: 2.0 s over a 0.5 s clip is
    // about 4.
    EXPECT_GT(man.NormalizedTime(), 3.9f);
}

TEST_F(AnimatorTest, BadNamesAtRunTimeAreLoggedAndIgnored) {
    ASSERT_TRUE(engine.LoadText(kHookScene).empty());
    Animator& man = AnimatorOf("Man");
    engine.Frames(1);
    // Drops whatever loading and the first frame logged, so the matches below can only come from
    // these calls.
    Log::ClearCaptured();
    man.SetBool("Run", true);
    man.SetBool("Go", true); // a trigger, not a bool
    man.Play("Dance");
    EXPECT_FALSE(man.GetBool("Nope"));
    EXPECT_TRUE(
        Log::Contains(LogLevel::Error, "animator \"Man\": SetBool \"Run\": no such parameter"));
    EXPECT_TRUE(Log::Contains(LogLevel::Error,
                              "animator \"Man\": SetBool \"Go\": the parameter is a trigger"));
    EXPECT_TRUE(Log::Contains(LogLevel::Error, "animator \"Man\": Play \"Dance\": no such state"));
    // Had SetBool set the trigger, the any-state transition would now show Hit, whose clip lasts
    // far longer than two frames.
    engine.Frames(2);
    EXPECT_TRUE(man.IsInState("Idle"));
}

TEST_F(AnimatorTest, DataErrorsNameTheirPlace) {
    struct Case {
        const char* controller;
        const char* path; // below /objects/0/animator/controller
        const char* reason;
    };
    // Each controller is meant to break one rule, and the path points at the exact element. With
    // key times 1 then 0.5, for example, the second key is blamed, hence "keys/1".
    const Case cases[] = {
        {R"({ "states": [ { "name": "A" } ], "transitions": [ { "from": "A", "to": "B", "when": {} } ] })",
         "/transitions/0/to", "no state is named \"B\""},
        {R"({ "states": [ { "name": "A" } ], "transitions": [ { "from": "any", "to": "A", "when": { "X": true } } ] })",
         "/transitions/0/when/X", "no parameter is named \"X\""},
        {R"({ "parameters": { "T": "trigger" }, "states": [ { "name": "A" } ], "transitions": [ { "from": "any", "to": "A", "when": { "T": false } } ] })",
         "/transitions/0/when/T", "a trigger condition can only wait for the trigger"},
        {R"({ "parameters": { "P": 3 }, "states": [ { "name": "A" } ] })", "/parameters/P",
         "a parameter is a bool"},
        {R"({ "states": [ { "name": "A", "speed": 1, "colour": 2 } ] })", "/states/0/colour",
         "unknown key \"colour\" in a state"},
        {R"({ "states": [ { "name": "A" }, { "name": "A" } ] })", "/states/1",
         "duplicate state name \"A\""},
        {R"({ "states": [ { "name": "A" } ], "default": "Z" })", "/default",
         "no state is named \"Z\""},
        {R"({ "states": [ { "name": "A", "clip": { "curves": [ { "property": "wobble", "keys": [[0, 1]] } ] } } ] })",
         "/states/0/clip/curves/0/property", "unknown property \"wobble\""},
        {R"({ "states": [ { "name": "A", "clip": { "curves": [ { "property": "CanvasGroup.blocksInput", "keys": [[0, 1]] } ] } } ] })",
         "/states/0/clip/curves/0/property", "only float fields can be keyed"},
        {R"({ "states": [ { "name": "A", "clip": { "curves": [ { "property": "position", "keys": [[1, 0,0,0], [0.5, 1,1,1]] } ] } } ] })",
         "/states/0/clip/curves/0/keys/1", "key times must rise"},
        {R"({ "states": [ { "name": "A", "clip": { "curves": [ { "property": "position", "keys": [[0, 1]] } ] } } ] })",
         "/states/0/clip/curves/0/keys/0", "expected a key [time, x, y, z]"},
        {R"({ "states": [ { "name": "A", "clip": { "length": 1, "events": [ { "time": 2, "call": "Creak" } ] } } ] })",
         "/states/0/clip/events/0", "lies past the clip's length"},
        {R"({ "states": [ { "name": "A", "hooks": ["@Door:AnimTestSound"] } ] })",
         "/states/0/hooks/0", "is a AnimTestSound, not a state hook"},
        {R"({ "states": [ { "name": "A" } ], "transitions": [ { "from": "A", "to": "A" } ] })",
         "/transitions/0", "needs conditions"},
    };
    for (const Case& c : cases) {
        // The wrapper gives Door a real AnimTestSound. The hook case therefore finds its component
        // and fails on the type alone, and the late event fails on its time, not on an unknown
        // call.
        std::string scene =
            std::string(
                R"({ "objects": [ { "name": "Door", "components": [ { "type": "AnimTestSound" } ], "animator": { "controller": )") +
            c.controller + " } } ] }";
        DataErrors errors = engine.LoadText(scene);
        // Stops the test here, since the first error is read next.
        ASSERT_FALSE(errors.empty()) << c.controller;
        // The path must match in full, while the reason only has to contain the expected words.
        EXPECT_EQ(errors[0].path, std::string("/objects/0/animator/controller") + c.path)
            << c.controller << "\n"
            << errors[0].Message();
        EXPECT_NE(errors[0].reason.find(c.reason), std::string::npos) << c.controller << "\n"
                                                                      << errors[0].Message();
    }
}

// The scene check's faults fail the load too, with the same places and reasons.
TEST_F(AnimatorTest, CurveTargetsAndEventsThatNameNothingFailTheLoadWithTheirPlace) {
    // Box has no child and no components, so both the curve target and the event call lead
    // nowhere.
    DataErrors errors = engine.LoadText(R"({ "objects": [ { "name": "Box",
        "animator": { "controller": { "states": [ { "name": "A", "clip": {
            "curves": [ { "target": "Lid", "property": "position", "keys": [[0, 0,0,0], [1, 0,1,0]] } ],
            "events": [ { "time": 0.1, "call": "Creak" } ] } } ] } } } ] })");
    // Both faults come from a single load: checking goes on after the first, with the clip's
    // curves reported before its events.
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0].path, "/objects/0/animator/controller/states/0/clip/curves/0");
    EXPECT_EQ(errors[0].reason, "curve target \"Lid\" is not an object below \"Box\"");
    EXPECT_EQ(errors[1].path, "/objects/0/animator/controller/states/0/clip/events/0");
    EXPECT_EQ(errors[1].reason, "no component of \"Box\" has an operation \"Creak\"");
    EXPECT_EQ(engine->GetWorld().ActiveScene().roots.size(), 0u) << "the scene never went live";
}

} // namespace
} // namespace sneak::test
