#include "glyve-utils/src/parallel.hpp"
#include "glyve-utils/src/testing/child_process.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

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

// Bound to one processor (as under `taskset -c 0`), a pool asked for four
// threads still runs four tasks at once, and nothing is printed about it.
// The child is a fresh process: the thread library reads the processors it
// may use once, when it starts.
TEST(ParallelTest, AskedThreadsRunTogetherOnFewerProcessors) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            cpu_set_t one;
            CPU_ZERO(&one);
            CPU_SET(sched_getcpu() < 0 ? 0 : sched_getcpu(), &one);
            if (sched_setaffinity(0, sizeof one, &one) != 0) _exit(3);
            if (parallel_usable_processors() != 1) _exit(4);
            set_layout_threads_for_testing(4);
            std::atomic<int> live{0};
            std::atomic<int> peak{0};
            run_in_order(4, [&](std::size_t) {
                int now = ++live;
                for (int seen = peak; now > seen && !peak.compare_exchange_weak(seen, now);) {
                }
                // Waits (a bounded time) for the others, so that tasks run
                // one after another would show as a peak below four.
                auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
                while (peak < 4 && std::chrono::steady_clock::now() < until)
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
            });
            _exit(peak == 4 ? 0 : 5);
        },
        ::testing::ExitedWithCode(0), ::testing::Not(::testing::HasSubstr("TBB Warning")));
}

TEST(ParallelTest, PoolTasksHaveAllEndedAtWaitAndTheFirstGivenFaultCrosses) {
    for (std::size_t threads : {1u, 4u}) {
        set_layout_threads_for_testing(threads);
        std::vector<int> out(40, 0);
        PoolTasks tasks;
        for (int i = 0; i < 40; ++i) {
            tasks.run([&out, i] {
                std::this_thread::sleep_for(std::chrono::microseconds(100 * (i % 3)));
                out[i] = i * i;
                if (i == 9 || i == 25) throw std::runtime_error("task " + std::to_string(i));
            });
        }
        try {
            tasks.wait();
            FAIL() << "no fault crossed on " << threads << " threads";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "task 9");
        }
        for (int i = 0; i < 40; ++i) EXPECT_EQ(out[i], i * i) << "task " << i << " on " << threads << " threads";
        // Spent faults do not cross again; later tasks run as before.
        tasks.run([&out] { out[0] = -1; });
        tasks.wait();
        EXPECT_EQ(out[0], -1);
    }
    set_layout_threads_for_testing(0);
}

TEST(ParallelTest, PoolTasksOnOneThreadRunAtWaitInTheirOrder) {
    set_layout_threads_for_testing(1);
    std::vector<int> order;
    PoolTasks tasks;
    for (int i = 0; i < 5; ++i) tasks.run([&order, i] { order.push_back(i); });
    EXPECT_TRUE(order.empty());
    tasks.wait();
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4}));
    set_layout_threads_for_testing(0);
}

TEST(ParallelTest, PoolTasksEndBeforeTheirOwnerIsGone) {
    set_layout_threads_for_testing(4);
    std::atomic<int> ended{0};
    {
        PoolTasks tasks;
        for (int i = 0; i < 8; ++i) {
            tasks.run([&ended] {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
                ++ended;
            });
        }
    }
    // Spawned tasks have all ended when the owner is gone; where they were
    // only deferred (sanitized builds run them at `wait`), they are dropped.
#ifdef VELMO_SANITIZED
    const int expected = 0;
#else
    const int expected = 8;
#endif
    EXPECT_EQ(ended.load(), expected);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(ended.load(), expected) << "a task ran after its owner was gone";
    set_layout_threads_for_testing(0);
}

// Calls from inside tasks and from several threads at once share the pool:
// each gets its own results, whichever threads took its tasks, and a nested
// call's owner is never left waiting for work nobody takes.
TEST(ParallelTest, CallsFromTasksAndFromOtherThreadsAllComplete) {
    set_layout_threads_for_testing(4);
    std::vector<long> sums(3, 0);
    std::vector<std::thread> callers;
    for (int c = 0; c < 3; ++c) {
        callers.emplace_back([&sums, c] {
            for (int round = 0; round < 20; ++round) {
                std::vector<long> outer = run_in_order(16, [c](std::size_t i) {
                    std::vector<long> inner = run_in_order(8, [c, i](std::size_t j) {
                        return static_cast<long>(c * 1000 + i * 10 + j);
                    });
                    long sum = 0;
                    for (long v : inner) sum += v;
                    return sum;
                });
                for (long v : outer) sums[c] += v;
            }
        });
    }
    for (std::thread& t : callers) t.join();
    for (int c = 0; c < 3; ++c) {
        // Per round: 16 × 8 × c·1000 + 8 × 10 × (0 + … + 15) + 16 × (0 + … + 7).
        const long round = 128L * c * 1000 + 80L * 120 + 16L * 28;
        EXPECT_EQ(sums[c], 20 * round) << "caller " << c;
    }
    set_layout_threads_for_testing(0);
}

// Benchmarks switch sizes round by round: a size asked for again gets the
// threads it had, not fresh ones.
TEST(ParallelTest, ASizeAskedForAgainKeepsItsThreads) {
    const auto threads_seen = [] {
        std::vector<std::thread::id> ids = run_in_order(64, [](std::size_t) {
            std::this_thread::sleep_for(std::chrono::microseconds(200));
            return std::this_thread::get_id();
        });
        std::sort(ids.begin(), ids.end());
        ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
        return ids;
    };
    set_layout_threads_for_testing(4);
    const std::vector<std::thread::id> first = threads_seen();
    set_layout_threads_for_testing(1);
    set_layout_threads_for_testing(4);
    const std::vector<std::thread::id> again = threads_seen();
    set_layout_threads_for_testing(0);
    EXPECT_GT(first.size(), 1u);
    for (const std::thread::id id : again)
        EXPECT_TRUE(std::binary_search(first.begin(), first.end(), id)) << "a thread the first pool did not have";
}

// A forked child has none of the pool's workers: calls and given tasks run
// on the child's one thread, and the child exits without waiting for them,
// whether the workers were busy or asleep when it was made.
class ForkedChild : public ::testing::TestWithParam<bool> {};

TEST_P(ForkedChild, RunsItsTasksItselfAndExits) {
    set_layout_threads_for_testing(4);
    (void)run_in_order(8, [](std::size_t i) { return i; });  // the workers are up
    // Past the workers' spinning: they wait on the pool's condition.
    if (GetParam()) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        std::vector<std::size_t> out = run_in_order(8, [](std::size_t i) { return i * 3; });
        int given = 0;
        {
            PoolTasks tasks;
            for (int i = 0; i < 4; ++i) tasks.run([&given] { ++given; });
            tasks.wait();
        }
        // The last hold of the pool goes at exit, with the parent's workers.
        set_layout_threads_for_testing(1);
        std::exit(out[7] == 21 && given == 4 ? 0 : 3);
    }
    const std::optional<int> status = testing::wait_for_child(child);
    ASSERT_TRUE(status) << "the child hung";
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
    set_layout_threads_for_testing(0);
}

INSTANTIATE_TEST_SUITE_P(ParallelTest, ForkedChild, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? std::string("WorkersAsleep") : std::string("WorkersBusy");
                         });

} // namespace
} // namespace glyve
