#include "glyve-utils/src/parallel.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>

namespace glyve {
namespace {

TEST(ParallelTest, ResultsComeByIndexWhateverTheThreadCount) {
    for (std::size_t threads : {1u, 4u}) {
        set_layout_threads_for_testing(threads);
        auto out = run_in_order(100, [](std::size_t i) { return std::to_string(i * i); });
        ASSERT_EQ(out.size(), 100u);
        for (std::size_t i = 0; i < out.size(); ++i) EXPECT_EQ(out[i], std::to_string(i * i));
    }
    set_layout_threads_for_testing(0);
}

TEST(ParallelTest, TheLowestFailingIndexIsRethrownAfterEveryTaskRan) {
    set_layout_threads_for_testing(4);
    std::atomic<int> ran{0};
    try {
        run_in_order(50, [&](std::size_t i) {
            ++ran;
            if (i == 7 || i == 30) throw std::runtime_error("task " + std::to_string(i));
        });
        FAIL() << "no fault crossed";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "task 7");
    }
    EXPECT_EQ(ran.load(), 50);
    set_layout_threads_for_testing(0);
}

} // namespace
} // namespace glyve
