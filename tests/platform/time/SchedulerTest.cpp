#include "platform/time/Scheduler.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace sneak::test {
namespace {

struct Owner : Handled {};

class SchedulerTest : public ::testing::Test {
public:
    Clock clock;
    Scheduler scheduler{clock};
    std::vector<std::string> log;

    void Frame() {
        clock.BeginFrame(Clock::kHeadlessDt);
        scheduler.Tick();
    }
    // Resumes after each wait in `waits` (seconds; 0 = one frame), logging "name.step".
    Routine Steps(std::string name, std::vector<float> waits) {
        for (size_t i = 0; i < waits.size(); ++i) {
            if (waits[i] > 0)
                co_await Seconds(waits[i]);
            else
                co_await NextFrame();
            log.push_back(name + "." + std::to_string(i));
        }
    }
};

// Whatever each waited for, the routines due in one frame resume in the order they
// were started, not in the order their waits were armed or fell due.
TEST_F(SchedulerTest, DueRoutinesResumeInStartOrder) {
    scheduler.Start(Steps("a", {0.05f, 0, 0}));
    scheduler.Start(Steps("b", {0, 0, 0}));
    scheduler.Start(Steps("c", {0.02f, 0.02f, 0}));
    scheduler.Start(Steps("d", {0.01f, 0, 0}));
    std::vector<std::string> frames;
    for (int f = 0; f < 6; ++f) {
        log.clear();
        Frame();
        std::string line;
        for (const std::string& s : log)
            line += s + " ";
        frames.push_back(line);
    }
    const std::vector<std::string> want = {
        "b.0 d.0 ",     // 1/60 s: one-frame and 0.01 s waits
        "b.1 c.0 d.1 ", // 2/60: c's first 0.02 s wait
        "a.0 b.2 d.2 ", // 3/60 = 0.05
        "a.1 c.1 ",     // c: 0.02 s from 2/60 ends at 4/60
        "a.2 c.2 ",     "",
    };
    EXPECT_EQ(frames, want);
    EXPECT_EQ(scheduler.RunningCount(), 0u);
}

TEST_F(SchedulerTest, NothingResumesInTheFrameThatArmedItsWait) {
    // Started before the frame's Tick: runs to its first wait at once, resumes next frame.
    clock.BeginFrame(Clock::kHeadlessDt);
    scheduler.Start(Steps("early", {0, 0.0f}));
    scheduler.Tick();
    EXPECT_TRUE(log.empty());
    // Started from inside a Tick, even with a wait of no time at all.
    scheduler.Start(
        [](Scheduler& s, std::vector<std::string>& out, SchedulerTest& self) -> Routine {
            co_await NextFrame();
            s.Start(self.Steps("inner", {0}));
            s.Start(self.Steps("zero", {0.0001f}));
            out.push_back("outer");
        }(scheduler, log, *this));
    Frame();
    EXPECT_EQ(log, (std::vector<std::string>{"early.0", "outer"}));
    log.clear();
    Frame();
    EXPECT_EQ(log, (std::vector<std::string>{"early.1", "inner.0", "zero.0"}));
    // A second Tick in a frame resumes nothing that waited one frame.
    scheduler.Start(Steps("again", {0, 0}));
    Frame();
    log.clear();
    scheduler.Tick();
    EXPECT_TRUE(log.empty());
}

TEST_F(SchedulerTest, StopsAndDeadOwners) {
    auto owner = std::make_unique<Owner>();
    RoutineId later = 0;
    // Started first, it stops a later routine in the same Tick: that one does not resume.
    scheduler.Start([](Scheduler& s, const RoutineId& victim) -> Routine {
        co_await NextFrame();
        s.Stop(victim);
    }(scheduler, later));
    const RoutineId owned =
        scheduler.Start(Steps("owned", {0, 0}), {owner.get(), owner->GetHandle()});
    later = scheduler.Start(Steps("later", {0, 0}));
    const RoutineId timed = scheduler.Start(Steps("timed", {5.0f}));
    Frame();
    EXPECT_EQ(log, (std::vector<std::string>{"owned.0"}));
    EXPECT_FALSE(scheduler.IsRunning(later));
    // The owner dies: its routine is dropped without resuming.
    owner.reset();
    log.clear();
    Frame();
    EXPECT_TRUE(log.empty());
    EXPECT_FALSE(scheduler.IsRunning(owned));
    // A stopped timed wait never fires, and its id stays dead when the slot is reused.
    EXPECT_TRUE(scheduler.IsRunning(timed));
    scheduler.Stop(timed);
    EXPECT_FALSE(scheduler.IsRunning(timed));
    const RoutineId reused = scheduler.Start(Steps("reused", {0}));
    EXPECT_NE(reused, timed);
    EXPECT_FALSE(scheduler.IsRunning(timed));
    for (int f = 0; f < 400; ++f)
        Frame();
    EXPECT_EQ(log, (std::vector<std::string>{"reused.0"}));
    EXPECT_EQ(scheduler.RunningCount(), 0u);
}

// Frame waiters that leave from the middle (one ends, one turns to a timed wait, one is
// stopped) leave the others in start order; the timed one comes back in its place.
TEST_F(SchedulerTest, FrameWaitersLeavingFromTheMiddleKeepTheOrder) {
    scheduler.Start(Steps("a", {0, 0, 0, 0}));
    scheduler.Start(Steps("b", {0}));
    scheduler.Start(Steps("c", {0, 0.02f, 0}));
    const RoutineId d = scheduler.Start(Steps("d", {0, 0, 0, 0}));
    scheduler.Start(Steps("e", {0, 0, 0, 0}));
    std::vector<std::string> frames;
    for (int f = 0; f < 5; ++f) {
        log.clear();
        Frame();
        if (f == 0) scheduler.Stop(d);
        std::string line;
        for (const std::string& s : log)
            line += s + " ";
        frames.push_back(line);
    }
    const std::vector<std::string> want = {
        "a.0 b.0 c.0 d.0 e.0 ", "a.1 e.1 ", "a.2 c.1 e.2 ", "a.3 c.2 e.3 ", "",
    };
    EXPECT_EQ(frames, want);
    EXPECT_EQ(scheduler.RunningCount(), 0u);
}

// A routine stopping itself, or its owner's others, while it runs ends after it suspends.
TEST_F(SchedulerTest, StopOwnedByFromInsideARoutine) {
    Owner owner;
    TaskOwner o{&owner, owner.GetHandle()};
    scheduler.Start(Steps("sibling", {0, 0}), o);
    scheduler.Start(
        [](Scheduler& s, const void* key, std::vector<std::string>& out) -> Routine {
            co_await NextFrame();
            s.StopOwnedBy(key);
            out.push_back("self");
            co_await NextFrame();
            out.push_back("never");
        }(scheduler, &owner, log),
        o);
    Frame();
    Frame();
    EXPECT_EQ(log, (std::vector<std::string>{"sibling.0", "self"}));
    EXPECT_EQ(scheduler.RunningCount(), 0u);
}

// A routine that stops itself and then waits, for a frame or for time, is gone by the end of
// that Tick: its frame (and what it holds) is freed, and it never resumes.
TEST_F(SchedulerTest, SelfStoppedRoutineIsFreedWhenItSuspends) {
    struct Held {
        bool* freed;
        ~Held() { *freed = true; }
    };
    for (const float wait : {0.0f, 1.0f}) {
        SCOPED_TRACE(wait);
        bool freed = false;
        RoutineId id = 0;
        id = scheduler.Start([](Scheduler& s, const RoutineId& self, bool& flag, float w,
                                std::vector<std::string>& out) -> Routine {
            Held held{&flag};
            co_await NextFrame();
            s.Stop(self);
            if (w > 0)
                co_await Seconds(w);
            else
                co_await NextFrame();
            out.push_back("never");
        }(scheduler, id, freed, wait, log));
        Frame();
        EXPECT_TRUE(freed);
        EXPECT_FALSE(scheduler.IsRunning(id));
        EXPECT_EQ(scheduler.RunningCount(), 0u);
        for (int f = 0; f < 90; ++f)
            Frame();
        EXPECT_TRUE(log.empty());
    }
}

} // namespace
} // namespace sneak::test
