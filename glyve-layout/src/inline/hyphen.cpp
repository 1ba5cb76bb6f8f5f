/*
 * Builds a one-glyph shaped text for a hyphen, using the styles, variant and direction of the text
 * it follows. Fonts come from the engine's world in two steps: the book turns a family name and
 * variant into an index, and font_instance_at turns that index into an instance for the variations
 * and size. Failure at either step is an empty optional, which create_hyphen takes as a cue to try
 * the next family.
 */
#include "glyve-layout/src/inline/hyphen.hpp"

#include <cmath>

#include "glyve-layout/src/inline/coverage.hpp"
#include "glyve-layout/src/inline/style_readers.hpp"
#include "glyve-library/src/foundations/text_elem.hpp"
#include "glyve-library/src/text/font/instance.hpp"
#include "glyve-library/src/text/font_families.hpp"
#include "glyve-library/src/text/font_select.hpp"
#include "glyve-utils/src/unicode.hpp"
#include "glyve/src/engine.hpp"
#include "glyve/src/tracked_world.hpp"

namespace glyve {

namespace {

constexpr std::string_view kSoftHyphenText = "\u00AD";
constexpr std::string_view kHardHyphenText = "-";

// Tries one font by its book index. An empty result means this font cannot supply the hyphen, not
// that there is none.
std::optional<ShapedText> hyphen_with(Engine& engine, uint32_t index, const ShapedText& shaped, std::size_t base,
                                      bool soft, const FontVariations& variations, Abs size) {
    const std::optional<Font> font = font_instance_at(engine, index, shaped.variant, variations, size);
    if (!font) return std::nullopt;
    const std::optional<uint32_t> glyph = font->glyph(U'-');
    // The glyph id is narrowed to 16 bits below, so a larger id has to be refused here or it would
    // name another glyph.
    if (!glyph || *glyph > 0xFFFF) return std::nullopt;
    const std::optional<int32_t> advance = glyph_advance_units(*font, *glyph);
    if (!advance || *advance < 0 || *advance > 0xFFFF) return std::nullopt;

    ShapedText out;
    out.base = base;
    out.text = soft ? kSoftHyphenText : kHardHyphenText;
    out.dir = shaped.dir;
    out.lang = shaped.lang;
    out.region = shaped.region;
    out.styles = shaped.styles;
    out.variant = shaped.variant;
    out.buffer = make_counted<GlyphBuffer>();
    ShapedGlyph g;
    g.font = glyph_buffer_keep_font(*out.buffer, *font);
    g.glyph_id = static_cast<uint16_t>(*glyph);
    // Font units become a fraction of the em: an advance of 333 at 1000 units per em is 0.333. A
    // NaN quotient is replaced by zero so that it does not reach line widths.
    const double em = *advance / font->units_per_em();
    g.x_advance = Em::of(std::isnan(em) ? 0.0 : em);
    g.size = size;
    g.range_start = static_cast<uint32_t>(base);
    // With base 10, the soft form covers 10 to 12 and the hard form 10 to 11.
    g.range_end = static_cast<uint32_t>(base + out.text.size());
    // The recorded character follows the text, while the glyph drawn is that of '-' in both cases.
    g.c = soft ? U'\u00AD' : U'-';
    g.script = kScriptCommon;
    g.safe_to_break = true;
    g.is_justifiable = false;
    out.buffer->glyphs.push_back(g);
    glyph_buffer_seal(*out.buffer);
    // Counts the single glyph pushed above.
    out.end = 1;
    return out;
}

} // namespace

std::optional<Font> font_instance_at(Engine& engine, uint32_t index, FontVariant variant,
                                     const FontVariations& variations, Abs size) {
    std::optional<Font> font = world_font(engine.world, index);
    if (!font) return std::nullopt;
    return font_instance_for(*font, variant, variations, size);
}

// Uses only the family's name; a coverage restriction on the family is not checked here, as it is
// in create_hyphen.
std::optional<Font> family_font(Engine& engine, const FontFamily& family, FontVariant variant,
                                const FontVariations& variations, Abs size) {
    const std::optional<uint32_t> index = font_book_select_variant(world_book(engine.world), family.name, variant);
    if (!index) return std::nullopt;
    return font_instance_at(engine, *index, variant, variations, size);
}

std::optional<ShapedText> create_hyphen(Engine& engine, bool fallback, const ShapedText& shaped, std::size_t base,
                                        bool soft) {
    const FontBook& book = world_book(engine.world);
    const FontFamilies families = style_get_text_fonts(shaped.styles);
    const Abs size = style_get_text_size(shaped.styles);
    const FontVariations variations = text_variations_in(shaped.styles);
    for (std::size_t i = 0; i < families.size(); ++i) {
        const FontFamily& family = families[i];
        if (family.covers && !coverage_matches(*family.covers, U'-')) continue;
        const std::optional<uint32_t> index = font_book_select_variant(book, family.name, shaped.variant);
        if (!index) continue;
        // A family that is in the book can still fail here, for want of the glyph or a usable
        // advance, and the loop then goes on in family order.
        if (auto hyphen = hyphen_with(engine, *index, shaped, base, soft, variations, size)) return hyphen;
    }
    if (!fallback) return std::nullopt;
    // Asked with "-" even for a soft hyphen, since that is the glyph hyphen_with looks up. Only
    // this one candidate is tried.
    const std::optional<uint32_t> index = font_book_select_fallback(book, nullptr, shaped.variant, kHardHyphenText);
    if (!index) return std::nullopt;
    return hyphen_with(engine, *index, shaped, base, soft, variations, size);
}

} // namespace glyve
