/*
 * Reads the drawing elements' fields through the style chain, resolves their points to absolute
 * coordinates and puts the finished geometry into a frame. For a curve, layout_curve feeds the
 * components in order to a CurveBuilder, whose state (component start, last point, mirrored last
 * control) links one segment to the next. Quadratics and smooth closes end in cubic_step, the same
 * path as plain cubics. A polygon builds its items directly and a line computes one vector. Sizes
 * are checked for finiteness before a frame is made, and fill is read before stroke because an
 * auto stroke depends on it.
 */
#include "glyve-layout/src/shapes/curve.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "glyve-layout/src/shapes/decoration.hpp"
#include "glyve-layout/src/shapes/field_read.hpp"
#include "glyve-library/src/layout/font_size.hpp"
#include "glyve-library/src/visualize/curve_bounds.hpp"

namespace glyve {

namespace {

Point curve_at(double x, double y) noexcept { return Point{Abs::from_raw(x), Abs::from_raw(y)}; }
Point curve_add(Point a, Point b) noexcept { return a + b; }
// 2p − c: the control on the far side of p.
Point curve_mirror(Point c, Point p) noexcept {
    return curve_at(2 * p.x.to_raw() - c.x.to_raw(), 2 * p.y.to_raw() - c.y.to_raw());
}

SourceResult<Frame> curve_error(Span span, const char* message) {
    return err(diagnostics_from_one(SourceDiagnostic::error(span, Str(message))));
}

// Auto strokes with the default only where nothing fills; none draws no
// stroke.
std::optional<FixedStroke> curve_prepare_stroke(const SmartOptionStroke& stroke, const std::optional<Paint>& fill,
                                                const StyleChain& styles) {
    // Only the presence of a fill counts here, not its paint. A default FixedStroke needs no
    // resolving, so the style chain is not consulted.
    if (stroke.is_auto()) return fill ? std::nullopt : std::optional<FixedStroke>(FixedStroke{});
    if (!stroke.get()) return std::nullopt;
    return resolve_complete_stroke(*stroke.get(), styles);
}

Frame curve_frame(Size size, Curve curve, std::optional<Paint> fill, FillRule rule, std::optional<FixedStroke> stroke,
                  Span span) {
    Frame frame = frame_new(size);
    // The item sits at the origin because the curve's coordinates are already those of the frame.
    frame_push(frame, Point::zero(), Shape{std::move(curve), std::move(fill), rule, std::move(stroke), span});
    return frame;
}

// field_id must be the position of the relative field within E, which differs by component: 1 for
// move and line, 2 for quad, 3 for cubic. Unset everywhere means absolute.
template <class E>
bool curve_relative(const Content& c, uint8_t field_id, const StyleChain& styles) {
    return field_read<bool>(content_fields<E>(c).relative, styles, E::kElement, field_id, false);
}

} // namespace

Point shape_resolve_point(const RelPoint& point, const StyleChain& styles, Size region) {
    // Em parts are turned into absolute lengths first; ratios follow, each against its own axis.
    const Axes<RelAbs> r = resolve_rel_axes(styles, point);
    return Point{rel_abs_relative_to(r.x, region.width), rel_abs_relative_to(r.y, region.height)};
}

Point CurveBuilder::resolve(const RelPoint& point, bool relative) const {
    const Point p = shape_resolve_point(point, *styles_, region_);
    // The offset is added after resolving, so a relative ratio still measures the region: with
    // last_ at (10, 10), a relative (5, 5) gives (15, 15). Callers resolve controls and end before
    // last_ moves, so they share the segment's start as their base.
    return relative ? curve_add(p, last_) : p;
}

void CurveBuilder::expand(Point p) noexcept {
    abs_set_max(size_.width, p.x);
    abs_set_max(size_.height, p.y);
}

void CurveBuilder::begin(Point start_control_into) {
    // The move item is written here, when the first segment arrives, and not in move(). A
    // component without segments therefore leaves no item behind.
    curve_.items.push_back(CurveItem::move(start_));
    started_ = true;
    empty_ = false;
    // This is the control with which a smooth close arrives at the start. A line passes the start
    // itself, a cubic the mirror of its first control.
    start_control_into_ = start_control_into;
}

void CurveBuilder::move(const RelPoint& start, bool relative) {
    const Point p = resolve(start, relative);
    // The size grows even if no segment follows, so a curve of moves alone still has an extent.
    expand(p);
    // With the last control on the point itself, an automatic control right after the move falls
    // on the start. The previous component is left open; no close item is added for it.
    start_ = start_control_into_ = last_ = last_control_from_ = p;
    started_ = true;
    empty_ = true;
}

void CurveBuilder::line(const RelPoint& end, bool relative) {
    const Point p = resolve(end, relative);
    if (empty_) begin(start_);
    curve_.items.push_back(CurveItem::line(p));
    expand(p);
    // A line has no control to mirror, so the next automatic control coincides with its end point.
    last_ = last_control_from_ = p;
}

void CurveBuilder::quad(const CurveControl& control, const RelPoint& end, bool relative) {
    const Point e = resolve(end, relative);
    Point c;
    switch (control.kind) {
    case CurveControl::Kind::Auto:
        // last_control_from_ holds the mirror m of a cubic control, which lies two thirds of the
        // way from p = last_ to the quadratic one. 1.5m − 0.5p undoes that scaling: after a
        // quadratic with control x 10 ending at 20, m is 80/3 and the result 40 − 10 = 30, the
        // mirror of 10 about 20.
        c = curve_at(1.5 * last_control_from_.x.to_raw() - 0.5 * last_.x.to_raw(),
                     1.5 * last_control_from_.y.to_raw() - 0.5 * last_.y.to_raw());
        break;
    case CurveControl::Kind::None: c = e; break;
    case CurveControl::Kind::Point: c = resolve(control.point, relative); break;
    }
    // Raising the degree is exact: each cubic control lies two thirds of the way from its end
    // point to c. This must use last_ before cubic_step advances it.
    const Point c1 = curve_at((last_.x.to_raw() + 2 * c.x.to_raw()) / 3, (last_.y.to_raw() + 2 * c.y.to_raw()) / 3);
    const Point c2 = curve_at((e.x.to_raw() + 2 * c.x.to_raw()) / 3, (e.y.to_raw() + 2 * c.y.to_raw()) / 3);
    cubic_step(c1, c2, e);
}

void CurveBuilder::cubic(const CurveControl& control_start, const CurveControl& control_end, const RelPoint& end,
                         bool relative) {
    const Point e = resolve(end, relative);
    Point c1;
    switch (control_start.kind) {
    // Already mirrored by cubic_step, so it is used as it stands.
    case CurveControl::Kind::Auto: c1 = last_control_from_; break;
    case CurveControl::Kind::None: c1 = last_; break;
    case CurveControl::Kind::Point: c1 = resolve(control_start.point, relative); break;
    }
    // Auto and None mean the same at this side, since there is no later segment to mirror from:
    // the control falls on the end point.
    const Point c2 = control_end.kind == CurveControl::Kind::Point ? resolve(control_end.point, relative) : e;
    cubic_step(c1, c2, e);
}

void CurveBuilder::cubic_step(Point c1, Point c2, Point end) {
    // Must precede the push, so that the move item comes before the first cubic.
    if (empty_) begin(curve_mirror(c1, start_));
    curve_.items.push_back(CurveItem::cubic(c1, c2, end));
    // The bounds need the segment's old start, hence last_ is updated afterwards. Only the maximum
    // matters, as the frame begins at the origin.
    expand(cubic_bounds(last_, c1, c2, end).max);
    last_ = end;
    last_control_from_ = curve_mirror(c2, end);
}

void CurveBuilder::close(CloseMode mode) {
    if (started_ && !empty_) {
        // The closing cubic leaves along the last segment's direction and arrives along the first
        // one's. If both neighbours are lines, the controls fall on the end points and it is
        // straight.
        if (mode == CloseMode::Smooth) cubic_step(last_control_from_, start_control_into_, start_);
        curve_.items.push_back(CurveItem::close());
        // Later relative points count from the start of the closed component, not from its last
        // drawn end.
        last_ = last_control_from_ = start_;
    }
    started_ = false;
    // start_ is kept, so a segment after the close opens a new component there with its own move
    // item. A second close in a row does nothing.
    empty_ = true;
}

SourceResult<Frame> layout_curve(const Content& elem, Engine&, Locator&, const StyleChain& styles,
                                 const LayoutRegion& region) {
    const CurveElem::Fields& f = content_fields<CurveElem>(elem);
    // Ratios in every component measure the whole region, not the curve's own extent.
    CurveBuilder builder(region.size, styles);
    for (const CurveComponent& component : f.components) {
        const Content& c = component.content;
        switch (component.kind) {
        case CurveComponent::Kind::Move:
            builder.move(content_fields<CurveMove>(c).start, curve_relative<CurveMove>(c, 1, styles));
            break;
        case CurveComponent::Kind::Line:
            builder.line(content_fields<CurveLine>(c).end, curve_relative<CurveLine>(c, 1, styles));
            break;
        case CurveComponent::Kind::Quad: {
            const CurveQuad::Fields& q = content_fields<CurveQuad>(c);
            builder.quad(q.control, q.end, curve_relative<CurveQuad>(c, 2, styles));
            break;
        }
        case CurveComponent::Kind::Cubic: {
            const CurveCubic::Fields& k = content_fields<CurveCubic>(c);
            builder.cubic(k.control_start, k.control_end, k.end, curve_relative<CurveCubic>(c, 3, styles));
            break;
        }
        case CurveComponent::Kind::Close:
            // The mode is looked up in the curve's style chain, so a set rule on the close
            // component applies; without one the close is smooth.
            builder.close(field_read<CloseMode>(content_fields<CurveClose>(c).mode, styles, CurveClose::kElement, 0,
                                                CloseMode::Smooth));
            break;
        }
    }

    const Size size = builder.size();
    // Checked for a curve of moves alone too: its empty frame would need
    // that size as well.
    if (!size.is_finite()) return curve_error(elem.span(), "cannot create curve with infinite size");
    // Nothing to paint, but the frame keeps the extent reached by the moves.
    if (builder.curve().items.empty()) return frame_new(size);

    std::optional<Paint> fill = field_read<ShapeFill>(f.fill, styles, CurveElem::kElement, 0, std::nullopt);
    const FillRule rule = field_read<FillRule>(f.fill_rule, styles, CurveElem::kElement, 1, FillRule::NonZero);
    // A folded read merges a partial stroke on the element with the ones set in the styles,
    // instead of letting the first found replace the rest.
    const SmartOptionStroke stroke =
        field_read_folded<SmartOptionStroke>(f.stroke, styles, CurveElem::kElement, 2, SmartOptionStroke::auto_());
    // Needs fill intact, so it runs before fill is moved into the shape.
    std::optional<FixedStroke> fixed = curve_prepare_stroke(stroke, fill, styles);
    return curve_frame(size, std::move(builder).take_curve(), std::move(fill), rule, std::move(fixed), elem.span());
}

SourceResult<Frame> layout_polygon(const Content& elem, Engine&, Locator&, const StyleChain& styles,
                                   const LayoutRegion& region) {
    const PolygonElem::Fields& f = content_fields<PolygonElem>(elem);
    std::vector<Point> points;
    points.reserve(f.vertices.size());
    Size size;
    for (const RelPoint& vertex : f.vertices) {
        points.push_back(shape_resolve_point(vertex, styles, region.size));
        abs_set_max(size.width, points.back().x);
        abs_set_max(size.height, points.back().y);
    }
    if (!size.is_finite()) return curve_error(elem.span(), "cannot create polygon with infinite size");
    // No vertices give an empty frame of zero size rather than an error.
    if (points.empty()) return frame_new(Size{});

    Curve curve;
    // One move, n − 1 lines and one close make n + 1 items.
    curve.items.reserve(points.size() + 1);
    curve.items.push_back(CurveItem::move(points.front()));
    for (std::size_t i = 1; i < points.size(); ++i) curve.items.push_back(CurveItem::line(points[i]));
    curve.items.push_back(CurveItem::close());

    std::optional<Paint> fill = field_read<ShapeFill>(f.fill, styles, PolygonElem::kElement, 0, std::nullopt);
    const FillRule rule = field_read<FillRule>(f.fill_rule, styles, PolygonElem::kElement, 1, FillRule::NonZero);
    const SmartOptionStroke stroke = field_read_folded<SmartOptionStroke>(f.stroke, styles, PolygonElem::kElement,
                                                                          kPolygonStrokeField, SmartOptionStroke::auto_());
    std::optional<FixedStroke> fixed = curve_prepare_stroke(stroke, fill, styles);
    return curve_frame(size, std::move(curve), std::move(fill), rule, std::move(fixed), elem.span());
}

SourceResult<Frame> layout_line_elem(const Content& elem, Engine&, Locator&, const StyleChain& styles,
                                     const LayoutRegion& region) {
    const LineElem::Fields& f = content_fields<LineElem>(elem);
    const Element& e = LineElem::kElement;
    const Point s = shape_resolve_point(field_read<RelPoint>(f.start, styles, e, 0, RelPoint{}), styles, region.size);

    Point d;
    if (const std::optional<RelPoint> end = field_read<std::optional<RelPoint>>(f.end, styles, e, 1, std::nullopt)) {
        const Point p = shape_resolve_point(*end, styles, region.size);
        // d is the vector from the start to the end, not the end itself.
        d = curve_at(p.x.to_raw() - s.x.to_raw(), p.y.to_raw() - s.y.to_raw());
    } else {
        const Rel length = field_read<Rel>(f.length, styles, e, kLineLengthField,
                                           Rel{Ratio::zero(), Length{Abs::pt(30.0), Em::zero()}});
        const Angle angle = field_read<Angle>(f.angle, styles, e, 3, Angle::zero());
        // The fixed part of the length has no axis, so it is scaled by the trigonometric factors
        // alone.
        const double abs = length.abs.abs.to_raw() + resolve_em(styles, length.abs.em).to_raw();
        const double cos = std::cos(angle.to_rad()), sin = std::sin(angle.to_rad());
        // The ratio is taken per axis, cosine with the width and sine with the height: in a 200 by
        // 100 region, 100% at 0° spans 200 and at 90° spans 100. An infinite region side
        // contributes 0, including the NaN from zero times infinity.
        const auto part = [&](double trig, Abs whole) {
            const double v = length.rel.get() * trig * whole.to_raw();
            return std::isfinite(v) ? v : 0.0;
        };
        d = curve_at(abs * cos + part(cos, region.size.width), abs * sin + part(sin, region.size.height));
    }

    const Stroke stroke = field_read_folded<Stroke>(f.stroke, styles, e, kLineStrokeField, Stroke{});
    // The larger of start and end on each axis, and at least 0. From (10, 20) to (4, 30), d is
    // (−6, 10) and the size 10 by 30.
    const Size size{Abs::from_raw(std::max({s.x.to_raw(), s.x.to_raw() + d.x.to_raw(), 0.0})),
                    Abs::from_raw(std::max({s.y.to_raw(), s.y.to_raw() + d.y.to_raw(), 0.0}))};
    if (!size.is_finite()) return curve_error(elem.span(), "cannot create line with infinite length");

    Frame frame = frame_new(size);
    // The item is placed at s because the geometry holds only the vector d. A line has no fill, so
    // its stroke is completed unconditionally.
    frame_push(frame, s,
               Shape{LineGeometry{d}, std::nullopt, FillRule::NonZero, resolve_complete_stroke(stroke, styles),
                     elem.span()});
    return frame;
}

} // namespace glyve
