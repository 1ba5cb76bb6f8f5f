#pragma once
// The font size in effect at a point of the style chain, which em amounts
// resolve against: the folded text size, scaled down at the script levels
// of formulas.

#include "glyve-library/src/foundations/length.hpp"

namespace glyve {

struct StyleChain;

// The folded text size times the math level factor (`math_size_factor`).
Abs resolve_text_size(const StyleChain& styles);

// The scale of the formula level in effect: 1 outside formulas and at text
// and display level; at script and script-script level the equation's
// script-scale percentages (70 and 50 when unset) over 100.
double math_size_factor(const StyleChain& styles);

} // namespace glyve
