#pragma once
// Shaping SVG text runs with HarfBuzz through the engine's fonts.

#include <string_view>
#include <vector>

#include "glyve-library/src/text/font.hpp"
#include "glyve-pdf/src/writer/text.hpp"

namespace glyve::svgdraw {

// The run shaped left to right in one font: advances and offsets in em, each
// glyph's byte range of `text` (offset by `base`). Empty for a font without
// a parsed face.
std::vector<pdfw::Glyph> shape_run(const Font& font, std::string_view text, uint32_t base);

} // namespace glyve::svgdraw
