#pragma once
// What math layout reads of a font's OpenType MATH table beyond its
// constants: per glyph the italics correction, the top accent attachment, the
// extended-shape mark and the kern staircases of its four corners, and per
// glyph and axis the construction (size variants, and an assembly of parts
// that can be made arbitrarily long); font-wide the minimum connector overlap
// and the GSUB feature tags.
//
// Values come from HarfBuzz's MATH reading (so an instance's variations
// apply); the raw table decides only what HarfBuzz cannot tell apart: whether
// a top accent attachment is listed at all (HarfBuzz answers half the advance
// for one that is not) and whether a construction, and its assembly, exist
// (HarfBuzz answers an absent assembly and an empty one alike). Everything is
// in font units.
//
// A font's table is read once, on first use, into a slot of its record;
// glyph records are filled on first request and kept for the font's
// lifetime, so the pointers handed out stay valid while the font lives.
// Lookups take a shared lock and may come from any thread.

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "glyve-library/src/text/font.hpp"

namespace glyve {

enum class MathAxis : uint8_t { Horizontal = 0, Vertical = 1 };

// The corners of a glyph, as scripts attach to them; the diagonal opposite
// of a corner is its inverse (0 with 2, 1 with 3).
enum class MathCorner : uint8_t { TopLeft = 0, TopRight = 1, BottomRight = 2, BottomLeft = 3 };

inline constexpr MathCorner math_corner_inverse(MathCorner c) noexcept {
    return static_cast<MathCorner>((static_cast<uint8_t>(c) + 2) % 4);
}
inline constexpr bool math_corner_is_top(MathCorner c) noexcept {
    return c == MathCorner::TopLeft || c == MathCorner::TopRight;
}
inline constexpr bool math_corner_is_right(MathCorner c) noexcept {
    return c == MathCorner::TopRight || c == MathCorner::BottomRight;
}

// One staircase: n correction heights and the n + 1 kerns of the steps
// below, between and above them.
struct MathKernTable {
    std::vector<int32_t> heights;
    std::vector<int32_t> values;
};

// The tables of a glyph, by `MathCorner`; an absent corner has none.
struct MathKernRecord {
    std::array<std::optional<MathKernTable>, 4> corners;
    const std::optional<MathKernTable>& at(MathCorner c) const noexcept { return corners[static_cast<uint8_t>(c)]; }
};

struct MathGlyphInfo {
    int32_t italics_correction = 0; // 0 when the glyph is not covered
    std::optional<int32_t> top_accent;
    bool extended_shape = false;
    std::optional<MathKernRecord> kerns;
};

struct GlyphVariant {
    uint16_t glyph = 0;
    uint16_t advance = 0;
};

struct GlyphPart {
    uint16_t glyph = 0;
    uint16_t start_connector = 0;
    uint16_t end_connector = 0;
    uint16_t full_advance = 0;
    uint16_t flags = 0;
    bool is_extender() const noexcept { return flags & 1u; }
};

struct GlyphAssembly {
    int32_t italics_correction = 0;
    std::vector<GlyphPart> parts;
};

struct GlyphConstruction {
    std::vector<GlyphVariant> variants;
    std::optional<GlyphAssembly> assembly;
};

// The glyph's info; null when the font has no MATH glyph info at all.
const MathGlyphInfo* font_math_glyph_info(const Font& font, uint16_t glyph);
// The glyph's construction on the axis; null when the axis's coverage does
// not list it or its construction cannot be read.
const GlyphConstruction* font_glyph_construction(const Font& font, uint16_t glyph, MathAxis axis);
// The glyph's outline box (`Font::glyph_box`), kept with its math records:
// math layout asks for the same few boxes over and over, and a CFF outline
// costs an interpretation each time.
std::optional<GlyphBox> font_glyph_box_cached(const Font& font, uint16_t glyph);
// 0 without a MATH variants table.
int32_t font_min_connector_overlap(const Font& font);
// Whether the font's GSUB feature list holds the tag (four letters,
// big-endian).
bool font_gsub_has_feature(const Font& font, uint32_t tag);
// The vertical advance; none when the font has no vertical metrics.
std::optional<int32_t> font_glyph_v_advance_units(const Font& font, uint32_t glyph);

} // namespace glyve
