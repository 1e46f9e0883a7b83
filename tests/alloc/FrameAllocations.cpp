// Heap allocations in the frames of a running level. This binary replaces the global
// operator new to count them, which is why it is not part of sneak_tests.

#include "game/GameTypes.hpp"
#include "game/core/Keys.hpp"
#include "game/core/SceneNames.hpp"
#include "game/gameplay/GameManager.hpp"
#include "platform/time/Routine.hpp"
#include "support/TestEngine.hpp"

#include <gtest/gtest.h>

#include <execinfo.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>

namespace {

// Counted on the thread that runs the frames, while `t_counting` is on.
thread_local bool t_counting = false;
thread_local bool t_inReport = false;
thread_local std::size_t t_allocations = 0;
constexpr std::size_t kTracesShown = 5;

// The first few allocations show where they come from, so a failure names its culprit.
void Count(std::size_t size) {
    if (!t_counting || t_inReport) return;
    ++t_allocations;
    if (t_allocations > kTracesShown) return;
    t_inReport = true;
    std::fprintf(stderr, "allocation %zu of %zu bytes in a frame:\n", t_allocations, size);
    void* frames[32];
    const int n = backtrace(frames, 32);
    backtrace_symbols_fd(frames, n, STDERR_FILENO);
    t_inReport = false;
}

void* Allocate(std::size_t size) {
    Count(size);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}

void* AllocateAligned(std::size_t size, std::align_val_t align) {
    Count(size);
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
    t_allocations = 0;
    t_counting = true;
    engine.Frames(frames);
    t_counting = false;
    return t_allocations;
}

// A level with the owner on his round: patrol points with a pause (a wait to move on
// again at every lap), and a door he keeps opening with his sight rays (a close three
// seconds after each opening), his music looping; and the real house at its first level.
class FrameAllocations : public ::testing::TestWithParam<const char*> {};

TEST_P(FrameAllocations, AnOwnersRoundAllocatesNothingOnceWarm) {
    void* warm[1];
    backtrace(warm, 1); // loads what the traces need before anything is counted
    game::RegisterAllTypes();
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

// The counter itself: an allocation in a counted stretch is seen.
TEST(AllocationCounter, SeesAnAllocation) {
    t_allocations = 0;
    t_counting = true;
    auto* p = new int(3);
    t_counting = false;
    delete p;
    EXPECT_EQ(t_allocations, 1u);
}

} // namespace
} // namespace sneak::test
