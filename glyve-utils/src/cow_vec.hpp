#pragma once
// `CowVec<T>`: a shared copy-on-write vector, one pointer wide.
//
// The pointer leads to a counted header {count, length, capacity} followed by
// the items. The empty vector points to one static sentinel whose capacity is
// 0; it is never counted, so copying or dropping an empty vector touches no
// shared memory and allocates nothing. Every other header has capacity >= 1.
//
// Copying is one increment. Every writer goes through `make_mut()` (or a
// method that calls it): when the header is shared, the items are cloned into
// a new header first, so a write to one copy never shows in another. Growth
// takes the larger of twice the capacity and the needed length, at least 1.
//
// Items must be nothrow-movable; a throwing copy during a clone leaves the
// vector unchanged.
//
// An item type may ask for a cached 128-bit hash of the items in the header
// (`CowVecHashSlot`): whoever hashes the items may fill it, through a shared
// vector too (racing threads store the same digest), and every write clears
// it. The value model's arrays use it, so hashing a value that shares
// sub-arrays costs each array once.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <new>
#include <span>
#include <type_traits>
#include <utility>

#include "glyve-utils/src/counted.hpp"
#include "glyve-utils/src/fault.hpp"
#include "glyve-utils/src/hash.hpp"

namespace glyve {

namespace detail {

struct CowHeader : Counted {
    constexpr CowHeader() noexcept {}
    std::size_t len = 0;
    std::size_t cap = 0;
};

// The header of a vector whose items carry a cached hash.
struct CowHashedHeader : CowHeader {
    HashSlot128 hash;
};

inline constinit CowHeader cow_empty_header{};

[[noreturn]] void cow_vec_index_fault(std::size_t index, std::size_t len);
void* cow_vec_allocate(std::size_t bytes);
void cow_vec_free(CowHeader* header) noexcept;
[[noreturn]] void cow_vec_capacity_overflow();

} // namespace detail

// Specialised to true, before any vector of T is used, by item types whose
// vectors keep a cached hash of their items.
template <class T>
struct CowVecHashSlot : std::false_type {};

template <class T>
class CowVec {
public:
    using value_type = T;
    using const_iterator = const T*;

    constexpr CowVec() noexcept = default;
    CowVec(std::initializer_list<T> items) { extend(std::span<const T>(items.begin(), items.size())); }
    explicit CowVec(std::span<const T> items) { extend(items); }

    CowVec(const CowVec& other) noexcept : h_(other.h_) { retain(); }
    CowVec(CowVec&& other) noexcept : h_(std::exchange(other.h_, sentinel())) {}
    CowVec& operator=(const CowVec& other) noexcept {
        CowVec copy(other);
        std::swap(h_, copy.h_);
        return *this;
    }
    CowVec& operator=(CowVec&& other) noexcept {
        CowVec moved(std::move(other));
        std::swap(h_, moved.h_);
        return *this;
    }
    // The item checks sit here rather than in the class body, so that a type
    // can hold a CowVec of itself (values in arrays, selectors in lists).
    ~CowVec() {
        static_assert(std::is_nothrow_move_constructible_v<T>, "CowVec items must be nothrow-movable");
        static_assert(alignof(T) <= alignof(std::max_align_t), "CowVec items need at most the default alignment");
        release(h_);
    }

    std::size_t size() const noexcept { return h_->len; }
    bool empty() const noexcept { return h_->len == 0; }
    std::size_t capacity() const noexcept { return h_->cap; }
    const T* data() const noexcept { return items(h_); }
    const T* begin() const noexcept { return data(); }
    const T* end() const noexcept { return data() + size(); }
    std::span<const T> as_span() const noexcept { return {data(), size()}; }
    const T& operator[](std::size_t i) const noexcept { return data()[i]; }
    const T& at(std::size_t i) const {
        if (i >= size()) detail::cow_vec_index_fault(i, size());
        return data()[i];
    }
    const T& front() const noexcept { return data()[0]; }
    const T& back() const noexcept { return data()[size() - 1]; }

    bool is_unique() const noexcept { return h_->cap == 0 || h_->is_unique(); }
    bool shares_storage_with(const CowVec& other) const noexcept { return h_ == other.h_ && h_->cap != 0; }

