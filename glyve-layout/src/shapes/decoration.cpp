/*
 * Works out the insets, outsets, corner radii and strokes of boxes and blocks, and paints the
 * decorated rectangle under a frame's content. Values pass through stages: the element's own value
 * is folded over the styled one, em parts become absolute lengths, and unset stroke parts get
 * defaults. Ratios survive until a size is known, when rel_abs_relative_to turns them into
 * lengths. The clip outline and the painted shapes derive their outset rectangle through the same
 * two helpers, so they agree on its place and size. The curve layouters use the stroke and ratio
 * helpers as well.
 */
#include "glyve-layout/src/shapes/decoration.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>
#include <vector>

#include "glyve-layout/src/shapes/styled_rect.hpp"
#include "glyve-library/src/layout/container.hpp"
#include "glyve-library/src/layout/fold.hpp"
#include "glyve-library/src/layout/font_size.hpp"
#include "glyve-library/src/visualize/stroke_cast.hpp"

namespace glyve {

namespace {

// folded already contains the styled values and the default, so it is returned unchanged when the
// element sets nothing itself.
template <class T>
T deco_fold_own(const std::optional<T>& own, T folded) {
    return own ? Fold<T>::fold(*own, folded) : folded;
}

Length deco_resolve_length(Length length, const StyleChain& chain) {
    // The em part is zeroed once it has been added to the absolute part; leaving it would count it
    // twice if the length were resolved again.
    return Length{Abs{length.abs.raw + resolve_em(chain, length.em).raw}, Em::zero()};
}

std::optional<RelAbs> deco_resolve_rel(const std::optional<Rel>& rel, const StyleChain& chain) {
    // An unset side becomes a present default value rather than nullopt, so sides and corners
    // resolved this way are always filled in.
    if (!rel) return RelAbs{};
    return RelAbs{rel->rel, deco_resolve_length(rel->abs, chain).abs};
}

struct DecoOutset {
    Abs left, top, right, bottom;
};

// Left and right ratios measure the width, top and bottom ones the height.
DecoOutset deco_outset(const Sides<RelAbs>& outset, Size size) {
    return DecoOutset{rel_abs_relative_to(outset.left, size.width), rel_abs_relative_to(outset.top, size.height),
                      rel_abs_relative_to(outset.right, size.width), rel_abs_relative_to(outset.bottom, size.height)};
}

Size deco_enlarge(Size size, const DecoOutset& o) {
    return Size{Abs::from_raw(size.width.to_raw() + o.left.to_raw() + o.right.to_raw()),
                Abs::from_raw(size.height.to_raw() + o.top.to_raw() + o.bottom.to_raw())};
}

std::optional<Stroke> deco_resolve_side(std::optional<SideStroke> side, const StyleChain& chain) {
    // An unset side and a side set to none both end up without a stroke.
    if (!side || !*side) return std::nullopt;
    Stroke s = std::move(**side);
    // An unset thickness stays unset here, which leaves deco_complete to supply it.
    if (s.thickness) s.thickness = deco_resolve_length(*s.thickness, chain);
    // The dash has two levels, unset and set to none; just a real pattern holds lengths to
    // resolve.
    if (s.dash && *s.dash) {
        DashPattern& pattern = **s.dash;
        for (DashItem& item : pattern.array) {
            // Dot items are passed over, and their length field is left as it was.
            if (!item.dot) item.length = deco_resolve_length(item.length, chain);
        }
        pattern.phase = deco_resolve_length(pattern.phase, chain);
    }
    return s;
}

std::optional<FixedStroke> deco_complete(std::optional<Stroke> s) {
    if (!s) return std::nullopt;
    // Fills whatever the stroke leaves open from the default FixedStroke. A missing side stays
    // missing instead of gaining a default stroke.
    return stroke_complete_with(std::move(*s), FixedStroke{});
}

} // namespace

Sides<Rel> block_get_inset(const std::optional<Sides<Rel>>& own, const StyleChain& chain) {
    return deco_fold_own(own, style_get_folded_sides_rel(chain, BlockElem::kElement, kBlockInsetField, {}));
}

Sides<Rel> block_get_outset(const std::optional<Sides<Rel>>& own, const StyleChain& chain) {
    return deco_fold_own(own, style_get_folded_sides_rel(chain, BlockElem::kElement, kBlockOutsetField, {}));
}

Corners<Rel> block_get_radius(const std::optional<Corners<Rel>>& own, const StyleChain& chain) {
    return deco_fold_own(own, style_get_folded_corners_rel(chain, BlockElem::kElement, kBlockRadiusField, {}));
}

Sides<SideStroke> block_get_stroke(const std::optional<Sides<SideStroke>>& own, const StyleChain& chain) {
    // Unlike the other block fields, the stroke starts from the shared container default and not
    // from an empty value.
    return deco_fold_own(own, style_get_folded_sides_stroke(chain, BlockElem::kElement, kBlockStrokeField,
                                                            container_default_stroke()));
}

Sides<RelAbs> resolve_sides_rel(const Sides<Rel>& sides, const StyleChain& chain) {
    return Sides<RelAbs>{deco_resolve_rel(sides.left, chain), deco_resolve_rel(sides.top, chain),
                         deco_resolve_rel(sides.right, chain), deco_resolve_rel(sides.bottom, chain)};
}

Corners<RelAbs> resolve_corners_rel(const Corners<Rel>& corners, const StyleChain& chain) {
    return Corners<RelAbs>{deco_resolve_rel(corners.top_left, chain), deco_resolve_rel(corners.top_right, chain),
                           deco_resolve_rel(corners.bottom_right, chain),
                           deco_resolve_rel(corners.bottom_left, chain)};
}

// Takes the sides by value because each stroke is changed in place and then moved into the result.
Sides<Stroke> resolve_stroke_sides(Sides<SideStroke> sides, const StyleChain& chain) {
    return Sides<Stroke>{deco_resolve_side(std::move(sides.left), chain),
                         deco_resolve_side(std::move(sides.top), chain),
                         deco_resolve_side(std::move(sides.right), chain),
                         deco_resolve_side(std::move(sides.bottom), chain)};
}

Sides<FixedStroke> complete_stroke_sides(Sides<Stroke> sides) {
    return Sides<FixedStroke>{deco_complete(std::move(sides.left)), deco_complete(std::move(sides.top)),
                              deco_complete(std::move(sides.right)), deco_complete(std::move(sides.bottom))};
}

Stroke resolve_stroke(Stroke stroke, const StyleChain& chain) {
    // The dereference holds because the side passed in contains a stroke, and deco_resolve_side
    // gives nullopt only for a missing one.
    return *deco_resolve_side(SideStroke(std::move(stroke)), chain);
}

FixedStroke resolve_complete_stroke(Stroke stroke, const StyleChain& chain) {
    return *deco_complete(deco_resolve_side(SideStroke(std::move(stroke)), chain));
}

Abs rel_abs_relative_to(const std::optional<RelAbs>& r, Abs whole) {
    if (!r) return Abs::zero();
    // The product is not finite for an infinite whole, or NaN for 0% of one, and then counts 0
    // while the absolute part stays: 50% + 3pt gives 103pt of 200pt but 3pt of an infinite width.
    const double part = r->rel.get() * whole.to_raw();
    return Abs::from_raw((std::isfinite(part) ? part : 0.0) + r->abs.to_raw());
}

bool sides_is_zero(const Sides<RelAbs>& sides) noexcept {
    // The ratio must be zero too: a side of 10% with no absolute part is not zero, whatever size
    // it later meets.
    const auto zero = [](const std::optional<RelAbs>& r) { return !r || (r->rel.is_zero() && r->abs.is_zero()); };
    return zero(sides.left) && zero(sides.top) && zero(sides.right) && zero(sides.bottom);
}

Corners<RelAbs> box_resolve_radius(const std::optional<Corners<Rel>>& own, const StyleChain& chain) {
    // Folds like block_get_radius but also resolves em parts in the same call, so the result needs
    // only a size.
    return resolve_corners_rel(
        deco_fold_own(own, style_get_folded_corners_rel(chain, BoxElem::kElement, kBoxRadiusField, {})), chain);
}

Sides<RelAbs> box_resolve_outset(const std::optional<Sides<Rel>>& own, const StyleChain& chain) {
    return resolve_sides_rel(
        deco_fold_own(own, style_get_folded_sides_rel(chain, BoxElem::kElement, kBoxOutsetField, {})), chain);
}

Curve clip_rect_curve(Size size, const Corners<RelAbs>& radius, const Sides<FixedStroke>& stroke,
                      const Sides<RelAbs>& outset) {
    const DecoOutset o = deco_outset(outset, size);
    const Size big = deco_enlarge(size, o);
    // Half of the shorter side, measured after the outset has enlarged the rectangle, since the
    // corners belong to the larger one.
    const Abs half_side = Abs::from_raw(std::min(big.width.to_raw(), big.height.to_raw()) / 2);
    Curve curve = rect_corner_outline(rect_corners(big, half_side, radius, stroke), CornerArc::Inner);
    // The outline is built from (0, 0), while the rectangle begins left of and above the frame's
    // origin. With a 100 by 50 size and outsets of 10 left and right and 5 at the top, it is 120
    // by 55 and shifts by (−10, −5). Right and bottom outsets alone move nothing.
    if (!o.left.is_zero() || !o.top.is_zero()) {
        const Point by{Abs::from_raw(-o.left.to_raw()), Abs::from_raw(-o.top.to_raw())};
        for (CurveItem& item : curve.items) {
            // A close item refers back to its start, so it has no points to shift.
            if (item.kind == CurveItemKind::Close) continue;
            item.control1 = item.control1 + by;
            item.control2 = item.control2 + by;
            item.end = item.end + by;
        }
    }
    return curve;
}

void fill_and_stroke_frame(Frame& frame, const std::optional<Paint>& fill, const Sides<FixedStroke>& stroke,
                           const Sides<RelAbs>& outset, const Corners<RelAbs>& radius, Span span) {
    // Ratios measure the frame's size before the outset. The frame itself is not resized, so the
    // decoration may reach beyond it without affecting layout.
    const DecoOutset o = deco_outset(outset, frame.size);
    const Size big = deco_enlarge(frame.size, o);
    const Point pos{Abs::from_raw(-o.left.to_raw()), Abs::from_raw(-o.top.to_raw())};
    SmallVec<Shape, 4> shapes = styled_rect_shapes(big, radius, fill, stroke);
    std::vector<PositionedItem> under;
    under.reserve(shapes.size());
    for (Shape& shape : shapes) {
        shape.span = span;
        under.emplace_back(pos, FrameItem(std::move(shape)));
    }
    std::vector<PositionedItem>& items = frame_items_make_mut(frame);
    // Inserted at the front, so that content already in the frame is drawn over the decoration.
    // One range insertion keeps the shapes in their own order, which inserting them one by one at
    // the front would reverse.
    items.insert(items.begin(), std::make_move_iterator(under.begin()), std::make_move_iterator(under.end()));
}

} // namespace glyve
