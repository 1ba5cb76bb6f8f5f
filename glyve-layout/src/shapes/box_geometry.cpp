/*
 * Resolves relative sizes and applies insets, one axis at a time. The pod takes its size from the
 * base and is then shrunk by the inset; after layout the frame is grown by the same inset and its
 * contents are moved. Products and quotients that are not finite are turned into 0 before they
 * reach a length.
 */
#include "glyve-layout/src/shapes/box_geometry.hpp"

#include <cmath>

#include "glyve-layout/src/shapes/decoration.hpp"
#include "glyve-library/src/layout/font_size.hpp"

namespace glyve {

namespace {

double box_finite(double v) noexcept { return std::isfinite(v) ? v : 0.0; }

struct AxisInset {
    double abs = 0;
    double ratio = 0;
};

// A missing side counts as zero. Opposite sides can be summed because both ratios refer to the
// same extent.
AxisInset axis_inset(const std::optional<RelAbs>& a, const std::optional<RelAbs>& b) {
    const RelAbs x = a.value_or(RelAbs{}), y = b.value_or(RelAbs{});
    return AxisInset{x.abs.to_raw() + y.abs.to_raw(), x.rel.get() + y.rel.get()};
}

Abs shrink_axis(Abs whole, AxisInset in) {
    // On an infinite axis a ratio of 0 gives infinity × 0 = NaN; counted as 0, it leaves the axis
    // infinite.
    return Abs::from_raw(whole.to_raw() - (in.abs + box_finite(whole.to_raw() * in.ratio)));
}

Abs grow_axis(Abs inner, AxisInset in) {
    double divisor = 1.0 - in.ratio;
    if (std::isnan(divisor)) divisor = 1.0;
    // 400pt with 10% on both sides: 400 / (1 - 0.2) = 500pt.
    return Abs::from_raw(box_finite((inner.to_raw() + in.abs) / divisor));
}

Abs sizing_against(const Sizing& s, const StyleChain& styles, Abs base) {
    if (s.kind != Sizing::Kind::Rel) return base;
    return rel_resolve_against(s.rel, styles, base);
}

} // namespace

Abs length_resolve_abs(Length length, const StyleChain& styles) {
    if (length.em.is_zero()) return length.abs;
    return Abs::from_raw(length.abs.to_raw() + resolve_em(styles, length.em).to_raw());
}

Abs rel_resolve_against(const Rel& rel, const StyleChain& styles, Abs whole) {
    const double part = box_finite(rel.rel.get() * whole.to_raw());
    return Abs::from_raw(part + length_resolve_abs(rel.abs, styles).to_raw());
}

LayoutRegion single_region_pod(const Sizing& width, const Sizing& height, const Sides<RelAbs>& inset,
                               const StyleChain& styles, Size base) {
    Size size{sizing_against(width, styles, base.width), sizing_against(height, styles, base.height)};
    if (!sides_is_zero(inset)) size = size_shrink_by_inset(size, inset);
    const bool x = width.kind != Sizing::Kind::Auto && std::isfinite(size.width.to_raw());
    const bool y = height.kind != Sizing::Kind::Auto && std::isfinite(size.height.to_raw());
    return LayoutRegion{size, Axes<bool>{x, y}};
}

Size size_shrink_by_inset(Size size, const Sides<RelAbs>& inset) {
    return Size{shrink_axis(size.width, axis_inset(inset.left, inset.right)),
                shrink_axis(size.height, axis_inset(inset.top, inset.bottom))};
}

void frame_grow_by_inset(Frame& frame, const Sides<RelAbs>& inset) {
    const Size padded{grow_axis(frame.size.width, axis_inset(inset.left, inset.right)),
                      grow_axis(frame.size.height, axis_inset(inset.top, inset.bottom))};
    const RelAbs left = inset.left.value_or(RelAbs{}), top = inset.top.value_or(RelAbs{});
    // Ratios refer to the padded size, as they do when shrinking: 10% of 500pt moves the contents
    // by 50pt, not by 40pt.
    const Point offset{Abs::from_raw(box_finite(left.rel.get() * padded.width.to_raw()) + left.abs.to_raw()),
                       Abs::from_raw(box_finite(top.rel.get() * padded.height.to_raw()) + top.abs.to_raw())};
    frame.size = padded;
    if (!offset.is_zero()) frame_translate(frame, offset);
}

} // namespace glyve
