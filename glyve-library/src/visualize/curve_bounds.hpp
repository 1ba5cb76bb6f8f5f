#pragma once
// The one exact bounding box of curves: curve layout sizes its frames by it
// and the PDF export's shape bounds read it, so the two always agree.
// Coordinates are raw units; nothing here is NaN (lengths never are).

#include <optional>

#include "glyve-library/src/visualize/curve.hpp"

namespace glyve {

// An axis-aligned box, its smallest and its largest corner.
struct CurveBounds {
    Point min;
    Point max;
    friend bool operator==(const CurveBounds&, const CurveBounds&) = default;
};

// The tight box of one cubic segment: its two ends and, per axis, the
// points at the parameters strictly between 0 and 1 where that coordinate
// turns (the derivative's roots), so a bulge beyond the ends counts and the
// control points themselves do not.
CurveBounds cubic_bounds(Point start, Point control1, Point control2, Point end) noexcept;
// Every point the path passes through (moves and line ends included, the
// cubics tight); none for a curve without points.
std::optional<CurveBounds> curve_bounds(const Curve& curve) noexcept;

} // namespace glyve
