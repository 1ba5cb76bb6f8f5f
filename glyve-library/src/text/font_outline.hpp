#pragma once
// A glyph's outline as drawing commands. The font hands each contour of the
// glyph to an `OutlineSink`, one command at a time, in font units with the
// y axis pointing up, exactly as the font stores it: TrueType outlines as
// quadratic curves, compact-font-format outlines as cubic ones, each
// contour ended by a close.

#include <cstdint>
#include <optional>

#include "glyve-library/src/text/font.hpp"

namespace glyve {

// The five drawing commands, in this order.
class OutlineSink {
public:
    virtual void move_to(float x, float y) = 0;
    virtual void line_to(float x, float y) = 0;
    virtual void quad_to(float x1, float y1, float x, float y) = 0;
    virtual void curve_to(float x1, float y1, float x2, float y2, float x, float y) = 0;
    virtual void close() = 0;

protected:
    ~OutlineSink() = default;
};

// Draws the glyph's contours into `sink` and returns its box
// (`Font::glyph_box`); none, with nothing drawn, for a glyph without an
// outline (a space, an id the font does not have, a font without a face).
std::optional<GlyphBox> outline_glyph(const Font& font, uint16_t glyph, OutlineSink& sink);

} // namespace glyve
