/*
 * Measures how much stack the current thread has left and runs calls on separate, larger stacks. A
 * big-stack call takes a parked thread of the same size and guard, or starts one on freshly mapped
 * memory, hands the call over under that thread's mutex and blocks until it is done. The thread
 * then goes back to the pool, or is stopped when the pool is full. An exception from the call is
 * carried back and rethrown in the calling thread.
 */
#include "glyve-utils/src/stack.hpp"

#include <pthread.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <limits>
#include <mutex>
#include <new>
#include <vector>

namespace glyve {

namespace detail {
std::atomic<std::size_t> stack_red_zone{kStackRedZone};
} // namespace detail

namespace {

struct StackBounds {
    bool probed = false;
    std::uintptr_t low = 0; // lowest usable address; 0 when unknown
};

// Each thread has its own bounds, probed once at the first question.
thread_local StackBounds tls_bounds;
std::atomic<std::size_t> segment_runs{0};
std::atomic<std::size_t> segment_threads_started{0};

// A failed probe leaves low at 0 and is not repeated; stack_remaining then answers 0.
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

// A thread running on a mapped stack of its own. Between calls it waits on
// its condition variable; `busy` hands a call over and back.
struct SegmentThread {
    std::size_t size = 0;        // as asked, before rounding
    std::size_t guard_pages = 0;
    char* region = nullptr;      // guard, stack, guard
    std::size_t region_bytes = 0;
    pthread_t thread{};

