#pragma once
// The three properties that pick a face within a family: weight (OpenType
// scale, 100 to 900 from markup), stretch (thousandths of the normal width,
// 500 to 2000 from markup) and style. Out-of-range inputs are clamped, never
// rejected; only a value of the wrong kind or an unknown name fails.

#include <cstdint>

#include "glyve-library/src/foundations/cast.hpp"
#include "glyve-library/src/foundations/debug.hpp"
#include "glyve-utils/src/hash.hpp"

namespace glyve {

struct FontWeight {
    uint16_t value = 400;
    friend bool operator==(FontWeight, FontWeight) = default;
};

struct FontStretch {
    uint16_t value = 1000;
    friend bool operator==(FontStretch, FontStretch) = default;
};

enum class FontStyle : uint8_t { Normal = 0, Italic = 1, Oblique = 2 };

// What font selection resolves for a run.
struct FontVariant {
    FontStyle style = FontStyle::Normal;
    FontWeight weight;
    FontStretch stretch;
    friend bool operator==(FontVariant, FontVariant) = default;
};

GLYVE_DECLARE_CAST(FontWeight)
GLYVE_DECLARE_CAST(FontStretch)
GLYVE_DECLARE_CAST(FontStyle)

// A weight of exactly 100, 200, ... 900 reads as its name, any other as the
// number.
Value font_weight_into_value(FontWeight weight);
// The ratio of the stretch over 1000.
Value font_stretch_into_value(FontStretch stretch);
Value font_style_into_value(FontStyle style);

void property_debug(DebugFormatter& f, FontWeight v);
void property_hash(Sip13Hasher128& h, FontWeight v);
void property_debug(DebugFormatter& f, FontStretch v);
void property_hash(Sip13Hasher128& h, FontStretch v);
void property_debug(DebugFormatter& f, FontStyle v);
void property_hash(Sip13Hasher128& h, FontStyle v);

} // namespace glyve
