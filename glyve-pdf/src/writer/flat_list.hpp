#pragma once
// `FlatList<T>`: the growable array a recorded content stream keeps its op
// codes, numbers and indices in.
//
// Drawing appends a few items per op, hundreds of thousands of times a
// document: the append must be a compare and a store. `std::vector`'s
// push_back is compiled out of line there (its growth path rides along), so
// this list keeps only the fast path inline and grows through one plain
// function (by `realloc`, which the trivially copyable items allow).

#include <cstddef>
#include <cstring>
#include <initializer_list>
#include <type_traits>
#include <utility>

namespace glyve::pdfw {

namespace detail {
// Makes room for at least `need` items of `size` bytes; doubles at least.
void flat_list_grow(void*& data, std::size_t& capacity, std::size_t size, std::size_t need);
void flat_list_free(void* data) noexcept;
} // namespace detail

template <class T>
class FlatList {
    static_assert(std::is_trivially_copyable_v<T>, "items are moved by realloc");

public:
    FlatList() = default;
    FlatList(std::initializer_list<T> items) { append(items.begin(), items.end()); }
    FlatList(const FlatList& other) { append(other.begin(), other.end()); }
    FlatList(FlatList&& other) noexcept
        : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)),
          capacity_(std::exchange(other.capacity_, 0)) {}
    FlatList& operator=(FlatList other) noexcept {
        std::swap(data_, other.data_);
        std::swap(size_, other.size_);
        std::swap(capacity_, other.capacity_);
        return *this;
    }
    ~FlatList() { detail::flat_list_free(data_); }

    std::size_t size() const noexcept { return size_; }
    std::size_t capacity() const noexcept { return capacity_; }
    T* data() noexcept { return data_; }
    const T* data() const noexcept { return data_; }
    bool empty() const noexcept { return size_ == 0; }
    const T* begin() const noexcept { return data_; }
    const T* end() const noexcept { return data_ + size_; }
    const T& operator[](std::size_t i) const noexcept { return data_[i]; }
    T& operator[](std::size_t i) noexcept { return data_[i]; }
    const T& back() const noexcept { return data_[size_ - 1]; }

    void push_back(T item) {
        if (size_ == capacity_) [[unlikely]]
            grow_for_one();
        data_[size_++] = item;
    }
    void pop_back() noexcept { --size_; }
    void clear() noexcept { size_ = 0; }
    void reserve(std::size_t n) {
        if (n <= capacity_) return;
        void* raw = data_;
        detail::flat_list_grow(raw, capacity_, sizeof(T), n);
        data_ = static_cast<T*>(raw);
    }
    // Sets the size; items past the old size are left for the caller to
    // write (nothing clears them first).
    void resize_for_overwrite(std::size_t n) {
        reserve(n);
        size_ = n;
    }
    void append(const T* first, const T* last) {
        const auto n = static_cast<std::size_t>(last - first);
        if (n == 0) return;
        reserve(size_ + n);
        std::memcpy(data_ + size_, first, n * sizeof(T));
        size_ += n;
    }

private:
    // Kept out of the callers, so that `push_back` stays small enough to
    // inline everywhere.
    [[gnu::noinline, gnu::cold]] void grow_for_one() { reserve(size_ + 1); }

    T* data_ = nullptr;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};

} // namespace glyve::pdfw
