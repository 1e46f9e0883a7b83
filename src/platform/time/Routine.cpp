#include "platform/time/Routine.hpp"

#include <algorithm>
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
// A class takes its blocks from the heap in chunks, so a level whose busiest moment
// holds a few more routines than its warm-up did still asks the heap nothing.
constexpr std::size_t kGrain = 64;
constexpr std::size_t kClasses = 64;
constexpr std::size_t kChunkBytes = 16 * 1024;
constexpr std::size_t kMinChunkBlocks = 8;

struct FreeBlock {
    FreeBlock* next;
};

// A chunk's header; its blocks follow, each on a cache line of its own, so that the
// scheduler's fields in a routine's promise and the resume point share one line.
struct alignas(kGrain) Chunk {
    Chunk* next;
};

// Nothing is given back when the thread ends: a frame may still be freed after its
// lists would have gone (a static engine's routines at exit). The chunks stay reachable
// from here; what they hold is bounded by the most routines alive at once.
struct FreeLists {
    std::array<FreeBlock*, kClasses> heads{};
    Chunk* chunks = nullptr;
    std::size_t heapTakes = 0;
};

thread_local FreeLists t_frames;

std::size_t ClassOf(std::size_t size) {
    return (size + kGrain - 1) / kGrain - 1;
}

// Carves a fresh chunk into free blocks of class `c`.
void Refill(std::size_t c) {
    const std::size_t block = (c + 1) * kGrain;
    const std::size_t count = std::max(kMinChunkBlocks, kChunkBytes / block);
    auto* chunk = static_cast<Chunk*>(
        ::operator new (sizeof(Chunk) + count * block, std::align_val_t{alignof(Chunk)}));
    ++t_frames.heapTakes;
    chunk->next = t_frames.chunks;
    t_frames.chunks = chunk;
    char* first = reinterpret_cast<char*>(chunk + 1);
    for (std::size_t i = count; i-- > 0;) {
        auto* b = reinterpret_cast<FreeBlock*>(first + i * block);
        b->next = t_frames.heads[c];
        t_frames.heads[c] = b;
        SNEAK_POISON(first + i * block + sizeof(FreeBlock), block - sizeof(FreeBlock));
    }
}

} // namespace

void* RoutineFrames::Take(std::size_t size) {
    const std::size_t c = ClassOf(size);
    if (c >= kClasses) {
        ++t_frames.heapTakes;
        return ::operator new(size);
    }
    if (!t_frames.heads[c]) Refill(c);
    FreeBlock* b = t_frames.heads[c];
    SNEAK_UNPOISON(b, (c + 1) * kGrain);
    t_frames.heads[c] = b->next;
    return b;
}

void RoutineFrames::Give(void* block, std::size_t size) noexcept {
    if (!block) return;
    const std::size_t c = ClassOf(size);
    if (c >= kClasses) {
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
