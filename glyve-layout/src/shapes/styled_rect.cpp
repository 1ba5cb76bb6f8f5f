/*
 * Turns a rectangle with optional fill, rounded corners and a stroke per side into a list of
 * drawable shapes. A square-cornered rectangle with equal sides becomes one plain shape; otherwise
 * each corner is resolved first, with its radius, its two half thicknesses and whether the border
 * runs through it unchanged. The border is then split at the corners where it changes, and each
 * segment becomes either a stroked centre line or, where one pen width cannot draw it, a filled
 * band. Corner geometry is worked out once, in a local frame shared by the four corners, and then
 * turned into place. Sides and corners are numbered clockwise, sides from the left and corners
 * from the top left, so corner i lies between side i and side i + 1.
 */
#include "glyve-layout/src/shapes/styled_rect.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

namespace glyve {

namespace {

// A vector in a corner's local frame, in raw units.
struct SrectVec {
    // The origin is the rectangle's own corner, on the centre line of the border. `a` runs inwards
    // along the side after the corner and `b` along the side before it; negative values lie
    // outside the rectangle.
    double a = 0;
    double b = 0;
};

SrectVec srect_add(SrectVec p, SrectVec q) { return {p.a + q.a, p.b + q.b}; }
SrectVec srect_sub(SrectVec p, SrectVec q) { return {p.a - q.a, p.b - q.b}; }
SrectVec srect_scale(SrectVec p, double k) { return {p.a * k, p.b * k}; }
double srect_dot(SrectVec p, SrectVec q) { return p.a * q.a + p.b * q.b; }

// The direction of `v`; none (0, 0) for the zero vector.
SrectVec srect_unit(SrectVec v) {
    const double len = std::hypot(v.a, v.b);
    // Written as a negation so that a NaN length also ends here and not in the division.
    if (!(len > 0)) return {};
    return {v.a / len, v.b / len};
}

double srect_finite_or_zero(double v) { return std::isfinite(v) ? v : 0.0; }

// The number of a corner is also that of the side before it, which the callers rely on: top left
// is 0, and so is left.
int srect_index(RectCornerKind c) { return static_cast<int>(c); }

// Masking with 3 wraps round, so callers may pass i + 1 for the last corner: side 4 is the left
// one again.
const std::optional<FixedStroke>& srect_side(const Sides<FixedStroke>& s, int side) {
    switch (side & 3) {
    case 0: return s.left;
    case 1: return s.top;
    case 2: return s.right;
    default: return s.bottom;
    }
}

// A dash with an empty pattern leaves no gaps and counts as solid.
bool srect_is_solid(const FixedStroke& s) { return !s.dash || s.dash->array.empty(); }

// Lengths of one corner in raw units: the effective half thickness before and after, then the
// outer, middle and inner radius. With radius 10 and halves 1 and 3 they are 1, 3, 10, 9 and 4.
struct SrectDerived {
    double eb = 0;
    double ea = 0;
    double r = 0;
    double mr = 0;
    double ir = 0;
};

SrectDerived srect_derive(const RectCorner& c) {
    SrectDerived d;
    d.r = c.radius.to_raw();
    d.eb = corner_effective_before(c).to_raw();
    d.ea = corner_effective_after(c).to_raw();
    d.mr = corner_middle_radius(c).to_raw();
    d.ir = corner_inner_radius(c).to_raw();
    return d;
}

// Gives a named point of the corner as if it were the top left one. Start spots lie on the before
// side and End spots on the after side, in clockwise order. When a radius is zero, its Start, End
// and Centre fall together.
SrectVec srect_local(const RectCorner& c, CornerSpot spot) {
    const SrectDerived d = srect_derive(c);
    // The border reaches outwards by half its thickness, so a 2 pt left side puts the outer corner
    // at a = −1 pt.
    const SrectVec outer{-d.eb, -d.ea};
    switch (spot) {
    case CornerSpot::OuterCorner: return outer;
    case CornerSpot::MiddleCentre: return {d.mr, d.mr};
    case CornerSpot::MiddleStart: return {0, d.mr};
    case CornerSpot::MiddleEnd: return {d.mr, 0};
    case CornerSpot::OuterCentre: return {d.r - d.eb, d.r - d.ea};
    case CornerSpot::OuterStart: return {-d.eb, d.r - d.ea};
    case CornerSpot::OuterEnd: return {d.r - d.eb, -d.ea};
    // The inner edges lie at `eb` and `ea`, and the centre is one inner radius further in. With
    // inner radius 0 this is the inner corner itself, which the outlines use as such.
    case CornerSpot::InnerCentre: return {d.eb + d.ir, d.ea + d.ir};
    case CornerSpot::InnerStart: return {d.eb, d.ea + d.ir};
    case CornerSpot::InnerEnd: return {d.eb + d.ir, d.ea};
    // The point of the middle arc that faces the outer corner, where two neighbouring segments
    // meet.
    case CornerSpot::MiddlePoint: {
        const SrectVec centre{d.mr, d.mr};
        return srect_add(centre, srect_scale(srect_unit(srect_sub(outer, centre)), d.mr));
    }
    case CornerSpot::InnerMiddlePoint: {
        const SrectVec centre{d.eb + d.ir, d.ea + d.ir};
        return srect_add(centre, srect_scale(srect_unit(srect_sub(outer, centre)), d.ir));
    }
    case CornerSpot::OuterMiddlePoint: {
        // Where the line from the inner centre through the outer corner
        // leaves the outer circle: the larger root of |m + t·dir|² = r².
        const SrectVec inner{d.eb + d.ir, d.ea + d.ir};
        const SrectVec dir = srect_unit(srect_sub(outer, inner));
        const SrectVec m = srect_sub(inner, SrectVec{d.r - d.eb, d.r - d.ea});
        const double md = srect_dot(m, dir);
        // Rounding can push the value slightly below zero, and the root would then be NaN. For
        // outer radius 0 it is zero, and the point found is the outer corner.
        const double disc = std::max(0.0, md * md - (srect_dot(m, m) - d.r * d.r));
        return srect_add(inner, srect_scale(dir, -md + std::sqrt(disc)));
    }
    }
    return {};
}

// Rounding to the units of `Abs` happens here, after the local arithmetic is done in doubles.
Point srect_map(const RectCorner& c, SrectVec v) { return corner_point(c, Abs::from_raw(v.a), Abs::from_raw(v.b)); }

// Approximates a circular arc by one cubic. Start and end must be equally far from the centre and
// not in line with it, as the divisor below is zero then.
void srect_arc(Curve& curve, Point start, Point centre, Point end) {
    const double ax = start.x.to_raw() - centre.x.to_raw();
    const double ay = start.y.to_raw() - centre.y.to_raw();
    const double bx = end.x.to_raw() - centre.x.to_raw();
    const double by = end.y.to_raw() - centre.y.to_raw();
    const double q1 = ax * ax + ay * ay;
    const double q2 = q1 + ax * bx + ay * by;
    // For a quarter circle this is the familiar 4/3 · (√2 − 1) ≈ 0.5523. The divisor's sign
    // follows the turning direction, so inner arcs drawn backwards need no separate formula.
    const double k = 4.0 / 3.0 * (std::sqrt(2 * q1 * q2) - q2) / (ax * by - ay * bx);
    const double cx = centre.x.to_raw();
    const double cy = centre.y.to_raw();
    // `Abs` turns a NaN coordinate into 0.
    const Point c1{Abs::from_raw(cx + ax - k * ay), Abs::from_raw(cy + ay + k * ax)};
    const Point c2{Abs::from_raw(cx + bx + k * by), Abs::from_raw(cy + by - k * bx)};
    curve.items.push_back(CurveItem::cubic(c1, c2, end));
}

// Half the smaller side, whatever the signs.
Abs srect_half_side(Size size) {
    // Sizes may be negative, while a radius limit has to be a plain length.
    return Abs::from_raw(std::min(std::abs(size.width.to_raw()), std::abs(size.height.to_raw())) / 2);
}

// Builds the shapes of the general case.
class SrectBuilder {
public:
    // The strokes are kept by reference and must outlive the builder; the corners are computed
    // once and shared by fill and border.
    SrectBuilder(Size size, const Corners<RelAbs>& radius, const Sides<FixedStroke>& strokes)
        : strokes_(strokes), corners_(rect_corners(size, srect_half_side(size), radius, strokes)) {}

