#include "runtime.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace velmo {

struct TaskRuntime::State {
  explicit State(Options o) : options(o) {}

  Options options;
  std::mutex mutex;
  bool stopping = false;

  std::condition_variable tasks_ready;
  std::deque<std::function<void()>> tasks;
  unsigned workers = 0;

  std::condition_variable jobs_ready;
  std::deque<std::function<void()>> jobs;
  unsigned blocking_threads = 0;
  unsigned blocking_idle = 0;
};

namespace {

// A task that throws must not take its thread down; the task's own code
// answers its request, so there is nobody left to tell.
void run_quietly(std::function<void()>& fn) {
  try {
    fn();
  } catch (...) {
  }
  fn = nullptr;
}

void worker_loop(std::shared_ptr<TaskRuntime::State> s) {
  std::unique_lock lock(s->mutex);
  for (;;) {
    s->tasks_ready.wait(lock, [&] { return s->stopping || !s->tasks.empty(); });
    if (s->stopping) return;
    auto task = std::move(s->tasks.front());
    s->tasks.pop_front();
    lock.unlock();
    run_quietly(task);
    lock.lock();
  }
}

void blocking_loop(std::shared_ptr<TaskRuntime::State> s) {
  std::unique_lock lock(s->mutex);
  for (;;) {
    if (s->stopping) break;
    if (!s->jobs.empty()) {
      auto job = std::move(s->jobs.front());
      s->jobs.pop_front();
      lock.unlock();
      run_quietly(job);
      lock.lock();
      continue;
    }
    ++s->blocking_idle;
    bool woken = s->jobs_ready.wait_for(lock, s->options.blocking_idle,
                                        [&] { return s->stopping || !s->jobs.empty(); });
    --s->blocking_idle;
    if (!woken) break;
  }
  --s->blocking_threads;
}

}  // namespace

TaskRuntime::TaskRuntime(Options options) : state_(std::make_shared<State>(options)) {
  unsigned n = options.workers;
  if (n == 0) n = std::max(2u, std::thread::hardware_concurrency());
  state_->workers = n;
  for (unsigned i = 0; i < n; ++i) std::thread(worker_loop, state_).detach();
}

TaskRuntime::~TaskRuntime() {
  std::lock_guard lock(state_->mutex);
  state_->stopping = true;
  state_->tasks_ready.notify_all();
  state_->jobs_ready.notify_all();
}

TaskRuntime& TaskRuntime::process() {
  // Deliberately leaked: exit must not wait for (or tear down under) running tasks.
  static TaskRuntime* runtime = new TaskRuntime();
  return *runtime;
}

void TaskRuntime::spawn(std::function<void()> task) {
  std::lock_guard lock(state_->mutex);
  state_->tasks.push_back(std::move(task));
  state_->tasks_ready.notify_one();
}

void TaskRuntime::spawn_blocking(std::function<void()> job) {
  std::lock_guard lock(state_->mutex);
  State& s = *state_;
  if (s.blocking_idle <= s.jobs.size() && s.blocking_threads < s.options.max_blocking) {
    try {
      std::thread(blocking_loop, state_).detach();
      ++s.blocking_threads;
    } catch (...) {
      // With no thread to run it, the job is not queued: the caller answers
      // the failure. Otherwise a busy thread takes it later.
      if (s.blocking_threads == 0) throw;
    }
  }
  s.jobs.push_back(std::move(job));
  s.jobs_ready.notify_one();
}

unsigned TaskRuntime::worker_count() const {
  return state_->workers;
}

unsigned TaskRuntime::blocking_threads_for_testing() const {
  std::lock_guard lock(state_->mutex);
  return state_->blocking_threads;
}

}  // namespace velmo
