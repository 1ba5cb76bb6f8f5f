#include "glyve-utils/src/parallel.hpp"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

#include <sched.h>
#include <unistd.h>

#include "glyve-utils/src/fault.hpp"

namespace glyve {

// Named rather than file-local: `PoolTasks::State` holds them.
namespace detail {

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

#ifndef VELMO_SANITIZED
// One call's indices, or one given task as a job of one index. The owner
// takes indices like any worker, withdraws the job once none is left and
// returns when the workers inside are out, so the job can live on its
// stack.
struct PoolJob {
    void* context = nullptr;
    void (*task)(void*, std::size_t) = nullptr;
    std::size_t count = 0;
    std::atomic<std::size_t> next{0};
    std::atomic<std::size_t> done{0};
    // Workers that took the job and may still touch it: changed under the
    // pool's lock, read without it by a spinning owner.
    std::atomic<int> users{0};

    void work() {
        for (std::size_t i = next.fetch_add(1, std::memory_order_relaxed); i < count;
             i = next.fetch_add(1, std::memory_order_relaxed)) {
            task(context, i);
            done.fetch_add(1, std::memory_order_release);
        }
    }
    bool left() const noexcept { return next.load(std::memory_order_relaxed) < count; }
    bool ended() const noexcept {
        return users.load(std::memory_order_acquire) == 0 && done.load(std::memory_order_acquire) >= count;
    }
};

inline void spin_pause() noexcept {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#else
    std::this_thread::yield();
#endif
}

// Spins until `done()` or `for_how_long` has passed; whether `done()`.
template <class F>
bool spin_for(std::chrono::microseconds for_how_long, F&& done) {
    const auto until = std::chrono::steady_clock::now() + for_how_long;
    for (;;) {
        for (int k = 0; k < 64; ++k) {
            if (done()) return true;
            spin_pause();
        }
        if (std::chrono::steady_clock::now() >= until) return done();
        // A thread that shares this processor (the scheduler seldom moves
        // a running one) gets its turn.
        std::this_thread::yield();
    }
}

// A condition variable that only the process which made it destroys. A
// forked child's copy may still count the parent's workers as waiting on
// it, and destroying it waits for them to leave: a child that dropped the
// pool (or exited with it in a static) hung there for good.
class ProcessCondition {
public:
    ProcessCondition() : owner_(getpid()) { new (storage_) std::condition_variable(); }
    ~ProcessCondition() {
        if (getpid() == owner_) get().~condition_variable();
    }
    ProcessCondition(const ProcessCondition&) = delete;
    ProcessCondition& operator=(const ProcessCondition&) = delete;

    std::condition_variable& get() noexcept {
        return *std::launder(reinterpret_cast<std::condition_variable*>(storage_));
    }

private:
    alignas(std::condition_variable) unsigned char storage_[sizeof(std::condition_variable)];
    const pid_t owner_;
};

// The workers of one pool. An idle worker spins a while before it sleeps:
// a compile's parallel steps come a few hundred microseconds to a few
// milliseconds apart and mostly last a few hundred microseconds, while
// seven sleeping threads woken at once took 150 to 250 microseconds to all
// join in, so that much of such a step ran on the calling thread. With
// fewer processors than threads nobody spins: a spinner would hold the
// processor a task needs.
//
// A forked child has none of the parent's workers (and may hold a copy of
// the lock a worker held): there the pool runs everything on the caller.
class WorkerPool {
public:
    explicit WorkerPool(std::size_t threads) : spin_(spins_with(threads)), pid_(getpid()) {
        for (std::size_t t = 1; t < threads; ++t) workers_.emplace_back([this] { worker(); });
    }
    ~WorkerPool() {
        if (!ours()) {
            for (std::thread& t : workers_) t.detach();
            return;
        }
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
            published_.fetch_add(1, std::memory_order_release);
        }
        wake_.get().notify_all();
        for (std::thread& t : workers_) {
            // A worker that dropped the last hold of its own pool would go on
            // in a loop over a pool that is gone.
            if (t.get_id() == std::this_thread::get_id()) glyve_fault("a pool dropped by one of its own tasks");
            t.join();
        }
    }

    // Whether the workers of a pool of `threads` spin when idle, here and now.
    static bool spins_with(std::size_t threads) { return threads <= parallel_usable_processors(); }
    // Whether the workers run in this process.
    bool ours() const noexcept { return getpid() == pid_; }
    bool spins() const noexcept { return spin_; }

    // Runs every index of `job`, on this thread and the idle workers.
    void run(PoolJob& job) {
        publish(job);
        finish(job);
    }

    void publish(PoolJob& job) {
        bool sleepers = false;
        {
            std::lock_guard lock(mutex_);
            jobs_.push_back(&job);
            published_.fetch_add(1, std::memory_order_release);
            sleepers = sleeping_ > 0;
        }
        if (sleepers) wake_.get().notify_all();
    }

    // Takes what is left of `job`, then waits for the workers inside it.
    void finish(PoolJob& job) {
        job.work();
        {
            std::lock_guard lock(mutex_);
            jobs_.erase(std::find(jobs_.begin(), jobs_.end(), &job));
        }
        if (spin_for(kOwnerSpin, [&] { return job.ended(); })) return;
        std::unique_lock lock(mutex_);
        ++owners_waiting_;
        ended_.get().wait(lock, [&] { return job.ended(); });
        --owners_waiting_;
    }

private:
    // An idle worker waits through a compile's serial steps (a long
    // document's realization takes milliseconds) before it sleeps; an owner
    // waits on the last tasks a while.
    static constexpr std::chrono::microseconds kWorkerSpin{5000};
    static constexpr std::chrono::microseconds kOwnerSpin{2000};

