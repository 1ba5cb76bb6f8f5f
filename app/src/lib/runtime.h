// The process's asynchronous runtime.
//
// Two pools. The workers (max(2, hardware threads), started with the
// runtime) run short tasks: the asynchronous commands decode their arguments
// and do their quick work there. The blocking pool runs long work (a folder
// walk, a typesetting run, an external program): it starts threads on
// demand, at most 16, and a thread idle for 10 s leaves.
//
// There are no task handles: a task answers its request itself. The process's
// runtime is never destroyed, so exit does not wait for running tasks; a
// runtime made for a test stops its threads when destroyed, dropping what has
// not started.
#pragma once

#include <chrono>
#include <functional>
#include <memory>

namespace velmo {

class TaskRuntime {
 public:
  struct Options {
    unsigned workers = 0;  // 0: max(2, hardware threads)
    unsigned max_blocking = 16;
    std::chrono::milliseconds blocking_idle{10'000};
  };

  explicit TaskRuntime(Options options);
  TaskRuntime() : TaskRuntime(Options{}) {}
  ~TaskRuntime();
  TaskRuntime(const TaskRuntime&) = delete;
  TaskRuntime& operator=(const TaskRuntime&) = delete;

  // The one runtime of the process, made on first use and never destroyed.
  static TaskRuntime& process();

  // Runs `task` on a worker thread. Any thread.
  void spawn(std::function<void()> task);
  // Runs `job` on the blocking pool. Any thread.
  void spawn_blocking(std::function<void()> job);

  unsigned worker_count() const;
  unsigned blocking_threads_for_testing() const;

  struct State;

 private:
  std::shared_ptr<State> state_;
};

}  // namespace velmo
