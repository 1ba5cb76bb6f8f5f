#pragma once
// `StableList<T>`: elements that never move once made, so references to
// them may be handed out, for the stores of one realization or one flow.
// They live in chunks that double from a few elements up to a limit: a
// realization or flow of one short paragraph leaves most of its stores
// empty (and an empty list allocates nothing), while a long page flow puts
// thousands of lines in one store, which a deque's fixed 512-byte blocks
// took hundreds of allocations for. Elements are destroyed in the order
// they were made.

#include <algorithm>
#include <cstddef>
#include <new>
#include <utility>
#include <vector>

namespace glyve {

template <class T>
class StableList {
public:
    StableList() = default;
    StableList(const StableList&) = delete;
    StableList& operator=(const StableList&) = delete;
    StableList(StableList&& o) noexcept : chunks_(std::move(o.chunks_)), size_(o.size_) { o.size_ = 0; }
    StableList& operator=(StableList&& o) noexcept {
        if (this != &o) {
            clear();
            chunks_ = std::move(o.chunks_);
            size_ = o.size_;
            o.size_ = 0;
        }
        return *this;
    }
    ~StableList() { clear(); }

    template <class... A>
    T& emplace_back(A&&... args) {
        if (chunks_.empty() || chunks_.back().used == chunks_.back().capacity) grow();
        Chunk& chunk = chunks_.back();
        T* slot = chunk.items + chunk.used;
        ::new (static_cast<void*>(slot)) T(std::forward<A>(args)...);
        ++chunk.used;
        ++size_;
        return *slot;
    }
    void push_back(const T& value) { emplace_back(value); }
    void push_back(T&& value) { emplace_back(std::move(value)); }

    // The last element; the list must not be empty.
    T& back() { return chunks_.back().items[chunks_.back().used - 1]; }
    const T& back() const { return chunks_.back().items[chunks_.back().used - 1]; }

    bool empty() const noexcept { return size_ == 0; }
    std::size_t size() const noexcept { return size_; }

private:
    static constexpr std::size_t kFirst = 4;
    static constexpr std::size_t kLargest = 1024;

    struct Chunk {
        T* items;
        std::size_t used;
        std::size_t capacity;
    };

    void grow() {
        const std::size_t capacity = chunks_.empty() ? kFirst : std::min(chunks_.back().capacity * 2, kLargest);
        chunks_.reserve(chunks_.size() + 1);
        T* items = static_cast<T*>(::operator new(capacity * sizeof(T), std::align_val_t(alignof(T))));
        chunks_.push_back(Chunk{items, 0, capacity});
    }

    void clear() noexcept {
        for (Chunk& chunk : chunks_) {
            for (std::size_t i = 0; i < chunk.used; ++i) chunk.items[i].~T();
            ::operator delete(static_cast<void*>(chunk.items), std::align_val_t(alignof(T)));
        }
        chunks_.clear();
        size_ = 0;
    }

    std::vector<Chunk> chunks_;
    std::size_t size_ = 0;
};

} // namespace glyve
