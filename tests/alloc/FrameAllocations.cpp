// Heap allocations in the frames of a running level. This binary puts its own C
// allocator (malloc, calloc, realloc, the aligned forms and free) in front of the C
// library's, so that what Bullet, Detour and SQLite ask for is counted beside our own
// operator new, on every thread; which is why it is not part of sneak_tests. Under the
// address sanitizer the sanitizer owns the C allocator, and only operator new is counted.

#include "game/GameTypes.hpp"
#include "game/core/Keys.hpp"
#include "game/core/SceneNames.hpp"
#include "game/gameplay/GameManager.hpp"
#include "platform/time/Routine.hpp"
#include "support/HouseChase.hpp"
#include "support/TestEngine.hpp"

#include <gtest/gtest.h>

#include <LinearMath/btAlignedAllocator.h>
#include <execinfo.h>
#include <sqlite3.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <thread>

#if defined(__SANITIZE_ADDRESS__)
#define SNEAK_COUNTS_C_ALLOCATOR 0
#else
#define SNEAK_COUNTS_C_ALLOCATOR 1
#endif

namespace {

// Counted on every thread while `g_counting` is on.
std::atomic<bool> g_counting{false};
std::atomic<std::size_t> g_allocations{0};
thread_local bool t_inReport = false;
constexpr std::size_t kTracesShown = 5;

// The first few allocations show where they come from, so a failure names its culprit.
void Count(std::size_t size) {
    if (!g_counting.load(std::memory_order_relaxed) || t_inReport) return;
    const std::size_t n = g_allocations.fetch_add(1) + 1;
    if (n > kTracesShown) return;
    t_inReport = true;
    std::fprintf(stderr, "allocation %zu of %zu bytes in a frame:\n", n, size);
    void* frames[32];
    const int depth = backtrace(frames, 32);
    backtrace_symbols_fd(frames, depth, STDERR_FILENO);
    t_inReport = false;
}

} // namespace

#if SNEAK_COUNTS_C_ALLOCATOR
// The C library's own entry points, which ours forward to.
extern "C" {
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void* __libc_memalign(std::size_t, std::size_t);
void __libc_free(void*);

void* malloc(std::size_t size) {
    Count(size);
    return __libc_malloc(size);
}
void* calloc(std::size_t n, std::size_t size) {
    Count(n * size);
    return __libc_calloc(n, size);
}
void* realloc(void* p, std::size_t size) {
    Count(size);
    return __libc_realloc(p, size);
}
void free(void* p) {
    __libc_free(p);
}
void* memalign(std::size_t align, std::size_t size) {
    Count(size);
    return __libc_memalign(align, size);
}
void* aligned_alloc(std::size_t align, std::size_t size) {
    Count(size);
    return __libc_memalign(align, size);
}
int posix_memalign(void** out, std::size_t align, std::size_t size) {
    if (align < sizeof(void*) || (align & (align - 1))) return EINVAL;
    Count(size);
    void* p = __libc_memalign(align, size);
    if (!p) return ENOMEM;
    *out = p;
    return 0;
}
}
#endif

namespace {

// operator new counts once, in malloc, when the C allocator is ours.
void* Allocate(std::size_t size) {
    if (!SNEAK_COUNTS_C_ALLOCATOR) Count(size);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}

void* AllocateAligned(std::size_t size, std::align_val_t align) {
    if (!SNEAK_COUNTS_C_ALLOCATOR) Count(size);
    const std::size_t a = std::size_t(align);
    if (void* p = std::aligned_alloc(a, (size + a - 1) / a * a)) return p;
    throw std::bad_alloc();
}

} // namespace

void* operator new(std::size_t size) {
    return Allocate(size);
}
void* operator new[](std::size_t size) {
    return Allocate(size);
}
void* operator new(std::size_t size, std::align_val_t align) {
    return AllocateAligned(size, align);
}
void* operator new[](std::size_t size, std::align_val_t align) {
    return AllocateAligned(size, align);
}
// The nothrow forms too, or a sanitizer's own would pair with the free below.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return Allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return Allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new(std::size_t size, std::align_val_t align, const std::nothrow_t&) noexcept {
    try {
        return AllocateAligned(size, align);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, std::align_val_t align, const std::nothrow_t&) noexcept {
    try {
        return AllocateAligned(size, align);
    } catch (...) {
        return nullptr;
    }
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}

