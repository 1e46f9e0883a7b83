/*
 * Runs small recording components through a TestEngine and compares what they recorded with the
 * order of calls the world promises. The recorders write to a shared list, to a log owned by the
 * test, or to plain counters moved by routines. Component types must be registered under their
 * test names before a JSON scene that uses them is loaded, which the fixture does before each
 * test. A test then loads or builds objects, steps time by frames or seconds, and reads the
 * record, clearing it first where earlier calls do not matter.
 */
#include "platform/object/World.hpp"
#include "platform/reflect/Registry.hpp"
#include "platform/time/Time.hpp"
#include "support/TestEngine.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace sneak::test {
namespace {

// Global because probes made from scene data already write here while loading, before a test can
// hold a pointer to them.
std::vector<std::string> g_calls;

class Probe : public Component {
public:
    std::string id;
    void OnCreate() override { g_calls.push_back(id + ".create"); }
    void OnEnable() override { g_calls.push_back(id + ".enable"); }
    void OnFirstFrame() override { g_calls.push_back(id + ".first"); }
    // Logs the frames with a count of 0 and 1, then goes on counting in silence, so expected lists
    // stay short however long a test runs.
    void OnFrame() override {
        if (frames++ < 2) g_calls.push_back(id + ".frame");
    }
    void OnDisable() override { g_calls.push_back(id + ".disable"); }
    void OnDestroy() override { g_calls.push_back(id + ".destroy"); }
    int frames = 0;

    // The id has to be loadable from data: the tests expect "a.create", so it must be set before
    // OnCreate runs.
    static void Reflect(TypeBuilder<Probe>& t) { t.Field("id", &Probe::id); }
};

// Counts scaled seconds in a routine.
class Ticker : public Component {
public:
    int ticks = 0;
    bool finished = false;
    // Kept so that a test can ask whether the routine still runs after it was ended from outside.
    RoutineId routine = 0;
    void OnFirstFrame() override { routine = StartRoutine(Count()); }
    // Three waits of one scaled second each, so ticks reads 1, 2 and 3 at about 1, 2 and 3
    // seconds; finished is set only if the routine was never cut short.
    Routine Count() {
        for (int i = 0; i < 3; ++i) {
            co_await Seconds(1.0f);
            ++ticks;
        }
        finished = true;
    }
    static void Reflect(TypeBuilder<Ticker>& t) { t.Field("ticks", &Ticker::ticks); }
};

// An endless loop in the house style: a routine that restarts itself as its last step,
// plus a delayed call by name.
class Looper : public Component {
public:
    int loops = 0;
    int tips = 0;
    void OnFirstFrame() override {
        StartRoutine(Loop());
        Invoke("Tip", 1.0f);
    }
    Routine Loop() {
        co_await Seconds(0.1f);
        ++loops;
        // The new copy starts while this one is on its last step, so the number of running loops
        // stays at one instead of growing.
        StartRoutine(Loop());
    }
    void Tip() { ++tips; }
    // Registers the method under the name that the Invoke call above uses; the two strings must
    // match.
    static void Reflect(TypeBuilder<Looper>& t) { t.Op("Tip", &Looper::Tip); }
};

// Logs its frames and runs an action in its first logged frame: what one component does to
// another while the world walks its frame list.
class Walker : public Component {
public:
    std::string id;
    std::vector<std::string>* log = nullptr;
    std::function<void()> act;
    void OnFrame() override {
        if (!log) return; // a filler
        log->push_back(id);
        // The action is taken out before it is called, so it runs once and later frames only log.
        // The id is logged first, so a walker that switches itself off still appears in that
        // frame.
        if (act) std::exchange(act, nullptr)();
    }
    static void Reflect(TypeBuilder<Walker>&) {}
};

class LifecycleTest : public ::testing::Test {
protected:
    void SetUp() override {
        Registry::Get().Register<Probe>("TestProbe");
        Registry::Get().Register<Ticker>("TestTicker");
        Registry::Get().Register<Looper>("TestLooper");
        Registry::Get().Register<Walker>("TestWalker");
        g_calls.clear();
    }
    TestEngine engine;
};

// Probe a is used up as a witness early: its two logged frames pass before b is activated, so
// later lists hold calls of b alone.
TEST_F(LifecycleTest, OrderOfCallbacksFromLoadToDestroy) {
    DataErrors errors = engine.LoadText(R"({ "objects": [
        { "name": "A", "components": [ { "type": "TestProbe", "id": "a" } ] },
        { "name": "B", "active": false, "components": [ { "type": "TestProbe", "id": "b" } ] } ] })");
    ASSERT_TRUE(errors.empty()) << errors[0].Message();
    // B is inactive in the data: nothing of it exists yet.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"a.create", "a.enable"}));

    engine.Frames(2);
    EXPECT_EQ(g_calls,
              (std::vector<std::string>{"a.create", "a.enable", "a.first", "a.frame", "a.frame"}));

    g_calls.clear();
    SceneObject* b = engine.Find("B");
    ASSERT_NE(b, nullptr);
    b->SetActive(true); // created at first activation
    EXPECT_EQ(g_calls, (std::vector<std::string>{"b.create", "b.enable"}));
    engine.Frames(1);
    EXPECT_EQ(g_calls.back(), "b.frame");
    EXPECT_EQ(g_calls[g_calls.size() - 2], "b.first");

    g_calls.clear();
    engine->GetWorld().Destroy(b);
    EXPECT_TRUE(g_calls.empty()) << "destruction waits for the end of the frame";
    // This is b's second frame, so its count is 1 and "b.frame" is still logged; a third would be
    // silent and the list below would lose its first entry.
    engine.Frames(1);
    // The frame still runs; destruction comes at its end, disabling first.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"b.frame", "b.disable", "b.destroy"}));
    EXPECT_EQ(engine.Find("B"), nullptr);
}

