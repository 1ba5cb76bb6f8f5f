#pragma once
// Length arithmetic of the container layouters (grid, stack, lists). `Abs`
// reads NaN as 0, so none of these ever yields NaN; fitting allows the
// layout tolerance of 1e-4 raw units, so a child that fits up to rounding
// is never moved on.

#include <cmath>

#include "glyve-library/src/foundations/length.hpp"

namespace glyve {

inline Abs abs_add(Abs a, Abs b) noexcept { return Abs::from_raw(a.to_raw() + b.to_raw()); }
inline Abs abs_sub(Abs a, Abs b) noexcept { return Abs::from_raw(a.to_raw() - b.to_raw()); }
inline Abs abs_min(Abs a, Abs b) noexcept { return a.to_raw() <= b.to_raw() ? a : b; }
inline Abs abs_max(Abs a, Abs b) noexcept { return a.to_raw() >= b.to_raw() ? a : b; }
inline Abs abs_inf() noexcept { return Abs::from_raw(HUGE_VAL); }
inline bool abs_finite(Abs a) noexcept { return std::isfinite(a.to_raw()); }
// `factor` times `base`; a product that is not finite counts as 0, so an
// unbounded base adds nothing and only a length's absolute part stays.
inline Abs abs_times_or_zero(double factor, Abs base) noexcept {
    const double v = factor * base.to_raw();
    return Abs::from_raw(std::isfinite(v) ? v : 0.0);
}
// Whether `a` fits into `b`, up to the tolerance.
inline bool abs_fits(Abs a, Abs b) noexcept { return Abs::from_raw(b.to_raw() + 1e-4).to_raw() >= a.to_raw(); }

} // namespace glyve
