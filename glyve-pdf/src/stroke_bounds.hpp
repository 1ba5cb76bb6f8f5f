#pragma once
// The bounding box of a stroked path's outline, without building the
// outline: the path flattened to a tolerance, its dashes applied, then the
// extents of each segment's offset sides, of the miter tips within the
// limit, of round joins and caps as circles and of square caps as squares.
// The result is the true outline's box within the tolerance.

#include <optional>

#include "glyve-library/src/foundations/stroke.hpp"
#include "glyve-library/src/visualize/curve.hpp"
#include "glyve-library/src/visualize/curve_bounds.hpp"

namespace glyve {

struct StrokeStyle {
    double width = 0; // raw units
    LineCap cap = LineCap::Butt;
    LineJoin join = LineJoin::Miter;
    double miter_limit = 4;
    // Lengths (raw units) and phase; none or an empty pattern is solid.
    const FixedDashPattern* dash = nullptr;
};

// Raw units; `tolerance` bounds the flattening error. None when nothing of
// the path is stroked (no points, or dashes that leave nothing on).
std::optional<CurveBounds> stroke_bounds(const Curve& curve, const StrokeStyle& style, double tolerance = 0.01);

} // namespace glyve