TEST_F(LifecycleTest, DisabledComponentGetsFirstFrameOnlyOnceEnabled) {
    ASSERT_TRUE(engine
                    .LoadText(R"({ "objects": [
        { "name": "A", "components": [ { "type": "TestProbe", "id": "a" } ] } ] })")
                    .empty());
    auto* probe = engine.Find("A")->GetComponent<Probe>();
    // Switched off after loading but before any frame has run, so the first-frame call is still
    // owed and must wait through the three frames below.
    probe->SetEnabled(false);
    engine.Frames(3);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"a.create", "a.enable", "a.disable"}));
    probe->SetEnabled(true);
    engine.Frames(1);
    EXPECT_EQ(g_calls.back(), "a.frame");
    EXPECT_EQ(g_calls[g_calls.size() - 2], "a.first");
}

// Components switched off, on, off and on again, created and destroyed by another while the
// frame list is walked: the frame calls each live one at most once, in creation order, and
// one switched on behind the walk's place is called in the same frame.
TEST_F(LifecycleTest, FrameListChangedDuringItsWalk) {
    struct Case {
        const char* name;
        const char* off; // switched off before the frame: "" or an id
        char actor;      // the component that acts in the frame
        std::function<void(std::map<char, Walker*>&, World&)> act;
        // Expected log of the frame in which the action runs, and of the one after it.
        std::vector<std::string> frame, next;
    };
    using W = std::map<char, Walker*>;
    // What matters is whether the walk has passed the changed component. With a off and b acting,
    // a's place is already behind, so the frame logs b, c and a joins in the next one. With c off
    // and a acting, c is still ahead and runs in the same frame.
    const std::vector<Case> cases = {
        {"a later one switched off",
         "",
         'a',
         [](W& w, World&) { w['c']->SetEnabled(false); },
         {"a", "b"},
         {"a", "b"}},
        {"an earlier one switched off",
         "",
         'c',
         [](W& w, World&) { w['a']->SetEnabled(false); },
         {"a", "b", "c"},
         {"b", "c"}},
        {"itself switched off",
         "",
         'a',
         [](W& w, World&) { w['a']->SetEnabled(false); },
         {"a", "b", "c"},
         {"b", "c"}},
        {"an earlier one switched on",
         "a",
         'b',
         [](W& w, World&) { w['a']->SetEnabled(true); },
         {"b", "c"},
         {"a", "b", "c"}},
        {"a later one switched on",
         "c",
         'a',
         [](W& w, World&) { w['c']->SetEnabled(true); },
         {"a", "b", "c"},
         {"a", "b", "c"}},
        {"a later one off and on again",
         "",
         'a',
         [](W& w, World&) {
             // The pair of calls must leave c with one entry in its old place: neither skipped nor
             // called twice.
             w['c']->SetEnabled(false);
             w['c']->SetEnabled(true);
         },
         {"a", "b", "c"},
         {"a", "b", "c"}},
        {"itself off and on again",
         "",
         'b',
         [](W& w, World&) {
             // Here b has already been called in this frame, so coming back on must not earn it a
             // second call.
             w['b']->SetEnabled(false);
             w['b']->SetEnabled(true);
         },
         {"a", "b", "c"},
         {"a", "b", "c"}},
        {"one on and the next off",
         "c",
         'a',
         [](W& w, World&) {
             w['c']->SetEnabled(true);
             w['b']->SetEnabled(false);
         },
         {"a", "c"},
         {"a", "c"}},
        {"a later object switched off and on",
         "",
         'a',
         [](W& w, World&) {
             // The same switch made through the objects instead of the components; b stays off and
             // c returns before the walk reaches it.
             w['b']->Object().SetActive(false);
             w['c']->Object().SetActive(false);
             w['c']->Object().SetActive(true);
         },
         {"a", "c"},
         {"a", "c"}},
        {"a new one created",
         "",
         'b',
         [](W& w, World& world) {
             // Unlike a component switched on ahead of the walk, one created during it waits for
             // the next frame, where it comes last in creation order.
             auto* d = world.CreateObject("D")->AddComponent<Walker>();
             d->id = "d";
             // Without a log pointer the new walker would count as a silent filler and the case
             // could not see it.
             d->log = w['a']->log;
         },
         {"a", "b", "c"},
         {"a", "b", "c", "d"}},
        {"a later one destroyed",
         "",
         'a',
         [](W& w, World& world) { world.Destroy(w['c']); },
         {"a", "b", "c"},
         {"a", "b"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An engine of its own for each case, so switched or destroyed walkers do not carry over.
        TestEngine fresh;
        World& world = fresh->GetWorld();
        std::vector<std::string> log;
        W walkers;
        // Silent fillers around the three, so the walk's changes fall inside long runs.
        const auto fill = [&] {
            // Called four times in all, giving 12 fillers: three before each of a, b and c, and
            // three after c.
            for (int i = 0; i < 3; ++i)
                world.CreateObject("filler")->AddComponent<Walker>();
        };
        for (char id : {'a', 'b', 'c'}) {
            fill();
            auto* w = world.CreateObject(std::string(1, id))->AddComponent<Walker>();
            w->id = std::string(1, id);
            // The log is declared after the engine and so is gone before the engine is torn down;
            // Walker must touch it in OnFrame only.
            w->log = &log;
            walkers[id] = w;
        }
        fill();
        fresh.Frames(1); // all started
        // An empty string means nothing is switched off; otherwise its first character is the key
        // of the walker.
        if (*c.off) walkers[c.off[0]]->SetEnabled(false);
        log.clear();
        // Set after the starting frame, which would otherwise use the action up.
        walkers[c.actor]->act = [&] { c.act(walkers, world); };
        fresh.Frames(1);
        EXPECT_EQ(log, c.frame);
        log.clear();
        fresh.Frames(1);
        EXPECT_EQ(log, c.next);
    }
}

TEST_F(LifecycleTest, RoutinesFreezeAtTimeScaleZeroAndResume) {
    ASSERT_TRUE(engine
                    .LoadText(R"({ "objects": [
        { "name": "T", "components": [ { "type": "TestTicker" } ] } ] })")
                    .empty());
    auto* ticker = engine.Find("T")->GetComponent<Ticker>();
    // The extra 0.05 s puts the check clearly past the first tick and well before the second.
    engine.Advance(1.05);
    EXPECT_EQ(ticker->ticks, 1);
    Time::SetTimeScale(0);
    engine.Advance(5);
    EXPECT_EQ(ticker->ticks, 1) << "scaled waits stand still at time scale 0";
    Time::SetTimeScale(1);
    // Scaled time is now 1.05 + 2.0 = 3.05 s, just past the third wait; the 5 s spent at scale 0
    // add nothing.
    engine.Advance(2.0);
    EXPECT_EQ(ticker->ticks, 3);
    EXPECT_TRUE(ticker->finished);
    EXPECT_FALSE(ticker->IsRoutineRunning(ticker->routine));
}

