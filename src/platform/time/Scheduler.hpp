#pragma once

#include "platform/object/Component.hpp"
#include "platform/time/Clock.hpp"
#include "platform/time/Routine.hpp"

#include <string>
#include <vector>

namespace sneak {

struct OpInfo;

// Runs resumable routines and delayed calls against the clock. Routines are resumed
// in the order they were started; entries are compacted after each pass.
class Scheduler {
public:
    explicit Scheduler(const Clock& clock) : clock_(clock) {}
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    // Runs the routine until its first wait, then keeps it if it has not finished.
    RoutineId Start(Routine routine, Component* owner);
    void Stop(RoutineId id);
    void StopOwnedBy(const Component* owner);
    bool IsRunning(RoutineId id) const;
    size_t RunningCount() const;

    void Invoke(Component* target, const OpInfo* op, double delay, double interval);
    void CancelInvokes(const Component* target, const OpInfo* op);

    // Resumes every routine whose wait is over, then fires due delayed calls.
    void Tick();

private:
    struct Entry {
        Routine::Handle handle;
        RoutineId id = 0;
        Ref<Component> owner;
        const Component* ownerKey = nullptr;
        uint64_t armedFrame = 0;
        double until = 0;
        bool running = false;
        bool cancelled = false;
    };
    struct Delayed {
        Ref<Component> target;
        const OpInfo* op = nullptr;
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
