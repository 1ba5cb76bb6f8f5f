/*
 * Exercises recursion that moves onto new stack segments, and the segment threads beneath it. Two
 * small recursive functions go through `grow_stack` at each level, while other tests call
 * `run_on_big_stack` directly and get results back through its context pointer. The run counters
 * cover the whole process, so tests compare readings taken before and after the work.
 */
#include "glyve-utils/src/stack.hpp"

#include <gtest/gtest.h>

#include <pthread.h>

#include <cstdint>
#include <functional>
#include <tuple>

#include <unistd.h>

#include "glyve-utils/src/fault.hpp"
#include "glyve-utils/src/test_threads.hpp"

namespace glyve {
namespace {

uint64_t depth_sum(uint64_t n) {
    // The base case returns before `grow_stack`, so `depth_sum(n)` makes exactly n guarded calls;
    // the threshold test counts on that.
    if (n == 0) return 0;
    return grow_stack([&] { return n + depth_sum(n - 1); });
}

void fault_at_depth(uint64_t n) {
    if (n == 0) glyve_fault("deep fault");
    grow_stack([&] { fault_at_depth(n - 1); });
}

// The lowest usable address of this thread's stack and its size.
std::pair<std::uintptr_t, std::size_t> own_stack() {
    pthread_attr_t attr;
    pthread_getattr_np(pthread_self(), &attr);
    void* addr = nullptr;
    std::size_t size = 0;
    pthread_attr_getstack(&attr, &addr, &size);
    pthread_attr_destroy(&attr);
    return {reinterpret_cast<std::uintptr_t>(addr), size};
}

// `stack_remaining()` gives 0 when the bounds cannot be read, so this also shows that they were.
TEST(GrowStack, KnowsTheStackOfThisThread) { EXPECT_GT(stack_remaining(), stack_red_zone()); }

TEST(GrowStack, RecursesFarDeeperThanOneStack) {
    on_8mib_thread([] {
        const std::size_t before = stack_segments_opened_for_testing();
        // 8 MiB over a million levels leaves about 8 bytes a level, so the recursion cannot fit on
        // the starting thread.
        const uint64_t n = 1'000'000;
        EXPECT_EQ(depth_sum(n), n * (n + 1) / 2);
        EXPECT_GT(stack_segments_opened_for_testing(), before);
    });
}

TEST(GrowStack, FaultsCrossBackToTheCaller) {
    on_8mib_thread([] {
        try {
            fault_at_depth(300'000);
            ADD_FAILURE() << "no fault";
        } catch (const EngineFault& fault) {
            EXPECT_EQ(fault.text(), "deep fault");
        }
    });
}

TEST(BigStack, SegmentHasTheAskedSizeInWholePages) {
    struct Seen {
        std::uintptr_t low = 0;
        std::size_t size = 0;
        std::size_t remaining = 0;
    } seen;
    // One byte over 75 pages of 4096 bytes, so with that page size the stack must round up to 76
    // pages, 311296 bytes.
    const std::size_t asked = 300 * 1024 + 1;
    run_on_big_stack(asked, 2, [](void* c) {
        auto* s = static_cast<Seen*>(c);
        std::tie(s->low, s->size) = own_stack();
        s->remaining = stack_remaining();
    }, &seen);
    const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    EXPECT_EQ(seen.size % page, 0u);
    EXPECT_GE(seen.size, asked);
    // Also fails if the guard pages were counted as part of the stack.
    EXPECT_LT(seen.size, asked + page);
    EXPECT_GT(seen.remaining, 0u);
    EXPECT_LE(seen.remaining, seen.size);
}

TEST(BigStackDeathTest, GuardPageBelowTheStackFaults) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(run_on_big_stack(64 * 1024, 1, [](void*) {
        // Read inside the callback, so it is the segment's own lowest address; the byte below it
        // belongs to the guard page.
        const std::uintptr_t low = own_stack().first;
        *reinterpret_cast<volatile char*>(low - 1) = 1;
    }, nullptr), "");
}

TEST(BigStack, IdleThreadsAreParkedAndReused) {
    auto nothing = [](void*) {};
    // Leaves a parked thread of this size, which the hundred runs below must reuse one after
    // another.
    run_on_big_stack(kStackSegmentSize, kStackGuardPages, nothing, nullptr);
    const StackSegmentStats before = stack_segment_stats_for_testing();
    EXPECT_GE(before.idle, 1u);
    for (int i = 0; i < 100; ++i) run_on_big_stack(kStackSegmentSize, kStackGuardPages, nothing, nullptr);
    const StackSegmentStats after = stack_segment_stats_for_testing();
    EXPECT_EQ(after.runs - before.runs, 100u);
    EXPECT_EQ(after.threads_started, before.threads_started);

    // Nested hand-offs need a thread each; afterwards at most four stay.
    struct Nest {
        static void down(void* c) {
            int& n = *static_cast<int*>(c);
            // The caller stays blocked during the nested run, so its thread cannot serve it.
            // Starting from 10, `down` runs 11 times, each on its own thread.
            if (n-- > 0) run_on_big_stack(kStackSegmentSize, kStackGuardPages, down, c);
        }
    };
    int depth = 10;
    run_on_big_stack(kStackSegmentSize, kStackGuardPages, Nest::down, &depth);
    EXPECT_EQ(stack_segment_stats_for_testing().idle, kIdleStackSegments);
}

TEST(BigStack, ThresholdHookMovesEveryStepToASegment) {
    const StackSegmentStats before = stack_segment_stats_for_testing();
    set_stack_red_zone_for_testing(std::size_t{1} << 40);
    const uint64_t sum = depth_sum(50);
    // The threshold is process-wide, so it is restored before the checks and later tests.
    set_stack_red_zone_for_testing(0);
    EXPECT_EQ(sum, 50u * 51u / 2u);
    EXPECT_EQ(stack_red_zone(), kStackRedZone);
    EXPECT_EQ(stack_segment_stats_for_testing().runs - before.runs, 50u);
}

} // namespace
} // namespace glyve