    // The cached hash of the items; null for the empty vector, which has no
    // storage of its own.
    const HashSlot128* hash_slot() const noexcept
        requires(CowVecHashSlot<T>::value)
    {
        if (h_ == sentinel()) return nullptr;
        return &static_cast<const detail::CowHashedHeader*>(h_)->hash;
    }

    // The items for writing, cloned first when shared.
    std::span<T> make_mut() {
        ensure(h_->len);
        return {items(h_), h_->len};
    }
    T& mut_at(std::size_t i) {
        if (i >= size()) detail::cow_vec_index_fault(i, size());
        return make_mut()[i];
    }

    void reserve(std::size_t n) { ensure(std::max(n, size())); }

    void push_back(const T& item) {
        T copy(item); // `item` may live in this vector
        emplace_back(std::move(copy));
    }
    void push_back(T&& item) { emplace_back(std::move(item)); }
    template <class... Args>
    T& emplace_back(Args&&... args) {
        const std::size_t len = h_ == sentinel() ? 0 : h_->len;
        if (h_ != sentinel() && len < h_->cap && h_->is_unique()) {
            T* slot = new (items(h_) + len) T(std::forward<Args>(args)...);
            h_->len = len + 1;
            wrote();
            return *slot;
        }
        T item(std::forward<Args>(args)...);
        ensure(len + 1);
        T* slot = new (items(h_) + len) T(std::move(item));
        h_->len = len + 1;
        return *slot;
    }

    T pop_back() {
        GLV_ASSERT(!empty(), "pop_back on an empty vector");
        make_mut();
        T* last = items(h_) + h_->len - 1;
        T item(std::move(*last));
        last->~T();
        --h_->len;
        return item;
    }

    void insert(std::size_t index, T item) {
        if (index > size()) detail::cow_vec_index_fault(index, size());
        ensure(size() + 1);
        T* p = items(h_);
        const std::size_t len = h_->len;
        if (index == len) {
            new (p + len) T(std::move(item));
        } else {
            new (p + len) T(std::move(p[len - 1]));
            for (std::size_t i = len - 1; i > index; --i) p[i] = std::move(p[i - 1]);
            p[index] = std::move(item);
        }
        h_->len = len + 1;
    }

    T remove(std::size_t index) {
        if (index >= size()) detail::cow_vec_index_fault(index, size());
        make_mut();
        T* p = items(h_);
        T item(std::move(p[index]));
        for (std::size_t i = index + 1; i < h_->len; ++i) p[i - 1] = std::move(p[i]);
        p[h_->len - 1].~T();
        --h_->len;
        return item;
    }

    void truncate(std::size_t n) {
        if (n >= size()) return;
        if (!is_unique()) {
            CowVec shorter(std::span<const T>(data(), n));
            std::swap(h_, shorter.h_);
            return;
        }
        T* p = items(h_);
        for (std::size_t i = n; i < h_->len; ++i) p[i].~T();
        h_->len = n;
        wrote();
    }

    void clear() noexcept {
        release(h_);
        h_ = sentinel();
    }

    void extend(std::span<const T> more) {
        if (more.empty()) return;
        // Copy first: `more` may point into this vector.
        if (!is_unique() || size() + more.size() > capacity()) {
            CowVec grown;
            grown.ensure(grow_capacity(capacity(), size() + more.size()));
            grown.append_copies(as_span());
            grown.append_copies(more);
            std::swap(h_, grown.h_);
            return;
        }
        append_copies(more);
        wrote();
    }

    // Appends `n` items, the k-th made by `make(k)`, growing at most once:
    // long generated runs (ranges) pay no per-item growth or sharing checks.
    template <class Make>
    void extend_with(std::size_t n, Make&& make) {
        if (n == 0) return;
        if (n > SIZE_MAX - size()) detail::cow_vec_capacity_overflow();
        ensure(size() + n);
        // Keeps the length right when `make` throws part-way.
        struct Length {
            detail::CowHeader* h;
            std::size_t len;
            ~Length() { h->len = len; }
        } done{h_, h_->len};
        T* p = items(h_);
        for (std::size_t k = 0; k < n; ++k) {
            new (p + done.len) T(make(k));
            ++done.len;
        }
    }