    void worker() {
        for (;;) {
            const uint64_t seen = published_.load(std::memory_order_acquire);
            PoolJob* job = nullptr;
            {
                std::lock_guard lock(mutex_);
                if (stop_) return;
                // The newest first: a nested call's owner waits on it.
                for (auto it = jobs_.rbegin(); it != jobs_.rend(); ++it) {
                    if ((*it)->left()) {
                        job = *it;
                        job->users.fetch_add(1, std::memory_order_relaxed);
                        break;
                    }
                }
            }
            if (job) {
                job->work();
                bool notify = false;
                {
                    std::lock_guard lock(mutex_);
                    notify = owners_waiting_ > 0;
                    // The last touch of the job: its owner may return now.
                    job->users.fetch_sub(1, std::memory_order_release);
                }
                if (notify) ended_.get().notify_all();
                continue;
            }
            if (spin_ && spin_for(kWorkerSpin, [&] { return published_.load(std::memory_order_acquire) != seen; }))
                continue;
            std::unique_lock lock(mutex_);
            ++sleeping_;
            wake_.get().wait(lock, [&] { return stop_ || published_.load(std::memory_order_relaxed) != seen; });
            --sleeping_;
        }
    }

    const bool spin_;
    const pid_t pid_;
    std::mutex mutex_;
    ProcessCondition wake_;
    ProcessCondition ended_;
    std::vector<PoolJob*> jobs_;
    std::atomic<uint64_t> published_{0};
    int sleeping_ = 0;
    int owners_waiting_ = 0;
    bool stop_ = false;
    std::vector<std::thread> workers_;
};
#endif

struct ParallelPool {
    std::size_t threads;
#ifndef VELMO_SANITIZED
    WorkerPool workers;
    explicit ParallelPool(std::size_t n) : threads(n), workers(n) {}
    // Whether it serves as a fresh pool of `n` threads would: its workers
    // run in this process and spin as a fresh pool's would.
    bool serves_as(std::size_t n) const {
        return threads == n && workers.ours() && workers.spins() == WorkerPool::spins_with(n);
    }
#else
    explicit ParallelPool(std::size_t n) : threads(n) {}
    bool serves_as(std::size_t) const { return false; }
#endif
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

std::size_t thread_ordinal() noexcept {
    static std::atomic<std::size_t> next{0};
    thread_local const std::size_t mine = next.fetch_add(1, std::memory_order_relaxed);
    return mine;
}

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
    // A size asked for before gets its pool again. Benchmarks switch sizes
    // round by round, and threads started afresh every round met each timed
    // call with cold stacks and allocator caches, which the program's one
    // pool never does: an eight-thread page layout took up to twice as long.
    static std::vector<std::shared_ptr<ParallelPool>> made;
    const std::size_t n = threads == 0 ? parallel_default_threads() : threads;
    std::lock_guard lock(parallel_mutex);
    std::shared_ptr<ParallelPool> pool;
    for (const std::shared_ptr<ParallelPool>& kept : made)
        if (kept->serves_as(n)) pool = kept;
    if (!pool) {
        pool = std::make_shared<ParallelPool>(n);
        std::erase_if(made, [n](const std::shared_ptr<ParallelPool>& kept) { return kept->threads == n; });
        made.push_back(pool);
    }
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
#ifndef VELMO_SANITIZED
    const bool apart = pool->threads > 1 && pool->workers.ours();
#else
    const bool apart = pool->threads > 1;
#endif
    if (count == 1 || !apart) {
        for (std::size_t i = 0; i < count; ++i) run_one(i);
        return faults.fault;
    }
#ifndef VELMO_SANITIZED
    struct Call {
        decltype(run_one)* run;
    } call{&run_one};
    detail::PoolJob job;
    job.context = &call;
    job.task = [](void* c, std::size_t i) { (*static_cast<Call*>(c)->run)(i); };
    job.count = count;
    pool->workers.run(job);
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
    // A given task, as a job of one index on the pool.
    struct Given {
        detail::PoolJob job;
        std::function<void()> task;
        std::size_t index = 0;
        State* state = nullptr;
    };
    std::vector<std::unique_ptr<Given>> given;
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
        // Those no worker took yet run here, in the order given, before any
        // wait: waiting on the first while later ones queue left the
        // calling thread idle beside busy workers.
        for (const std::unique_ptr<Given>& g : given) g->job.work();
        for (const std::unique_ptr<Given>& g : given) pool->workers.finish(g->job);
        given.clear();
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
    // Tasks still deferred are not worth running any more; given ones may
    // be running, reading what the owner is about to free, so all of them
    // run to their end.
    state_->deferred.clear();
    (void)state_->wait();
}

void PoolTasks::run(std::function<void()> task) {
    State& s = *state_;
    const std::size_t i = s.started++;
#ifndef VELMO_SANITIZED
    if (s.pool->threads > 1 && s.pool->workers.ours()) {
        auto g = std::make_unique<State::Given>();
        g->task = std::move(task);
        g->index = i;
        g->state = &s;
        g->job.context = g.get();
        g->job.task = [](void* c, std::size_t) {
            auto* given = static_cast<State::Given*>(c);
            given->state->run_one(given->index, given->task);
        };
        g->job.count = 1;
        s.pool->workers.publish(g->job);
        s.given.push_back(std::move(g));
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
