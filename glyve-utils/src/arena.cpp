/*
 * Supplies the slow side of bump allocation: getting blocks from the heap or by mapping, counting
 * the records alive in them, and giving them back. Arena::allocate falls through to allocate_slow
 * when the current chunk has no room, which either hands out a separate block or leaves the chunk
 * and starts another. Leaving turns the biased count into the number of living records. Whoever
 * then brings it to zero, the arena or a record dying on some other thread, frees the block.
 */
#include "glyve-utils/src/arena.hpp"

#include <sys/mman.h>

#include <algorithm>
#include <bit>
#include <new>

#include "glyve-utils/src/counted.hpp"

namespace glyve {

namespace {

// Huge pages on x86-64 and most 64-bit ARM systems; elsewhere the alignment
// merely wastes a little address space.
constexpr std::size_t kHugePage = std::size_t{2} << 20;

std::size_t round_up(std::size_t n, std::size_t unit) {
    // Throws before the sum below can wrap. With a unit of 2 MiB, 2 MiB + 1 byte becomes 4 MiB.
    if (n > SIZE_MAX - unit) throw std::bad_alloc();
    return (n + unit - 1) / unit * unit;
}

// `bytes` (a multiple of kHugePage) at a huge-page boundary: over-map by one
// huge page and cut off the ends.
void* map_block(std::size_t bytes) {
    const std::size_t span = bytes + kHugePage;
    void* raw = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) throw std::bad_alloc();
    const auto start = reinterpret_cast<uintptr_t>(raw);
    const uintptr_t aligned = (start + kHugePage - 1) & ~(uintptr_t{kHugePage} - 1);
    // A mapping that starts 4 KiB past a boundary loses 2 MiB - 4 KiB here and 4 KiB at the tail;
    // one already aligned loses a whole huge page at the tail.
    if (aligned > start) munmap(raw, aligned - start);
    const uintptr_t tail = start + span - (aligned + bytes);
    if (tail > 0) munmap(reinterpret_cast<void*>(aligned + bytes), tail);
    auto* block = reinterpret_cast<void*>(aligned);
#ifdef MADV_HUGEPAGE
    madvise(block, bytes, MADV_HUGEPAGE); // only advice: failure leaves ordinary pages
#endif
    return block;
}

std::atomic<int64_t> live_blocks{0};

void chunk_free(ArenaChunk* chunk) noexcept {
    // Read both fields before the destructor ends the header's life; they decide how the block is
    // given back.
    const std::size_t bytes = chunk->bytes;
    const bool mapped = chunk->mapped;
    live_blocks.fetch_sub(1, std::memory_order_relaxed);
    // These addresses may be handed out again, so no poison may stay on them.
    arena_unpoison(chunk, bytes);
    chunk->~ArenaChunk();
    if (mapped) {
        munmap(static_cast<void*>(chunk), bytes);
    } else {
        ::operator delete(static_cast<void*>(chunk));
    }
}

} // namespace

ArenaChunk* arena_block_new(std::size_t payload) {
    if (payload > SIZE_MAX - sizeof(ArenaChunk)) throw std::bad_alloc();
    std::size_t bytes = payload + sizeof(ArenaChunk);
    const bool mapped = bytes >= kHugePage;
    void* raw;
    if (mapped) {
        bytes = round_up(bytes, kHugePage);
        raw = map_block(bytes);
    } else {
        raw = ::operator new(bytes);
    }
    auto* chunk = new (raw) ArenaChunk();
    chunk->bytes = bytes;
    chunk->mapped = mapped;
    live_blocks.fetch_add(1, std::memory_order_relaxed);
    return chunk;
}

int64_t arena_live_blocks_for_testing() noexcept { return live_blocks.load(std::memory_order_relaxed); }

void arena_block_leave(ArenaChunk* chunk, int64_t placed) noexcept {
    // With 5 records placed and 2 dead, the count is bias - 2, and subtracting bias - 5 leaves 3.
    // Had all 5 died, the old count would equal `drop` and the block is freed here.
    const int64_t drop = kArenaBias - placed;
    if (chunk->live.fetch_sub(drop, std::memory_order_acq_rel) == drop) chunk_free(chunk);
}

void arena_chunk_release(ArenaChunk* chunk) noexcept {
    if (count_release(chunk->live)) chunk_free(chunk);
}

// An expected 0 gives 512 bytes, 64 KiB gives one chunk of that size, and 1 MiB gives 64 KiB
// chunks.
Arena::Arena(std::size_t expected) noexcept
    : chunk_size_(std::clamp(std::bit_ceil(std::max<std::size_t>(expected <= (64 << 10) ? expected : expected / 16, 1)),
                             kArenaMinChunk, kArenaMaxChunk)) {}

Arena::~Arena() { leave_chunk(); }

void Arena::leave_chunk() noexcept {
    if (!chunk_) return;
    arena_block_leave(chunk_, placed_);
    chunk_ = nullptr;
    next_ = end_ = nullptr;
    placed_ = 0;
}

void* Arena::allocate_slow(std::size_t bytes, ArenaChunk*& chunk) {
    // A record that would take a good part of a chunk gets a block of its
    // own, so the chunk's rest is not wasted.
    if (bytes > chunk_size_ / 4) {
        ArenaChunk* own = arena_block_new(bytes);
        // Leaving at once with one record placed sets the count to 1, so that record's death frees
        // the block. The current chunk stays in use.
        arena_block_leave(own, 1);
        chunk = own;
        return own->payload();
    }
    // Leaving resets the pointers first, so if the next allocation throws, the arena simply has no
    // chunk.
    leave_chunk();
    // The header is taken out of the payload so that the largest chunk is exactly one huge page,
    // not rounded up to two.
    chunk_ = arena_block_new(chunk_size_ - sizeof(ArenaChunk));
    next_ = chunk_->payload();
    end_ = reinterpret_cast<char*>(chunk_) + chunk_->bytes;
    arena_poison(next_, static_cast<std::size_t>(end_ - next_));
    void* p = next_;
    next_ += bytes;
    placed_ = 1;
    chunk = chunk_;
    arena_unpoison(p, bytes);
    return p;
}

} // namespace glyve