    // The fill follows the centre line of the border, so the border's inner half overlaps it and
    // no gap shows between the two.
    Shape fill_shape(const Paint& fill) const {
        Curve curve = rect_corner_outline(corners_, CornerArc::Middle);
        Shape shape;
        shape.geometry = std::move(curve);
        shape.fill = fill;
        return shape;
    }

    // The border segments, stroked ones first, in the order they were made.
    void segments(std::vector<Shape>& stroked, std::vector<Shape>& filled) const {
        bool all_same = true;
        for (const RectCorner& c : corners_) all_same = all_same && c.same;
        if (all_same) {
            // With no corner to split at, the border is one ring, written as a segment from corner
            // 0 to itself. The top stroke can speak for all sides, as paint and dash are the same;
            // differing widths are read from the corners.
            if (strokes_.top) segment(0, 0, *strokes_.top, strokes_.top->cap, strokes_.top->cap, stroked, filled);
            return;
        }
        // At least one corner is not `same` here, or the function would have returned, so the
        // search ends.
        int first = 0;
        while (corners_[first].same) ++first;
        int prev = first;
        // The fourth step comes back to the first corner and closes the last segment. With left
        // and top red, right and bottom blue, `first` is 1, and the segments are 1 to 3 (right,
        // bottom) and 3 to 1 (left, top).
        for (int step = 1; step <= 4; ++step) {
            const int at = (first + step) % 4;
            if (corners_[at].same) continue;
            // The first side of the segment is the one after its start corner; it supplies paint,
            // dash and the start cap.
            const std::optional<FixedStroke>& own = srect_side(strokes_, prev + 1);
            if (own) {
                // Side `at` is the one before corner `at`, so it is the last of the segment and
                // its cap belongs at the end.
                const std::optional<FixedStroke>& before_end = srect_side(strokes_, at);
                const LineCap end_cap = before_end ? before_end->cap : own->cap;
                segment(prev, at, *own, own->cap, end_cap, stroked, filled);
            }
            prev = at;
        }
    }

private:
    Point spot(int i, CornerSpot s) const { return corner_spot(corners_[i], s); }
    bool has_middle_arc(int i) const { return corner_middle_radius(corners_[i]).to_raw() > 0; }
    bool has_outer_arc(int i) const { return corners_[i].radius.to_raw() > 0; }
    bool has_inner_arc(int i) const { return corner_inner_radius(corners_[i]).to_raw() > 0; }