namespace sneak::test {
namespace {

constexpr int kFramesPerSecond = 60;

// Counts what `frames` frames allocate.
std::size_t AllocationsOver(TestEngine& engine, int frames) {
    g_allocations = 0;
    g_counting = true;
    engine.Frames(frames);
    g_counting = false;
    return g_allocations;
}

// A level with the owner on his round: patrol points with a pause (a wait to move on
// again at every lap), and a door he keeps opening with his sight rays (a close three
// seconds after each opening), his music looping; and the real house at its first level.
class FrameAllocations : public ::testing::TestWithParam<const char*> {};

TEST_P(FrameAllocations, AnOwnersRoundAllocatesNothingOnceWarm) {
    void* warm[1];
    backtrace(warm, 1); // loads what the traces need before anything is counted
    game::RegisterAll();
    TestEngine engine;
    const std::string scene = GetParam();
    if (scene == game::Scenes::GamePlay) {
        // The real house at its first level.
        DataErrors errors;
        engine->GetStore().SetInt(game::Keys::SelectedLevelNumber, 0);
        ASSERT_TRUE(engine->Scenes().LoadNow(scene, errors)) << errors[0].Message();
    } else {
        engine.LoadFixture(scene);
    }
    engine.Frames(1);
    game::GameManager* gm = game::GameManager::instance.Get();
    ASSERT_NE(gm, nullptr);
    gm->ObjectiveOKButton();
    // Rounds of his patrol fill every list to its working size.
    engine.Frames(30 * kFramesPerSecond);
    const std::size_t heapFrames = RoutineFrames::HeapTakes();
    const std::size_t routinesBefore = engine->GetScheduler().RunningCount();
    EXPECT_EQ(AllocationsOver(engine, 60 * kFramesPerSecond), 0u);
    EXPECT_EQ(RoutineFrames::HeapTakes(), heapFrames) << "routine frames came from the heap";
    EXPECT_EQ(engine->GetScheduler().RunningCount(), routinesBefore);
    EXPECT_GT(routinesBefore, 0u) << "nothing was running: the level never started";
}

INSTANTIATE_TEST_SUITE_P(Fixtures, FrameAllocations,
                         ::testing::Values("owner_patrol", "owner_doors", "GamePlay"));

// The real house at its first level played as a player gets caught: put in front of the
// owner every twenty seconds, chased, caught, sent back by a rewarded retry. A warm-up
// minute holds catches and retries too, so the counted minute meets nothing new.
TEST(FrameAllocations, TheHouseThroughCatchesAndRetriesAllocatesNothing) {
    void* warm[1];
    backtrace(warm, 1);
    game::RegisterAll();
    TestEngine engine;
    DataErrors errors;
    ASSERT_TRUE(LoadHouseLevel0(*engine, errors)) << errors[0].Message();
    engine.Frames(1);
    game::GameManager* gm = game::GameManager::instance.Get();
    ASSERT_NE(gm, nullptr);
    gm->ObjectiveOKButton();
    HouseChase chase;
    int frame = 0;
    auto play = [&](int frames) {
        for (int i = 0; i < frames; ++i, ++frame) {
            chase.Drive(*engine, frame);
            engine.Frames(1);
        }
    };
    play(60 * kFramesPerSecond);
    ASSERT_GT(chase.Retries(), 0) << "no catch and retry in the warm-up";
    const int catchesBefore = chase.Catches(), retriesBefore = chase.Retries();
    g_allocations = 0;
    g_counting = true;
    play(60 * kFramesPerSecond);
    g_counting = false;
    EXPECT_EQ(g_allocations.load(), 0u);
    EXPECT_GT(chase.Catches(), catchesBefore) << "the owner caught nobody in the counted minute";
    EXPECT_GT(chase.Retries(), retriesBefore) << "no retry in the counted minute";
}

// The counter itself: what our code, the libraries and other threads allocate in a
// counted stretch is seen.
template <class F>
std::size_t Counted(F&& work) {
    g_allocations = 0;
    g_counting = true;
    work();
    g_counting = false;
    return g_allocations;
}

TEST(AllocationCounter, SeesOurAllocations) {
    EXPECT_EQ(Counted([] { delete new int(3); }), 1u);
    // Another thread's allocations count too.
    const std::size_t n = Counted([] {
        std::thread([] {
            for (int i = 0; i < 100; ++i)
                delete new int(i);
        }).join();
    });
    EXPECT_GE(n, 100u);
}

TEST(AllocationCounter, SeesTheLibrariesAllocations) {
    if (!SNEAK_COUNTS_C_ALLOCATOR) GTEST_SKIP() << "the address sanitizer owns malloc here";
    struct Case {
        const char* what;
        void (*work)();
    };
    const Case cases[] = {
        // Bigger than the pools that give Bullet its small blocks.
        {"Bullet", [] { btAlignedFree(btAlignedAlloc(64 * 1024, 16)); }},
        {"SQLite", [] { sqlite3_free(sqlite3_malloc(96)); }},
        {"the C library", [] { std::free(strdup("house")); }},
        {"calloc and realloc", [] { std::free(std::realloc(std::calloc(4, 8), 64)); }},
    };
    for (const Case& c : cases) {
        // Work done once first, so a library's own first-use set-up is not counted.
        c.work();
        EXPECT_GE(Counted(c.work), 1u) << c.what;
    }
}

} // namespace
} // namespace sneak::test
