#pragma once
// Deep recursion without stack overflow.
//
// Every recursive walk over outside input (syntax-node numbering, value
// equality, evaluation, realization, layout) calls `grow_stack` at each
// level. When the current thread has less than `stack_red_zone()` bytes of
// stack left, or its bounds are unknown, `fn` runs on a fresh segment: a
// thread whose `kStackSegmentSize` stack lies between inaccessible guard
// pages, while the caller waits. A fault or any other exception escaping
// `fn` crosses back as `std::exception_ptr` and is rethrown on the waiting
// thread, so callers see no difference.
//
// The remaining stack is measured with `__builtin_frame_address(0)` against
// the bounds `pthread_getattr_np` reports for the thread (cached per thread).
// Each recursive step must keep its frame small (no large locals), so that the
// red zone always suffices for one step. Sanitizer builds have larger frames
// and use a larger red zone.
//
// Segment threads are kept: up to four idle ones stay parked, so a loop that
// calls near the threshold pays a hand-off between two threads, not a thread
// start and a mapping.

#include <atomic>
#include <cstddef>
#include <optional>
#include <type_traits>
#include <utility>

namespace glyve {

#ifdef VELMO_SANITIZED
inline constexpr std::size_t kStackRedZone = 256 * 1024;
inline constexpr std::size_t kStackSegmentSize = 8 * 1024 * 1024;
#else
inline constexpr std::size_t kStackRedZone = 32 * 1024;
inline constexpr std::size_t kStackSegmentSize = 2 * 1024 * 1024;
#endif
inline constexpr std::size_t kStackGuardPages = 1;
inline constexpr std::size_t kIdleStackSegments = 4;

namespace detail {
extern std::atomic<std::size_t> stack_red_zone;
} // namespace detail

// Below this many bytes of remaining stack, `grow_stack` moves to a segment.
inline std::size_t stack_red_zone() noexcept { return detail::stack_red_zone.load(std::memory_order_relaxed); }

// Sets the threshold for the whole process (0 restores `kStackRedZone`), so
// that tests can make every step hand over, or none.
void set_stack_red_zone_for_testing(std::size_t bytes) noexcept;

// Bytes of stack left below the caller's frame on this thread; 0 when the
// thread's bounds cannot be read.
std::size_t stack_remaining() noexcept;

// Runs `call(context)` on a thread whose stack is a region of `size` bytes
// (rounded up to whole pages) with `guard_pages` inaccessible pages at each
// end, and waits for it; rethrows what escaped it. The thread is taken from
// the idle ones of the same size when there is one. Throws `std::bad_alloc`
// when no segment can be made.
void run_on_big_stack(std::size_t size, std::size_t guard_pages, void (*call)(void*), void* context);

// `run_on_big_stack` with the segment size and guard of `grow_stack`.
void grow_stack_run(void (*call)(void*), void* context);

// How many calls have run on a segment so far; for tests.
std::size_t stack_segments_opened_for_testing() noexcept;

struct StackSegmentStats {
    std::size_t runs = 0;            // calls handed to a segment thread
    std::size_t threads_started = 0; // segment threads made for them
    std::size_t idle = 0;            // parked now
};
StackSegmentStats stack_segment_stats_for_testing() noexcept;

template <class F>
std::invoke_result_t<F&> grow_stack(F&& fn) {
    using R = std::invoke_result_t<F&>;
    static_assert(!std::is_reference_v<R>, "grow_stack returns values, not references");
    if (stack_remaining() >= stack_red_zone()) [[likely]]
        return fn();
    if constexpr (std::is_void_v<R>) {
        auto call = [](void* c) { (*static_cast<std::remove_reference_t<F>*>(c))(); };
        grow_stack_run(call, &fn);
    } else {
        struct Frame {
            std::remove_reference_t<F>* fn;
            std::optional<R> out;
        } frame{&fn, std::nullopt};
        auto call = [](void* c) {
            auto* f = static_cast<Frame*>(c);
            f->out.emplace((*f->fn)());
        };
        grow_stack_run(call, &frame);
        return std::move(*frame.out);
    }
}

} // namespace glyve