    // True where a pen of constant width would go wrong: a stroke that stops at an unstroked side,
    // a change of thickness, or a bend tighter than the pen's half width. With half thickness 2,
    // radius 3 leaves a middle radius of 1 and needs filling, radius 10 leaves 8 and does not.
    bool needs_filling(int i) const {
        const RectCorner& c = corners_[i];
        if (c.before_present != c.after_present) return true;
        if (c.before_present && c.before_half != c.after_half) return true;
        return corner_middle_radius(c).to_raw() < c.before_half.to_raw();
    }

    // The corners strictly between, clockwise; all three others when the
    // segment runs round to its start.
    static std::vector<int> between(int start, int end) {
        std::vector<int> out;
        // From 0 to 2 this gives {1}, from 3 to 0 nothing, and from 0 to 0 it gives {1, 2, 3},
        // since the test against `end` first comes true after a full turn.
        for (int i = (start + 1) % 4; i != end; i = (i + 1) % 4) out.push_back(i);
        return out;
    }

    void segment(int start, int end, const FixedStroke& stroke, LineCap start_cap, LineCap end_cap,
                 std::vector<Shape>& stroked, std::vector<Shape>& filled) const {
        const std::vector<int> middle = between(start, end);
        bool fill = needs_filling(start) || needs_filling(end);
        for (int i : middle) fill = fill || needs_filling(i);
        // Gaps cannot be expressed by a filled band, so a dashed stroke stays a stroked line even
        // where its corners ask for filling.
        fill = fill && srect_is_solid(stroke);
        Shape shape;
        if (fill) {
            shape.geometry = band(start, end, middle, start_cap, end_cap);
            shape.fill = stroke.paint;
            filled.push_back(std::move(shape));
        } else {
            shape.geometry = middle_line(start, end, middle);
            shape.stroke = clone_fixed_stroke(stroke);
            stroked.push_back(std::move(shape));
        }
    }

