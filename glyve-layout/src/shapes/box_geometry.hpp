#pragma once
// The sizing geometry blocks and inline boxes share: the pod a body is laid
// out in, and the two inset operations. Shrinking takes, per axis, the two
// sides' absolute parts plus the axis times their ratios; growing is its
// inverse, so a frame grown by an inset and shrunk by it again has its
// size back.
//
// Growing divides by 1 − the axis's ratios. Ratios that add up to 100 % or
// more leave nothing to divide by: the grown extent is then not a finite
// length, and lengths never hold one, so it counts 0 (a 0 × 0 box is still
// drawn and placed, an infinite one would end layout).

#include "glyve-library/src/foundations/frame.hpp"
#include "glyve-library/src/foundations/styles.hpp"
#include "glyve-library/src/layout/regions.hpp"
#include "glyve-library/src/layout/sides.hpp"

namespace glyve {

// abs + em × the font size in effect (an em part of 0 reads nothing, a
// product that is not finite counts 0).
Abs length_resolve_abs(Length length, const StyleChain& styles);
// The relative length resolved: ratio × whole + the length, a product that
// is not finite counting 0.
Abs rel_resolve_against(const Rel& rel, const StyleChain& styles, Abs whole);

// Per axis, the given relative size against `base` (auto and fraction: the
// base), shrunk by a non-zero inset; an axis expands when its size is given
// (the width also as a fraction) and comes out finite.
LayoutRegion single_region_pod(const Sizing& width, const Sizing& height, const Sides<RelAbs>& inset,
                               const StyleChain& styles, Size base);

Size size_shrink_by_inset(Size size, const Sides<RelAbs>& inset);
// Grows the frame so that shrinking it by `inset` gives its size back, and
// moves its contents (and a set baseline) by the left and top parts.
void frame_grow_by_inset(Frame& frame, const Sides<RelAbs>& inset);

} // namespace glyve