TEST_F(LifecycleTest, DeactivatingAParentEndsRoutinesBelowIt) {
    ASSERT_TRUE(engine
                    .LoadText(R"({ "objects": [
        { "name": "P", "children": [
            { "name": "T", "components": [ { "type": "TestTicker" } ] } ] } ] })")
                    .empty());
    auto* ticker = engine.Find("P/T")->GetComponent<Ticker>();
    engine.Advance(1.05);
    ASSERT_EQ(ticker->ticks, 1);
    engine.Find("P")->SetActive(false);
    EXPECT_FALSE(ticker->IsRoutineRunning(ticker->routine));
    // The routine is started from OnFirstFrame, which does not run again on reactivation, so
    // nothing restarts the count.
    engine.Find("P")->SetActive(true);
    engine.Advance(5);
    EXPECT_EQ(ticker->ticks, 1) << "a routine ended by deactivation does not come back";
}

TEST_F(LifecycleTest, RoutineSeesItsOwnerDestroyed) {
    ASSERT_TRUE(engine
                    .LoadText(R"({ "objects": [
        { "name": "T", "components": [ { "type": "TestTicker" } ] } ] })")
                    .empty());
    // Held as a Ref because a plain pointer would dangle once the component is destroyed.
    Ref<Ticker> ticker = engine.Find("T")->GetComponent<Ticker>();
    engine.Frames(1);
    engine->GetWorld().Destroy(engine.Find("T"));
    // Destruction happens at the end of this frame, while the routine is still inside its first
    // one-second wait.
    engine.Frames(1);
    EXPECT_FALSE(ticker) << "a reference to a destroyed component reads as null";
    EXPECT_EQ(engine->GetScheduler().RunningCount(), 0u);
}

