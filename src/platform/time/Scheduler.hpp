#pragma once

#include "platform/time/Clock.hpp"
#include "platform/time/Handle.hpp"
#include "platform/time/Routine.hpp"

#include <functional>
#include <vector>

namespace sneak {

// What a routine or delayed call belongs to: `key` names the owner for StopOwnedBy and
// CancelInvokes, and once `handle` reads dead the work is dropped without running.
struct TaskOwner {
    const void* key = nullptr;
    Handle handle;
};

// Runs resumable routines and delayed calls against the clock. Routines are resumed
// in the order they were started; entries are compacted after each pass.
class Scheduler {
public:
    explicit Scheduler(const Clock& clock) : clock_(clock) {}
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    // Runs the routine until its first wait, then keeps it if it has not finished.
    RoutineId Start(Routine routine, TaskOwner owner = {});
    void Stop(RoutineId id);
    void StopOwnedBy(const void* ownerKey);
    bool IsRunning(RoutineId id) const;
    size_t RunningCount() const;

    // Calls `call` after `delay` seconds of scaled time, then every `interval` (> 0).
    // `tag` tells calls of one owner apart for CancelInvokes.
    void Invoke(TaskOwner owner, const void* tag, std::function<void()> call, double delay,
                double interval);
    // Cancels the owner's calls with `tag`, or all of them when `tag` is null.
    void CancelInvokes(const void* ownerKey, const void* tag);

    // Resumes every routine whose wait is over, then fires due delayed calls.
    void Tick();

private:
    struct Entry {
        Routine::Handle handle;
        RoutineId id = 0;
        TaskOwner owner;
        uint64_t armedFrame = 0;
        double until = 0;
        bool running = false;
        bool cancelled = false;
    };
    struct Delayed {
        TaskOwner owner;
        const void* tag = nullptr;
        std::function<void()> call;
        double at = 0;
        double interval = -1;
        bool cancelled = false;
    };

    bool Ready(const Entry& e) const;
    void Arm(Entry& e);
    void ResumeAt(size_t index);
    void Finish(Entry& e);

    const Clock& clock_;
    std::vector<Entry> entries_;
    std::vector<Delayed> delayed_;
    RoutineId nextId_ = 1;
    bool dirty_ = false;
};

} // namespace sneak
