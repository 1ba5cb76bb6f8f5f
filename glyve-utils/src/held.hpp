#pragma once
// `Held<T>` and `HeldOptional<T>`: a value kept apart from the record that
// holds it, one pointer wide, shared by every copy of that record.
//
// For fields that are large and rarely set (a frame item's stroke, a
// group's clip) or rarely present among their neighbours (a selector among
// a recording's reads): inline, they made every record of their kind as
// large as the rarest one. The value never changes once held; assigning
// replaces it, so a copy made before keeps the old one. Reads see a
// `const T`.

#include <optional>
#include <utility>

#include "glyve-utils/src/counted.hpp"

namespace glyve {

namespace detail {

template <class T>
struct HeldBox : Counted {
    template <class... Args>
    explicit HeldBox(std::in_place_t, Args&&... args) : value(std::forward<Args>(args)...) {}
    T value;
};

} // namespace detail

template <class T>
class HeldOptional;

template <class T>
class Held {
public:
    // Implicit, so that a T converts where the field or argument was a T.
    Held(T value) : box_(make_counted<const detail::HeldBox<T>>(std::in_place, std::move(value))) {}

    const T& operator*() const noexcept { return box_->value; }
    const T* operator->() const noexcept { return &box_->value; }

    friend bool operator==(const Held& a, const Held& b) { return a.box_ == b.box_ || *a == *b; }

private:
    friend class HeldOptional<T>;
    Held() = default;
    IntrusivePtr<const detail::HeldBox<T>> box_;
};

// As `std::optional<T>` for reading; empty costs no allocation.
template <class T>
class HeldOptional {
public:
    HeldOptional() noexcept = default;
    HeldOptional(std::nullopt_t) noexcept {}
    HeldOptional(T value) : held_(std::move(value)) {}
    HeldOptional(std::optional<T> value) {
        if (value) held_ = Held<T>(std::move(*value));
    }

    HeldOptional& operator=(std::nullopt_t) noexcept {
        reset();
        return *this;
    }
    HeldOptional& operator=(T value) {
        held_ = Held<T>(std::move(value));
        return *this;
    }
    void reset() noexcept { held_.box_ = nullptr; }

    bool has_value() const noexcept { return held_.box_ != nullptr; }
    explicit operator bool() const noexcept { return has_value(); }
    const T& operator*() const noexcept { return *held_; }
    const T* operator->() const noexcept { return held_.operator->(); }
    const T& value() const {
        if (!has_value()) throw std::bad_optional_access();
        return *held_;
    }
    std::optional<T> to_optional() const { return has_value() ? std::optional<T>(*held_) : std::nullopt; }

    friend bool operator==(const HeldOptional& a, const HeldOptional& b) {
        if (a.has_value() != b.has_value()) return false;
        return !a.has_value() || a.held_ == b.held_;
    }
    friend bool operator==(const HeldOptional& a, std::nullopt_t) noexcept { return !a.has_value(); }

private:
    Held<T> held_;
};

} // namespace glyve
