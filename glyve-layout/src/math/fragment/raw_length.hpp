#pragma once
// Math layout computes in raw `Abs` units (doubles): a result that is not a
// finite number becomes 0 before it is stored, as lengths never hold one.

#include <cmath>

#include "glyve-library/src/foundations/length.hpp"

namespace glyve {

inline double math_finite(double v) noexcept { return std::isfinite(v) ? v : 0.0; }
inline Abs math_abs(double raw) noexcept { return Abs::from_raw(math_finite(raw)); }

} // namespace glyve
