#include "platform/time/Scheduler.hpp"

#include "platform/log/Log.hpp"

#include <algorithm>
#include <exception>

namespace sneak {

namespace {
// A wait is over once the clock has reached its end within this slack, so a float wait
// such as 0.1f that lands a hair past a whole number of frames does not slip a frame.
constexpr double kTimeSlack = 1e-5;
} // namespace

void Routine::promise_type::unhandled_exception() noexcept {
    try {
        throw;
    } catch (const std::exception& e) {
        Log::Error(std::string("routine ended by an exception: ") + e.what());
    } catch (...) {
        Log::Error("routine ended by an unknown exception");
    }
}

Scheduler::~Scheduler() {
    for (Entry& e : entries_)
        if (e.handle) e.handle.destroy();
}

namespace {
bool Alive(const TaskOwner& owner) {
    return !owner.key || HandleTable::Get().Alive(owner.handle);
}
} // namespace

RoutineId Scheduler::Start(Routine routine, TaskOwner owner) {
    Routine::Handle h = routine.Release();
    if (!h) return 0;
    Entry e;
    e.handle = h;
    e.id = nextId_++;
    e.owner = owner;
    entries_.push_back(std::move(e));
    RoutineId id = entries_.back().id;
    ResumeAt(entries_.size() - 1);
    return id;
}

void Scheduler::Finish(Entry& e) {
    if (e.handle) e.handle.destroy();
    e.handle = {};
    dirty_ = true;
}

void Scheduler::Arm(Entry& e) {
    const Wait& w = e.handle.promise().wait;
    e.armedFrame = clock_.Frame();
    switch (w.kind) {
    case WaitKind::Seconds:
        e.until = clock_.Time() + w.seconds;
        break;
    case WaitKind::RealSeconds:
        e.until = clock_.RealTime() + w.seconds;
        break;
    default:
        e.until = 0;
    }
}

bool Scheduler::Ready(const Entry& e) const {
    if (!e.handle || e.running || e.cancelled) return false;
    // Nothing resumes in the frame that armed its wait.
    if (clock_.Frame() <= e.armedFrame) return false;
    const Wait& w = e.handle.promise().wait;
    switch (w.kind) {
    case WaitKind::None:
    case WaitKind::Frame:
        return true;
    case WaitKind::Seconds:
        return clock_.Time() + kTimeSlack >= e.until;
    case WaitKind::RealSeconds:
        return clock_.RealTime() + kTimeSlack >= e.until;
    case WaitKind::Operation:
        return !w.operation || w.operation->done;
    }
    return true;
}

void Scheduler::ResumeAt(size_t index) {
    // Resuming may start routines and grow entries_, so the entry is looked up by index.
    entries_[index].running = true;
    Routine::Handle h = entries_[index].handle;
    h.promise().wait = {};
    h.resume();
    Entry& e = entries_[index];
    e.running = false;
    if (e.cancelled || h.done()) {
        Finish(e);
        return;
    }
    Arm(e);
}

void Scheduler::Stop(RoutineId id) {
    for (Entry& e : entries_) {
        if (e.id != id || !e.handle) continue;
        if (e.running)
            e.cancelled = true; // destroyed once it suspends
        else
            Finish(e);
        return;
    }
}

void Scheduler::StopOwnedBy(const void* ownerKey) {
    for (Entry& e : entries_) {
        if (e.owner.key != ownerKey || !e.handle) continue;
        if (e.running)
            e.cancelled = true;
        else
            Finish(e);
    }
}

bool Scheduler::IsRunning(RoutineId id) const {
    for (const Entry& e : entries_)
        if (e.id == id) return e.handle && !e.cancelled;
    return false;
}

size_t Scheduler::RunningCount() const {
    return size_t(std::count_if(entries_.begin(), entries_.end(),
                                [](const Entry& e) { return e.handle && !e.cancelled; }));
}

void Scheduler::Invoke(TaskOwner owner, const void* tag, std::function<void()> call, double delay,
                       double interval) {
    delayed_.push_back(
        {owner, tag, std::move(call), clock_.Time() + std::max(0.0, delay), interval, false});
}

void Scheduler::CancelInvokes(const void* ownerKey, const void* tag) {
    for (Delayed& d : delayed_)
        if (d.owner.key == ownerKey && Alive(d.owner) && (!tag || d.tag == tag)) d.cancelled = true;
}

void Scheduler::Tick() {
    for (size_t i = 0, n = entries_.size(); i < n; ++i) {
        if (!entries_[i].handle) continue;
        // A routine whose owner died with its object is dropped without resuming.
        if (!Alive(entries_[i].owner)) {
            Finish(entries_[i]);
            continue;
        }
        if (Ready(entries_[i])) ResumeAt(i);
    }
    if (dirty_) {
        std::erase_if(entries_, [](const Entry& e) { return !e.handle; });
        dirty_ = false;
    }

    bool anyDone = false;
    for (size_t i = 0, n = delayed_.size(); i < n; ++i) {
        if (delayed_[i].cancelled || clock_.Time() + kTimeSlack < delayed_[i].at) continue;
        const bool alive = Alive(delayed_[i].owner);
        if (delayed_[i].interval > 0)
            delayed_[i].at += delayed_[i].interval;
        else
            delayed_[i].cancelled = true;
        anyDone = true;
        if (!alive) {
            delayed_[i].cancelled = true;
            continue;
        }
        // A copy: the call may add delayed calls and move the list.
        auto call = delayed_[i].call;
        call();
    }
    if (anyDone) std::erase_if(delayed_, [](const Delayed& d) { return d.cancelled; });
}

} // namespace sneak
