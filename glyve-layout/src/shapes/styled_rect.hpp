#pragma once
// The shapes that draw a rectangle with four corner radii, an optional fill
// and four optional side strokes: the box of blocks and boxes, text
// highlights and the rule of radicals.
//
// Four equal strokes and zero radii are one rectangle shape. Anything else
// is a fill outline along the middle of the border plus border segments: a
// segment runs clockwise from one corner where the stroke changes to the
// next (a corner's `same` flag is clear there), along the stroke of the
// side after its start. A segment whose every corner joins two alike
// sides of one thickness is stroked along its middle line; one that meets
// an unstroked side, a change of thickness, or a corner rounded less than
// its half thickness is traced as the outline of its band and filled with
// the stroke's paint (only solid strokes; dashes stay stroked, their pattern
// would be lost in a fill). Rounded corners are one cubic each.
//
// Corner geometry lives in each corner's own frame, x along the side after
// it and y along the side before it (clockwise), both into the rectangle,
// and is mapped out by `corner_point`, which multiplies by the signs of the
// size: a negative width or height mirrors the whole drawing. Each corner
// carries three arcs: the outer edge (its radius), the middle line and the
// inner edge of the border. Lengths never carry NaN: every coordinate that
// comes out NaN is 0.
//
// The clip curve of blocks and boxes (decoration.hpp) builds the same
// corner records and follows their inner edge.

#include <array>
#include <cstdint>
#include <optional>

#include "glyve-library/src/foundations/frame.hpp"
#include "glyve-library/src/foundations/length.hpp"
#include "glyve-library/src/foundations/stroke.hpp"
#include "glyve-library/src/layout/sides.hpp"
#include "glyve-library/src/visualize/curve.hpp"
#include "glyve-utils/src/small_vec.hpp"

namespace glyve {

// The corners in clockwise order; corner i lies between side i (before it:
// left, top, right, bottom) and side i + 1 (after it).
enum class RectCornerKind : uint8_t { TopLeft = 0, TopRight = 1, BottomRight = 2, BottomLeft = 3 };

// Per side, in the order left, top, right, bottom: whether it is stroked
// and half its thickness (0 when not).
struct RectSides {
    std::array<bool, 4> stroked{};
    std::array<Abs, 4> half{};
};
RectSides rect_sides(const Sides<FixedStroke>& strokes);

// A corner's radius clamped: with m = `half_side` plus, when both sides at
// the corner are stroked, the smaller of their half thicknesses, the
// smaller of m and the radius taken relative to 2m (a product that is not
// finite counts as 0). Unset is 0.
Abs rect_corner_radius(const std::optional<RelAbs>& radius, Abs half_side, const RectSides& sides,
                       RectCornerKind corner);

struct RectCorner {
    // The side after the corner (clockwise) and the one before it.
    bool after_present = false;
    Abs after_half;
    bool before_present = false;
    Abs before_half;
    // Clamped: the outer radius.
    Abs radius;
    Size size;
    // The two sides are drawn alike: both unstroked, or both stroked with
    // equal paint and dash and, unless the before side is solid, equal cap
    // and thickness.
    bool same = false;
    RectCornerKind corner = RectCornerKind::TopLeft;
};

// `radii` in corner order.
RectCorner rect_corner_setup(const std::array<Abs, 4>& radii, const RectSides& sides, Size size,
                             const Sides<FixedStroke>& strokes, RectCornerKind corner);

// The four corner records of a rectangle of `size`, each radius clamped
// against `half_side` (`rect_corner_radius`).
std::array<RectCorner, 4> rect_corners(Size size, Abs half_side, const Corners<RelAbs>& radius,
                                       const Sides<FixedStroke>& strokes);

// The closed curve through the corners clockwise from the top-left, along
// the middle of the border or its inner edge: a corner whose radius there is
// positive gives its arc, any other its centre there (then the corner's
// point itself).
enum class CornerArc : uint8_t { Middle, Inner };
Curve rect_corner_outline(const std::array<RectCorner, 4>& corners, CornerArc arc);

// The corner's local (a, b) in the rectangle's coordinates.
Point corner_point(const RectCorner& c, Abs a, Abs b);

// The border's half thicknesses as this corner uses them: a stroked side
// its own, an unstroked one the other side's when the radius exceeds that
// side's thickness, else 0.
Abs corner_effective_before(const RectCorner& c);
Abs corner_effective_after(const RectCorner& c);
// max(0, r − min(before, after)) and max(0, r − 2·max(before, after)).
Abs corner_middle_radius(const RectCorner& c);
Abs corner_inner_radius(const RectCorner& c);

// The named points of a corner, in the rectangle's coordinates. Start
// points lie on the before side, end points on the after side; the middle
// points lie on the diagonal towards the outer corner.
enum class CornerSpot : uint8_t {
    OuterCorner,
    MiddleCentre,
    MiddleStart,
    MiddleEnd,
    OuterCentre,
    OuterStart,
    OuterEnd,
    InnerCentre,
    InnerStart,
    InnerEnd,
    MiddlePoint,
    InnerMiddlePoint,
    OuterMiddlePoint,
};
Point corner_spot(const RectCorner& c, CornerSpot spot);

// A move to `start` (or a line to it) and the arc from there to `end`
// around `centre`, as one cubic.
void curve_move_then_cubic(Curve& curve, Point start, Point centre, Point end);
void curve_line_then_cubic(Curve& curve, Point start, Point centre, Point end);

// In drawing order: the fill shape (not in the plain case), the stroked
// segments, then the filled ones. The radii are clamped here.
SmallVec<Shape, 4> styled_rect_shapes(Size size, const Corners<RelAbs>& radius, const std::optional<Paint>& fill,
                                      const Sides<FixedStroke>& stroke);

} // namespace glyve
