#pragma once
// Handles through which memoised work reads (`Tracked<T>`) and writes
// (`TrackedMut<T>`, the sink's `TrackedSink`) its surroundings: the surface
// and, while a memoised computation runs, the recording that the calls made
// through the handle go to. The recording travels with the handle, never in
// thread-local state, because memoised work also runs on stack segments and
// pool threads.
//
// A handle without a recording records nothing; a handle may also be empty
// (no surface) where a memoised function takes no such input. The recording
// itself and the tracked operations of each surface live with the memo
// facility (glyve-library/src/introspection/memo) and beside the surfaces.

namespace glyve {

namespace memo {
class Recording;
}

template <class T>
class Tracked {
public:
    constexpr Tracked() noexcept = default;
    explicit Tracked(const T& target, memo::Recording* recording = nullptr) noexcept
        : target_(&target), recording_(recording) {}

    const T& get() const noexcept { return *target_; }
    const T* operator->() const noexcept { return target_; }
    const T& operator*() const noexcept { return *target_; }
    const T* target() const noexcept { return target_; }
    memo::Recording* recording() const noexcept { return recording_; }
    // The same surface recording into `recording`.
    Tracked with_recording(memo::Recording* recording) const noexcept { return Tracked(target_, recording); }

private:
    Tracked(const T* target, memo::Recording* recording) noexcept : target_(target), recording_(recording) {}

    const T* target_ = nullptr;
    memo::Recording* recording_ = nullptr;
};

template <class T>
class TrackedMut {
public:
    constexpr TrackedMut() noexcept = default;
    explicit TrackedMut(T& target, memo::Recording* recording = nullptr) noexcept
        : target_(&target), recording_(recording) {}

    T& get() const noexcept { return *target_; }
    T* operator->() const noexcept { return target_; }
    T& operator*() const noexcept { return *target_; }
    T* target() const noexcept { return target_; }
    memo::Recording* recording() const noexcept { return recording_; }
    TrackedMut with_recording(memo::Recording* recording) const noexcept { return TrackedMut(target_, recording); }

private:
    TrackedMut(T* target, memo::Recording* recording) noexcept : target_(target), recording_(recording) {}

    T* target_ = nullptr;
    memo::Recording* recording_ = nullptr;
};

} // namespace glyve
