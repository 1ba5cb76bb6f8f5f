#pragma once
// Shaped text frames: the text of one line item becomes a soft frame with a
// baseline holding its glyph runs as text items, decorated and linked.
//
// One pass over the glyphs: the style reads (size, edges, baseline shift,
// fill, stroke, span offset, the decoration list) happen once per frame,
// and a run ends where the font, the vertical offset or the size changes.
// A glyph records its bytes as two 16-bit offsets into its run's text, so a
// run also ends before a glyph that would take the run's text past 65,535
// bytes: every range then maps back to the right bytes (a long unbreakable
// word becomes several items instead of glyphs pointing at wrong text).
//
// Glyphs the line trimmed (trailing spaces) are still drawn into runs, so
// the text extracted from the frame keeps them, but they take no room and no
// justification; the frame's width and height come from the kept glyphs.
// Those before the kept glyphs (a right-to-left line's trailing spaces)
// hang off the frame's left edge, those after them off its right edge.
// The glyphs a line cut off (outside the item's text) are not drawn.

#include "glyve-layout/src/inline/par_records.hpp"
#include "glyve-layout/src/inline/shaped.hpp"
#include "glyve-library/src/foundations/frame.hpp"

namespace glyve {

struct Engine;

// `justify_ratio` applies each kept glyph's shrinkability (negative) or
// stretchability (positive); `extra_per_justifiable` is added after each
// justifiable glyph. `spans` finds each glyph's source span.
Frame shaped_text_build_frame(const ShapedText& text, Engine& engine, SpanCursor& spans, double justify_ratio,
                              Abs extra_per_justifiable);

} // namespace glyve
