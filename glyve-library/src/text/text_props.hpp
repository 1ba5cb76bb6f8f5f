#pragma once
// What shaping asks a run's style chain, besides its families
// (font_families.hpp): the face to request (`resolve_text_props`), the
// OpenType settings (`resolve_text_props_full`) and the shaper's language
// (`lang_from_str`). None allocates for an ordinary run: the variant is
// three numbers, the settings stay inline up to eight, the language is a
// few bytes held in place.

#include <cstdint>
#include <string_view>

#include "glyve-library/src/text/font/variant.hpp"
#include "glyve-utils/src/feature_setting.hpp"

namespace glyve {

struct StyleChain;

// Style, weight and stretch, with the strong rules' weight deltas summed
// on (clamped and saturating at 16 bits, then to 100-900) and the emphasis
// toggles applied (italic for upright, upright for italic and oblique).
FontVariant resolve_text_props(const StyleChain& styles);

// The settings derived from the switches, in a fixed order (kerning, small
// capitals, alternates, stylistic sets, ligatures, number forms, slashed
// zero, fractions, the formula's script size), then the user's features,
// outermost first. Switches left at their defaults add nothing.
FeatureSettings resolve_text_props_full(const StyleChain& styles);

// A language code, with "-" and the region when one is set, lower case:
// "en", "de-ch".
struct ShapingLang {
    char bytes[8] = {};
    uint8_t len = 0;
    std::string_view view() const noexcept { return {bytes, len}; }
};
ShapingLang lang_from_str(const StyleChain& styles);

} // namespace glyve
