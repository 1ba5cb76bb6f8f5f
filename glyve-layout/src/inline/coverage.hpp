#pragma once
// Whether a font family may set a character: a family's coverage
// restriction is a regular expression over one character, searched
// unanchored. The built-in restriction `LatinInCjk` (everything but the
// punctuation that Latin and CJK fonts both carry, which should come from
// the CJK font) is a constant set instead of a compiled expression, since
// shaping asks it for every glyph; a test holds the two equal over every
// code point.

#include <string_view>

#include "glyve-library/src/text/font/family.hpp"

namespace glyve {

// The expression `LatinInCjk` stands for.
inline constexpr std::string_view kLatinInCjkPattern = "[^\u00B7\u2013\u2014\u2018\u2019\u201C\u201D\u2025-\u2027\u2E3A]";

constexpr bool latin_in_cjk_covers(char32_t c) noexcept {
    switch (c) {
    case 0x00B7:
    case 0x2013:
    case 0x2014:
    case 0x2018:
    case 0x2019:
    case 0x201C:
    case 0x201D:
    case 0x2025:
    case 0x2026:
    case 0x2027:
    case 0x2E3A:
        return false;
    default:
        return true;
    }
}

// Whether the restriction finds a match in the one-character text of `c`.
bool coverage_matches(const Covers& covers, char32_t c);

} // namespace glyve
