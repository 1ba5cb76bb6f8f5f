#pragma once
// `SmallVec<T, N>`: a vector that holds up to N items without allocating.
// For short lists of small values copied often (style values), where a
// heap block per list would cost more than the items. Items must be
// default-constructible and copyable; the inline slots are kept
// constructed.

#include <array>
#include <cstddef>
#include <vector>

namespace glyve {

template <class T, std::size_t N>
class SmallVec {
public:
    SmallVec() = default;

    std::size_t size() const noexcept { return size_; }
    bool empty() const noexcept { return size_ == 0; }

    void push_back(T item) {
        if (size_ < N) {
            inline_[size_] = std::move(item);
        } else {
            if (size_ == N) heap_.assign(inline_.begin(), inline_.end());
            heap_.push_back(std::move(item));
        }
        ++size_;
    }

    // Removes the last item (there must be one); back under N items they
    // return inline, where `data()` finds them.
    void pop_back() {
        --size_;
        if (size_ < N) {
            inline_[size_] = T();
        } else if (size_ == N) {
            for (std::size_t i = 0; i < N; ++i) inline_[i] = std::move(heap_[i]);
            heap_.clear();
        } else {
            heap_.pop_back();
        }
    }

    const T* data() const noexcept { return size_ > N ? heap_.data() : inline_.data(); }
    const T* begin() const noexcept { return data(); }
    const T* end() const noexcept { return data() + size_; }
    const T& operator[](std::size_t i) const noexcept { return data()[i]; }
    T* data() noexcept { return size_ > N ? heap_.data() : inline_.data(); }
    T* begin() noexcept { return data(); }
    T* end() noexcept { return data() + size_; }
    T& operator[](std::size_t i) noexcept { return data()[i]; }

    friend bool operator==(const SmallVec& a, const SmallVec& b) {
        if (a.size_ != b.size_) return false;
        for (std::size_t i = 0; i < a.size_; ++i) {
            if (!(a[i] == b[i])) return false;
        }
        return true;
    }

private:
    std::array<T, N> inline_{};
    std::vector<T> heap_;
    std::size_t size_ = 0;
};

} // namespace glyve
