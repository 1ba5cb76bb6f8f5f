/*
 * Checks the runtime's two pools from outside, with real threads and counters shared by reference.
 * Since tasks have no handles, a test learns of their end by polling or through its own condition
 * variable, and does so before its locals go away.
 */
#include "lib/runtime.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace velmo {
namespace {

using namespace std::chrono_literals;

// Waits (a few seconds at most) until `done` holds.
template <class F>
bool eventually(F done) {
  // 500 rounds of 10 ms make 5 s; the check after the loop covers the last sleep.
  for (int i = 0; i < 500; ++i) {
    if (done()) return true;
    std::this_thread::sleep_for(10ms);
  }
  return done();
}

TEST(Runtime, WorkersAreAtLeastTwoAndRunTasksOffTheCallingThread) {
  TaskRuntime rt;
  EXPECT_GE(rt.worker_count(), 2u);
  std::atomic<int> ran{0};
  std::atomic<bool> elsewhere{true};
  auto caller = std::this_thread::get_id();
  for (int i = 0; i < 50; ++i)
    rt.spawn([&] {
      // Noted before the count goes up, so once 50 is seen, every thread check is in.
      if (std::this_thread::get_id() == caller) elsewhere = false;
      ++ran;
    });
  EXPECT_TRUE(eventually([&] { return ran == 50; }));
  EXPECT_TRUE(elsewhere);
}

TEST(Runtime, AThrowingTaskDoesNotStopItsWorker) {
  // With a single worker, the second task can only run if that thread outlived the exception.
  TaskRuntime rt(TaskRuntime::Options{.workers = 1});
  std::atomic<bool> ran{false};
  rt.spawn([] { throw std::runtime_error("boom"); });
  rt.spawn([&] { ran = true; });
  EXPECT_TRUE(eventually([&] { return ran.load(); }));
}

TEST(Runtime, BlockingPoolGrowsToSixteenThenQueues) {
  // The short idle time replaces the default of 10 s.
  TaskRuntime rt(TaskRuntime::Options{.workers = 2, .max_blocking = 16, .blocking_idle = 100ms});
  std::mutex m;
  std::condition_variable cv;
  bool open = false;
  int running = 0, peak = 0, finished = 0;
  for (int i = 0; i < 20; ++i)
    rt.spawn_blocking([&] {
      std::unique_lock lock(m);
      peak = std::max(peak, ++running);
      cv.notify_all();
      // Jobs park here, so 16 of the 20 hold threads and 4 stay queued until `open` is set.
      cv.wait(lock, [&] { return open; });
      --running;
      ++finished;
      cv.notify_all();
    });
  {
    std::unique_lock lock(m);
    EXPECT_TRUE(cv.wait_for(lock, 5s, [&] { return running == 16; }));
    open = true;
    cv.notify_all();
    EXPECT_TRUE(cv.wait_for(lock, 5s, [&] { return finished == 20; }));
    EXPECT_EQ(peak, 16);
  }
  EXPECT_EQ(rt.blocking_threads_for_testing(), 16u);
  // Idle threads leave after their idle time.
  EXPECT_TRUE(eventually([&] { return rt.blocking_threads_for_testing() == 0; }));
  // And the pool starts again on demand.
  std::atomic<bool> ran{false};
  rt.spawn_blocking([&] { ran = true; });
  EXPECT_TRUE(eventually([&] { return ran.load(); }));
}

}  // namespace
}  // namespace velmo