    // Runs clockwise along the border's centre, from halfway round the start corner to halfway
    // round the end corner, where the next segment takes over. A full ring starts and ends at the
    // same corner's MiddleEnd, with the whole arc drawn last.
    Curve middle_line(int start, int end, const std::vector<int>& middle) const {
        Curve curve;
        if (start == end || !has_middle_arc(start)) {
            curve.items.push_back(CurveItem::move(spot(start, CornerSpot::MiddleEnd)));
        } else {
            curve_move_then_cubic(curve, spot(start, CornerSpot::MiddlePoint), spot(start, CornerSpot::MiddleCentre),
                                  spot(start, CornerSpot::MiddleEnd));
        }
        for (int i : middle) {
            if (has_middle_arc(i)) {
                curve_line_then_cubic(curve, spot(i, CornerSpot::MiddleStart), spot(i, CornerSpot::MiddleCentre),
                                      spot(i, CornerSpot::MiddleEnd));
            } else {
                // The middle radius is zero here, so MiddleEnd is the corner point and the line
                // simply bends there.
                curve.items.push_back(CurveItem::line(spot(i, CornerSpot::MiddleEnd)));
            }
        }
        if (!has_middle_arc(end)) {
            curve.items.push_back(CurveItem::line(spot(end, CornerSpot::MiddleStart)));
        } else {
            curve_line_then_cubic(curve, spot(end, CornerSpot::MiddleStart), spot(end, CornerSpot::MiddleCentre),
                                  spot(end, start == end ? CornerSpot::MiddleEnd : CornerSpot::MiddlePoint));
        }
        return curve;
    }

