/*
 * Turns each outline callback into one path element, its points scaled, flipped and offset before
 * they are stored, so the path needs no later pass.
 */
#include "glyve-layout/src/shapes/glyph_outline.hpp"

#include <cmath>

#include "glyve-utils/src/scalar.hpp"

namespace glyve {

namespace {

// size × (v ÷ upem), with a NaN quotient and a NaN or infinite product as 0.
double glyph_outline_scale(float v, float upem, Abs size) {
    // Divides as floats, widening only for the product. A nonzero value over 0 is infinite and
    // passes the NaN check, but its product isn't finite and is caught below.
    float q = v / upem;
    if (std::isnan(q)) q = 0;
    const double scaled = size.to_raw() * static_cast<double>(q);
    return std::isfinite(scaled) ? scaled : 0.0;
}

} // namespace

PathPoint GlyphOutlineBuilder::point(float x, float y) const noexcept {
    const double px = x_offset_.to_raw() + glyph_outline_scale(x, units_per_em_, font_size_);
    // Negated after the scaling, so a coordinate counted as 0 becomes −0.
    const double py = -glyph_outline_scale(y, units_per_em_, font_size_);
    // Values beyond the float range become infinite.
    return PathPoint{f32_saturating(px), f32_saturating(py)};
}

void GlyphOutlineBuilder::move_to(float x, float y) { path_.push_back({PathTag::Move, {point(x, y)}}); }

void GlyphOutlineBuilder::line_to(float x, float y) { path_.push_back({PathTag::Line, {point(x, y)}}); }

void GlyphOutlineBuilder::quad_to(float x1, float y1, float x, float y) {
    path_.push_back({PathTag::Quad, {point(x1, y1), point(x, y)}});
}

void GlyphOutlineBuilder::curve_to(float x1, float y1, float x2, float y2, float x, float y) {
    path_.push_back({PathTag::Cubic, {point(x1, y1), point(x2, y2), point(x, y)}});
}

void GlyphOutlineBuilder::close() { path_.push_back({PathTag::Close, {}}); }

} // namespace glyve
