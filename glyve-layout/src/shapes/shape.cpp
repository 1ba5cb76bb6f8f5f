/*
 * Lays out rectangles, squares, ellipses and circles, with or without a body. Each public element
 * function passes its field numbers to one template, which folds and resolves the settings into a
 * `ShapeInputs`; `layout_shape` then does the work for all four kinds. It gets a frame first, from
 * the body or from a default size, and only then puts fill and stroke under the contents, since
 * relative outsets and radii refer to the finished size. The inset works both ways: it shrinks the
 * region given to the body and then enlarges the resulting frame to make room for it.
 */
#include "glyve-layout/src/shapes/shape.hpp"

#include <algorithm>
#include <cmath>
#include <type_traits>
#include <utility>

#include "glyve-layout/src/shapes/decoration.hpp"
#include "glyve-layout/src/shapes/field_read.hpp"
#include "glyve-library/src/layout/layout_routine.hpp"
#include "glyve-library/src/visualize/curve.hpp"
#include "glyve-library/src/visualize/shape.hpp"

namespace glyve {

namespace {

// 0.5 − √2/4: what an ellipse inscribed in a rectangle leaves free of the
// rectangle's inner square per side, as a share of the axis.
constexpr double kEllipticInset = 0.1464466094067262;

// An infinite region times a ratio is infinite, or NaN for a ratio of 0; either way the ratio part
// is dropped and the absolute part stays.
double shape_finite_or_zero(double v) noexcept { return std::isfinite(v) ? v : 0.0; }

Abs shape_min(Abs a, Abs b) noexcept { return Abs::from_raw(std::min(a.to_raw(), b.to_raw())); }

// Both sides of one axis added up: `abs` in raw length units, `ratio` as a share of the outer
// size.
struct ShapeAxisInset {
    double abs = 0;
    double ratio = 0;
};

ShapeAxisInset shape_axis_inset(const std::optional<RelAbs>& a, const std::optional<RelAbs>& b) {
    const RelAbs x = a.value_or(RelAbs{}), y = b.value_or(RelAbs{});
    return ShapeAxisInset{x.abs.to_raw() + y.abs.to_raw(), x.rel.get() + y.rel.get()};
}

// The length left of `whole` inside the axis's inset.
Abs shape_shrink(Abs whole, ShapeAxisInset in) {
    // With 5pt and 10% on each side the sums are 10pt and 0.2, so 100pt leaves 100 − (10 + 20) =
    // 70pt. An infinite length stays infinite.
    return Abs::from_raw(whole.to_raw() - (in.abs + shape_finite_or_zero(whole.to_raw() * in.ratio)));
}

// The size that, shrunk by the inset, gives `inner`.
Abs shape_grow(Abs inner, ShapeAxisInset in) {
    // Undoes the shrinking: a 70pt body with 10pt and 0.2 gives (70 + 10) / 0.8 = 100pt. The ratio
    // must be below 1, which the caller checks first; a NaN divisor counts as 1.
    const double divisor = 1.0 - in.ratio;
    return Abs::from_raw((inner.to_raw() + in.abs) / (std::isnan(divisor) ? 1.0 : divisor));
}

SourceResult<Frame> shape_layout_body(Engine& engine, Locator& locator, const StyleChain& styles,
                                      const LayoutRegion& region, ShapeKind kind, const ShapeInputs& in) {
    // A copy, since the loop fills in unset sides and adds to the ratios. Filling them in is also
    // what allows the left and top to be dereferenced further down.
    Sides<RelAbs> inset = in.inset;
    for (std::optional<RelAbs>* side : {&inset.left, &inset.top, &inset.right, &inset.bottom}) {
        if (!*side) *side = RelAbs{};
        // Added on top of the user's own inset. Two sides take about 29.3% of the axis, so on a
        // 100pt circle without other inset the body gets about 70.7pt.
        if (shape_kind_is_elliptic(kind)) (*side)->rel = Ratio{(*side)->rel.value + Scalar(kEllipticInset)};
    }
    const ShapeAxisInset ix = shape_axis_inset(inset.left, inset.right);
    const ShapeAxisInset iy = shape_axis_inset(inset.top, inset.bottom);
    // With no inset at all, the region and the body's size are left exactly as they are.
    const bool applies = !sides_is_zero(inset);

    // No room is left for the body, and growing back would divide by zero
    // or less: an infinite or negative frame.
    if (ix.ratio >= 1.0 || iy.ratio >= 1.0) {
        // For ellipses the built-in share counts too: 36% on each side adds up to 72% + 29.3%,
        // over the limit, although the user's own ratios stay below 100%. The hint explains this.
        SourceDiagnostic diag = SourceDiagnostic::error(in.span, Str("inset ratios must add up to less than 100% on each axis"));
        if (shape_kind_is_elliptic(kind)) diag_add_hint(diag, Str("ellipses and circles add 14.6% of inset on each side"));
        return err(diagnostics_from_one(std::move(diag)));
    }

    // Keeps the region's forced axes; only the size is reduced by the inset.
    LayoutRegion pod = region;
    if (applies) pod.size = Size{shape_shrink(region.size.width, ix), shape_shrink(region.size.height, iy)};

    if (shape_kind_is_quadratic(kind)) {
        Abs side;
        // When both axes are forced, the shorter one sets the side so that the square fits. With
        // one forced axis, that axis decides alone.
        if (pod.expand.x && pod.expand.y) side = shape_min(pod.size.width, pod.size.height);
        else if (pod.expand.x) side = pod.size.width;
        else if (pod.expand.y) side = pod.size.height;
        else {
            // With neither axis forced, the body is laid out once just to learn its size. The
            // longer edge becomes the side, capped by the room left: a 40pt by 10pt body gives a
            // 40pt square, or 30pt if only 30pt is free.
            const Frame measured = TRY(layout_frame_routine(engine, *in.body, locator, styles, pod, in.span));
            const Abs longer = Abs::from_raw(std::max(measured.size.width.to_raw(), measured.size.height.to_raw()));
            side = shape_min(longer, shape_min(pod.size.width, pod.size.height));
        }
        // Both axes are forced now, so the body is laid out to fill the square.
        pod = LayoutRegion{Size{side, side}, Axes<bool>{true, true}};
    }

    Frame frame = TRY(layout_frame_routine(engine, *in.body, locator, styles, pod, in.span));
    if (applies) {
        // Grows from the size the body really took, which can be less than the region offered.
        const Size grown{shape_grow(frame.size.width, ix), shape_grow(frame.size.height, iy)};
        // The ratio refers to the grown size, not the body's. In the example of 5pt and 10% around
        // a 70pt body, the offset is 5 + 10 = 15pt, which leaves 15pt on the far side of 100pt.
        const Point offset{
            Abs::from_raw(inset.left->abs.to_raw() + shape_finite_or_zero(grown.width.to_raw() * inset.left->rel.get())),
            Abs::from_raw(inset.top->abs.to_raw() + shape_finite_or_zero(grown.height.to_raw() * inset.top->rel.get()))};
        frame.size = grown;
        frame_translate(frame, offset);
    }
    return frame;
}

// The size of a shape without a body: 45pt by 30pt, capped by the region, with forced axes taking
// the region's size instead. A square or circle with no forced axis takes the shorter of the two,
// so 30pt where there is room.
Frame shape_layout_empty(const LayoutRegion& region, ShapeKind kind) {
    const Size fallback{shape_min(region.size.width, Abs::pt(45)), shape_min(region.size.height, Abs::pt(30))};
    Size size;
    if (shape_kind_is_quadratic(kind)) {
        Abs side;
        if (region.expand.x && region.expand.y) side = shape_min(region.size.width, region.size.height);
        else if (region.expand.x) side = region.size.width;
        else if (region.expand.y) side = region.size.height;
        else side = shape_min(fallback.width, fallback.height);
        size = Size{side, side};
    } else {
        size = Size{region.expand.x ? region.size.width : fallback.width,
                    region.expand.y ? region.size.height : fallback.height};
    }
    return frame_new(size);
}

// Auto strokes every side with the default only where nothing fills.
Sides<FixedStroke> shape_strokes(const ShapeInputs& in, const StyleChain& styles) {
    if (in.stroke.is_auto()) {
        if (in.fill) return {};
        return Sides<FixedStroke>::splat(FixedStroke{});
    }
    // An explicit setting holds with or without a fill, and a side set to none stays unstroked.
    return complete_stroke_sides(resolve_stroke_sides(in.stroke.get(), styles));
}

// Draws the ellipse around the frame enlarged by the outset, leaving the frame's own size alone.
// With 5pt on every side, a 100pt wide frame gets a 110pt wide ellipse placed at −5pt.
void shape_add_ellipse(Frame& frame, const ShapeInputs& in, std::optional<FixedStroke> stroke) {
    const Abs l = rel_abs_relative_to(in.outset.left, frame.size.width);
    const Abs t = rel_abs_relative_to(in.outset.top, frame.size.height);
    const Abs r = rel_abs_relative_to(in.outset.right, frame.size.width);
    const Abs b = rel_abs_relative_to(in.outset.bottom, frame.size.height);
    const Size outline{Abs::from_raw(frame.size.width.to_raw() + l.to_raw() + r.to_raw()),
                       Abs::from_raw(frame.size.height.to_raw() + t.to_raw() + b.to_raw())};
    Shape shape{ellipse_curve(outline), in.fill, FillRule::NonZero, std::move(stroke), in.span};
    frame_prepend(frame, Point{Abs::from_raw(-l.to_raw()), Abs::from_raw(-t.to_raw())}, std::move(shape));
}

// An ellipse's or circle's stroke on every side, as the shape routine takes it.
Smart<Sides<SideStroke>> shape_splat_stroke(const SmartOptionStroke& s) {
    // Auto has to stay auto, because the choice between no stroke and the default one depends on
    // the fill and is made later.
    if (s.is_auto()) return Smart<Sides<SideStroke>>::auto_();
    return Smart<Sides<SideStroke>>::custom(Sides<SideStroke>::splat(SideStroke(s.get())));
}

template <class E>
constexpr bool shape_kind_is_elliptic_elem = std::is_same_v<E, EllipseElem> || std::is_same_v<E, CircleElem>;

// The element functions fill this in by position, and all members have one type, so two swapped
// numbers would still compile and read the wrong field.
struct ShapeFieldIds {
    uint8_t body, fill, stroke, inset, outset, radius;
};

// Reads the element's inputs; rects and squares stroke per side and round
// their corners, ellipses and circles have one stroke and no corners.
template <class E>
SourceResult<Frame> shape_layout_elem(const Content& elem, Engine& engine, Locator& locator, const StyleChain& styles,
                                      const LayoutRegion& region, ShapeKind kind, ShapeFieldIds ids) {
    const auto& f = content_fields<E>(elem);
    const Element& e = E::kElement;
    ShapeInputs in;
    // Body and fill are taken whole from the innermost place that sets them; the settings below
    // are folded instead.
    in.body = field_read<ShapeBody>(f.body, styles, e, ids.body, std::nullopt);
    in.fill = field_read<ShapeFill>(f.fill, styles, e, ids.fill, std::nullopt);
    // Decided at compile time, so the radius field and the per-side stroke type are only named for
    // rects and squares.
    if constexpr (shape_kind_is_elliptic_elem<E>) {
        // Folds as a single stroke first and is spread over the sides afterwards.
        in.stroke = shape_splat_stroke(
            field_read_folded<SmartOptionStroke>(f.stroke, styles, e, ids.stroke, SmartOptionStroke::auto_()));
    } else {
        in.stroke = field_read_folded<SmartSidesStroke>(f.stroke, styles, e, ids.stroke, SmartSidesStroke::auto_());
        in.radius = resolve_corners_rel(field_read_folded<Corners<Rel>>(f.radius, styles, e, ids.radius, {}), styles);
    }
    // The fallback is the shapes' default inset, not zero, so a rule or own value that sets one
    // side leaves the default on the others.
    in.inset = resolve_sides_rel(field_read_folded<Sides<Rel>>(f.inset, styles, e, ids.inset, shape_default_inset()), styles);
    in.outset = resolve_sides_rel(field_read_folded<Sides<Rel>>(f.outset, styles, e, ids.outset, {}), styles);
    in.span = elem.span();
    return layout_shape(engine, locator, styles, region, kind, in);
}

} // namespace

SourceResult<Frame> layout_shape(Engine& engine, Locator& locator, const StyleChain& styles,
                                 const LayoutRegion& region, ShapeKind kind, const ShapeInputs& in) {
    Frame frame = in.body ? TRY(shape_layout_body(engine, locator, styles, region, kind, in))
                          : shape_layout_empty(region, kind);

    Sides<FixedStroke> strokes = shape_strokes(in, styles);
    // Checked before the left stroke is moved out below. With neither fill nor stroke the frame
    // goes back without an added shape.
    const bool stroked = strokes.left || strokes.top || strokes.right || strokes.bottom;
    if (!in.fill && !stroked) return frame;

    // An ellipse has one outline, and its element's stroke was copied to all four sides, so the
    // left one stands for all.
    if (shape_kind_is_elliptic(kind)) shape_add_ellipse(frame, in, std::move(strokes.left));
    else fill_and_stroke_frame(frame, in.fill, strokes, in.outset, in.radius, in.span);
    return frame;
}

SourceResult<Frame> layout_rect(const Content& elem, Engine& engine, Locator& locator, const StyleChain& styles,
                                const LayoutRegion& region) {
    return shape_layout_elem<RectElem>(elem, engine, locator, styles, region, ShapeKind::Rect,
                                            {7, 2, kRectStrokeField, kRectInsetField, kRectOutsetField, kRectRadiusField});
}

SourceResult<Frame> layout_square(const Content& elem, Engine& engine, Locator& locator, const StyleChain& styles,
                                  const LayoutRegion& region) {
    return shape_layout_elem<SquareElem>(elem, engine, locator, styles, region, ShapeKind::Square,
                                              {8, 3, kSquareStrokeField, 6, 7, 5});
}

SourceResult<Frame> layout_ellipse(const Content& elem, Engine& engine, Locator& locator, const StyleChain& styles,
                                   const LayoutRegion& region) {
    // The last number is a radius field that an ellipse doesn't have; the branch that would read
    // it isn't compiled for this element. The circle below does the same.
    return shape_layout_elem<EllipseElem>(elem, engine, locator, styles, region, ShapeKind::Ellipse,
                                                  {6, 2, kEllipseStrokeField, 4, 5, 0});
}

SourceResult<Frame> layout_circle(const Content& elem, Engine& engine, Locator& locator, const StyleChain& styles,
                                  const LayoutRegion& region) {
    return shape_layout_elem<CircleElem>(elem, engine, locator, styles, region, ShapeKind::Circle,
                                                 {7, 3, kCircleStrokeField, 5, 6, 0});
}

} // namespace glyve
