#include "glyve-utils/src/parallel.hpp"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>

#include <sched.h>

#ifndef VELMO_SANITIZED
#include <tbb/global_control.h>
#include <tbb/task_arena.h>
#include <tbb/task_group.h>
#endif

namespace glyve {

// Named rather than file-local: `PoolTasks::State` holds them.
namespace detail {

#ifndef VELMO_SANITIZED
// TBB gives an arena no more workers than the processors the process may
// run on, and says so on stderr, which would land in the output of every
// command run under `taskset` or a CPU set smaller than the machine. A pool
// asked for more threads than that (GLYVE_THREADS, the tests' eight layout
// threads on a two-core runner) raises the limit for as long as it lives, so
// it really runs that many and prints nothing.
std::unique_ptr<tbb::global_control> parallelism_for(std::size_t n) {
    if (n <= parallel_usable_processors()) return nullptr;
    return std::make_unique<tbb::global_control>(tbb::global_control::max_allowed_parallelism, n);
}
#endif

struct ParallelPool {
    std::size_t threads;
#ifndef VELMO_SANITIZED
    std::unique_ptr<tbb::global_control> limit; // before the arena: outlives it
    tbb::task_arena arena;
    explicit ParallelPool(std::size_t n) : threads(n), limit(parallelism_for(n)), arena(static_cast<int>(n)) {}
#else
    explicit ParallelPool(std::size_t n) : threads(n) {}
#endif
};

// Keeps the fault of the lowest index.
struct ParallelFaults {
    std::mutex mutex;
    std::size_t index = SIZE_MAX;
    std::exception_ptr fault;

    void record(std::size_t i, std::exception_ptr e) {
        std::lock_guard lock(mutex);
        if (i < index) {
            index = i;
            fault = std::move(e);
        }
    }
};

} // namespace detail

namespace {

using detail::ParallelFaults;
using detail::ParallelPool;

std::size_t parallel_default_threads() {
    if (const char* env = std::getenv("GLYVE_THREADS")) {
        std::size_t n = 0;
        const char* end = env + std::strlen(env);
        auto [ptr, ec] = std::from_chars(env, end, n);
        if (ec == std::errc() && ptr == end && n > 0) return n;
    }
    return parallel_usable_processors();
}

std::mutex parallel_mutex;
std::shared_ptr<ParallelPool> parallel_pool_slot;

std::shared_ptr<ParallelPool> parallel_pool() {
    std::lock_guard lock(parallel_mutex);
    if (!parallel_pool_slot) parallel_pool_slot = std::make_shared<ParallelPool>(parallel_default_threads());
    return parallel_pool_slot;
}

} // namespace

std::size_t parallel_usable_processors() {
    // The affinity mask, not the machine: `taskset` and CPU sets in
    // containers leave a process fewer processors than
    // `hardware_concurrency` reports.
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        if (int n = CPU_COUNT(&set); n > 0) return static_cast<std::size_t>(n);
    }
    return std::max(1u, std::thread::hardware_concurrency());
}

std::size_t parallel_threads() { return parallel_pool()->threads; }

void set_layout_threads_for_testing(std::size_t threads) {
    auto pool = std::make_shared<ParallelPool>(threads == 0 ? parallel_default_threads() : threads);
    std::lock_guard lock(parallel_mutex);
    parallel_pool_slot = std::move(pool);
}

namespace detail {

std::exception_ptr run_indexed(std::size_t count, void* context, void (*task)(void*, std::size_t)) {
    if (count == 0) return nullptr;
    auto pool = parallel_pool();
    ParallelFaults faults;
    auto run_one = [&](std::size_t i) {
        try {
            task(context, i);
        } catch (...) {
            faults.record(i, std::current_exception());
        }
    };
    if (count == 1 || pool->threads == 1) {
        for (std::size_t i = 0; i < count; ++i) run_one(i);
        return faults.fault;
    }
#ifndef VELMO_SANITIZED
    pool->arena.execute([&] {
        tbb::this_task_arena::isolate([&] {
            tbb::task_group group;
            for (std::size_t i = 0; i < count; ++i) group.run([&, i] { run_one(i); });
            group.wait();
        });
    });
#else
    std::atomic<std::size_t> next{0};
    auto worker = [&] {
        for (std::size_t i = next.fetch_add(1); i < count; i = next.fetch_add(1)) run_one(i);
    };
    std::vector<std::thread> threads;
    const std::size_t n = std::min(pool->threads, count);
    for (std::size_t t = 1; t < n; ++t) threads.emplace_back(worker);
    worker();
    for (auto& t : threads) t.join();
#endif
    return faults.fault;
}

} // namespace detail

struct PoolTasks::State {
    std::shared_ptr<ParallelPool> pool = parallel_pool();
    ParallelFaults faults;
    std::size_t started = 0;
    // Tasks that run at `wait`: all of them on a pool of one thread.
    std::vector<std::function<void()>> deferred;
#ifndef VELMO_SANITIZED
    tbb::task_group group;
    bool spawned = false;
#endif

    void run_one(std::size_t i, const std::function<void()>& task) {
        try {
            task();
        } catch (...) {
            faults.record(i, std::current_exception());
        }
    }

    std::exception_ptr wait() {
#ifndef VELMO_SANITIZED
        if (spawned) {
            pool->arena.execute([&] { group.wait(); });
            spawned = false;
        }
#endif
        std::vector<std::function<void()>> tasks = std::move(deferred);
        deferred.clear();
        const std::size_t first = started - tasks.size();
        for (std::size_t k = 0; k < tasks.size(); ++k) run_one(first + k, tasks[k]);
        std::exception_ptr fault = std::move(faults.fault);
        faults.fault = nullptr;
        faults.index = SIZE_MAX;
        return fault;
    }
};

PoolTasks::PoolTasks() : state_(std::make_unique<State>()) {}

PoolTasks::~PoolTasks() {
    // Tasks still deferred are not worth running any more; spawned ones may
    // be reading what the owner is about to free.
    state_->deferred.clear();
    (void)state_->wait();
}

void PoolTasks::run(std::function<void()> task) {
    State& s = *state_;
    const std::size_t i = s.started++;
#ifndef VELMO_SANITIZED
    if (s.pool->threads > 1) {
        s.pool->arena.execute([&] { s.group.run([&s, i, task = std::move(task)] { s.run_one(i, task); }); });
        s.spawned = true;
        return;
    }
#endif
    (void)i;
    s.deferred.push_back(std::move(task));
}

void PoolTasks::wait() {
    if (std::exception_ptr fault = state_->wait()) std::rethrow_exception(fault);
}

} // namespace glyve
