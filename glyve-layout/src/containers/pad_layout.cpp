/*
 * Lays out a padded body in three steps: the four sides are resolved and summed per axis, the
 * regions are shrunk by the sums for the flow, and each frame that comes back is grown and its
 * content shifted by the left and top sides. Ratio sums of 100% or more are rejected before the
 * flow runs. An error of the flow is passed on.
 */
#include "glyve-layout/src/containers/pad_layout.hpp"

#include <cmath>

#include "glyve-layout/src/containers/layout_lengths.hpp"
#include "glyve-library/src/foundations/element.hpp"
#include "glyve-library/src/layout/font_size.hpp"
#include "glyve-library/src/layout/pad.hpp"

namespace glyve {

namespace {

struct PadResolvedSides {
    RelAbs left, top, right, bottom;
};

// A side set on the element wins over the style chain, and one set in neither is zero. `field` is
// the side's index in the pad element and must agree with the member passed as `own`.
RelAbs pad_side(const StyleChain& styles, const std::optional<Rel>& own, uint8_t field) {
    const Rel side = own ? *own : style_get<Rel>(styles, PadElem::kElement, field, Rel{});
    return RelAbs{side.rel, abs_add(side.abs.abs, resolve_em(styles, side.abs.em))};
}

RelAbs pad_axis_sum(RelAbs a, RelAbs b) { return RelAbs{Ratio{a.rel.value + b.rel.value}, abs_add(a.abs, b.abs)}; }

// An infinite `v` stays infinite, as its ratio part counts as 0.
Abs pad_shrink(Abs v, RelAbs sum) noexcept { return abs_sub(v, abs_add(sum.abs, abs_times_or_zero(sum.rel.get(), v))); }

// The inverse of `pad_shrink`: (v + abs) / (1 - ratio); the caller has
// made sure that the ratio is below 1.
Abs pad_grow(Abs v, RelAbs sum) noexcept { return Abs{(v.raw + sum.abs.raw) / (Scalar(1.0) - sum.rel.value)}; }

PadResolvedSides pad_sides(const Content& elem, const StyleChain& styles) {
    const PadElem::Fields& f = content_fields<PadElem>(elem);
    return PadResolvedSides{pad_side(styles, f.left, 0), pad_side(styles, f.top, 1), pad_side(styles, f.right, 2),
                    pad_side(styles, f.bottom, 3)};
}

} // namespace

SourceResult<Fragment> layout_pad_with(const Content& elem, Engine& engine, Locator& locator, const StyleChain& styles,
                                       const Regions& regions, FlowFragmentFn flow) {
    const PadResolvedSides s = pad_sides(elem, styles);
    const RelAbs x = pad_axis_sum(s.left, s.right);
    const RelAbs y = pad_axis_sum(s.top, s.bottom);
    // Growing divides by 1 - ratio: at 100 % or more the frame would be
    // unbounded or negative, and a frame must be finite.
    if (x.rel.get() >= 1.0 || y.rel.get() >= 1.0)
        return err(hinted_error_at(elem.span(),
                                   hinted_from_message("padding ratios must add up to less than 100% on each axis")));

    // Copied so that the expand flags carry over. The later heights are shrunk too, since a frame
    // that fills an unshrunk region would be taller than that region once grown.
    Regions inner = regions;
    inner.size.width = pad_shrink(regions.size.width, x);
    inner.size.height = pad_shrink(regions.size.height, y);
    inner.full = pad_shrink(regions.full, y);
    for (Abs& h : inner.backlog) h = pad_shrink(h, y);
    if (inner.last) inner.last = pad_shrink(*inner.last, y);

    Fragment frames = TRY(flow(engine, content_fields<PadElem>(elem).body, locator, styles, inner));
    for (Frame& frame : frames) {
        // With 10% left and right, a region of 100pt shrinks to 80pt; a frame 80pt wide grows back
        // to 80 / 0.8 = 100pt, and its content moves right by 10% of 100pt.
        const Size grown{pad_grow(frame.size.width, x), pad_grow(frame.size.height, y)};
        const Point offset{abs_add(s.left.abs, abs_times_or_zero(s.left.rel.get(), grown.width)),
                           abs_add(s.top.abs, abs_times_or_zero(s.top.rel.get(), grown.height))};
        frame.size = grown;
        // Leaves the item list alone (shared, not copied) when there is
        // nothing to move.
        frame_translate(frame, offset);
    }
    return frames;
}

SourceResult<Fragment> layout_pad(const Content& elem, Engine& engine, Locator& locator, const StyleChain& styles,
                                  const Regions& regions) {
    return layout_pad_with(elem, engine, locator, styles, regions, &flow_layout_fragment);
}

} // namespace glyve
