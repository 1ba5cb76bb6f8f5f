#pragma once
// Math kerning: how far a script may move into its base's shape at a given
// height, from the staircases of the font's MathKernInfo. Within a run the
// glyph of a corner is the one that has it: a vertical run (an assembly)
// uses its last glyph for the top corners and its first for the bottom
// ones, any other run its last glyph for the right corners and its first for
// the left ones. Only glyph fragments have kerns; a frame gives 0, and the
// other side of the pair still counts.

#include "glyve-layout/src/math/fragment.hpp"
#include "glyve-library/src/text/font_math.hpp"

namespace glyve {

// The staircase's step at `height`: the first correction height not below
// it, the last step above them all.
Abs kern_at_height(const MathFragment& fragment, MathCorner corner, Abs height);
// The kern between base and attachment at the base's corner, for an
// attachment moved up (top corners) or down (bottom corners) by `shift`.
Abs math_kern(const MathFragment& base, const MathFragment& attachment, MathCorner corner, Abs shift);

} // namespace glyve
