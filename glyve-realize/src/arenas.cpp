#include "glyve-realize/src/arenas.hpp"

#include <algorithm>

namespace glyve {

namespace {
// Most realizations are of one short paragraph or a few blocks and keep a
// few hundred bytes here: the first chunk is small, and each new one
// doubles up to the largest, so a long document still takes few chunks.
constexpr std::size_t kFirstChunkBytes = 1024;
constexpr std::size_t kChunkBytes = 16 * 1024;
}

void* BumpStore::allocate(std::size_t size, std::size_t align) {
    if (!chunks_.empty()) {
        Chunk& c = chunks_.back();
        const std::size_t from = (c.used + align - 1) / align * align;
        if (from + size <= c.size) {
            last_from_ = c.used;
            c.used = from + size;
            last_ = c.bytes.get() + from;
            return c.bytes.get() + from;
        }
    }
    const std::size_t grown = chunks_.size() >= 4 ? kChunkBytes : kFirstChunkBytes << chunks_.size();
    const std::size_t bytes = std::max(grown, size + align);
    // Left uninitialised: every object is constructed in place.
    Chunk c{std::make_unique_for_overwrite<std::byte[]>(bytes), bytes, 0};
    const auto base = reinterpret_cast<std::uintptr_t>(c.bytes.get());
    const std::size_t from = (align - base % align) % align;
    c.used = from + size;
    last_from_ = 0;
    last_ = c.bytes.get() + from;
    chunks_.push_back(std::move(c));
    return const_cast<void*>(last_);
}

bool BumpStore::pop_last(const void* p) noexcept {
    if (!p || p != last_ || chunks_.empty()) return false;
    chunks_.back().used = last_from_;
    last_ = nullptr;
    return true;
}

std::size_t BumpStore::bytes() const noexcept {
    std::size_t n = 0;
    for (const Chunk& chunk : chunks_) n += chunk.size;
    return n;
}

} // namespace glyve
