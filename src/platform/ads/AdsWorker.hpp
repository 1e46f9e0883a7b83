#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace sneak::ads {

// The simulated networks' own thread. Requests are queued as jobs that fall due at a
// time of the frame clock; the worker runs them and they raise events, which wait in
// an outbox until the frame thread delivers them in Pump. Nothing the game sees is
// touched off the frame thread: jobs only decide, events do.
class AdsWorker {
public:
    using Job = std::function<void(AdsWorker&)>;
    using Event = std::function<void()>;

    AdsWorker();
    ~AdsWorker();
    AdsWorker(const AdsWorker&) = delete;
    AdsWorker& operator=(const AdsWorker&) = delete;

    // Frame thread: queue a job due at `due` seconds of the frame clock.
    void Post(double due, Job job);
    // Worker thread (inside a job): raise an event for the frame thread.
    void Raise(Event event);

    // Frame thread: lets the worker run every job due by `now`, waits until it has,
    // then delivers the raised events in order. Events may post further jobs; those
    // due by `now` are run and delivered in the same call, up to a bounded number of
    // rounds so a chain of events can never hold the frame. Returns the events run.
    int Pump(double now);

    // Frame thread: jobs posted and not yet run.
    size_t Pending() const { return pending_; }

private:
    struct Queued {
        double due;
        uint64_t order;
        Job job;
    };
    void Run();
    bool AnyDue() const; // with mutex_ held

    std::mutex mutex_;
    std::condition_variable wake_;   // worker: a new deadline or stop
    std::condition_variable caught_; // frame thread: the worker caught up
    std::vector<Queued> jobs_;       // guarded by mutex_
    std::deque<Event> outbox_;       // guarded by mutex_
    double now_ = -1;                // guarded by mutex_: jobs due by this may run
    uint64_t posted_ = 0;            // guarded by mutex_
    int running_ = 0;                // guarded by mutex_: a job is being run
    bool stop_ = false;              // guarded by mutex_
    size_t pending_ = 0;             // frame thread only
    std::thread thread_;
};

} // namespace sneak::ads
