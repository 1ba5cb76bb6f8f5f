#pragma once
// Shaped text: the glyphs shaping produces, and the records that glyph
// queries, paragraph items, line building and the frame builder read.
//
// Glyphs live in one counted `GlyphBuffer` per shaped run: a vector of
// plain `ShapedGlyph`s and the fonts that keep their records alive, so a
// glyph holds a bare record pointer, copying one costs no count, and a run
// costs one allocation, never one per glyph. A `ShapedText` holds the buffer
// and a kept range of it; narrowing the range copies nothing and copying
// the text counts the buffer up once. Writers go through `copy_glyphs`
// (copy-on-write) and reseal.
//
// The buffer carries prefix sums over its glyphs (width, stretchability,
// shrinkability, justifiable count), rebuilt by `glyph_buffer_seal`, so the
// measures of any kept range are two lookups. Their difference to an
// in-order sum is far below the line fitting's 0.0001 tolerance; frames
// still sum in order.
//
// Two glyph fonts are the same font when `Font ==` says so: same record, or
// equal identity (data hash, face index, coordinates).

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "glyve-library/src/foundations/dir.hpp"
#include "glyve-library/src/foundations/lang.hpp"
#include "glyve-library/src/foundations/length.hpp"
#include "glyve-library/src/foundations/styles.hpp"
#include "glyve-library/src/text/font.hpp"
#include "glyve-library/src/text/font/variant.hpp"
#include "glyve-utils/src/counted.hpp"
#include "glyve-utils/src/small_vec.hpp"

namespace glyve {

// How far a glyph may grow or shrink for justification, in em of its size:
// index 0 the left side, 1 the right side.
struct Adjustability {
    std::array<Em, 2> stretchability{};
    std::array<Em, 2> shrinkability{};
    friend bool operator==(const Adjustability&, const Adjustability&) = default;
};

// How CJK punctuation is set: Chinese (mainland, the default), Chinese for
// Taiwan and Hong Kong, Japanese.
enum class CjkPunctStyle : uint8_t { Gb = 0, Cns = 1, Jis = 2 };

struct ShapedGlyph {
    const FontRecord* font = nullptr; // alive while its buffer is
    Em x_advance;
    Em x_offset;
    Em y_offset;
    Abs size;
    Adjustability adjustability;
    uint32_t range_start = 0; // paragraph offsets
    uint32_t range_end = 0;
    char32_t c = 0; // the first character of the cluster
    uint16_t glyph_id = 0;
    uint8_t script = 0;
    bool safe_to_break = true;
    bool is_justifiable = false;
};
static_assert(sizeof(ShapedGlyph) <= 96, "a shaped glyph stays within 96 bytes");

// A product, quotient or sum that is not finite counts 0 in the measures:
// lengths never hold a non-number.
inline double finite_or_zero(double v) noexcept { return std::isfinite(v) ? v : 0.0; }

// A counted handle on the glyph's font.
inline Font shaped_glyph_font(const ShapedGlyph& g) noexcept { return Font::from_record(g.font); }

struct GlyphBuffer : Counted {
    std::vector<ShapedGlyph> glyphs;
    // Every font a glyph points to, each once.
    SmallVec<IntrusivePtr<const FontRecord>, 2> fonts;
    // Prefix sums, glyphs + 1 entries each, valid while `sealed`: width and
    // both adjustabilities in raw `Abs` units, and the justifiable count.
    std::vector<double> width_sums;
    std::vector<double> stretch_sums;
    std::vector<double> shrink_sums;
    std::vector<uint32_t> justifiable_sums;
    // Per glyph, also while `sealed`: its range start (saturated at
    // `kStartMask`), with `kSafeBit` set when it is safe to break before it
    // and `kCjkBit` when it is CJ or CJK punctuation. The breakers read
    // these at every end they try, and a glyph's own 96 bytes cost a cache
    // line a step.
    std::vector<uint32_t> cluster_starts;
    bool sealed = false;
    static constexpr uint32_t kSafeBit = 0x8000'0000u;
    static constexpr uint32_t kCjkBit = 0x4000'0000u;
    static constexpr uint32_t kStartMask = 0x3fff'ffffu;