    // Traces the band as one closed outline: out through the start, clockwise along the outer
    // edge, in through the end, and back along the inner edge. Adjacent bands share the line
    // through a corner's middle points, so they meet without overlap.
    Curve band(int start, int end, const std::vector<int>& middle, LineCap start_cap, LineCap end_cap) const {
        Curve curve;
        const auto line = [&](int i, CornerSpot s) { curve.items.push_back(CurveItem::line(spot(i, s))); };
        // A ring has no ends. The outline crosses from the inner to the outer edge, goes all the
        // way round and crosses back along the same line, so the seam encloses no area.
        if (start == end) {
            curve.items.push_back(CurveItem::move(spot(start, CornerSpot::InnerEnd)));
            line(start, CornerSpot::OuterEnd);
        } else {
            if (has_inner_arc(start)) {
                curve_move_then_cubic(curve, spot(start, CornerSpot::InnerEnd), spot(start, CornerSpot::InnerCentre),
                                      spot(start, CornerSpot::InnerMiddlePoint));
            } else {
                curve.items.push_back(CurveItem::move(spot(start, CornerSpot::InnerEnd)));
            }
            // Has to come after the inner middle point and before the outer one. If no cap is
            // drawn, the next line forms the straight end; if one is, the path already stands at
            // that point and the line has no length.
            cap(curve, start, start_cap, true);
            if (has_outer_arc(start)) {
                curve_line_then_cubic(curve, spot(start, CornerSpot::OuterMiddlePoint),
                                      spot(start, CornerSpot::OuterCentre), spot(start, CornerSpot::OuterEnd));
            } else {
                // Without an outer arc the outer middle point is the corner itself, so this line
                // also serves as the straight end.
                line(start, CornerSpot::OuterCorner);
                line(start, CornerSpot::OuterEnd);
            }
        }
        for (int i : middle) {
            if (has_outer_arc(i)) {
                curve_line_then_cubic(curve, spot(i, CornerSpot::OuterStart), spot(i, CornerSpot::OuterCentre),
                                      spot(i, CornerSpot::OuterEnd));
            } else {
                line(i, CornerSpot::OuterCorner);
            }
        }
        if (start == end) {
            if (has_outer_arc(end)) {
                curve_line_then_cubic(curve, spot(end, CornerSpot::OuterStart), spot(end, CornerSpot::OuterCentre),
                                      spot(end, CornerSpot::OuterEnd));
            } else {
                line(end, CornerSpot::OuterCorner);
                line(end, CornerSpot::OuterEnd);
            }
            if (has_inner_arc(end)) {
                // The inner edge is walked backwards, hence from End to Start.
                curve_line_then_cubic(curve, spot(end, CornerSpot::InnerEnd), spot(end, CornerSpot::InnerCentre),
                                      spot(end, CornerSpot::InnerStart));
            } else {
                line(end, CornerSpot::InnerCentre);
            }
        } else {
            if (has_outer_arc(end)) {
                curve_line_then_cubic(curve, spot(end, CornerSpot::OuterStart), spot(end, CornerSpot::OuterCentre),
                                      spot(end, CornerSpot::OuterMiddlePoint));
            } else {
                line(end, CornerSpot::OuterCorner);
            }
            // The mirror image of the start: the path stands on the outer edge now, and the cap
            // leads inwards.
            cap(curve, end, end_cap, false);
            if (has_inner_arc(end)) {
                curve_line_then_cubic(curve, spot(end, CornerSpot::InnerMiddlePoint),
                                      spot(end, CornerSpot::InnerCentre), spot(end, CornerSpot::InnerStart));
            } else {
                line(end, CornerSpot::InnerCentre);
            }
        }
        // Reverse order, because the inner edge leads from the end of the band back to its start;
        // visiting the corners forwards would make the outline cross itself.
        for (auto it = middle.rbegin(); it != middle.rend(); ++it) {
            if (has_inner_arc(*it)) {
                curve_line_then_cubic(curve, spot(*it, CornerSpot::InnerEnd), spot(*it, CornerSpot::InnerCentre),
                                      spot(*it, CornerSpot::InnerStart));
            } else {
                line(*it, CornerSpot::InnerCentre);
            }
        }
        curve.items.push_back(CurveItem::close());
        return curve;
    }

