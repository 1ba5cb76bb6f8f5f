#pragma once
// Fractions, binomials and roots. Numerators take one size level less,
// denominators the same and cramped; a binomial is a fraction without a
// line between parentheses of its own; a radicand is cramped and an index
// at script-script size. The signs the constructs add (slashes,
// parentheses, the radical sign) are symbols made in the arenas with the
// element's span, resolved under the element's own chain.
//
// The first error of any part is returned and the construct's items are
// dropped; a horizontal fraction pushes its three items one by one, so an
// earlier operand's item may stay on the working list, for the caller to
// abandon with the equation.

#include <span>

#include "glyve-library/src/math/ir/resolve/resolver.hpp"
#include "glyve-library/src/math/ir/stretch.hpp"

namespace glyve {

SourceResult<std::monostate> resolve_fraction(MathResolver& r, const Content& elem, StyleChain styles);
SourceResult<std::monostate> resolve_binom(MathResolver& r, const Content& elem, StyleChain styles);
SourceResult<std::monostate> resolve_root(MathResolver& r, const Content& elem, StyleChain styles);

// Pushes one `Fraction` of `num` over the denominators joined by commas,
// or with `binom` a `Delimited` of parentheses around a lineless one.
SourceResult<std::monostate> resolve_stacked_fraction(MathResolver& r, const StyleChain& styles, const Content& num,
                                                      std::span<const Content> denoms, bool binom, Span span);

// One denominator as it is, several in a sequence with a "," symbol of
// `span` between each two, none the empty content.
// A symbol of `c` at `span`, resolved under `styles` and, when it is a
// glyph, stretched vertically by `request` (delimiters, signs).
SourceResult<MathItem> math_resolve_stretched_sign(MathResolver& r, char32_t c, Span span, const StyleChain& styles,
                                                   const StretchRequest& request);
Content math_join_denominators(std::span<const Content> denoms, Span span);

} // namespace glyve
