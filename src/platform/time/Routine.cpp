#include "platform/time/Routine.hpp"

#include <array>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define SNEAK_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define SNEAK_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define SNEAK_POISON(p, n) ((void)(p), (void)(n))
#define SNEAK_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace sneak {

namespace {

// Frames are kept in classes of 64 bytes up to 4 KiB; bigger ones go straight to the heap.
constexpr std::size_t kGrain = 64;
constexpr std::size_t kClasses = 64;

struct FreeBlock {
    FreeBlock* next;
};

struct FreeLists {
    std::array<FreeBlock*, kClasses> heads{};
    std::size_t heapTakes = 0;
    bool closed = false; // the thread is ending: frames freed later go to the heap
    ~FreeLists() {
        closed = true;
        for (FreeBlock* head : heads)
            while (head) {
                SNEAK_UNPOISON(head, sizeof(FreeBlock));
                FreeBlock* next = head->next;
                ::operator delete(head);
                head = next;
            }
    }
};

thread_local FreeLists t_frames;

std::size_t ClassOf(std::size_t size) {
    return (size + kGrain - 1) / kGrain - 1;
}

} // namespace

void* RoutineFrames::Take(std::size_t size) {
    const std::size_t c = ClassOf(size);
    if (c >= kClasses || t_frames.closed) {
        ++t_frames.heapTakes;
        return ::operator new(c >= kClasses ? size : (c + 1) * kGrain);
    }
    if (FreeBlock* b = t_frames.heads[c]) {
        SNEAK_UNPOISON(b, (c + 1) * kGrain);
        t_frames.heads[c] = b->next;
        return b;
    }
    ++t_frames.heapTakes;
    return ::operator new((c + 1) * kGrain);
}

void RoutineFrames::Give(void* block, std::size_t size) noexcept {
    if (!block) return;
    const std::size_t c = ClassOf(size);
    if (c >= kClasses || t_frames.closed) {
        ::operator delete(block);
        return;
    }
    auto* b = static_cast<FreeBlock*>(block);
    b->next = t_frames.heads[c];
    t_frames.heads[c] = b;
    // A frame used after its routine ended is caught under the address sanitizer.
    SNEAK_POISON(reinterpret_cast<char*>(b) + sizeof(FreeBlock),
                 (c + 1) * kGrain - sizeof(FreeBlock));
}

std::size_t RoutineFrames::HeapTakes() {
    return t_frames.heapTakes;
}

} // namespace sneak
