#pragma once
// The engine's one data-parallel pool.
//
// `run_in_order(count, fn)` runs `fn(i)` for every index in [0, count) on one
// process-wide pool and returns the results by index, so what a caller
// builds from them never depends on how many threads ran or in which order the
// tasks finished. The pool's size comes from `GLYVE_THREADS` (a positive
// number), else from the processors the process may run on;
// `set_layout_threads_for_testing`
// replaces it. Each call is isolated: a task never picks up another caller's
// work while it waits for its own.
//
// A fault that escapes a task crosses back as `std::exception_ptr`; the one of
// the lowest failing index is rethrown on the calling thread after every task
// has ended, the others are dropped.
//
// `PoolTasks` hands tasks to the same pool as they become ready and waits
// for them later, so that the caller goes on with its own work meanwhile:
// the writer encodes a finished page while the next one is drawn. On a pool
// of one thread (and in sanitized builds) the tasks run at `wait`, in the
// order they were given, on the calling thread.
//
// The pool's workers are threads of its own that spin a while between
// parallel steps before they sleep (parallel.cpp says why). Sanitized
// builds (`VELMO_SANITIZED`) run the tasks on plain `std::thread`s started
// for each call instead.

#include <algorithm>
#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

namespace glyve {

namespace detail {
// Runs `task(context, i)` for every index; returns the fault of the lowest
// failing index, or none.
std::exception_ptr run_indexed(std::size_t count, void* context, void (*task)(void*, std::size_t));
} // namespace detail

// Processors this process may run on (its affinity mask; at least 1).
std::size_t parallel_usable_processors();

// Threads of the pool (at least 1).
std::size_t parallel_threads();

// This thread's number, taken in turn at its first call: which shard of a
// counter that every layout thread writes is its own.
std::size_t thread_ordinal() noexcept;

// Replaces the pool by one of `threads` threads (0: back to the default);
// a size asked for before in this process gets the same pool again.
void set_layout_threads_for_testing(std::size_t threads);

class PoolTasks {
public:
    PoolTasks();
    // Waits for what is still running; faults are dropped.
    ~PoolTasks();
    PoolTasks(const PoolTasks&) = delete;
    PoolTasks& operator=(const PoolTasks&) = delete;

    void run(std::function<void()> task);
    // Every task given so far has ended; the fault of the first given that
    // failed is rethrown, the others are dropped.
    void wait();

private:
    struct State;
    std::unique_ptr<State> state_;
};

template <class F>
auto run_in_order(std::size_t count, F&& fn) {
    using R = std::invoke_result_t<F&, std::size_t>;
    if constexpr (std::is_void_v<R>) {
        auto task = [](void* context, std::size_t i) { (*static_cast<std::remove_reference_t<F>*>(context))(i); };
        if (auto fault = detail::run_indexed(count, &fn, task)) std::rethrow_exception(fault);
    } else {
        std::vector<std::optional<R>> slots(count);
        struct Context {
            std::remove_reference_t<F>* fn;
            std::vector<std::optional<R>>* slots;
        } context{&fn, &slots};
        auto task = [](void* c, std::size_t i) {
            auto* ctx = static_cast<Context*>(c);
            (*ctx->slots)[i].emplace((*ctx->fn)(i));
        };
        if (auto fault = detail::run_indexed(count, &context, task)) std::rethrow_exception(fault);
        std::vector<R> out;
        out.reserve(count);
        for (auto& slot : slots) out.push_back(std::move(*slot));
        return out;
    }
}

// `fn(first, end)` for consecutive stretches of [0, count), `stretch`
// indices each (the last may be shorter; one empty stretch when `count` is
// 0), as `run_in_order` runs them. The stretches are fixed by `stretch`
// alone, so what a caller builds from them is the same on any number of
// threads; one stretch runs on the calling thread.
template <class F>
auto run_in_stretches(std::size_t count, std::size_t stretch, F&& fn) {
    const std::size_t stretches = count == 0 ? 1 : (count + stretch - 1) / stretch;
    return run_in_order(stretches, [&](std::size_t k) {
        const std::size_t first = k * stretch;
        return fn(first, std::min(count, first + stretch));
    });
}

} // namespace glyve
