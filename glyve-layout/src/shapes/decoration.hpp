#pragma once
// Block and box decoration: reading the four-sided and four-cornered
// settings (inset, outset, radius, stroke), resolving them into absolute
// values, the curve that clips a frame to its rounded outline, and the
// background and border shapes put under a frame's contents.
//
// Reads fold every matching set rule innermost-wins onto the field's
// default, then the element's own value over that (fold.hpp): a side or
// corner takes the innermost value that sets it, strokes fold part by part,
// and an explicit none on a side is never filled in from outside.
// Resolution makes every unset side or corner zero and every length
// absolute against the text size in effect; strokes are completed against
// black, 1pt, butt caps, miter joins, no dash, miter limit 4.
//
// Radius and outset are resolved only when a layout needs them (to clip or
// decorate), once per layout call: a layouter keeps a `Lazy` cell for each.
// Inline boxes use these too, so they live here and not with the flow.

#include <optional>
#include <type_traits>
#include <utility>

#include "glyve-library/src/foundations/frame.hpp"
#include "glyve-library/src/foundations/styles.hpp"
#include "glyve-library/src/layout/sides.hpp"
#include "glyve-library/src/visualize/curve.hpp"
#include "glyve-syntax/src/span.hpp"

namespace glyve {

// A value computed on first use and kept: the take-once cells of one
// layout call.
template <class T, class F>
class Lazy {
public:
    explicit Lazy(F fill) : fill_(std::move(fill)) {}
    const T& get() {
        if (!value_) value_.emplace(fill_());
        return *value_;
    }
    bool filled() const noexcept { return value_.has_value(); }

private:
    std::optional<T> value_;
    F fill_;
};
template <class F>
Lazy(F) -> Lazy<std::decay_t<std::invoke_result_t<F&>>, F>;

// The block's settings folded along the chain, `own` (the element's value)
// innermost.
Sides<Rel> block_get_inset(const std::optional<Sides<Rel>>& own, const StyleChain& chain);
Sides<Rel> block_get_outset(const std::optional<Sides<Rel>>& own, const StyleChain& chain);
Corners<Rel> block_get_radius(const std::optional<Corners<Rel>>& own, const StyleChain& chain);
Sides<SideStroke> block_get_stroke(const std::optional<Sides<SideStroke>>& own, const StyleChain& chain);

// Every side or corner set: unset is 0; the ratio kept, the length made
// absolute (an em part of 0 reads nothing, a non-finite product is 0).
Sides<RelAbs> resolve_sides_rel(const Sides<Rel>& sides, const StyleChain& chain);
Corners<RelAbs> resolve_corners_rel(const Corners<Rel>& corners, const StyleChain& chain);
// Per side: unset and none give no stroke; otherwise the thickness, dash
// lengths and dash phase made absolute (em parts 0), the rest unchanged.
Sides<Stroke> resolve_stroke_sides(Sides<SideStroke> sides, const StyleChain& chain);
// One stroke made absolute as a side is, its auto parts left auto: the
// strokes of text lines, which the text's paint and the font complete.
Stroke resolve_stroke(Stroke stroke, const StyleChain& chain);
// Each stroke's auto parts from the default `FixedStroke`.
Sides<FixedStroke> complete_stroke_sides(Sides<Stroke> sides);
// One stroke made absolute as above and completed: the single strokes of
// ellipses, curves and lines.
FixedStroke resolve_complete_stroke(Stroke stroke, const StyleChain& chain);

// ratio × whole + the absolute part, a product that is not finite counting
// 0 (a relative length in an unbounded region keeps its absolute part);
// unset is 0.
Abs rel_abs_relative_to(const std::optional<RelAbs>& r, Abs whole);

// All eight numbers exactly 0 (unset counts as 0).
bool sides_is_zero(const Sides<RelAbs>& sides) noexcept;

// The resolved box settings, the box's own value over the chain.
Corners<RelAbs> box_resolve_radius(const std::optional<Corners<Rel>>& own, const StyleChain& chain);
Sides<RelAbs> box_resolve_outset(const std::optional<Sides<Rel>>& own, const StyleChain& chain);

// The closed curve along the inner edge of the border of a frame of `size`
// enlarged by `outset`, in the frame's coordinates.
Curve clip_rect_curve(Size size, const Corners<RelAbs>& radius, const Sides<FixedStroke>& stroke,
                      const Sides<RelAbs>& outset);

// Puts the background and border of the frame (enlarged by `outset`) under
// its contents, in one move of the items; a list shared with another frame
// is copied first.
void fill_and_stroke_frame(Frame& frame, const std::optional<Paint>& fill, const Sides<FixedStroke>& stroke,
                           const Sides<RelAbs>& outset, const Corners<RelAbs>& radius, Span span);

} // namespace glyve
