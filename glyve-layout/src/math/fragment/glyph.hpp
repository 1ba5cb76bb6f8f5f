#pragma once
// `GlyphFragment`: the unit in which math layout handles text from a font.
// One shaped run, usually one glyph (an assembly has many), with the metrics
// math typesetting needs and the state stretching changes.
//
// Creation (`glyph_fragment_new`) shapes the text with the math script,
// trying the chain's families in order (a family whose coverage restriction
// does not match the text, or whose font gives a notdef glyph, passes the
// text on), then the book's fallback font, and in the end notdef glyphs of
// the first font tried; without any font there is no fragment. It is
// memoised on the chain, the features, the text, the class and the size;
// the book and the fonts read from the host are tracked, and a hit gives a
// copy of the cached fragment, which callers then change freely.
//
// Metrics (`glyph_update_metrics`) come from the run's first glyph: its
// italics correction widens the advance unless the glyph is an extended
// shape, its outline gives ascent and descent, and the accent attachments
// are taken from the width before the widening. `center_on_axis` puts the
// fragment's vertical centre on the math axis; it is idempotent.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "glyve-layout/src/inline/style_readers.hpp"
#include "glyve-library/src/foundations/frame.hpp"
#include "glyve-library/src/foundations/length.hpp"
#include "glyve-library/src/foundations/styles.hpp"
#include "glyve-library/src/math/equation_elem.hpp"
#include "glyve-library/src/text/font.hpp"
#include "glyve-library/src/text/font/family.hpp"
#include "glyve-library/src/text/font/features.hpp"
#include "glyve-library/src/text/font_families.hpp"
#include "glyve-syntax/src/math_class.hpp"
#include "glyve-utils/src/feature_setting.hpp"

namespace glyve {

struct Engine;

// Horizontal positions at which an accent above and one below are centred.
struct AccentAttach {
    Abs top;
    Abs bottom;
};

struct GlyphFragment {
    explicit GlyphFragment(TextItem text) : item(std::move(text)) {}

    TextItem item;
    Size size;
    std::optional<Abs> baseline; // from the top
    Abs italics_correction;
    AccentAttach accent_attach;
    MathSize math_size = MathSize::Text;
    MathClass math_class = MathClass::Normal;
    bool extended_shape = false;
    Abs shift; // the text baseline shift in effect
    Abs align; // moved by axis alignment
    FrameModifiers link; // the active link when the glyph was made

    Abs ascent() const noexcept { return baseline ? *baseline : size.height; }
    Abs descent() const noexcept { return Abs::from_raw(size.height.to_raw() - ascent().to_raw()); }
    Abs font_size() const noexcept { return item.size; }
};

// The run of one shaping: the font that set it (none when no font was
// found) and its glyphs, advances in em, each over the whole text with a
// detached span.
struct MathShaped {
    std::optional<Font> font;
    std::vector<Glyph> glyphs;
};

struct MathShapeRequest {
    std::string_view text;
    FontFamilies families;
    FontVariant variant;
    FontVariations variations;
    Abs size;
    std::span<const FeatureSetting> features;
    std::optional<std::string_view> language;
    bool fallback = true;
};

// Shapes with the math script, left to right (see above).
MathShaped shape_math_text(Engine& engine, const MathShapeRequest& request);

std::optional<GlyphFragment> glyph_fragment_new(Engine& engine, const StyleChain& styles,
                                                std::span<const FeatureSetting> features, std::string_view text,
                                                MathClass math_class, MathSize math_size);
// One character with the chain's features, its Unicode math class (Normal
// without one) and the equation's math size; every glyph gets `span`.
std::optional<GlyphFragment> glyph_fragment_from_char(Engine& engine, const StyleChain& styles, char32_t c, Span span);

// The text fill as glyphs and rules in math paint it: a gradient or tiling
// is made relative to the parent, so it spans the whole equation.
Paint math_text_fill(const StyleChain& styles);

void glyph_update_metrics(GlyphFragment& fragment);
void center_on_axis(GlyphFragment& fragment);

// The instance of the family's font for math, none for a family with a
// coverage restriction, one the book does not know, or a font the host
// cannot give.
std::optional<Font> math_font_of_family(Engine& engine, const FontFamily& family, FontVariant variant,
                                        const FontVariations& variations, Abs size);

// The glyph's outline box in font units; none without an outline.
std::optional<GlyphBox> math_glyph_box(const Font& font, uint16_t glyph);

// Test hook: shaping one text with one font. The stub returns the glyphs
// (advances in em); null restores HarfBuzz.
using MathShaperFn = std::vector<Glyph> (*)(const Font& font, std::string_view text,
                                            std::span<const FeatureSetting> features,
                                            std::optional<std::string_view> language);
void set_math_shaper_for_testing(MathShaperFn shaper);

} // namespace glyve
