/*
 * Runs queued jobs on one thread and hands their events back to the thread that calls Pump. Pump
 * raises now_, wakes the worker and sleeps until no due job is left and none is running, then runs
 * the events with mutex_ released. Time moves in Pump alone, so Post need not wake the worker.
 */
#include "platform/ads/AdsWorker.hpp"

#include <algorithm>

namespace sneak::ads {

AdsWorker::AdsWorker() : thread_([this] { Run(); }) {}

AdsWorker::~AdsWorker() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void AdsWorker::Post(double due, Job job) {
    std::lock_guard lock(mutex_);
    jobs_.push_back({due, posted_++, std::move(job)});
    ++pending_;
}

void AdsWorker::Raise(Event event) {
    // Called by a job on the worker, which already holds no lock (see Run).
    std::lock_guard lock(mutex_);
    outbox_.push_back(std::move(event));
}

void AdsWorker::Run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stop_ || AnyDue(); });
        if (stop_) return;
        // The earliest due job first; posting order breaks ties.
        auto next =
            std::min_element(jobs_.begin(), jobs_.end(), [](const Queued& a, const Queued& b) {
                return a.due != b.due ? a.due < b.due : a.order < b.order;
            });
        if (next->due > now_) continue;
        // Moved out and erased before the lock drops: a Post made meanwhile may reallocate jobs_,
        // and Raise takes mutex_ itself. running_ keeps Pump waiting until the job has returned.
        Job job = std::move(next->job);
        jobs_.erase(next);
        ++running_;
        lock.unlock();
        job(*this);
        lock.lock();
        --running_;
        caught_.notify_all();
    }
}

bool AdsWorker::AnyDue() const {
    return std::any_of(jobs_.begin(), jobs_.end(),
                       [this](const Queued& q) { return q.due <= now_; });
}

int AdsWorker::Pump(double now) {
    constexpr int kMaxRounds = 16;
    int delivered = 0;
    for (int round = 0; round < kMaxRounds; ++round) {
        std::deque<Event> events;
        {
            std::unique_lock lock(mutex_);
            // max keeps the clock from running back when a caller passes an earlier time.
            now_ = std::max(now_, now);
            if (AnyDue() || running_) {
                wake_.notify_all();
                caught_.wait(lock, [this] { return stop_ || (!AnyDue() && running_ == 0); });
            }
            pending_ = jobs_.size();
            events.swap(outbox_);
        }
        if (events.empty()) break;
        for (Event& e : events) {
            e();
            ++delivered;
        }
    }
    return delivered;
}

} // namespace sneak::ads
