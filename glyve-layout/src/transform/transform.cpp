/*
 * Turns an element's fields and styles into a matrix or a shift and applies it to the frame its
 * body lays out to. The rotate, scale and skew layouters each fill a TransformedBody and hand it
 * to layout_transformed, which runs the layout, sets the matrix about the origin and, with reflow,
 * lays the body out twice. Move needs only one layout and a translate. The origin becomes a point
 * only once the frame's size is known, so until then it travels beside the matrix as an alignment.
 * A failed layout returns early through TRY.
 */
#include "glyve-layout/src/transform/transform.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "glyve-layout/src/shapes/decoration.hpp"
#include "glyve-layout/src/shapes/field_read.hpp"
#include "glyve-library/src/layout/alignment.hpp"
#include "glyve-library/src/layout/font_size.hpp"
#include "glyve-library/src/layout/layout_routine.hpp"
#include "glyve-library/src/layout/transform_elems.hpp"

namespace glyve {

namespace {

// NaN and both infinities become 0, so a quotient such as 20/0 or 0/0 reaches neither a matrix nor
// a region.
double transform_finite_or_zero(double v) noexcept { return std::isfinite(v) ? v : 0.0; }

Size transform_unbounded() noexcept {
    const Abs inf = Abs::from_raw(std::numeric_limits<double>::infinity());
    return Size{inf, inf};
}

// The region seen through `inverse` where it is bounded, else unbounded.
Size transform_approximate(Size region, const Transform& inverse) noexcept {
    // One infinite side gives up both axes, since a turned box draws each of its sides from the
    // width and the height together.
    if (!region.is_finite()) return transform_unbounded();
    return transformed_bounds(region, inverse).size;
}

// For an extent of 40 the results are 0, 20 and 40.
Abs transform_align(ResolvedAlignment a, Abs extent) noexcept {
    switch (a) {
    case ResolvedAlignment::Start: return Abs::zero();
    case ResolvedAlignment::Center: return Abs::from_raw(extent.to_raw() / 2);
    case ResolvedAlignment::End: return extent;
    }
    return Abs::zero();
}

// T about the origin point o of a frame of `size`: p ↦ o + T(p − o).
Transform transform_about(const Transform& t, Axes<ResolvedAlignment> origin, Size size) noexcept {
    // The origin is a point of this very size, so callers pass the size of the frame they are
    // about to transform.
    const Abs ox = transform_align(origin.x, size.width), oy = transform_align(origin.y, size.height);
    const Transform there = Transform::translate(Abs::from_raw(-ox.to_raw()), Abs::from_raw(-oy.to_raw()));
    // The left argument of transform_compose acts first. A quarter turn of a 40×10 frame about its
    // centre (20, 5) takes (0, 0) to (−20, −5), then to (5, −20), then to (25, −15).
    return transform_compose(transform_compose(there, t), Transform::translate(ox, oy));
}

// `field_id` has to be the index of the origin field in E, as the styled value is looked up by it:
// 1 for rotate, 3 for scale, 2 for skew.
template <class E>
Axes<ResolvedAlignment> transform_origin(const Content& elem, uint8_t field_id, const StyleChain& styles) {
    const std::optional<Alignment>& own = content_fields<E>(elem).origin;
    const Alignment outer = style_get_alignment(styles, E::kElement, field_id, kTransformOrigin);
    // The element's own alignment is folded over the styled one, so `bottom` under a styled `left`
    // gives left and bottom. Resolving comes last because `start` depends on the text direction in
    // the styles.
    return alignment_resolve(own ? alignment_fold(*own, outer) : outer, styles);
}

SourceResult<Frame> transform_error(Span span, const char* message) {
    return err(diagnostics_from_one(SourceDiagnostic::error(span, Str(message))));
}

} // namespace

// An affine map sends the box to a parallelogram, whose extremes lie at its corners, so four
// points are enough. A 40×10 box turned by 90° has x from −10 to 0 and y from 0 to 40: offset (10,
// 0), size 10×40.
TransformedBounds transformed_bounds(Size size, const Transform& transform) noexcept {
    const Point corners[] = {Point::zero(), Point{size.width, Abs::zero()}, Point{Abs::zero(), size.height},
                             Point{size.width, size.height}};
    // The limits start inside out, so the first corner replaces all four.
    double min_x = std::numeric_limits<double>::infinity(), min_y = min_x;
    double max_x = -min_x, max_y = -min_x;
    for (Point corner : corners) {
        const Point p = transform.apply(corner);
        min_x = std::min(min_x, p.x.to_raw());
        min_y = std::min(min_y, p.y.to_raw());
        max_x = std::max(max_x, p.x.to_raw());
        max_y = std::max(max_y, p.y.to_raw());
    }
    return TransformedBounds{Point{Abs::from_raw(-min_x), Abs::from_raw(-min_y)},
                             Size{Abs::from_raw(std::abs(max_x - min_x)), Abs::from_raw(std::abs(max_y - min_y))}};
}

SourceResult<Frame> layout_transformed(Engine& engine, Locator& locator, const StyleChain& styles,
                                       const LayoutRegion& region, const TransformedBody& in, Span span) {
    if (!in.reflow) {
        Frame frame = TRY(layout_frame_routine(engine, in.body, locator, styles, region, span));
        frame_transform(frame, transform_about(in.transform, in.origin, frame.size));
        return frame;
    }

    // The measuring pass does not expand, so the body takes its own size; only that size is used
    // from this frame.
    const Frame measured = TRY(layout_frame_routine(engine, in.body, locator, styles,
                                                    LayoutRegion{in.approximate, Axes<bool>{false, false}}, span));
    Frame frame = TRY(layout_frame_routine(engine, in.body, locator, styles,
                                           LayoutRegion{measured.size, Axes<bool>{true, true}}, span));
    // Copied because frame.size is overwritten below, while the matrix, the baseline and the
    // bounds all refer to the size before the transform.
    const Size size = frame.size;
    const Transform ts = transform_about(in.transform, in.origin, size);

    // Where the middle of the old baseline lands.
    std::optional<Abs> baseline;
    if (in.keep_baseline == KeepBaseline::Yes && frame.baseline) {
        // The point (width/2, baseline) is mapped and only its y is needed. With width 40,
        // baseline 8, ky 1, sy 1 and ty −20 that is 20 + 8 − 20 = 8.
        const Scalar mid = ts.ky.value * Scalar(size.width.to_raw() / 2);
        baseline = Abs{ts.ty.raw + mid + ts.sy.value * frame.baseline->raw};
    }
    const TransformedBounds bounds = transformed_bounds(size, ts);
    // The offset is measured in transformed coordinates, so the shift has to follow the matrix;
    // done first, it would be turned or scaled as well.
    frame_transform(frame, ts);
    frame_translate(frame, bounds.offset);
    frame.size = bounds.size;
    // The baseline moves with the box, and a frame without a mapped one ends up with none.
    frame.baseline = baseline ? std::optional<Abs>(Abs{baseline->raw + bounds.offset.y.raw}) : std::nullopt;
    return frame;
}

SourceResult<Frame> layout_move(const Content& elem, Engine& engine, Locator& locator, const StyleChain& styles,
                                const LayoutRegion& region) {
    const MoveElem::Fields& f = content_fields<MoveElem>(elem);
    Frame frame = TRY(layout_frame_routine(engine, f.body, locator, styles, region, elem.span()));
    // Relative parts refer to the region, not to the body: 10% in a region 1000pt wide is 100pt.
    // Em parts are turned into lengths first, and a field set nowhere gives no shift.
    const auto resolve = [&](const std::optional<Rel>& own, uint8_t id, Abs whole) {
        const Rel rel = field_read<Rel>(own, styles, MoveElem::kElement, id, Rel{});
        return rel_abs_relative_to(RelAbs{rel.rel, Abs{rel.abs.abs.raw + resolve_em(styles, rel.abs.em).raw}}, whole);
    };
    const Point delta{resolve(f.dx, 0, region.size.width), resolve(f.dy, 1, region.size.height)};
    // The layout keeps seeing the body where it was: items move, the
    // baseline stays.
    const std::optional<Abs> baseline = frame.baseline;
    frame_translate(frame, delta);
    frame.baseline = baseline;
    return frame;
}

SourceResult<Frame> layout_rotate(const Content& elem, Engine& engine, Locator& locator, const StyleChain& styles,
                                  const LayoutRegion& region) {
    const RotateElem::Fields& f = content_fields<RotateElem>(elem);
    const Angle angle = field_read<Angle>(f.angle, styles, RotateElem::kElement, 0, Angle::zero());
    // The baseline choice and the approximate size matter only with reflow; a plain rotation keeps
    // the baseline of its layout.
    const TransformedBody in{f.body,
                             Transform::rotate(angle),
                             transform_origin<RotateElem>(elem, 1, styles),
                             field_read<bool>(f.reflow, styles, RotateElem::kElement, 2, false),
                             KeepBaseline::No,
                             transform_approximate(region.size, Transform::rotate(Angle{-angle.rad}))};
    return layout_transformed(engine, locator, styles, region, in, elem.span());
}

SourceResult<Frame> layout_scale(const Content& elem, Engine& engine, Locator& locator, const StyleChain& styles,
                                 const LayoutRegion& region) {
    const ScaleElem::Fields& f = content_fields<ScaleElem>(elem);
    const ScaleAxis hundred = ScaleAxis::custom(ScaleMeasure::of_ratio(Ratio::one()));
    const ScaleAxis x = field_read<ScaleAxis>(f.x, styles, ScaleElem::kElement, 1, hundred);
    const ScaleAxis y = field_read<ScaleAxis>(f.y, styles, ScaleElem::kElement, 2, hundred);

    // A length is the extent to scale to: the body is measured once, unbounded
    // in neither axis beyond the region, for whichever axis needs it.
    std::optional<Size> measured;
    // An empty result stands for auto and is filled in from the other axis later. Errors from the
    // measuring layout pass through to the caller.
    const auto factor = [&](const ScaleAxis& axis, bool horizontal) -> SourceResult<std::optional<double>> {
        if (axis.is_auto()) return std::optional<double>();
        const ScaleMeasure& m = axis.get();
        if (m.kind == ScaleMeasure::Kind::Ratio) return std::optional<double>(m.ratio.get());
        if (!measured) {
            measured = TRY(layout_frame_routine(engine, f.body, locator, styles,
                                                LayoutRegion{region.size, Axes<bool>{false, false}}, elem.span()))
                           .size;
        }
        // A target of 20pt over a measured width of 40pt gives 0.5.
        const double extent = m.length.abs.to_raw() + resolve_em(styles, m.length.em).to_raw();
        const double whole = horizontal ? measured->width.to_raw() : measured->height.to_raw();
        // Over a body of zero extent the quotient is no finite number.
        return std::optional<double>(transform_finite_or_zero(extent / whole));
    };
    std::optional<double> fx = TRY(factor(x, true));
    std::optional<double> fy = TRY(factor(y, false));
    if (!fx && !fy) return transform_error(elem.span(), "x and y cannot both be auto");
    // These test for presence, not for zero, so a factor of 0 is kept. The check above leaves at
    // least one factor set, hence both can be dereferenced from here on.
    if (!fx) fx = fy;
    if (!fy) fy = fx;

    // Scaling does not mix the axes, so each is undone alone: 100pt at 0.5 becomes 200pt. A
    // negative factor counts by its magnitude, and a factor of 0 gives an extent of 0.
    const auto approximate = [](Abs extent, double factor) {
        if (!std::isfinite(extent.to_raw())) return extent;
        const double inverse = Scalar(1.0 / factor).get();
        return Abs::from_raw(std::abs(transform_finite_or_zero(extent.to_raw() * inverse)));
    };
    const TransformedBody in{f.body,
                             Transform::scale(Ratio::of(*fx), Ratio::of(*fy)),
                             transform_origin<ScaleElem>(elem, 3, styles),
                             field_read<bool>(f.reflow, styles, ScaleElem::kElement, 4, false),
                             *fy >= 0 ? KeepBaseline::Yes : KeepBaseline::No,
                             Size{approximate(region.size.width, *fx), approximate(region.size.height, *fy)}};
    return layout_transformed(engine, locator, styles, region, in, elem.span());
}

SourceResult<Frame> layout_skew(const Content& elem, Engine& engine, Locator& locator, const StyleChain& styles,
                                const LayoutRegion& region) {
    const SkewElem::Fields& f = content_fields<SkewElem>(elem);
    const Angle ax = field_read<Angle>(f.ax, styles, SkewElem::kElement, 0, Angle::zero());
    const Angle ay = field_read<Angle>(f.ay, styles, SkewElem::kElement, 1, Angle::zero());
    Transform skew;
    // ky moves y in proportion to x: at 45° it is 1, so the right edge of a 40pt wide body ends
    // 40pt lower than the left one.
    skew.ky = Ratio::of(std::tan(ay.to_rad()));
    skew.kx = Ratio::of(std::tan(ax.to_rad()));
    const TransformedBody in{f.body,
                             skew,
                             transform_origin<SkewElem>(elem, 2, styles),
                             field_read<bool>(f.reflow, styles, SkewElem::kElement, 3, false),
                             KeepBaseline::Yes,
                             transform_approximate(region.size, skew)};
    return layout_transformed(engine, locator, styles, region, in, elem.span());
}

} // namespace glyve
