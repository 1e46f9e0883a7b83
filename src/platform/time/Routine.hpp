#pragma once

#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>

namespace sneak {

using RoutineId = uint64_t;

// Progress of an asynchronous operation (a scene load); shared between the loader and
// whoever waits for it.
struct AsyncOperation {
    float progress = 0; // 0..1
    bool done = false;
    bool failed = false;
};

enum class WaitKind : uint8_t { None, Frame, Seconds, RealSeconds, Operation };

// What a suspended routine waits for, and the scheduler's bookkeeping for it. It lives
// in the routine's promise and is kept to 16 bytes so that a routine's whole frame fits
// one cache line: resuming then touches one line of memory. The operation is only
// borrowed (the awaiter holding it lives in the routine's frame until the routine
// resumes), so a wait costs no reference count. A routine is on at most one queue, and
// on none while it runs, so the list link shares its storage with the wait's length.
struct Wait {
    union {
        double seconds; // the wait's length, then the time it ends
        const AsyncOperation* operation;
        Wait* next; // one-frame waiters' list
    };
    uint32_t slot = 0;
    WaitKind kind = WaitKind::None;
    // Scheduler state: where the routine is queued (or that it runs), whether it was stopped.
    uint8_t place = 0;
    bool cancelled = false;
    Wait() : seconds(0) {}
};
static_assert(sizeof(Wait) == 16);

// Memory for routine frames, kept by size once a routine ends: a routine started again
// and again (a door closing after every opening) takes back a frame it had before
// instead of asking the heap. Blocks stay with the thread that freed them.
// HeapTakes counts the heap requests (a chunk of blocks, or one frame too big to keep).
struct RoutineFrames {
    static void* Take(std::size_t size);
    static void Give(void* block, std::size_t size) noexcept;
    // Heap requests so far, on this thread (for the allocation tests).
    static std::size_t HeapTakes();
};

// A resumable routine: a coroutine owned by a component and run by the scheduler.
// `co_await Seconds(1.5f)`, `co_await NextFrame()`, `co_await Until(load)`.
class Routine {
public:
    struct promise_type {
        Wait wait;
        static void* operator new(std::size_t size) { return RoutineFrames::Take(size); }
        static void operator delete(void* block, std::size_t size) noexcept {
            RoutineFrames::Give(block, size);
        }
        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        // An ended routine waits for nothing, which the scheduler reads after a resume.
        void return_void() noexcept { wait.kind = WaitKind::None; }
        void unhandled_exception() noexcept;
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (handle_) handle_.destroy();
            handle_ = std::exchange(o.handle_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() {
        if (handle_) handle_.destroy();
    }

    Handle Release() { return std::exchange(handle_, {}); }
    explicit operator bool() const { return bool(handle_); }

private:
    Handle handle_;
};

// Awaiters are kept small: each is stored in the routine's frame across its wait.
// The scheduler resumes a routine with its kind set to Frame, so a frame wait writes
// nothing: a routine that waits frame after frame leaves its wait as it was.
struct FrameAwaiter {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle) noexcept {}
    void await_resume() const noexcept {}
};

struct WaitAwaiter {
    float seconds;
    WaitKind kind;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) noexcept {
        Wait& w = h.promise().wait;
        w.kind = kind;
        w.seconds = seconds;
    }
    void await_resume() const noexcept {}
};

// Keeps the operation alive for as long as the routine waits on it.
struct OperationAwaiter {
    std::shared_ptr<const AsyncOperation> operation;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) noexcept {
        Wait& w = h.promise().wait;
        w.kind = WaitKind::Operation;
        w.operation = operation.get();
    }
    void await_resume() const noexcept {}
};

// Seconds of scaled game time: frozen while the time scale is 0.
inline WaitAwaiter Seconds(float s) {
    return {s, WaitKind::Seconds};
}
// Seconds of unscaled time.
inline WaitAwaiter RealSeconds(float s) {
    return {s, WaitKind::RealSeconds};
}
inline FrameAwaiter NextFrame() {
    return {};
}
inline OperationAwaiter Until(std::shared_ptr<const AsyncOperation> op) {
    return {std::move(op)};
}

} // namespace sneak
