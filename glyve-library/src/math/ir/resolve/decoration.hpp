#pragma once
// The math underline and cancel lines: a `Line` (under the body, which is
// resolved as it stands, not cramped) and a `Cancel` (the body with the
// line's length, stroke, angle and crossing decided). The overline is the
// dispatch's own, as it is cramped.
//
// A cancel stroke folds part by part: the element's own stroke over the
// set rules over a thickness of 0.05em; its lengths are then made absolute
// at the text size in effect, and the parts still unset come from the text
// fill at 1pt with a miter limit of 4. With `cross` the line is mirrored
// anyway, so `inverted` is stored false.

#include "glyve-library/src/math/ir/resolve/resolver.hpp"

namespace glyve {

SourceResult<std::monostate> resolve_underline(MathResolver& r, const Content& elem, StyleChain styles);
SourceResult<std::monostate> resolve_cancel(MathResolver& r, const Content& elem, StyleChain styles);

// The cancel element's stroke in `styles`, folded and completed.
FixedStroke math_cancel_stroke(const Content& elem, const StyleChain& styles);

} // namespace glyve
