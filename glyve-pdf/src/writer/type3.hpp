#pragma once
// Colour glyphs as Type 3 glyph procedures, and glyph outlines as paths.
//
// A glyph procedure is drawn on a surface whose space is the glyph's, in
// font units with y down and the origin on the baseline (the procedure's
// stream undoes the flip). Colour comes from, in this order: an SVG document
// through the document's drawer, COLR version 0 layers with palette 0 (a
// layer of colour 0xFFFF takes the text's fill, since the procedure sets no
// colour for it), a PNG bitmap of `sbix` or `CBDT` as an image, and last the
// plain outline, which is also what COLR version 1 glyphs get (HarfBuzz 6
// cannot paint them).

#include <cstdint>

#include "glyve-pdf/src/writer/content.hpp"
#include "glyve-pdf/src/writer/text.hpp"

namespace glyve::pdfw {

// The glyph's outline in font units, y down.
Path glyph_outline(const FontProgram& program, uint16_t glyph);

// Draws the glyph's colour form into its procedure's surface.
void draw_type3_glyph(const FontProgram& program, uint16_t glyph, Surface& proc, const SvgGlyphDrawer* svg);

} // namespace glyve::pdfw
