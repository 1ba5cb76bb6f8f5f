#pragma once
// Deep recursion without stack overflow.
//
// Every recursive walk over outside input (syntax-node numbering, value
// equality, evaluation, realization, layout) calls `grow_stack` at each
// level. When the current thread has less than `kStackRedZone` bytes of stack
// left, or its bounds are unknown, `fn` runs on a fresh segment: a new thread
// with a `kStackSegmentSize` stack that the caller waits for. A fault or any
// other exception escaping `fn` crosses back as `std::exception_ptr` and is
// rethrown on the waiting thread, so callers see no difference.
//
// The remaining stack is measured with `__builtin_frame_address(0)` against
// the bounds `pthread_getattr_np` reports for the thread (cached per thread).
// Each recursive step must keep its frame small (no large locals), so that the
// red zone always suffices for one step. Sanitizer builds have larger frames
// and use a larger red zone.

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

// Bytes of stack left below the caller's frame on this thread; 0 when the
// thread's bounds cannot be read.
std::size_t stack_remaining() noexcept;

// Runs `call(context)` on a fresh stack segment and waits for it; rethrows
// what escaped it. Throws `std::bad_alloc` when no segment can be made.
void grow_stack_run(void (*call)(void*), void* context);
// The same on a segment of `bytes` (the compile entry starts on a large one).
void run_on_stack_of(std::size_t bytes, void (*call)(void*), void* context);

// How many segments the process has opened so far; for tests.
std::size_t stack_segments_opened_for_testing() noexcept;

template <class F>
std::invoke_result_t<F&> grow_stack(F&& fn) {
    using R = std::invoke_result_t<F&>;
    static_assert(!std::is_reference_v<R>, "grow_stack returns values, not references");
    if (stack_remaining() >= kStackRedZone) [[likely]]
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
