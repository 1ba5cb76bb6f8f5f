#pragma once
// Font-variation helpers shared by instancing, font selection and PDF
// export: the registered axes of a font and the identity hash of a list of
// explicit variation settings.

#include <span>

#include "glyve-library/src/text/font.hpp"
#include "glyve-library/src/text/font/features.hpp"
#include "glyve-utils/src/hash.hpp"

namespace glyve {

// The five registered axes a font has (null when absent); a later record of
// one tag replaces an earlier one.
struct RegisteredAxes {
    const FontAxis* ital = nullptr;
    const FontAxis* slnt = nullptr;
    const FontAxis* wght = nullptr;
    const FontAxis* wdth = nullptr;
    const FontAxis* opsz = nullptr;
};
RegisteredAxes variation_axes_find(std::span<const FontAxis> axes) noexcept;

// The count as a 64-bit word, then per pair the tag as a length-prefixed
// four-byte slice and the 32-bit value.
void font_variations_hash(const FontVariations& variations, Sip13Hasher128& h) noexcept;

} // namespace glyve
