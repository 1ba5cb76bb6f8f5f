#pragma once
// The font size in effect at a point of the style chain, which em amounts
// resolve against: the folded text size, scaled down at the script levels
// of formulas; the resolutions of lengths built on it; and the casts of
// two-item arrays into axis pairs.
//
// Nothing here is cached: these are a few walks over the chain, called from
// every layouter. An em amount of exactly zero never reads the chain.

#include "glyve-library/src/diag/diag.hpp"
#include "glyve-library/src/foundations/length.hpp"
#include "glyve-library/src/foundations/value.hpp"

namespace glyve {

struct StyleChain;

// The folded text size times the math level factor (`math_size_factor`).
Abs resolve_text_size(const StyleChain& styles);

// The scale of the formula level in effect: 1 outside formulas and at text
// and display level; at script and script-script level the equation's
// script-scale percentages (70 and 50 when unset) over 100.
double math_size_factor(const StyleChain& styles);

// A text size resolved: (abs + em × font size in effect) × the level factor.
Abs resolve_length(const StyleChain& styles, Length size);
// em × the font size in effect; 0 for a zero amount and for a non-finite
// product.
Abs resolve_em(const StyleChain& styles, Em amount);
// Each axis: the ratio unchanged, the absolute part plus its em part
// resolved (not scaled by the level factor).
Axes<RelAbs> resolve_rel_axes(const StyleChain& styles, const Axes<Rel>& value);

// An array of exactly two items, x then y, each cast to T. Not an array:
// the cast error expecting array; another count: "array must contain
// exactly two items" with the axis hint, before any item is looked at.
template <class T>
HintedResult<Axes<T>> cast_axes(Value value);
inline HintedResult<Axes<Length>> cast_axes_length(Value value) { return cast_axes<Length>(std::move(value)); }
inline HintedResult<Axes<Rel>> cast_axes_rel(Value value) { return cast_axes<Rel>(std::move(value)); }
inline HintedResult<Axes<Ratio>> cast_axes_ratio(Value value) { return cast_axes<Ratio>(std::move(value)); }

extern template HintedResult<Axes<Length>> cast_axes<Length>(Value value);
extern template HintedResult<Axes<Rel>> cast_axes<Rel>(Value value);
extern template HintedResult<Axes<Ratio>> cast_axes<Ratio>(Value value);

} // namespace glyve
