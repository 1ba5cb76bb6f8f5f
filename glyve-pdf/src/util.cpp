/*
 * Turns engine transforms into the writer's single-precision matrix, and builds rotations that
 * leave a chosen point where it is.
 */
#include "glyve-pdf/src/util.hpp"

namespace glyve {

pdfw::Transform writer_transform(const Transform& t) noexcept {
    return {f32_or_zero(t.sx.get()), f32_or_zero(t.ky.get()),  f32_or_zero(t.kx.get()),
            f32_or_zero(t.sy.get()), writer_pt(t.tx.to_raw()), writer_pt(t.ty.to_raw())};
}

Transform transform_rotate_about(Angle angle, Abs x, Abs y) noexcept {
    const Scalar c(std::cos(angle.to_rad()));
    const Scalar s(std::sin(angle.to_rad()));
    const Scalar px = x.raw;
    const Scalar py = y.raw;
    Transform t;
    t.sx = Ratio{c};
    t.ky = Ratio{s};
    t.kx = Ratio{-s};
    t.sy = Ratio{c};
    // Cancels the point's own movement: a quarter turn about (10, 0) gives tx 10 and ty −10.
    t.tx = Abs{px - px * c + py * s};
    t.ty = Abs{py - px * s - py * c};
    return t;
}

} // namespace glyve
