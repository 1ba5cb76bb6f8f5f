#pragma once
// Choosing a font from the book: within one family by closeness to a
// requested variant, or among every font covering a character by likeness to
// the font in use and then by variant. Both are pure and return a font
// index, none when nothing fits; ties go to the earlier font.

#include <cstdint>
#include <optional>
#include <string_view>

#include "glyve-library/src/text/font.hpp"

namespace glyve {

// Style, stretch and weight distance, compared in that order.
struct FontVariantDistance {
    uint8_t style = 0;
    double stretch = 0;
    uint16_t weight = 0;
};

FontVariantDistance font_variant_distance(const FontInfo& info, FontVariant variant) noexcept;

std::optional<uint32_t> font_book_select_variant(const FontBook& book, std::string_view family, FontVariant variant);
std::optional<uint32_t> font_book_select_fallback(const FontBook& book, const FontInfo* like, FontVariant variant,
                                                  std::string_view text);

} // namespace glyve
