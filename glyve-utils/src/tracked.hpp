#pragma once
// Handles through which memoised work reads (`Tracked<T>`) and writes
// (`TrackedMut<T>`) its surroundings. Today they are plain pointers; the
// memoisation layer adds the recording of every call made through a handle,
// carried with the handle itself (never thread-local), because memoised work
// also runs on stack segments and pool threads.

namespace glyve {

template <class T>
class Tracked {
public:
    explicit Tracked(const T& target) noexcept : target_(&target) {}
    const T& get() const noexcept { return *target_; }
    const T* operator->() const noexcept { return target_; }
    const T& operator*() const noexcept { return *target_; }

private:
    const T* target_;
};

template <class T>
class TrackedMut {
public:
    explicit TrackedMut(T& target) noexcept : target_(&target) {}
    T& get() const noexcept { return *target_; }
    T* operator->() const noexcept { return target_; }
    T& operator*() const noexcept { return *target_; }

private:
    T* target_;
};

} // namespace glyve
