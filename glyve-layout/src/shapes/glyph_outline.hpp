#pragma once
// `GlyphOutlineBuilder`: a glyph's outline as a path in a text run's
// coordinates, for the decorations that evade glyphs. The font hands the
// outline over in font units with y up (`outline_glyph`); the builder scales
// it to the font size, flips y downwards and moves it to the glyph's
// horizontal position: X = x offset + size × x / upem, Y = −size × y / upem.
// A quotient that is NaN, or a scaled value that is NaN or not finite,
// counts as 0, so a units-per-em of 0 puts every point at (x offset, −0).
//
// Points are stored as floats in raw `Abs` units (1/127 pt), the way the
// font gives them, so quadratic and cubic segments keep their control
// points.

#include <array>
#include <cstdint>
#include <vector>

#include "glyve-library/src/foundations/length.hpp"
#include "glyve-library/src/text/font_outline.hpp"

namespace glyve {

struct PathPoint {
    float x = 0;
    float y = 0;
    friend bool operator==(const PathPoint&, const PathPoint&) = default;
};

enum class PathTag : uint8_t { Move = 0, Line = 1, Quad = 2, Cubic = 3, Close = 4 };

// Move and line use the first point; a quadratic (control, end) two; a
// cubic (control 1, control 2, end) three; close none.
struct PathElement {
    PathTag tag = PathTag::Close;
    std::array<PathPoint, 3> points{};
    friend bool operator==(const PathElement&, const PathElement&) = default;
};

class GlyphOutlineBuilder final : public OutlineSink {
public:
    GlyphOutlineBuilder(float units_per_em, Abs font_size, Abs x_offset) noexcept
        : units_per_em_(units_per_em), font_size_(font_size), x_offset_(x_offset) {}

    void move_to(float x, float y) override;
    void line_to(float x, float y) override;
    void quad_to(float x1, float y1, float x, float y) override;
    void curve_to(float x1, float y1, float x2, float y2, float x, float y) override;
    void close() override;

    // Starts a new glyph, keeping the path's storage: a run of glyphs drawn
    // one after the other allocates only while the longest outline grows.
    void restart(float units_per_em, Abs font_size, Abs x_offset) noexcept {
        path_.clear();
        units_per_em_ = units_per_em;
        font_size_ = font_size;
        x_offset_ = x_offset;
    }

    const std::vector<PathElement>& path() const noexcept { return path_; }
    std::vector<PathElement> take_path() noexcept { return std::move(path_); }

private:
    PathPoint point(float x, float y) const noexcept;

    std::vector<PathElement> path_;
    float units_per_em_;
    Abs font_size_;
    Abs x_offset_;
};

} // namespace glyve
