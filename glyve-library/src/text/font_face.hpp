#pragma once
// The parsed HarfBuzz font behind a `Font`, for the few .cpp files of this
// folder that call HarfBuzz themselves (the glyph outlines). Internal: no
// header outside this folder includes it, and it names HarfBuzz's type
// without including HarfBuzz.

#include "glyve-library/src/text/font.hpp"

namespace glyve {

// The font at scale = units per em, so HarfBuzz answers in font units;
// null for a font made from a bare hash. Read-only, shared by all threads.
hb_font_t* font_face_hb_font(const Font& font) noexcept;

} // namespace glyve
