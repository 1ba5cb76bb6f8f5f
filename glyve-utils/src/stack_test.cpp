#include "glyve-utils/src/stack.hpp"

#include <gtest/gtest.h>

#include <pthread.h>

#include <functional>

#include "glyve-utils/src/fault.hpp"
#include "glyve-utils/src/test_threads.hpp"

namespace glyve {
namespace {

uint64_t depth_sum(uint64_t n) {
    if (n == 0) return 0;
    return grow_stack([&] { return n + depth_sum(n - 1); });
}

void fault_at_depth(uint64_t n) {
    if (n == 0) glyve_fault("deep fault");
    grow_stack([&] { fault_at_depth(n - 1); });
}

TEST(GrowStack, KnowsTheStackOfThisThread) { EXPECT_GT(stack_remaining(), kStackRedZone); }

TEST(GrowStack, RecursesFarDeeperThanOneStack) {
    on_8mib_thread([] {
        const std::size_t before = stack_segments_opened_for_testing();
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

} // namespace
} // namespace glyve
