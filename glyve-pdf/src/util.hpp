#pragma once
// Small conversions the export shares: raw lengths as the writer's
// single-precision points, engine transforms in the writer's form, and the
// pre-concatenation by which the frame walk descends into items.

#include <cmath>

#include "glyve-library/src/foundations/length.hpp"
#include "glyve-pdf/src/writer/content.hpp"

namespace glyve {

// A double as a float: NaN is 0, beyond the float range infinite.
inline float f32_or_zero(double v) noexcept { return std::isnan(v) ? 0.0f : f32_saturating(v); }

// Raw units as points in single precision; NaN is 0, and a value beyond the
// float range becomes infinite rather than undefined.
inline float writer_pt(double raw) noexcept {
    const double pt = raw / Abs::kRawPerPt;
    return std::isnan(pt) ? 0.0f : f32_saturating(pt);
}

// Scales and skews unchanged, translations in points; single precision.
pdfw::Transform writer_transform(const Transform& t) noexcept;

// `t` applied first, then `current`: the coordinates of an item placed by
// `t` inside the space that `current` maps. NaN parts are 0, and so is a
// product with a translation that is not finite.
inline Transform pre_concat(const Transform& current, const Transform& t) noexcept {
    return transform_compose(t, current);
}

// `pre_concat(current, translate(x, y))` without the general product: the
// same rules, for the walk's most common step.
inline Transform pre_translate(const Transform& current, Abs x, Abs y) noexcept {
    const auto product = [](double a, double b) {
        const double v = a * b;
        return std::isfinite(v) ? v : 0.0;
    };
    Transform out = current;
    const double dx = product(x.to_raw(), current.sx.get()) + product(y.to_raw(), current.kx.get());
    const double dy = product(x.to_raw(), current.ky.get()) + product(y.to_raw(), current.sy.get());
    out.tx = Abs{current.tx.raw + Scalar(dx)};
    out.ty = Abs{current.ty.raw + Scalar(dy)};
    return out;
}

// The rotation by `angle` about (x, y) (raw units): translate(x, y) ·
// rotate(angle) · translate(−x, −y); a NaN sine or cosine counts as 0.
Transform transform_rotate_about(Angle angle, Abs x, Abs y) noexcept;

} // namespace glyve
