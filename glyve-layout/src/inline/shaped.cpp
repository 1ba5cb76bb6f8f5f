/*
 * Maintains what a glyph buffer derives from its glyphs, namely prefix sums, packed cluster starts
 * and font ownership, and sets the kept range of a shaped text. The order is to fill or change the
 * glyphs and then seal; copy_glyphs clears the sealed flag, and until the next seal the measures
 * add up glyph by glyph.
 */
#include "glyve-layout/src/inline/shaped.hpp"

#include <algorithm>
#include <cmath>

#include "glyve-layout/src/inline/glyph_queries.hpp"
#include "glyve-utils/src/fault.hpp"

namespace glyve {

namespace {

// Filtered per glyph, before summing: one infinite product would otherwise spoil the prefix sums
// of the glyphs after it.
double glyph_width(const ShapedGlyph& g) noexcept { return finite_or_zero(g.x_advance.get() * g.size.to_raw()); }
double glyph_stretch(const ShapedGlyph& g) noexcept {
    const auto& s = g.adjustability.stretchability;
    return finite_or_zero((s[0].get() + s[1].get()) * g.size.to_raw());
}
double glyph_shrink(const ShapedGlyph& g) noexcept {
    const auto& s = g.adjustability.shrinkability;
    return finite_or_zero((s[0].get() + s[1].get()) * g.size.to_raw());
}

// In order over [begin, end) of a buffer that is not sealed.
template <class F>
double in_order_sum(const ShapedText& text, F&& each) {
    const GlyphBuffer& b = *text.buffer;
    double sum = 0;
    for (uint32_t i = text.begin; i < text.end; ++i) sum += each(b.glyphs[i]);
    return std::isnan(sum) ? 0.0 : sum;
}

} // namespace

const FontRecord* glyph_buffer_keep_font(GlyphBuffer& buffer, const Font& font) {
    const FontRecord* record = font.record();
    // Compares record pointers, so equal fonts held in two records are both kept, as glyphs may
    // point to either.
    for (const auto& kept : buffer.fonts)
        if (kept.get() == record) return record;
    buffer.fonts.push_back(IntrusivePtr<const FontRecord>::share(record));
    return record;
}

void glyph_buffer_seal(GlyphBuffer& buffer) {
    const std::size_t n = buffer.glyphs.size();
    // Entry i sums the glyphs before i. The range [2, 5) is then sums[5] - sums[2], and an empty
    // buffer still has its one zero.
    buffer.width_sums.assign(n + 1, 0.0);
    buffer.stretch_sums.assign(n + 1, 0.0);
    buffer.shrink_sums.assign(n + 1, 0.0);
    buffer.justifiable_sums.assign(n + 1, 0);
    buffer.cluster_starts.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        const ShapedGlyph& g = buffer.glyphs[i];
        // Capping the start keeps a large offset out of the two flag bits above it.
        buffer.cluster_starts[i] = std::min(g.range_start, GlyphBuffer::kStartMask) |
                                   (g.safe_to_break ? GlyphBuffer::kSafeBit : 0) |
                                   (is_cj_or_cjk_punctuation(g) ? GlyphBuffer::kCjkBit : 0);
        buffer.width_sums[i + 1] = buffer.width_sums[i] + glyph_width(g);
        buffer.stretch_sums[i + 1] = buffer.stretch_sums[i] + glyph_stretch(g);
        buffer.shrink_sums[i + 1] = buffer.shrink_sums[i] + glyph_shrink(g);
        buffer.justifiable_sums[i + 1] = buffer.justifiable_sums[i] + (g.is_justifiable ? 1 : 0);
    }
    buffer.sealed = true;
}

void shaped_text_keep(ShapedText& text, uint32_t begin, uint32_t end) {
    const std::size_t n = text.buffer ? text.buffer->glyphs.size() : 0;
    // Checked before anything is written. An empty range passes; without a buffer, 0 to 0 is the
    // one range accepted.
    if (begin > end || end > n) glyve_fault("a kept glyph range outside the shaped glyphs");
    text.begin = begin;
    text.end = end;
}

std::vector<ShapedGlyph>& copy_glyphs(ShapedText& text) {
    if (!text.buffer) text.buffer = make_counted<GlyphBuffer>();
    GlyphBuffer& buffer = text.buffer.make_unique();
    if (!text.buffer.is_unique()) glyve_fault("a glyph list still borrowed after being made owned");
    // The caller may change glyphs through the returned reference, so the old sums must no longer
    // be used.
    buffer.sealed = false;
    return buffer.glyphs;
}

namespace detail {

double unsealed_width(const ShapedText& text) { return in_order_sum(text, glyph_width); }
double unsealed_stretchability(const ShapedText& text) { return in_order_sum(text, glyph_stretch); }
double unsealed_shrinkability(const ShapedText& text) { return in_order_sum(text, glyph_shrink); }
std::size_t unsealed_justifiables(const ShapedText& text) {
    const GlyphBuffer& b = *text.buffer;
    std::size_t n = 0;
    for (uint32_t i = text.begin; i < text.end; ++i) n += b.glyphs[i].is_justifiable ? 1 : 0;
    return n;
}

} // namespace detail

} // namespace glyve
