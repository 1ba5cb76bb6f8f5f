#include "glyve-utils/src/stack.hpp"

#include <pthread.h>

#include <atomic>
#include <cstdint>
#include <exception>
#include <new>

namespace glyve {

namespace {

struct StackBounds {
    bool probed = false;
    std::uintptr_t low = 0; // lowest usable address; 0 when unknown
};

thread_local StackBounds tls_bounds;
std::atomic<std::size_t> segments_opened{0};

void probe_bounds(StackBounds& bounds) noexcept {
    bounds.probed = true;
    pthread_attr_t attr;
    if (pthread_getattr_np(pthread_self(), &attr) != 0) return;
    void* addr = nullptr;
    std::size_t size = 0;
    std::size_t guard = 0;
    if (pthread_attr_getstack(&attr, &addr, &size) == 0 && addr != nullptr && size != 0) {
        pthread_attr_getguardsize(&attr, &guard);
        // Counting the guard as used errs on the safe side whether or not the
        // reported range includes it.
        bounds.low = reinterpret_cast<std::uintptr_t>(addr) + guard;
    }
    pthread_attr_destroy(&attr);
}

struct Segment {
    void (*call)(void*);
    void* context;
    std::exception_ptr escaped;
};

void* segment_main(void* raw) {
    auto* segment = static_cast<Segment*>(raw);
    try {
        segment->call(segment->context);
    } catch (...) {
        segment->escaped = std::current_exception();
    }
    return nullptr;
}

} // namespace

std::size_t stack_remaining() noexcept {
    StackBounds& bounds = tls_bounds;
    if (!bounds.probed) probe_bounds(bounds);
    if (bounds.low == 0) return 0;
    const auto here = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
    return here > bounds.low ? here - bounds.low : 0;
}

void grow_stack_run(void (*call)(void*), void* context) { run_on_stack_of(kStackSegmentSize, call, context); }

void run_on_stack_of(std::size_t bytes, void (*call)(void*), void* context) {
    Segment segment{call, context, nullptr};
    pthread_attr_t attr;
    if (pthread_attr_init(&attr) != 0) throw std::bad_alloc();
    pthread_attr_setstacksize(&attr, bytes);
    pthread_t thread;
    const int made = pthread_create(&thread, &attr, segment_main, &segment);
    pthread_attr_destroy(&attr);
    if (made != 0) throw std::bad_alloc();
    segments_opened.fetch_add(1, std::memory_order_relaxed);
    pthread_join(thread, nullptr);
    if (segment.escaped) std::rethrow_exception(segment.escaped);
}

std::size_t stack_segments_opened_for_testing() noexcept { return segments_opened.load(std::memory_order_relaxed); }

} // namespace glyve
