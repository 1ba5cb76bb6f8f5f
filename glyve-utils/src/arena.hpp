#pragma once
// `Arena`: bump allocation for the many small counted records of one big
// build (the syntax tree of a parse, with its leaf texts).
//
// Through the general heap each record costs an allocation and later a free,
// and the records end up scattered. An arena instead cuts them from chunks in
// order. Records keep their own counts and may outlive the arena, be shared
// and die on any thread, so each chunk counts the records still alive in it
// and is freed when the last one dies and the arena has moved on. A record
// knows its chunk (the syntax tree's records hold a pointer to it; a `Str`
// buffer keeps one just before itself); records made without an arena and
// copies made by copy-on-write live on the heap.
//
// Counting: a chunk starts at `kArenaBias` for its owner's hold. Records that
// die while the arena still fills the chunk simply count down; when the arena
// leaves the chunk it subtracts the bias less the number of records it placed
// there, so the count is then exactly the records still alive. The arena thus
// does no atomic work per allocation.
//
// Memory: a big document's tree takes hundreds of megabytes, and touching
// fresh memory page by page costs more than building the tree on some
// machines. Chunks of 2 MiB and more are therefore mapped directly, aligned
// and advised for huge pages (where the system has none, they are ordinary
// pages). Small builds use small heap chunks, sized from the expected total.
//
// The cost: a chunk lives as long as any record in it, so a record kept from
// a dropped tree pins its chunk. Chunks are at most `kArenaMaxChunk` bytes and
// about a sixteenth of the expected total, which bounds that; a small build
// gets one chunk of about its expected size.
//
// An arena belongs to one thread; only the chunk counts are shared.

#include <atomic>
#include <cstddef>
#include <cstdint>

// Under AddressSanitizer the free parts of a chunk and the records that died
// are poisoned, so a use after free inside a chunk is still caught.
#if defined(__SANITIZE_ADDRESS__)
#define GLYVE_ARENA_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define GLYVE_ARENA_ASAN 1
#endif
#endif
#ifdef GLYVE_ARENA_ASAN
#include <sanitizer/asan_interface.h>
#endif

namespace glyve {

inline void arena_poison([[maybe_unused]] const void* p, [[maybe_unused]] std::size_t bytes) noexcept {
#ifdef GLYVE_ARENA_ASAN
    ASAN_POISON_MEMORY_REGION(p, bytes);
#endif
}
inline void arena_unpoison([[maybe_unused]] const void* p, [[maybe_unused]] std::size_t bytes) noexcept {
#ifdef GLYVE_ARENA_ASAN
    ASAN_UNPOISON_MEMORY_REGION(p, bytes);
#endif
}

inline constexpr int64_t kArenaBias = int64_t{1} << 62;
inline constexpr std::size_t kArenaMinChunk = 512;
inline constexpr std::size_t kArenaMaxChunk = std::size_t{2} << 20;

struct alignas(16) ArenaChunk {
    std::atomic<int64_t> live{kArenaBias};
    std::size_t bytes = 0; // the whole block, header included
    bool mapped = false;

    char* payload() noexcept { return reinterpret_cast<char*>(this + 1); }
};

// A block of at least `payload` bytes after its header, counted at the bias:
// mapped for huge pages when large, else from the heap.
ArenaChunk* arena_block_new(std::size_t payload);
// The owner's hold ends with `placed` records in the block; frees it when
// none of them is alive any more.
void arena_block_leave(ArenaChunk* chunk, int64_t placed) noexcept;
// One record of `chunk` died.
void arena_chunk_release(ArenaChunk* chunk) noexcept;
// Chunks and blocks not yet freed, for tests.
int64_t arena_live_blocks_for_testing() noexcept;

class Arena {
public:
    // `expected` is a guess of the bytes the build will need; it sizes the
    // chunks.
    explicit Arena(std::size_t expected) noexcept;
    Arena(const Arena&) = delete;
    Arena& operator=(const Arena&) = delete;
    ~Arena();

    // Storage for one record of `bytes` (a multiple of 8) aligned to 8, and
    // the chunk it lies in.
    void* allocate(std::size_t bytes, ArenaChunk*& chunk) {
        if (bytes <= static_cast<std::size_t>(end_ - next_)) [[likely]] {
            void* p = next_;
            next_ += bytes;
            ++placed_;
            chunk = chunk_;
            arena_unpoison(p, bytes);
            return p;
        }
        return allocate_slow(bytes, chunk);
    }

private:
    void* allocate_slow(std::size_t bytes, ArenaChunk*& chunk);
    void leave_chunk() noexcept;

    ArenaChunk* chunk_ = nullptr;
    char* next_ = nullptr;
    char* end_ = nullptr;
    int64_t placed_ = 0;
    std::size_t chunk_size_;
};

} // namespace glyve
