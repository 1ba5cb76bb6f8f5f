#include "glyve-utils/src/testing/alloc_counter.hpp"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
// Counted per thread shard: benchmarks count the allocations of code that
// runs on eight threads at once, and one shared counter would bounce between
// their cores at every allocation, slowing the threads it measures.
struct alignas(64) AllocationShard {
    std::atomic<std::size_t> n{0};
};
constexpr std::size_t kAllocationShards = 64;
AllocationShard allocation_shards[kAllocationShards];
std::atomic<std::size_t> next_allocation_shard{0};
// Constant-initialised, so reading it needs no guard; a thread takes its
// shard at its first allocation.
thread_local std::size_t t_allocation_shard = kAllocationShards;

void* counted_alloc(std::size_t size) {
    if (t_allocation_shard == kAllocationShards)
        t_allocation_shard = next_allocation_shard.fetch_add(1, std::memory_order_relaxed) % kAllocationShards;
    allocation_shards[t_allocation_shard].n.fetch_add(1, std::memory_order_relaxed);
    if (size == 0) size = 1;
    if (void* p = std::malloc(size)) return p;
    throw std::bad_alloc();
}
} // namespace

namespace glyve::testing {
std::size_t allocations_so_far() noexcept {
    std::size_t sum = 0;
    for (const AllocationShard& shard : allocation_shards) sum += shard.n.load(std::memory_order_relaxed);
    return sum;
}
} // namespace glyve::testing

void* operator new(std::size_t size) { return counted_alloc(size); }
void* operator new[](std::size_t size) { return counted_alloc(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
// The nothrow forms too (std::stable_sort's buffer uses them): left to the
// runtime's own, their memory would come back through the free above.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return counted_alloc(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
