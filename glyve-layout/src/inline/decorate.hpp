#pragma once
// Text decorations drawn around one text item of a frame: the highlight
// behind the run, and underline, strikethrough and overline as line
// segments. Lines take their position and thickness from the font unless
// the decoration sets them, and the text's fill as their paint (a gradient
// or tiling relative to the parent, so it spans the text, not one stroke).
//
// An evading line is cut where it would cross a glyph: each glyph whose box
// reaches the line is drawn into a path, the line's crossings with its
// segments are solved (lines directly, quadratics by the quadratic formula,
// cubics by Cardano's method), and the line keeps 0.08 × size of clearance
// on each side of every crossing; pieces shorter than 0.162 × size are
// dropped. Glyphs whose box misses the line cost one comparison.

#include <span>

#include "glyve-layout/src/shapes/glyph_outline.hpp"
#include "glyve-library/src/foundations/frame.hpp"
#include "glyve-library/src/text/deco/decoration.hpp"
#include "glyve-utils/src/small_vec.hpp"

namespace glyve {

using Crossings = SmallVec<double, 32>;

// One glyph of an evading line, met once per line: whether its box
// reaches the line, and where its crossings (relative to its origin) are
// kept. Glyph boxes and outlines cost an interpreter run in compact-font
// fonts, and a line repeats few distinct glyphs.
struct EvadeGlyph {
    uint16_t id = 0;
    bool reaches = false;
    uint32_t first = 0;
    uint32_t count = 0;
};

// What decorating a frame's runs reuses from run to run.
struct DecorateScratch {
    GlyphOutlineBuilder outline{0, Abs::zero(), Abs::zero()};
    Crossings crossings; // of one glyph
    Crossings line;      // of the whole line
    SmallVec<EvadeGlyph, 32> glyphs;
    SmallVec<double, 64> relative;
};

// Draws `deco` for `item`, placed at `pos` with its `width`; `shift` is the
// text's baseline shift.
void decorate_text_item(Frame& frame, const Decoration& deco, const TextItem& item, Abs width, Abs shift, Point pos,
                        DecorateScratch& scratch);

// Appends the x of every crossing of the horizontal line at `y` with the
// path's segments (closing segments included), in path order.
void path_line_crossings(std::span<const PathElement> path, double y, Crossings& out);

} // namespace glyve
