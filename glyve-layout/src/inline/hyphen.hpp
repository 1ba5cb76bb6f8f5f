#pragma once
// The font of one family, and the hyphen that line building appends when a
// line ends inside a word or at a soft hyphen.
//
// The hyphen is a shaped text of its own: one glyph of U+002D from the first
// of the text's families that has one (a family whose coverage restriction
// finds no match in "-" is passed over), else, with `fallback`, from the
// book's best font for "-". It stands for the soft hyphen's two bytes
// (text U+00AD) or for one byte of "-". Every book, font and instance
// request goes through the tracked host, so memoised layout records it.

#include <cstddef>
#include <cstdint>
#include <optional>

#include "glyve-layout/src/inline/shaped.hpp"
#include "glyve-library/src/text/font/family.hpp"
#include "glyve-library/src/text/font/features.hpp"

namespace glyve {

struct Engine;

// The instance of the host's font at `index` for the variant, variations
// and size; none when the host cannot give the font.
std::optional<Font> font_instance_at(Engine& engine, uint32_t index, FontVariant variant,
                                     const FontVariations& variations, Abs size);

// The instance of the family's best font for `variant`; none when the book
// has no such family or the host no such font.
std::optional<Font> family_font(Engine& engine, const FontFamily& family, FontVariant variant,
                                const FontVariations& variations, Abs size);

// The hyphen for a line ending in `shaped`, placed at paragraph offset
// `base`; none when no usable font has a "-".
std::optional<ShapedText> create_hyphen(Engine& engine, bool fallback, const ShapedText& shaped, std::size_t base,
                                        bool soft);

} // namespace glyve
