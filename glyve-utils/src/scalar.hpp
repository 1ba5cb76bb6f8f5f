#pragma once
// `Scalar`: the comparable float of lengths, angles, ratios and the like.
// Making one replaces NaN by 0.0, and every arithmetic result is made the same
// way, so a `Scalar` never holds NaN and compares and orders as a plain number.
// Comparisons still check both sides and raise the program fault "float is
// NaN"; no input can reach that check. Hashing writes the bit pattern, with
// -0.0 written as 0.0 so that equal scalars hash equally.

#include <cmath>
#include <compare>
#include <limits>

#include "glyve-utils/src/hash.hpp"

namespace glyve {

// A double made a float, values beyond the float range becoming infinite
// rather than undefined; NaN stays NaN.
inline float f32_saturating(double d) noexcept {
    if (d > std::numeric_limits<float>::max()) return std::numeric_limits<float>::infinity();
    if (d < -std::numeric_limits<float>::max()) return -std::numeric_limits<float>::infinity();
    return static_cast<float>(d);
}

namespace detail {
[[noreturn]] void scalar_nan_fault();
}

class Scalar {
public:
    constexpr Scalar() noexcept = default;
    constexpr Scalar(double v) noexcept : v_(v != v ? 0.0 : v) {}

    constexpr double get() const noexcept { return v_; }
    constexpr explicit operator double() const noexcept { return v_; }

    friend Scalar operator+(Scalar a, Scalar b) noexcept { return Scalar(a.v_ + b.v_); }
    friend Scalar operator-(Scalar a, Scalar b) noexcept { return Scalar(a.v_ - b.v_); }
    friend Scalar operator*(Scalar a, Scalar b) noexcept { return Scalar(a.v_ * b.v_); }
    friend Scalar operator/(Scalar a, Scalar b) noexcept { return Scalar(a.v_ / b.v_); }
    friend Scalar operator%(Scalar a, Scalar b) noexcept { return Scalar(std::fmod(a.v_, b.v_)); }
    Scalar operator-() const noexcept { return Scalar(-v_); }
    Scalar& operator+=(Scalar o) noexcept { return *this = *this + o; }
    Scalar& operator-=(Scalar o) noexcept { return *this = *this - o; }
    Scalar& operator*=(Scalar o) noexcept { return *this = *this * o; }
    Scalar& operator/=(Scalar o) noexcept { return *this = *this / o; }

    friend bool operator==(Scalar a, Scalar b) {
        check(a, b);
        return a.v_ == b.v_;
    }
    friend std::weak_ordering operator<=>(Scalar a, Scalar b) {
        check(a, b);
        if (a.v_ < b.v_) return std::weak_ordering::less;
        if (a.v_ > b.v_) return std::weak_ordering::greater;
        return std::weak_ordering::equivalent;
    }
    static Scalar max(Scalar a, Scalar b) { return a < b ? b : a; }
    static Scalar min(Scalar a, Scalar b) { return b < a ? b : a; }

    void hash(Sip13Hasher128& h) const noexcept { h.write_f64(v_ == 0.0 ? 0.0 : v_); }

private:
    static void check(Scalar a, Scalar b) {
        if (a.v_ != a.v_ || b.v_ != b.v_) [[unlikely]]
            detail::scalar_nan_fault();
    }

    double v_ = 0.0;
};

} // namespace glyve