    // A cap at an open end of a band: at the start it runs from the inner
    // to the outer middle point, at the end back from outer to inner. It
    // is drawn only where the band meets an unstroked side and the corner
    // is square or rounded more than the stroke is thick.
    void cap(Curve& curve, int i, LineCap kind, bool at_start) const {
        const RectCorner& c = corners_[i];
        if (kind == LineCap::Butt) return;
        // If the side beyond is stroked, another band begins here and a cap would paint over it.
        if (at_start ? c.before_present : c.after_present) return;
        const bool own = at_start ? c.after_present : c.before_present;
        const double half = (at_start ? c.after_half : c.before_half).to_raw();
        const double r = c.radius.to_raw();
        // A 2 pt stroke gets its cap at radius 0 or 5, but not at radius 1, where the band tapers
        // off against the unstroked side. The same threshold governs the effective thicknesses.
        if (!(r == 0 || (own && 2 * half < r))) return;
        const SrectVec inner = srect_local(c, CornerSpot::InnerMiddlePoint);
        const SrectVec outer = srect_local(c, CornerSpot::OuterMiddlePoint);
        const SrectVec face = srect_sub(outer, inner);
        // Perpendicular to the face, away from the band: the band runs on
        // along the after side from a start corner (+a) and arrives along
        // the before side at an end corner (+b).
        SrectVec u{face.b, -face.a};
        if (at_start ? u.a > 0 : u.b > 0) u = srect_scale(u, -1);
        // Unit length makes the square cap's extent a true length and the round cap's shift
        // exactly one raw unit.
        u = srect_unit(u);
        const SrectVec from = at_start ? inner : outer;
        const SrectVec to = at_start ? outer : inner;
        if (kind == LineCap::Square) {
            // A square cap sticks out by half the thickness, so 2 pt for a 4 pt stroke.
            const double w = own ? half : 0.0;
            curve.items.push_back(CurveItem::line(srect_map(c, srect_add(from, srect_scale(u, w)))));
            curve.items.push_back(CurveItem::line(srect_map(c, srect_add(to, srect_scale(u, w)))));
            curve.items.push_back(CurveItem::line(srect_map(c, to)));
        } else {
            // Centred a hair inside the band, so the arc bulges outwards.
            const SrectVec centre = srect_sub(srect_scale(srect_add(inner, outer), 0.5), u);
            // That small shift also keeps the three points out of one line, where the arc's
            // divisor would be zero.
            srect_arc(curve, srect_map(c, from), srect_map(c, centre), srect_map(c, to));
        }
    }