    GlyphBuffer() = default;
    GlyphBuffer(const GlyphBuffer& o)
        : Counted(), glyphs(o.glyphs), fonts(o.fonts), width_sums(o.width_sums), stretch_sums(o.stretch_sums),
          shrink_sums(o.shrink_sums), justifiable_sums(o.justifiable_sums), cluster_starts(o.cluster_starts),
          sealed(o.sealed) {}
};

// The range start of glyph `i` of a sealed buffer: its packed entry, or the
// glyph's own when that is saturated.
inline uint32_t sealed_cluster_start(const GlyphBuffer& b, std::size_t i) noexcept {
    const uint32_t start = b.cluster_starts[i] & GlyphBuffer::kStartMask;
    return start < GlyphBuffer::kStartMask ? start : b.glyphs[i].range_start;
}

// Keeps `font` alive for the buffer's glyphs; its record pointer.
const FontRecord* glyph_buffer_keep_font(GlyphBuffer& buffer, const Font& font);
// Rebuilds the prefix sums after shaping or a change.
void glyph_buffer_seal(GlyphBuffer& buffer);

// Like its style chain, the text is borrowed: both belong to the paragraph
// being laid out, which outlives its records.
struct ShapedText {
    std::size_t base = 0;  // offset of `text` in the paragraph text
    std::string_view text; // a slice of the paragraph text
    Dir dir = Dir::Ltr;
    Lang lang;
    std::optional<Region> region;
    StyleChain styles;
    FontVariant variant;
    IntrusivePtr<GlyphBuffer> buffer; // null: no glyphs
    uint32_t begin = 0;               // the kept range [begin, end)
    uint32_t end = 0;

    // The kept glyphs, in visual order.
    std::span<const ShapedGlyph> glyphs() const noexcept {
        if (!buffer) return {};
        return std::span<const ShapedGlyph>(buffer->glyphs).subspan(begin, end - begin);
    }
    // All of them, trimmed ones included.
    std::span<const ShapedGlyph> all_glyphs() const noexcept {
        if (!buffer) return {};
        return buffer->glyphs;
    }
    std::size_t len() const noexcept { return end - begin; }
    // Left to right (or top to bottom).
    bool is_ltr() const noexcept { return dir == Dir::Ltr || dir == Dir::Ttb; }
};

// Sets the kept range; a range outside the glyphs is a program fault.
void shaped_text_keep(ShapedText& text, uint32_t begin, uint32_t end);
// Makes the buffer unique (copied when shared) and returns its glyphs for
// writing; the buffer is unsealed until `glyph_buffer_seal`.
std::vector<ShapedGlyph>& copy_glyphs(ShapedText& text);

namespace detail {
// In order over the kept glyphs, for a buffer that is not sealed.
double unsealed_width(const ShapedText& text);
double unsealed_stretchability(const ShapedText& text);
double unsealed_shrinkability(const ShapedText& text);
std::size_t unsealed_justifiables(const ShapedText& text);

inline double sealed_sum(const std::vector<double>& sums, uint32_t begin, uint32_t end) noexcept {
    const double sum = sums[end] - sums[begin];
    return std::isnan(sum) ? 0.0 : sum;
}
inline double sealed_sum(const std::vector<double>& sums, const ShapedText& text) noexcept {
    return sealed_sum(sums, text.begin, text.end);
}
} // namespace detail

// The measures of the kept glyphs: advance × size summed (a product that is
// NaN or infinite counts 0), the summed stretchability and shrinkability
// (both sides, × size) and the justifiable count. Inline, since line
// building asks all four for every candidate line: a sealed buffer answers
// with two lookups each.
inline Abs shaped_text_width(const ShapedText& text) {
    if (!text.buffer) return Abs::zero();
    if (text.buffer->sealed) return Abs::from_raw(detail::sealed_sum(text.buffer->width_sums, text));
    return Abs::from_raw(detail::unsealed_width(text));
}
inline Abs shaped_text_stretchability(const ShapedText& text) {
    if (!text.buffer) return Abs::zero();
    if (text.buffer->sealed) return Abs::from_raw(detail::sealed_sum(text.buffer->stretch_sums, text));
    return Abs::from_raw(detail::unsealed_stretchability(text));
}
inline Abs shaped_text_shrinkability(const ShapedText& text) {
    if (!text.buffer) return Abs::zero();
    if (text.buffer->sealed) return Abs::from_raw(detail::sealed_sum(text.buffer->shrink_sums, text));
    return Abs::from_raw(detail::unsealed_shrinkability(text));
}
inline std::size_t shaped_text_justifiables(const ShapedText& text) {
    if (!text.buffer) return 0;
    const GlyphBuffer& b = *text.buffer;
    if (b.sealed) return b.justifiable_sums[text.end] - b.justifiable_sums[text.begin];
    return detail::unsealed_justifiables(text);
}

} // namespace glyve
