#pragma once
// The scalar quantities of layout: `Abs`, `Em`, `Length`, `Ratio`, `Rel`,
// `Angle`, `Fraction`. Each wraps NaN-free `Scalar`s, so a NaN given to any of
// them reads 0 and they compare and hash as plain numbers. Only the plain
// `float` value may hold NaN.
//
// `Abs` counts raw units of 1/127 point. Arithmetic and methods come with the
// layout elements; here live the layouts the value model stores, with the
// affine `Transform` that frame groups carry.
//
// One degree is the double nearest pi/180, and degrees become radians by one
// multiplication with it everywhere (the `deg` literal included), so `3deg`
// and `Angle::from_deg(3)` are the same number.

#include <cmath>
#include <optional>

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

inline constexpr double kRadPerDeg = 0.017453292519943295;

// A resolved relative length: a ratio of some base plus an absolute part.
struct RelAbs {
    Ratio rel;
    Abs abs;

    // rel × base + abs.
    Abs relative_to(Abs base) const noexcept { return Abs{rel.value * base.raw + abs.raw}; }
    friend bool operator==(RelAbs a, RelAbs b) { return a.rel == b.rel && a.abs == b.abs; }
};

// An angle in radians.
struct Angle {
    Scalar rad;

    static constexpr Angle zero() noexcept { return Angle{}; }
    static constexpr Angle from_rad(double v) noexcept { return Angle{Scalar(v)}; }
    static constexpr Angle from_deg(double v) noexcept { return Angle{Scalar(v * kRadPerDeg)}; }
    constexpr double to_rad() const noexcept { return rad.get(); }
    constexpr double to_deg() const noexcept { return rad.get() / kRadPerDeg; }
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
    bool is_finite() const noexcept { return std::isfinite(width.to_raw()) && std::isfinite(height.to_raw()); }
    friend bool operator==(Size a, Size b) { return a.width == b.width && a.height == b.height; }
};

struct Point {
    Abs x;
    Abs y;
    static constexpr Point zero() noexcept { return Point{}; }
    bool is_zero() const noexcept { return x.is_zero() && y.is_zero(); }
    friend Point operator+(Point a, Point b) noexcept { return Point{Abs{a.x.raw + b.x.raw}, Abs{a.y.raw + b.y.raw}}; }
    friend Point operator-(Point a) noexcept { return Point{Abs{-a.x.raw}, Abs{-a.y.raw}}; }
    friend bool operator==(Point a, Point b) { return a.x == b.x && a.y == b.y; }
};

// A 2D affine transform: (x, y) maps to (sx·x + kx·y + tx, ky·x + sy·y + ty).
// The scales and skews are ratios, the translations absolute lengths.
struct Transform {
    Ratio sx = Ratio::one();
    Ratio ky;
    Ratio kx;
    Ratio sy = Ratio::one();
    Abs tx;
    Abs ty;

    static constexpr Transform identity() noexcept { return Transform{}; }
    static constexpr Transform translate(Abs x, Abs y) noexcept {
        Transform t;
        t.tx = x;
        t.ty = y;
        return t;
    }
    static constexpr Transform scale(Ratio x, Ratio y) noexcept {
        Transform t;
        t.sx = x;
        t.sy = y;
        return t;
    }
    static Transform rotate(Angle angle) noexcept;

    bool is_identity() const { return *this == identity(); }
    Point apply(Point p) const noexcept;
    friend bool operator==(const Transform& a, const Transform& b) {
        return a.sx == b.sx && a.ky == b.ky && a.kx == b.kx && a.sy == b.sy && a.tx == b.tx && a.ty == b.ty;
    }
    void hash(Sip13Hasher128& h) const noexcept {
        sx.hash(h);
        ky.hash(h);
        kx.hash(h);
        sy.hash(h);
        tx.hash(h);
        ty.hash(h);
    }
};

// `first`, then `second`.
Transform transform_compose(const Transform& first, const Transform& second) noexcept;
// The inverse; none when the transform collapses the plane (|det| < 1e-12).
// A pure scale with a zero factor inverts to the pure translation back, so
// `scale(0%)` never divides by zero.
std::optional<Transform> transform_invert(const Transform& t) noexcept;

} // namespace glyve