    const Sides<FixedStroke>& strokes_;
    std::array<RectCorner, 4> corners_;
};

} // namespace

// Indexed by side number. Half thicknesses are what the corners work with, since a border lies
// half outside and half inside the rectangle's edge.
RectSides rect_sides(const Sides<FixedStroke>& strokes) {
    RectSides out;
    for (int i = 0; i < 4; ++i) {
        const std::optional<FixedStroke>& s = srect_side(strokes, i);
        out.stroked[i] = s.has_value();
        if (s) out.half[i] = Abs::from_raw(s->thickness.to_raw() / 2);
    }
    return out;
}

// Resolves one radius, measured at the border's outer edge. The limit is half the smaller side,
// plus the thinner half stroke if both sides are stroked; ratios refer to twice that limit. For 45
// × 30 with 2 pt strokes the limit is 16: 25 % gives 8, and 100 % would give 32 and is cut to 16.
Abs rect_corner_radius(const std::optional<RelAbs>& radius, Abs half_side, const RectSides& sides,
                       RectCornerKind corner) {
    const int before = srect_index(corner);
    const int after = (before + 1) % 4;
    double m = half_side.to_raw();
    if (sides.stroked[before] && sides.stroked[after]) {
        m += std::min(sides.half[before].to_raw(), sides.half[after].to_raw());
    }
    const RelAbs r = radius.value_or(RelAbs{});
    // An unbounded size can make the relative part infinite or NaN; it is dropped then and the
    // absolute part still counts.
    const double wanted = srect_finite_or_zero(r.rel.get() * 2 * m) + r.abs.to_raw();
    return Abs::from_raw(std::min(m, wanted));
}

// Collects what is known about one corner from its two sides. The `same` flag decides whether the
// border is split here.
RectCorner rect_corner_setup(const std::array<Abs, 4>& radii, const RectSides& sides, Size size,
                             const Sides<FixedStroke>& strokes, RectCornerKind corner) {
    const int before = srect_index(corner);
    const int after = (before + 1) % 4;
    RectCorner c;
    c.after_present = sides.stroked[after];
    c.after_half = sides.half[after];
    c.before_present = sides.stroked[before];
    c.before_half = sides.half[before];
    c.radius = radii[before];
    c.size = size;
    c.corner = corner;
    const std::optional<FixedStroke>& b = srect_side(strokes, before);
    const std::optional<FixedStroke>& a = srect_side(strokes, after);
    if (!a && !b) {
        c.same = true;
    } else if (a && b) {
        // Solid strokes may differ in thickness or cap and still continue, as a filled band can
        // change its width. A dashed border is drawn as one line with one pen, so there width and
        // cap must agree too.
        c.same = a->paint == b->paint && a->dash == b->dash &&
                 (srect_is_solid(*b) || (a->cap == b->cap && a->thickness == b->thickness));
    }
    return c;
}

std::array<RectCorner, 4> rect_corners(Size size, Abs half_side, const Corners<RelAbs>& radius,
                                       const Sides<FixedStroke>& strokes) {
    const RectSides sides = rect_sides(strokes);
    const std::optional<RelAbs>* given[4] = {&radius.top_left, &radius.top_right, &radius.bottom_right,
                                             &radius.bottom_left};
    std::array<Abs, 4> radii;
    for (int i = 0; i < 4; ++i) {
        radii[i] = rect_corner_radius(*given[i], half_side, sides, static_cast<RectCornerKind>(i));
    }
    std::array<RectCorner, 4> out;
    for (int i = 0; i < 4; ++i) out[i] = rect_corner_setup(radii, sides, size, strokes, static_cast<RectCornerKind>(i));
    return out;
}

// A closed clockwise outline along the centre or the inner edge of the border, starting at the top
// left. Where the radius is zero the arc's centre coincides with the corner, so one line to it is
// enough.
Curve rect_corner_outline(const std::array<RectCorner, 4>& corners, CornerArc arc) {
    const bool middle = arc == CornerArc::Middle;
    Curve curve;
    for (int i = 0; i < 4; ++i) {
        const RectCorner& c = corners[i];
        const Point centre = corner_spot(c, middle ? CornerSpot::MiddleCentre : CornerSpot::InnerCentre);
        if ((middle ? corner_middle_radius(c) : corner_inner_radius(c)).to_raw() > 0) {
            const Point start = corner_spot(c, middle ? CornerSpot::MiddleStart : CornerSpot::InnerStart);
            const Point end = corner_spot(c, middle ? CornerSpot::MiddleEnd : CornerSpot::InnerEnd);
            if (i == 0) curve_move_then_cubic(curve, start, centre, end);
            else curve_line_then_cubic(curve, start, centre, end);
        } else {
            curve.items.push_back(i == 0 ? CurveItem::move(centre) : CurveItem::line(centre));
        }
    }
    curve.items.push_back(CurveItem::close());
    return curve;
}

// Turns local coordinates into the rectangle's own, a quarter turn per corner. At the top right of
// a 45 pt wide rectangle, a = 3 and b = 1 become x = 44 and y = 3.
Point corner_point(const RectCorner& c, Abs a, Abs b) {
    // With a negative width or height the rectangle extends the other way, and flipping the sign
    // keeps positive coordinates pointing inwards.
    const double sx = c.size.width.to_raw() < 0 ? -1.0 : 1.0;
    const double sy = c.size.height.to_raw() < 0 ? -1.0 : 1.0;
    const double w = c.size.width.to_raw();
    const double h = c.size.height.to_raw();
    const double x = a.to_raw();
    const double y = b.to_raw();
    switch (c.corner) {
    case RectCornerKind::TopLeft: return Point{Abs::from_raw(x * sx), Abs::from_raw(y * sy)};
    case RectCornerKind::TopRight: return Point{Abs::from_raw(w - y * sx), Abs::from_raw(x * sy)};
    case RectCornerKind::BottomRight: return Point{Abs::from_raw(w - x * sx), Abs::from_raw(h - y * sy)};
    case RectCornerKind::BottomLeft: return Point{Abs::from_raw(y * sx), Abs::from_raw(h - x * sy)};
    }
    return Point::zero();
}

// An unstroked side next to a stroked one borrows its half thickness if the radius exceeds the
// full stroke, so the band keeps its width round the bend. With half thickness 1, radius 5 gives 1
// and radius 2 gives 0.
Abs corner_effective_before(const RectCorner& c) {
    if (c.before_present) return c.before_half;
    if (c.after_present && c.radius.to_raw() > 2 * c.after_half.to_raw()) return c.after_half;
    return Abs::zero();
}

Abs corner_effective_after(const RectCorner& c) {
    if (c.after_present) return c.after_half;
    if (c.before_present && c.radius.to_raw() > 2 * c.before_half.to_raw()) return c.before_half;
    return Abs::zero();
}

// The given radius belongs to the outer edge, so the centre line's is smaller by half a stroke,
// the thinner one if the two differ. It stops at zero, which the outlines take as a sharp corner.
Abs corner_middle_radius(const RectCorner& c) {
    const double eb = corner_effective_before(c).to_raw();
    const double ea = corner_effective_after(c).to_raw();
    return Abs::from_raw(std::max(0.0, c.radius.to_raw() - std::min(eb, ea)));
}

// The inner edge lies a full thickness further in, and the thicker side decides. Radius 10 with
// halves 1 and 3 leaves 4; radius 6 or less leaves a sharp inner corner.
Abs corner_inner_radius(const RectCorner& c) {
    const double eb = corner_effective_before(c).to_raw();
    const double ea = corner_effective_after(c).to_raw();
    return Abs::from_raw(std::max(0.0, c.radius.to_raw() - 2 * std::max(eb, ea)));
}

Point corner_spot(const RectCorner& c, CornerSpot spot) { return srect_map(c, srect_local(c, spot)); }

// Starts a new subpath, whereas the line variant below continues the current one. Both pass the
// arc's conditions on to the caller.
void curve_move_then_cubic(Curve& curve, Point start, Point centre, Point end) {
    curve.items.push_back(CurveItem::move(start));
    srect_arc(curve, start, centre, end);
}

void curve_line_then_cubic(Curve& curve, Point start, Point centre, Point end) {
    curve.items.push_back(CurveItem::line(start));
    srect_arc(curve, start, centre, end);
}

// The order of the result is the painting order: fill at the back, then stroked lines, then filled
// bands on top.
SmallVec<Shape, 4> styled_rect_shapes(Size size, const Corners<RelAbs>& radius, const std::optional<Paint>& fill,
                                      const Sides<FixedStroke>& stroke) {
    SmallVec<Shape, 4> out;
    // An unset radius counts as zero, and a set one only if both its relative and absolute parts
    // are.
    const auto zero = [](const std::optional<RelAbs>& r) { return !r || (r->rel.is_zero() && r->abs.is_zero()); };
    const bool square = zero(radius.top_left) && zero(radius.top_right) && zero(radius.bottom_right) &&
                        zero(radius.bottom_left);
    // Equal sides round square corners need no splitting, so fill and stroke share one shape and
    // the left stroke stands for all four. A shape is returned here even if it has neither.
    if (square && stroke.is_uniform()) {
        Shape shape;
        shape.geometry = size;
        shape.fill = fill;
        if (stroke.left) shape.stroke = clone_fixed_stroke(*stroke.left);
        out.push_back(std::move(shape));
        return out;
    }
    const SrectBuilder builder(size, radius, stroke);
    if (fill) out.push_back(builder.fill_shape(*fill));
    std::vector<Shape> stroked;
    std::vector<Shape> filled;
    // Two lists are needed because segments of both sorts can come up in turn, while the result
    // keeps each sort together.
    builder.segments(stroked, filled);
    for (Shape& s : stroked) out.push_back(std::move(s));
    for (Shape& s : filled) out.push_back(std::move(s));
    return out;
}

} // namespace glyve
