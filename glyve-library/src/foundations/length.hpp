#pragma once
// The scalar quantities of layout: `Abs`, `Em`, `Length`, `Ratio`, `Rel`,
// `Angle`, `Fraction`. Each wraps NaN-free `Scalar`s, so a NaN given to any of
// them reads 0 and they compare and hash as plain numbers. Only the plain
// `float` value may hold NaN.
//
// `Abs` counts raw units of 1/127 point. Arithmetic and methods come with the
// layout elements; here live the layouts the value model stores.

#include <numbers>

#include "glyve-utils/src/hash.hpp"
#include "glyve-utils/src/scalar.hpp"

namespace glyve {

// An absolute length in raw units of 1/127 point.
struct Abs {
    static constexpr double kRawPerPt = 127.0;

    Scalar raw;

    static constexpr Abs zero() noexcept { return Abs{}; }
    static constexpr Abs from_raw(double v) noexcept { return Abs{Scalar(v)}; }
    static constexpr Abs pt(double v) noexcept { return Abs{Scalar(v * kRawPerPt)}; }
    constexpr double to_raw() const noexcept { return raw.get(); }
    constexpr double to_pt() const noexcept { return raw.get() / kRawPerPt; }
    constexpr bool is_zero() const noexcept { return raw.get() == 0.0; }
    friend bool operator==(Abs a, Abs b) { return a.raw == b.raw; }
    void hash(Sip13Hasher128& h) const noexcept { raw.hash(h); }
};

// A length relative to the font size.
struct Em {
    Scalar value;

    static constexpr Em zero() noexcept { return Em{}; }
    static constexpr Em of(double v) noexcept { return Em{Scalar(v)}; }
    constexpr double get() const noexcept { return value.get(); }
    constexpr bool is_zero() const noexcept { return value.get() == 0.0; }
    friend bool operator==(Em a, Em b) { return a.value == b.value; }
    void hash(Sip13Hasher128& h) const noexcept { value.hash(h); }
};

struct Length {
    Abs abs;
    Em em;

    constexpr bool is_zero() const noexcept { return abs.is_zero() && em.is_zero(); }
    friend bool operator==(Length a, Length b) { return a.abs == b.abs && a.em == b.em; }
    void hash(Sip13Hasher128& h) const noexcept {
        abs.hash(h);
        em.hash(h);
    }
};

// A ratio; 1.0 means 100 %.
struct Ratio {
    Scalar value;

    static constexpr Ratio zero() noexcept { return Ratio{}; }
    static constexpr Ratio one() noexcept { return Ratio{Scalar(1.0)}; }
    static constexpr Ratio of(double v) noexcept { return Ratio{Scalar(v)}; }
    constexpr double get() const noexcept { return value.get(); }
    constexpr bool is_zero() const noexcept { return value.get() == 0.0; }
    friend bool operator==(Ratio a, Ratio b) { return a.value == b.value; }
    void hash(Sip13Hasher128& h) const noexcept { value.hash(h); }
};

// A relative length: a ratio part, then a length part.
struct Rel {
    Ratio rel;
    Length abs;

    friend bool operator==(Rel a, Rel b) { return a.rel == b.rel && a.abs == b.abs; }
    void hash(Sip13Hasher128& h) const noexcept {
        rel.hash(h);
        abs.hash(h);
    }
};

// An angle in radians.
struct Angle {
    Scalar rad;

    static constexpr Angle zero() noexcept { return Angle{}; }
    static constexpr Angle from_rad(double v) noexcept { return Angle{Scalar(v)}; }
    static constexpr Angle from_deg(double v) noexcept { return Angle{Scalar(v * std::numbers::pi / 180.0)}; }
    constexpr double to_rad() const noexcept { return rad.get(); }
    constexpr double to_deg() const noexcept { return rad.get() / 0.017453292519943295; }
    friend bool operator==(Angle a, Angle b) { return a.rad == b.rad; }
    void hash(Sip13Hasher128& h) const noexcept { rad.hash(h); }
};

struct Fraction {
    Scalar value;

    static constexpr Fraction of(double v) noexcept { return Fraction{Scalar(v)}; }
    constexpr double get() const noexcept { return value.get(); }
    friend bool operator==(Fraction a, Fraction b) { return a.value == b.value; }
    void hash(Sip13Hasher128& h) const noexcept { value.hash(h); }
};

template <class T>
struct Axes {
    T x;
    T y;
    friend bool operator==(const Axes&, const Axes&) = default;
};

struct Size {
    Abs width;
    Abs height;
    friend bool operator==(Size a, Size b) { return a.width == b.width && a.height == b.height; }
};

struct Point {
    Abs x;
    Abs y;
    friend bool operator==(Point a, Point b) { return a.x == b.x && a.y == b.y; }
};

} // namespace glyve
