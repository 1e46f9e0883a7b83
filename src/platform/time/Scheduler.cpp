#include "platform/time/Scheduler.hpp"

#include "platform/log/Log.hpp"

#include <algorithm>
#include <exception>

namespace sneak {

namespace {
// A wait is over once the clock has reached its end within this slack, so a float wait
// such as 0.1f that lands a hair past a whole number of frames does not slip a frame.
constexpr double kTimeSlack = 1e-5;
// A list's end is found from its last link, the address of the last wait's first member.
static_assert(offsetof(Wait, next) == 0);

// After a resume: waits for the next frame again and was not stopped meanwhile (a stop
// sets the kind to None, which a frame wait leaves as it is).
bool FrameAgain(const Wait* w) {
    return w->kind == WaitKind::Frame;
}
} // namespace

void Routine::promise_type::unhandled_exception() noexcept {
    wait.kind = WaitKind::None; // it ends here
    try {
        throw;
    } catch (const std::exception& e) {
        Log::Error(std::string("routine ended by an exception: ") + e.what());
    } catch (...) {
        Log::Error("routine ended by an unknown exception");
    }
}

Scheduler::Scheduler(const Clock& clock)
    : clock_(clock), handles_(HandleTable::Get()), seenDeaths_(handles_.Deaths()) {}

Scheduler::~Scheduler() {
    for (Slot& s : slots_)
        if (s.wait) HandleOf(s.wait).destroy();
}

namespace {
RoutineId IdOf(uint32_t slot, uint32_t generation) {
    return (RoutineId(generation) << 32) | slot;
}
} // namespace

Routine::Handle Scheduler::HandleOf(Wait* w) {
    // The wait is the promise's only member, so the two share an address.
    return Routine::Handle::from_promise(*reinterpret_cast<Routine::promise_type*>(w));
}

void Scheduler::List::Append(List& other) {
    if (other.Empty()) return;
    if (tail)
        tail->next = other.head;
    else
        head = other.head;
    tail = other.tail;
    other = {};
}

Scheduler::List Scheduler::MergeBoth(List a, List b) const {
    List out;
    while (!a.Empty() && !b.Empty())
        out.Push(SeqOf(a.head) < SeqOf(b.head) ? a.Pop() : b.Pop());
    out.Append(a);
    out.Append(b);
    return out;
}

bool Scheduler::LaterDue(const Wait* a, const Wait* b) const {
    // The heap's top is the earliest end; ties go to the earlier started.
    return a->seconds != b->seconds ? a->seconds > b->seconds : SeqOf(a) > SeqOf(b);
}

Wait* Scheduler::Find(RoutineId id) const {
    const auto slot = uint32_t(id & 0xffffffffu);
    if (slot >= slots_.size()) return nullptr;
    const Slot& s = slots_[slot];
    if (!s.wait || IdOf(slot, s.generation) != id) return nullptr;
    return s.wait;
}

bool Scheduler::Alive(const TaskOwner& owner) const {
    return !owner.key || handles_.Alive(owner.handle);
}

RoutineId Scheduler::Start(Routine routine, TaskOwner owner) {
    Routine::Handle h = routine.Release();
    if (!h) return 0;
    uint32_t slot;
    if (!freeSlots_.empty()) {
        slot = freeSlots_.back();
        freeSlots_.pop_back();
    } else {
        slot = uint32_t(slots_.size());
        slots_.emplace_back();
        // Every queue holds at most one entry a slot: sized with the slots, they never
        // grow in a frame that starts no routine beyond the most ever alive.
        if (freeSlots_.capacity() < slots_.capacity()) {
            const size_t n = slots_.capacity();
            freeSlots_.reserve(n);
            for (auto* v : {&timed_, &other_, &due_, &held_})
                v->reserve(n);
        }
    }
    Wait* w = &h.promise().wait;
    slots_[slot].wait = w;
    slots_[slot].owner = owner;
    slots_[slot].seq = nextSeq_++;
    w->slot = slot;
    w->place = kRunning;
    w->kind = WaitKind::Frame; // what a frame wait leaves
    ++running_;
    const RoutineId id = IdOf(slot, slots_[slot].generation);
    h.resume();
    if (w->cancelled || h.done())
        Destroy(w);
    else
        Arm(w, true);
    return id;
}

void Scheduler::Destroy(Wait* w) {
    Slot& s = slots_[w->slot];
    if (!w->cancelled) --running_;
    s.wait = nullptr;
    s.owner = {};
    ++s.generation;
    freeSlots_.push_back(w->slot);
    HandleOf(w).destroy();
}

// A routine on a list is only marked; the list drops it when the next Tick reaches it.
void Scheduler::StopTask(Wait* w) {
    if (w->cancelled) return;
    const auto erase = [w](std::vector<Wait*>& v) { std::erase(v, w); };
    switch (w->place) {
    case kTimed:
        erase(timed_);
        std::make_heap(timed_.begin(), timed_.end(), later_);
        Destroy(w);
        return;
    case kOther:
        erase(other_);
        Destroy(w);
        return;
    case kRunning:
        break; // destroyed once it suspends
    default:
        break;
    }
    // A frame waiter reads its kind before and after it runs: None drops it either way.
    w->cancelled = true;
    w->kind = WaitKind::None;
    --running_;
}

void Scheduler::Arm(Wait* w, bool started) {
    ArmedFrameOf(w) = uint32_t(clock_.Frame());
    switch (w->kind) {
    case WaitKind::None:
    case WaitKind::Frame:
        if (!ticking_) {
            w->place = kFresh;
            fresh_.Push(w);
        } else {
            w->place = kListed;
            (started ? startedInTick_ : nextFrame_).Push(w);
        }
        return;
    case WaitKind::Seconds:
        w->place = kTimed;
        w->seconds += clock_.Time();
        timed_.push_back(w);
        std::push_heap(timed_.begin(), timed_.end(), later_);
        return;
    case WaitKind::RealSeconds:
        w->seconds += clock_.RealTime();
        [[fallthrough]];
    case WaitKind::Operation:
        w->place = kOther;
        other_.push_back(w);
        return;
    }
}

// After a routine ran: ended or stopped, it goes; otherwise its new wait is armed.
void Scheduler::Settle(Wait* w) {
    if (w->cancelled || HandleOf(w).done())
        Destroy(w);
    else
        Arm(w, false);
}

// A routine stopped while it waited on a list, which is where it is dropped.
void Scheduler::DropStopped(Wait* w) {
    w->cancelled = false; // counted out when it was stopped
    ++running_;
    Destroy(w);
}

// Returns true when the routine waits for the next frame again; the caller lists it.
bool Scheduler::Resume(Wait* w) {
    Routine::Handle h = HandleOf(w);
    w->place = kRunning;
    w->kind = WaitKind::Frame;
    h.resume();
    if (FrameAgain(w)) {
        w->place = kListed;
        return true;
    }
    Settle(w);
    return false;
}

void Scheduler::Stop(RoutineId id) {
    if (Wait* w = Find(id)) StopTask(w);
}

void Scheduler::StopOwnedBy(const void* ownerKey) {
    for (size_t i = 0; i < slots_.size(); ++i)
        if (slots_[i].wait && slots_[i].owner.key == ownerKey) StopTask(slots_[i].wait);
}

bool Scheduler::IsRunning(RoutineId id) const {
    const Wait* w = Find(id);
    return w && !w->cancelled;
}

size_t Scheduler::RunningCount() const {
    return running_;
}

void Scheduler::DropDeadOwners() {
    seenDeaths_ = handles_.Deaths();
    for (size_t i = 0; i < slots_.size(); ++i) {
        Wait* w = slots_[i].wait;
        if (w && w->place != kRunning && !Alive(slots_[i].owner)) StopTask(w);
    }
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

// Moves the timed and other waits that are over into due_, in start order.
void Scheduler::CollectDue(uint64_t frame) {
    due_.clear();
    const auto thisFrame = uint32_t(frame);
    const double now = clock_.Time() + kTimeSlack;
    while (!timed_.empty() && timed_.front()->seconds <= now) {
        std::pop_heap(timed_.begin(), timed_.end(), later_);
        Wait* w = timed_.back();
        timed_.pop_back();
        if (ArmedFrameOf(w) == thisFrame)
            held_.push_back(w);
        else {
            w->place = kDue;
            due_.push_back(w);
        }
    }
    for (Wait* w : held_) {
        timed_.push_back(w);
        std::push_heap(timed_.begin(), timed_.end(), later_);
    }
    held_.clear();
    if (!other_.empty()) {
        const double real = clock_.RealTime() + kTimeSlack;
        std::erase_if(other_, [&](Wait* w) {
            if (ArmedFrameOf(w) == thisFrame) return false;
            const bool over = w->kind == WaitKind::RealSeconds
                                  ? real >= w->seconds
                                  : !w->operation || w->operation->done;
            if (over) {
                w->place = kDue;
                due_.push_back(w);
            }
            return over;
        });
    }
    if (due_.size() > 1)
        std::sort(due_.begin(), due_.end(),
                  [this](Wait* a, Wait* b) { return SeqOf(a) < SeqOf(b); });
}

void Scheduler::Tick() {
    const uint64_t frame = clock_.Frame();
    ticking_ = true;
    if (handles_.Deaths() != seenDeaths_) DropDeadOwners();

    // Routines started outside a Tick join once their starting frame is over.
    List ready;
    while (!fresh_.Empty() && ArmedFrameOf(fresh_.head) != uint32_t(frame)) {
        Wait* w = fresh_.Pop();
        w->place = kListed;
        ready.Push(w);
    }
    // A second Tick in one frame resumes no frame waiter: they were all armed in it.
    List waiting = ready;
    if (frame != lastTickFrame_) waiting = Merge(std::exchange(frameWaiters_, {}), ready);
    lastTickFrame_ = frame;
    if (!timed_.empty() || !other_.empty()) CollectDue(frame);

    // Frame waiters merged with the due ones by start order while any are due; then the
    // common case, the rest of the frame waiters: the next frame's list, in start order.
    // The due list keeps its length through the loop (a start may move its storage). A
    // routine whose owner died with its object is dropped without resuming.
    List again;
    Wait** link = &again.head;
    uint64_t seen = seenDeaths_;
    const uint64_t& deaths = handles_.Deaths();
    const size_t dueCount = due_.size();
    for (size_t d = 0; d < dueCount;) {
        Wait* w =
            !waiting.Empty() && SeqOf(waiting.head) < SeqOf(due_[d]) ? waiting.Pop() : due_[d++];
        if (deaths != seen) [[unlikely]] {
            DropDeadOwners();
            seen = seenDeaths_;
        }
        if (w->cancelled) [[unlikely]]
            DropStopped(w);
        else if (Resume(w)) {
            *link = w;
            link = &w->next;
        }
    }
    // The rest stay chained as they are: a routine that waits a frame again keeps its link
    // (its wait wrote only the kind), one that leaves is unlinked. No store for the common
    // case; `link` ends at the last kept one's link, the wait's first member.
    *link = waiting.head;
    for (Wait* w = waiting.head; w;) {
        // Read before it runs: a timed wait writes over the link. Fetch the next routine
        // while this one runs.
        Wait* next = w->next;
        __builtin_prefetch(next); // never faults, null or not
        if (deaths != seen) [[unlikely]] {
            DropDeadOwners();
            seen = seenDeaths_;
        }
        if (!FrameAgain(w)) [[unlikely]] { // stopped while listed
            DropStopped(w);
            *link = next;
        } else {
            // It stays listed while it runs: a stop meanwhile only marks it, as for
            // one on a list. Its kind is still Frame, which another wait overwrites and
            // a stop or an end sets to None.
            HandleOf(w).resume();
            if (!FrameAgain(w)) [[unlikely]] {
                Settle(w);
                *link = next;
            } else {
                link = &w->next;
            }
        }
        w = next;
    }
    *link = nullptr;
    again.tail = link == &again.head ? nullptr : reinterpret_cast<Wait*>(link);
    nextFrame_ = Merge(std::exchange(nextFrame_, {}), again);
    due_.clear();
    frameWaiters_ = Merge(std::exchange(frameWaiters_, {}), std::exchange(nextFrame_, {}));
    frameWaiters_.Append(startedInTick_);
    ticking_ = false;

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
