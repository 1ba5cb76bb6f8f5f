/*
 * Implements the parts of `Str` that create, grow, shorten and free its storage. Texts that fit
 * stay inside the object; longer ones get a counted buffer from the heap or an arena. Writers
 * change a buffer in place only when it is unique, and otherwise fill a new one before giving up
 * the old. The last owner's release returns the memory to where it came from.
 */
#include "glyve-utils/src/str.hpp"

#include <algorithm>
#include <new>

#include "glyve-utils/src/arena.hpp"

namespace glyve {

Str::Buffer* Str::allocate(std::size_t capacity) {
    // The limit keeps the top byte of any stored length zero, which `is_inline()` relies on, and
    // keeps the capacity clear of the `kInArena` bit.
    if (capacity > (std::size_t{1} << 48)) throw std::bad_alloc();
    void* raw = ::operator new(sizeof(Buffer) + capacity);
    return new (raw) Buffer(capacity);
}

void Str::release_buffer(Buffer* b) noexcept {
    if (!b->release()) return;
    if (b->capacity & kInArena) {
        char* block = reinterpret_cast<char*>(b) - sizeof(ArenaChunk*);
        ArenaChunk* chunk;
        // The chunk pointer and the size are read first, because the buffer is destroyed and its
        // block poisoned before the chunk is released.
        std::memcpy(&chunk, block, sizeof chunk);
        const std::size_t bytes = arena_bytes(b->room());
        b->~Buffer();
        arena_poison(block, bytes);
        arena_chunk_release(chunk);
        return;
    }
    b->~Buffer();
    ::operator delete(b);
}

std::size_t Str::arena_bytes(std::size_t capacity) noexcept {
    // Rounds the text up to 8 bytes: 20 becomes 24, plus the pointer and header. Allocation and
    // release must pass the same capacity to get the same size.
    return sizeof(ArenaChunk*) + sizeof(Buffer) + (capacity + 7) / 8 * 8;
}

Str Str::in_arena(Arena& arena, std::string_view text) {
    Str out;
    if (text.size() <= kInlineCapacity) {
        // An empty view may have a null data pointer, which `memcpy` must not be given.
        if (!text.empty()) std::memcpy(out.bytes_, text.data(), text.size());
        out.set_inline_len(text.size());
        return out;
    }
    if (text.size() > (std::size_t{1} << 48)) throw std::bad_alloc();
    ArenaChunk* chunk = nullptr;
    char* block = static_cast<char*>(arena.allocate(arena_bytes(text.size()), chunk));
    std::memcpy(block, &chunk, sizeof chunk);
    auto* b = new (block + sizeof(ArenaChunk*)) Buffer(text.size() | kInArena);
    std::memcpy(b->data(), text.data(), text.size());
    out.set_heap(b, text.size());
    return out;
}

// Does not release a previous buffer, so the `Str` must not own one when this is called.
void Str::assign_fresh(const char* data, std::size_t size) {
    if (size <= kInlineCapacity) {
        std::memset(bytes_, 0, sizeof bytes_);
        if (size != 0) std::memcpy(bytes_, data, size);
        set_inline_len(size);
        return;
    }
    Buffer* b = allocate(size);
    std::memcpy(b->data(), data, size);
    set_heap(b, size);
}

void Str::append(std::string_view text) {
    if (text.empty()) return;
    const std::size_t len = size();
    const std::size_t needed = len + text.size();
    if (is_inline()) {
        if (needed <= kInlineCapacity) {
            std::memcpy(bytes_ + len, text.data(), text.size());
            set_inline_len(needed);
            return;
        }
    } else {
        Buffer* b = buffer();
        if (b->is_unique() && b->room() >= needed) {
            std::memcpy(b->data() + len, text.data(), text.size());
            set_heap(b, needed);
            return;
        }
    }
    // Copy into a new buffer before the old one is released: `text` may point
    // into it.
    // Growth follows the length: a shared buffer's room says nothing of
    // this text, and doubling it at every copy would run away.
    const std::size_t capacity = std::max({needed, 2 * len, std::size_t{32}});
    // For a full 26-byte buffer and one more byte, the capacity is max(27, 52, 32) = 52. If this
    // throws, the string is still unchanged.
    Buffer* fresh = allocate(capacity);
    const std::string_view old = view();
    std::memcpy(fresh->data(), old.data(), len);
    std::memcpy(fresh->data() + len, text.data(), text.size());
    drop();
    set_heap(fresh, needed);
}

void Str::reserve(std::size_t n) {
    if (n <= kInlineCapacity) return;
    if (!is_inline() && buffer()->is_unique() && buffer()->capacity >= n) return;
    const std::string_view old = view();
    // A shared buffer gets here even when `n` is below the current length, so the maximum keeps
    // the whole text.
    Buffer* fresh = allocate(std::max(n, old.size()));
    std::memcpy(fresh->data(), old.data(), old.size());
    const std::size_t len = old.size();
    drop();
    set_heap(fresh, len);
}

void Str::truncate(std::size_t n) {
    const std::size_t len = size();
    if (n >= len) return;
    if (is_inline()) {
        std::memset(bytes_ + n, 0, len - n);
        set_inline_len(n);
        return;
    }
    if (n <= kInlineCapacity) {
        Str shorter(view().substr(0, n));
        // `shorter` takes the old buffer and releases it on leaving the scope.
        swap(shorter);
        return;
    }
    if (buffer()->is_unique()) {
        // Only the length changes; the capacity stays available for later appends.
        set_heap(buffer(), n);
        return;
    }
    Str shorter(view().substr(0, n));
    swap(shorter);
}

} // namespace glyve
