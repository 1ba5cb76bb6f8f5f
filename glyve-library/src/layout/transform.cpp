// Transform construction, composition and inversion. Every product and sum
// goes through `Scalar`, so NaN never survives a step; the translations of a
// composition also drop non-finite products (an infinite offset times a zero
// scale is NaN, an infinite one stays meaningless), and inversion divides in
// points so that raw-unit magnitudes do not meet the determinant's.

#include <cmath>

#include "glyve-library/src/foundations/length.hpp"

namespace glyve {

namespace {

Scalar transform_finite_or_zero(double v) noexcept { return Scalar(std::isfinite(v) ? v : 0.0); }

} // namespace

Transform Transform::rotate(Angle angle) noexcept {
    const Scalar c(std::cos(angle.to_rad()));
    const Scalar s(std::sin(angle.to_rad()));
    Transform t;
    t.sx = Ratio{c};
    t.ky = Ratio{s};
    t.kx = Ratio{-s};
    t.sy = Ratio{c};
    return t;
}

Point Transform::apply(Point p) const noexcept {
    const Scalar x = sx.value * p.x.raw + kx.value * p.y.raw + tx.raw;
    const Scalar y = ky.value * p.x.raw + sy.value * p.y.raw + ty.raw;
    return Point{Abs{x}, Abs{y}};
}

Transform transform_compose(const Transform& a, const Transform& b) noexcept {
    Transform out;
    out.sx = Ratio{a.sx.value * b.sx.value + a.ky.value * b.kx.value};
    out.ky = Ratio{a.sx.value * b.ky.value + a.ky.value * b.sy.value};
    out.kx = Ratio{a.kx.value * b.sx.value + a.sy.value * b.kx.value};
    out.sy = Ratio{a.kx.value * b.ky.value + a.sy.value * b.sy.value};
    const Scalar tx_sx = transform_finite_or_zero(a.tx.to_raw() * b.sx.get());
    const Scalar ty_kx = transform_finite_or_zero(a.ty.to_raw() * b.kx.get());
    const Scalar tx_ky = transform_finite_or_zero(a.tx.to_raw() * b.ky.get());
    const Scalar ty_sy = transform_finite_or_zero(a.ty.to_raw() * b.sy.get());
    out.tx = Abs{b.tx.raw + (tx_sx + ty_kx)};
    out.ty = Abs{b.ty.raw + (tx_ky + ty_sy)};
    return out;
}

std::optional<Transform> transform_invert(const Transform& t) noexcept {
    if (t.is_identity()) return t;
    if (t.kx.is_zero() && t.ky.is_zero()) {
        if (t.sx.is_zero() || t.sy.is_zero()) return Transform::translate(Abs{-t.tx.raw}, Abs{-t.ty.raw});
        Transform out = Transform::scale(Ratio{Scalar(1.0) / t.sx.value}, Ratio{Scalar(1.0) / t.sy.value});
        out.tx = Abs{-t.tx.raw / t.sx.value};
        out.ty = Abs{-t.ty.raw / t.sy.value};
        return out;
    }
    const Scalar det = t.sx.value * t.sy.value - t.kx.value * t.ky.value;
    if (std::abs(det.get()) < 1e-12) return std::nullopt;
    const Scalar inv = Scalar(1.0) / det;
    const Scalar tx = Scalar(t.tx.to_pt());
    const Scalar ty = Scalar(t.ty.to_pt());
    Transform out;
    out.sx = Ratio{t.sy.value * inv};
    out.ky = Ratio{-t.ky.value * inv};
    out.kx = Ratio{-t.kx.value * inv};
    out.sy = Ratio{t.sx.value * inv};
    out.tx = Abs::from_raw(((t.kx.value * ty - t.sy.value * tx) * inv).get() * Abs::kRawPerPt);
    out.ty = Abs::from_raw(((t.ky.value * tx - t.sx.value * ty) * inv).get() * Abs::kRawPerPt);
    return out;
}

} // namespace glyve
