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

// Runs resumable routines and delayed calls against the clock.
//
// Order: in one Tick the routines whose waits are over resume in the order they were
// started, whatever they waited for; then the delayed calls that are due fire. Nothing
// resumes in the frame that armed its wait, so a routine started during a Tick, or
// earlier in the same frame, first resumes in the next frame's Tick. A routine whose
// owner has died is dropped without resuming.
//
// One-frame waiters sit on an intrusive list kept in start order, timed waits in a heap
// by due time; the owners are only looked at after something died.
class Scheduler {
public:
    explicit Scheduler(const Clock& clock);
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
    // Where a routine is queued, stored in its Wait::place; kRunning while it runs.
    enum Place : uint8_t { kRunning, kListed, kFresh, kTimed, kOther, kDue };
    // A started routine: its promise, its start order, the frame that armed its wait and
    // who owns it. Kept beside the routine rather than in its frame, which stays one
    // cache line; the common one-frame resume reads none of it.
    struct Slot {
        Wait* wait = nullptr;
        uint64_t seq = 0; // start order
        TaskOwner owner;
        uint32_t generation = 1;
        uint32_t armedFrame = 0; // low bits of the frame that armed the wait
    };
    struct List {
        Wait* head = nullptr;
        Wait* tail = nullptr;
        bool Empty() const { return !head; }
        void Push(Wait* w) {
            w->next = nullptr;
            if (tail)
                tail->next = w;
            else
                head = w;
            tail = w;
        }
        Wait* Pop() {
            Wait* w = head;
            head = w->next;
            if (!head) tail = nullptr;
            return w;
        }
        void Append(List& other);
    };
    struct Delayed {
        TaskOwner owner;
        const void* tag = nullptr;
        std::function<void()> call;
        double at = 0;
        double interval = -1;
        bool cancelled = false;
    };

    Wait* Find(RoutineId id) const;
    bool Alive(const TaskOwner& owner) const;
    bool Resume(Wait* w);
    void Settle(Wait* w);
    void DropStopped(Wait* w);
    void Arm(Wait* w, bool started);
    void Destroy(Wait* w);
    void StopTask(Wait* w);
    void DropDeadOwners();
    void CollectDue(uint64_t frame);
    // By start order; inline for the common case of an empty side.
    List Merge(List a, List b) const {
        if (b.Empty()) return a;
        if (a.Empty()) return b;
        return MergeBoth(a, b);
    }
    List MergeBoth(List a, List b) const;
    bool LaterDue(const Wait* a, const Wait* b) const;
    uint64_t SeqOf(const Wait* w) const { return slots_[w->slot].seq; }
    uint32_t& ArmedFrameOf(const Wait* w) { return slots_[w->slot].armedFrame; }
    static Routine::Handle HandleOf(Wait* w);

    struct Later {
        const Scheduler* scheduler;
        bool operator()(const Wait* a, const Wait* b) const { return scheduler->LaterDue(a, b); }
    };

    const Clock& clock_;
    const HandleTable& handles_;
    Later later_{this};
    uint64_t seenDeaths_ = 0;
    std::vector<Slot> slots_;
    std::vector<uint32_t> freeSlots_;
    size_t running_ = 0;
    uint64_t nextSeq_ = 1;
    bool ticking_ = false;
    uint64_t lastTickFrame_ = UINT64_MAX;

    List frameWaiters_; // armed in an earlier frame's Tick, in start order
    List fresh_;        // started outside a Tick, in start order
    List nextFrame_;    // re-armed for a frame during this Tick
    List startedInTick_;
    std::vector<Wait*> timed_; // heap by (end, start order)
    std::vector<Wait*> other_; // real-time and operation waits: few, scanned
    std::vector<Wait*> due_;   // timed and other waits that are over, this Tick
    std::vector<Wait*> held_;  // over, but armed this frame

    std::vector<Delayed> delayed_;
};

} // namespace sneak