    friend bool operator==(const CowVec& a, const CowVec& b)
        requires requires(const T& x) { x == x; }
    {
        if (a.h_ == b.h_) return true;
        return std::equal(a.begin(), a.end(), b.begin(), b.end());
    }

private:
    using Header = std::conditional_t<CowVecHashSlot<T>::value, detail::CowHashedHeader, detail::CowHeader>;
    static constexpr std::size_t kItemsOffset = (sizeof(Header) + alignof(T) - 1) / alignof(T) * alignof(T);

    // Paths that write items test for the sentinel by address before they
    // touch its storage: g++ 12 cannot see that its capacity is 0 and warns
    // (-Warray-bounds) about writes into it that never happen.
    static detail::CowHeader* sentinel() noexcept { return &detail::cow_empty_header; }
    static T* items(detail::CowHeader* h) noexcept {
        return reinterpret_cast<T*>(reinterpret_cast<char*>(h) + kItemsOffset);
    }
    static const T* items(const detail::CowHeader* h) noexcept {
        return reinterpret_cast<const T*>(reinterpret_cast<const char*>(h) + kItemsOffset);
    }

    static std::size_t grow_capacity(std::size_t cap, std::size_t needed) {
        if (needed <= cap) return cap;
        return std::max({2 * cap, needed, std::size_t{1}});
    }

    static detail::CowHeader* allocate(std::size_t cap) {
        if (cap > (SIZE_MAX - kItemsOffset) / sizeof(T)) detail::cow_vec_capacity_overflow();
        void* raw = detail::cow_vec_allocate(kItemsOffset + cap * sizeof(T));
        auto* h = new (raw) Header();
        h->cap = cap;
        return h;
    }
    static void deallocate(detail::CowHeader* h) noexcept {
        detail::cow_vec_free(h);
    }

    void retain() noexcept {
        if (h_->cap != 0) h_->retain();
    }
    static void release(detail::CowHeader* h) noexcept {
        if (h->cap == 0 || !h->release()) return;
        // The sentinel never gets here; the empty asm hides its address from
        // g++'s bounds warnings, which cannot see that.
        asm("" : "+r"(h));
        T* p = items(h);
        for (std::size_t i = 0; i < h->len; ++i) p[i].~T();
        deallocate(h);
    }

    // Makes the header unique with room for `needed` items.
    void ensure(std::size_t needed) {
        if (h_ == sentinel()) {
            if (needed == 0) return;
        } else if (needed <= h_->cap && h_->is_unique()) {
            wrote();
            return;
        }
        const bool shared = !is_unique();
        const std::size_t cap = grow_capacity(h_->cap, needed);
        detail::CowHeader* fresh = allocate(cap);
        // The sentinel has no items to carry over; testing its address (not
        // its length) also lets g++ see that the loops below never read it.
        if (h_ != sentinel()) {
            T* dst = items(fresh);
            T* src = items(h_);
            const std::size_t len = h_->len;
            if (shared) {
                struct Guard {
                    detail::CowHeader* h;
                    T* dst;
                    std::size_t done = 0;
                    ~Guard() {
                        if (!h) return;
                        for (std::size_t i = 0; i < done; ++i) dst[i].~T();
                        deallocate(h);
                    }
                } guard{fresh, dst};
                for (; guard.done < len; ++guard.done) new (dst + guard.done) T(std::as_const(src[guard.done]));
                guard.h = nullptr;
                fresh->len = len;
                release(h_);
            } else {
                for (std::size_t i = 0; i < len; ++i) {
                    new (dst + i) T(std::move(src[i]));
                    src[i].~T();
                }
                fresh->len = len;
                h_->len = 0;
                release(h_);
            }
        }
        h_ = fresh;
    }

    // Clears the cached hash after a write in place.
    void wrote() noexcept {
        if constexpr (CowVecHashSlot<T>::value) {
            if (h_ != sentinel()) static_cast<detail::CowHashedHeader*>(h_)->hash.clear();
        }
    }

    void append_copies(std::span<const T> more) {
        for (const T& item : more) {
            new (items(h_) + h_->len) T(item);
            ++h_->len;
        }
    }

    detail::CowHeader* h_ = sentinel();
};

static_assert(sizeof(CowVec<int>) == sizeof(void*));

} // namespace glyve
