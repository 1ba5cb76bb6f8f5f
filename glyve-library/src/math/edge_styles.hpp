#pragma once
// The text styles the math resolver lays equation text under: a glyph's box
// is its own bounds, so scripts and fractions stack against the ink, and
// nothing hangs into the margin.

#include "glyve-library/src/foundations/styles.hpp"

namespace glyve {

// `top-edge` and `bottom-edge` at the metric bounds, then `overhang` false,
// each with a detached span; built on first use and shared.
const Styles& math_text_edge_styles();

} // namespace glyve
