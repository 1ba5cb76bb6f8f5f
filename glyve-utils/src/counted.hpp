#pragma once
// Intrusive atomic reference counts for every shared record of the engine.
//
// A record derives from `Counted` and is born with the count 1; `IntrusivePtr`
// (alias `Rc`) adopts that first reference. Increments are relaxed; a
// decrement uses release order and the thread that brings the count to zero
// issues an acquire fence before it frees the record, so every write made
// through another reference happens before the destructor runs.
//
// One rule for every shared record: an increment whose previous value is
// INT64_MAX or negative prints "reference count overflow" and aborts. It
// happens inside `noexcept` copies, no document can cause it, and nothing
// could recover from a count that no longer tells the truth.
//
// `is_unique()` is an acquire load of count 1: when it answers true, no other
// holder exists and none can appear except through this one, so writing in
// place is safe. `make_unique()` clones the record when it is shared; records
// used that way must be concrete (the clone copies the static type).

#include <atomic>
#include <cstdint>
#include <type_traits>
#include <utility>

namespace glyve {

namespace detail {
[[noreturn]] void refcount_overflow() noexcept;
}

// Drops one count; true when it was the last, with every write made through
// other references visible. The thread sanitizer does not model fences, so
// its builds use one acquire-release decrement, which orders the same.
template <class T>
inline bool count_release(std::atomic<T>& count) noexcept {
#if defined(__SANITIZE_THREAD__)
    return count.fetch_sub(1, std::memory_order_acq_rel) == 1;
#else
    if (count.fetch_sub(1, std::memory_order_release) != 1) return false;
    std::atomic_thread_fence(std::memory_order_acquire);
    return true;
#endif
}

// Marks a record that lives for the whole run in static storage: its count
// starts at 2^62, so releases never reach zero and nothing frees it, while
// `is_unique()` stays false and writers copy it first.
struct Immortal {};

class Counted {
public:
    static constexpr int64_t kImmortalCount = int64_t{1} << 62;

    constexpr Counted() noexcept = default;
    constexpr explicit Counted(Immortal) noexcept : count_(kImmortalCount) {}
    // A copied record starts its own count; the count is not part of the value.
    Counted(const Counted&) noexcept {}
    Counted& operator=(const Counted&) noexcept { return *this; }

    void retain() const noexcept {
        const int64_t old = count_.fetch_add(1, std::memory_order_relaxed);
        if (old == INT64_MAX || old < 0) [[unlikely]]
            detail::refcount_overflow();
    }

    // True when this dropped the last reference; the caller frees the record.
    [[nodiscard]] bool release() const noexcept { return count_release(count_); }

    bool is_unique() const noexcept { return count_.load(std::memory_order_acquire) == 1; }

    int64_t count_for_testing() const noexcept { return count_.load(std::memory_order_relaxed); }
    void set_count_for_testing(int64_t count) const noexcept { count_.store(count, std::memory_order_relaxed); }

protected:
    ~Counted() = default;

private:
    mutable std::atomic<int64_t> count_{1};
};

template <class T>
class IntrusivePtr {
public:
    constexpr IntrusivePtr() noexcept = default;
    constexpr IntrusivePtr(std::nullptr_t) noexcept {}

    // Takes over the reference `ptr` already holds (a new record's first one).
    static IntrusivePtr adopt(T* ptr) noexcept {
        IntrusivePtr p;
        p.ptr_ = ptr;
        return p;
    }
    // Adds a reference to a record held elsewhere.
    static IntrusivePtr share(T* ptr) noexcept {
        if (ptr) ptr->retain();
        return adopt(ptr);
    }

    IntrusivePtr(const IntrusivePtr& other) noexcept : ptr_(other.ptr_) {
        if (ptr_) ptr_->retain();
    }
    IntrusivePtr(IntrusivePtr&& other) noexcept : ptr_(std::exchange(other.ptr_, nullptr)) {}
    template <class U>
        requires std::is_convertible_v<U*, T*>
    IntrusivePtr(IntrusivePtr<U> other) noexcept : ptr_(other.leak()) {}

    IntrusivePtr& operator=(IntrusivePtr other) noexcept {
        std::swap(ptr_, other.ptr_);
        return *this;
    }
    ~IntrusivePtr() {
        if (ptr_ && ptr_->release()) delete ptr_;
    }

    T* get() const noexcept { return ptr_; }
    T* operator->() const noexcept { return ptr_; }
    T& operator*() const noexcept { return *ptr_; }
    explicit operator bool() const noexcept { return ptr_ != nullptr; }
    bool is_unique() const noexcept { return ptr_ && ptr_->is_unique(); }

    // Gives up the reference without dropping it.
    [[nodiscard]] T* leak() noexcept { return std::exchange(ptr_, nullptr); }

    // The record, cloned first when another holder shares it.
    T& make_unique() {
        if (!ptr_->is_unique()) *this = adopt(new T(*ptr_));
        return *ptr_;
    }

    friend bool operator==(const IntrusivePtr& a, const IntrusivePtr& b) noexcept { return a.ptr_ == b.ptr_; }

private:
    T* ptr_ = nullptr;
};

template <class T>
using Rc = IntrusivePtr<T>;

template <class T, class... Args>
IntrusivePtr<T> make_counted(Args&&... args) {
    return IntrusivePtr<T>::adopt(new T(std::forward<Args>(args)...));
}

} // namespace glyve
