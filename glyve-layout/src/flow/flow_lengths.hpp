#pragma once
// The length rules composition and distribution share, on raw `Abs`
// values: a height fits into an available one up to the layout tolerance
// of 1e-4 raw units, a non-finite product counts as 0, and a child of
// extent s stands at 0, (w − s) / 2 or w − s in a space w by its resolved
// alignment (negative when it is larger than the space).

#include <cmath>

#include "glyve-library/src/foundations/alignment.hpp"
#include "glyve-library/src/foundations/length.hpp"

namespace glyve {

inline constexpr double kFlowTolerance = 0.0001;

inline bool flow_fits(double h, double available) noexcept { return h <= available + kFlowTolerance; }

inline double flow_finite_or_zero(double v) noexcept { return std::isfinite(v) ? v : 0.0; }

// The absolute part plus the ratio of `base`.
inline double flow_resolve(RelAbs r, double base) noexcept {
    return r.abs.to_raw() + flow_finite_or_zero(r.rel.get() * base);
}

inline double flow_align_position(ResolvedAlignment a, double free) noexcept {
    switch (a) {
    case ResolvedAlignment::Start: return 0;
    case ResolvedAlignment::Center: return free / 2;
    case ResolvedAlignment::End: return free;
    }
    return 0;
}

} // namespace glyve
