#include "platform/physics/BulletMemory.hpp"

#include <LinearMath/btAlignedAllocator.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <mutex>

#include <sys/mman.h>

namespace sneak {

#if !defined(__SANITIZE_ADDRESS__)
namespace {

// Each block starts with a header naming its class, so a free needs no size. Blocks of
// up to kLargest bytes come from chunks and go back to their class's free list; bigger
// ones (arrays grown once to their working size) go to the C heap.
constexpr std::size_t kHeader = 16;
constexpr std::size_t kGrain = 16;
constexpr std::size_t kLargest = 1024;
constexpr std::size_t kClasses = kLargest / kGrain;
constexpr std::size_t kChunkBytes = 64 * 1024;
// Chunks are cut from regions of one huge page where the system grants them: a step walks
// every body, and thousands of bodies on 4 KiB pages cost a TLB miss each walk.
constexpr std::size_t kRegionBytes = 2 * 1024 * 1024;
constexpr uint32_t kMagic = 0x5e1ee9u;
constexpr uint32_t kLarge = UINT32_MAX;

struct Header {
    uint32_t magic;
    uint32_t sizeClass;
};
static_assert(sizeof(Header) <= kHeader);

struct FreeBlock {
    FreeBlock* next;
};

// The chunks are never given back: the pools hold what the busiest world needed.
struct Pools {
    std::mutex mutex;
    std::array<FreeBlock*, kClasses> heads{};
    char* region = nullptr; // what is left of the newest region
    std::size_t regionLeft = 0;
};

// A chunk for a size class, the pools' mutex held.
char* NewChunk(Pools& pools) {
    if (pools.regionLeft < kChunkBytes) {
        void* region = std::aligned_alloc(kRegionBytes, kRegionBytes);
        if (!region) return nullptr;
#if defined(MADV_HUGEPAGE)
        madvise(region, kRegionBytes, MADV_HUGEPAGE); // a hint: 4 KiB pages work as well
#endif
        pools.region = static_cast<char*>(region);
        pools.regionLeft = kRegionBytes;
    }
    char* chunk = pools.region;
    pools.region += kChunkBytes;
    pools.regionLeft -= kChunkBytes;
    return chunk;
}

Pools& ThePools() {
    static Pools* pools = new Pools; // outlives every static that frees into it
    return *pools;
}

[[maybe_unused]] void* Take(std::size_t size) {
    const std::size_t total = size + kHeader;
    char* block;
    uint32_t c = kLarge;
    if (total <= kLargest) {
        c = uint32_t((total + kGrain - 1) / kGrain - 1);
        const std::size_t bytes = (c + 1) * kGrain;
        Pools& pools = ThePools();
        std::lock_guard lock(pools.mutex);
        if (!pools.heads[c]) {
            const std::size_t count = kChunkBytes / bytes;
            char* chunk = NewChunk(pools);
            if (!chunk) return nullptr;
            for (std::size_t i = count; i-- > 0;) {
                auto* b = reinterpret_cast<FreeBlock*>(chunk + i * bytes);
                b->next = pools.heads[c];
                pools.heads[c] = b;
            }
        }
        FreeBlock* b = pools.heads[c];
        pools.heads[c] = b->next;
        block = reinterpret_cast<char*>(b);
    } else {
        block = static_cast<char*>(std::malloc(total));
        if (!block) return nullptr;
    }
    *reinterpret_cast<Header*>(block) = {kMagic, c};
    return block + kHeader;
}

[[maybe_unused]] void Give(void* p) {
    if (!p) return;
    char* block = static_cast<char*>(p) - kHeader;
    const Header h = *reinterpret_cast<Header*>(block);
    if (h.magic != kMagic) std::abort(); // not ours: memory would be corrupted
    if (h.sizeClass == kLarge) {
        std::free(block);
        return;
    }
    Pools& pools = ThePools();
    std::lock_guard lock(pools.mutex);
    auto* b = reinterpret_cast<FreeBlock*>(block);
    b->next = pools.heads[h.sizeClass];
    pools.heads[h.sizeClass] = b;
}

} // namespace
#endif

void InstallBulletMemory() {
    // Under the address sanitizer Bullet keeps the heap, where its checks can see.
#if !defined(__SANITIZE_ADDRESS__)
    static const bool installed = [] {
        btAlignedAllocSetCustom(Take, Give);
        return true;
    }();
    (void)installed;
#endif
}

namespace {
// At start-up too, before anything could make a Bullet object with the C heap's memory.
const bool g_installedAtStart = (InstallBulletMemory(), true);
} // namespace

} // namespace sneak
