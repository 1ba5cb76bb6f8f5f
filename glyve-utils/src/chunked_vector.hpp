#pragma once
// `ChunkedVector<T>`: a vector held in chunks of 64 that copies share. A
// copy takes a count on each chunk, not a copy of each item, and writing
// through `mutable_at` copies only the chunk written. The introspector's
// elements are such a list: a patched introspector after an edit is the
// last one with an element or two put in, and copying its thousands of
// elements took a count on each, all over the heap.

#include <cstddef>
#include <iterator>
#include <memory>
#include <vector>

namespace glyve {

template <class T>
class ChunkedVector {
public:
    static constexpr std::size_t kChunk = 64;

    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = T;
        using difference_type = std::ptrdiff_t;
        using pointer = const T*;
        using reference = const T&;
        const_iterator(const ChunkedVector* v, std::size_t i) noexcept : v_(v), i_(i) {}
        const T& operator*() const noexcept { return (*v_)[i_]; }
        const T* operator->() const noexcept { return &(*v_)[i_]; }
        const_iterator& operator++() noexcept {
            ++i_;
            return *this;
        }
        friend bool operator==(const const_iterator& a, const const_iterator& b) noexcept { return a.i_ == b.i_; }

    private:
        const ChunkedVector* v_;
        std::size_t i_;
    };

    std::size_t size() const noexcept { return size_; }
    bool empty() const noexcept { return size_ == 0; }
    const T& operator[](std::size_t i) const noexcept { return (*chunks_[i / kChunk])[i % kChunk]; }
    const_iterator begin() const noexcept { return const_iterator(this, 0); }
    const_iterator end() const noexcept { return const_iterator(this, size_); }

    void reserve(std::size_t n) { chunks_.reserve((n + kChunk - 1) / kChunk); }
    void push_back(T item) {
        if (size_ % kChunk == 0) {
            chunks_.push_back(std::make_shared<std::vector<T>>());
            chunks_.back()->reserve(kChunk);
        }
        own(chunks_.back()).push_back(std::move(item));
        ++size_;
    }
    // The item, in a chunk of this vector's own.
    T& mutable_at(std::size_t i) { return own(chunks_[i / kChunk])[i % kChunk]; }

private:
    // A chunk another vector holds too is copied first. A count of one is
    // this vector's alone: whoever else held it let go, and a copy being
    // made from it holds it too.
    static std::vector<T>& own(std::shared_ptr<std::vector<T>>& chunk) {
        if (chunk.use_count() > 1) chunk = std::make_shared<std::vector<T>>(*chunk);
        return *chunk;
    }

    std::vector<std::shared_ptr<std::vector<T>>> chunks_;
    std::size_t size_ = 0;
};

} // namespace glyve