TEST_F(LifecycleTest, SelfRestartingLoopKeepsItsRateAndDelayedCallFiresOnce) {
    ASSERT_TRUE(engine
                    .LoadText(R"({ "objects": [
        { "name": "L", "components": [ { "type": "TestLooper" } ] } ] })")
                    .empty());
    auto* looper = engine.Find("L")->GetComponent<Looper>();
    engine.Frames(1); // first frame
    // Ten seconds are 600 frames, and 600 / 6 gives 100 loops. Losing one frame at each restart
    // would make a loop seven frames long and give only about 85.
    engine.Advance(10.0);
    // 0.1 s is six frames of 1/60 s: one loop per 0.1 s, not one per 0.1 s plus a frame.
    EXPECT_EQ(looper->loops, 100);
    EXPECT_EQ(looper->tips, 1);
    EXPECT_EQ(engine->GetScheduler().RunningCount(), 1u) << "the old copy ends as the new starts";
    engine.Find("L")->GetComponent<Looper>()->StopAllRoutines();
    EXPECT_EQ(engine->GetScheduler().RunningCount(), 0u);
}

TEST_F(LifecycleTest, SurvivorLivesAcrossSceneLoads) {
    ASSERT_TRUE(engine
                    .LoadText(R"({ "objects": [
        { "name": "Keep", "components": [ { "type": "TestProbe", "id": "keep" } ] },
        { "name": "Lose", "components": [ { "type": "TestProbe", "id": "lose" } ] } ] })")
                    .empty());
    engine->GetWorld().MarkSurvive(engine.Find("Keep"));
    engine.Frames(1);
    // Drops the calls from loading and the first frame, so that the list shows just what the scene
    // change causes.
    g_calls.clear();
    DataErrors errors;
    ASSERT_TRUE(engine->Scenes().LoadNow("MainMenu", errors));
    // No frame is stepped in between: the load itself destroys the old objects. The survivor logs
    // nothing, so it was neither disabled nor created anew.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"lose.disable", "lose.destroy"}));
    EXPECT_NE(engine.Find("Keep"), nullptr);
    EXPECT_EQ(engine.Find("Lose"), nullptr);
    EXPECT_EQ(engine->Scenes().ActiveName(), "MainMenu");
    EXPECT_EQ(engine->Scenes().ActiveBuildIndex(), 1);
}

TEST_F(LifecycleTest, ReparentingKeepsWorldPose) {
    World& world = engine->GetWorld();
    SceneObject* parent = world.CreateObject("Parent");
    parent->SetPosition({10, 0, 0});
    parent->SetEulerAngles({0, 90, 0});
    SceneObject* child = world.CreateObject("Child");
    child->SetPosition({1, 2, 3});
    // Keeping the world pose means a new local one: the offset (-9, 2, 3) seen from a parent
    // turned by 90° becomes (-3, 2, -9).
    child->SetParent(parent, true);
    Vec3 p = child->Position();
    EXPECT_NEAR(p.x, 1, 1e-4);
    EXPECT_NEAR(p.y, 2, 1e-4);
    EXPECT_NEAR(p.z, 3, 1e-4);
    EXPECT_EQ(world.Find("Parent/Child"), child);
    // Forward of a 90° yaw is +X.
    Vec3 f = parent->Forward();
    EXPECT_NEAR(f.x, 1, 1e-5);
    EXPECT_NEAR(f.z, 0, 1e-5);
    // The target lies 7 units along world +Z from the child, so its world forward must be +Z
    // although the parent faces +X.
    child->LookAt({1, 2, 10});
    EXPECT_NEAR(child->Forward().z, 1, 1e-5);
}

} // namespace
} // namespace sneak::test