    // Guards the handover fields below; call and context are set before busy becomes true.
    std::mutex m;
    std::condition_variable cv;
    void (*call)(void*) = nullptr;
    void* context = nullptr;
    std::exception_ptr escaped;
    bool busy = false;
    bool quit = false;
};

void* segment_loop(void* raw) {
    auto* t = static_cast<SegmentThread*>(raw);
    std::unique_lock<std::mutex> lock(t->m);
    while (true) {
        t->cv.wait(lock, [t] { return t->busy || t->quit; });
        // Busy is looked at before quit, so a call already handed over is still run.
        if (!t->busy) return nullptr;
        // The call runs without the lock; the caller sleeps until busy is false again.
        lock.unlock();
        std::exception_ptr escaped;
        try {
            t->call(t->context);
        } catch (...) {
            // An exception leaving a thread's start function would end the process, so it is kept
            // for the caller.
            escaped = std::current_exception();
        }
        lock.lock();
        t->escaped = std::move(escaped);
        t->busy = false;
        t->cv.notify_one();
    }
}

std::size_t page_size() noexcept {
    static const std::size_t page = [] {
        const long p = sysconf(_SC_PAGESIZE);
        return p > 0 ? static_cast<std::size_t>(p) : std::size_t{4096};
    }();
    return page;
}

SegmentThread* start_segment(std::size_t size, std::size_t guard_pages) {
    const std::size_t page = page_size();
    // A quarter of the range for each part keeps the rounding and the sum with two guards from
    // overflowing.
    const std::size_t max = std::numeric_limits<std::size_t>::max() / 4;
    if (size > max || guard_pages > max / page) throw std::bad_alloc();
    // Rounds up to whole pages: with pages of 4096 bytes, 1000001 becomes 245 pages, or 1003520
    // bytes.
    const std::size_t stack = (std::max<std::size_t>(size, PTHREAD_STACK_MIN) + page - 1) / page * page;
    const std::size_t guard = guard_pages * page;
    const std::size_t total = stack + 2 * guard;
    // Everything starts inaccessible and only the middle is opened below, so running off either
    // end into a guard traps.
    void* region = mmap(nullptr, total, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
    if (region == MAP_FAILED) throw std::bad_alloc();
    char* base = static_cast<char*>(region);
    if (mprotect(base + guard, stack, PROT_READ | PROT_WRITE) != 0) {
        munmap(region, total);
        throw std::bad_alloc();
    }
    auto* t = new SegmentThread();
    t->size = size;
    t->guard_pages = guard_pages;
    t->region = base;
    t->region_bytes = total;
    pthread_attr_t attr;
    int made = pthread_attr_init(&attr);
    if (made == 0) {
        // With a stack supplied by the caller, pthreads adds no guard and does not free the
        // memory, hence the guards made here and the munmap in stop_segment.
        made = pthread_attr_setstack(&attr, base + guard, stack);
        if (made == 0) made = pthread_create(&t->thread, &attr, segment_loop, t);
        pthread_attr_destroy(&attr);
    }
    if (made != 0) {
        delete t;
        munmap(region, total);
        throw std::bad_alloc();
    }
    segment_threads_started.fetch_add(1, std::memory_order_relaxed);
    return t;
}

void stop_segment(SegmentThread* t) noexcept {
    {
        std::lock_guard<std::mutex> lock(t->m);
        t->quit = true;
    }
    t->cv.notify_one();
    // The thread must have ended before its stack is unmapped and its record deleted.
    pthread_join(t->thread, nullptr);
    munmap(t->region, t->region_bytes);
    delete t;
}

// The parked threads. Never destroyed: threads still parked at exit end
// with the process.
struct Pool {
    Pool() { idle.reserve(kIdleStackSegments); } // so that parking never allocates
    std::mutex m;
    std::vector<SegmentThread*> idle;
};

Pool& pool() {
    static Pool* p = new Pool();
    return *p;
}

SegmentThread* take_idle(std::size_t size, std::size_t guard_pages) {
    Pool& p = pool();
    std::lock_guard<std::mutex> lock(p.m);
    // Searches from the most recently parked thread, and only an exact match of both numbers will
    // do.
    for (std::size_t i = p.idle.size(); i-- > 0;) {
        SegmentThread* t = p.idle[i];
        if (t->size == size && t->guard_pages == guard_pages) {
            p.idle.erase(p.idle.begin() + static_cast<std::ptrdiff_t>(i));
            return t;
        }
    }
    return nullptr;
}

void park(SegmentThread* t) noexcept {
    Pool& p = pool();
    {
        std::lock_guard<std::mutex> lock(p.m);
        if (p.idle.size() < kIdleStackSegments) {
            p.idle.push_back(t);
            return;
        }
    }
    // Reached when the pool is full, with its lock already released, so that the join holds up no
    // other thread.
    stop_segment(t);
}

} // namespace

void set_stack_red_zone_for_testing(std::size_t bytes) noexcept {
    // Zero restores the default.
    detail::stack_red_zone.store(bytes == 0 ? kStackRedZone : bytes, std::memory_order_relaxed);
}

std::size_t stack_remaining() noexcept {
    StackBounds& bounds = tls_bounds;
    if (!bounds.probed) probe_bounds(bounds);
    if (bounds.low == 0) return 0;
    // The stack grows downward, so the distance from this frame to the lowest usable address is
    // what remains.
    const auto here = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
    return here > bounds.low ? here - bounds.low : 0;
}

void run_on_big_stack(std::size_t size, std::size_t guard_pages, void (*call)(void*), void* context) {
    // A taken thread is out of the pool while it works, so a nested call from it gets a different
    // one.
    SegmentThread* t = take_idle(size, guard_pages);
    if (!t) t = start_segment(size, guard_pages);
    segment_runs.fetch_add(1, std::memory_order_relaxed);
    std::exception_ptr escaped;
    {
        std::unique_lock<std::mutex> lock(t->m);
        t->call = call;
        t->context = context;
        t->busy = true;
        t->cv.notify_one();
        // Blocking here keeps whatever context points to on the caller's stack alive during the
        // call.
        t->cv.wait(lock, [t] { return !t->busy; });
        // Emptied so that the parked thread does not hold on to the exception.
        escaped = std::exchange(t->escaped, nullptr);
    }
    // Parking comes before the rethrow, so the thread is returned to the pool on failure too.
    park(t);
    if (escaped) std::rethrow_exception(escaped);
}

void grow_stack_run(void (*call)(void*), void* context) {
    run_on_big_stack(kStackSegmentSize, kStackGuardPages, call, context);
}

std::size_t stack_segments_opened_for_testing() noexcept { return segment_runs.load(std::memory_order_relaxed); }

StackSegmentStats stack_segment_stats_for_testing() noexcept {
    StackSegmentStats stats;
    stats.runs = segment_runs.load(std::memory_order_relaxed);
    stats.threads_started = segment_threads_started.load(std::memory_order_relaxed);
    Pool& p = pool();
    // The lock covers only the idle list; the two counters are read separately and may not match
    // it exactly while other threads run.
    std::lock_guard<std::mutex> lock(p.m);
    stats.idle = p.idle.size();
    return stats;
}

} // namespace glyve
