/*
 * Picks the registered axes out of a font's axis list and feeds explicit variation settings into a
 * hash.
 */
#include "glyve-library/src/text/font/variations.hpp"

namespace glyve {

// The pointers lead into `axes`, so the result must not outlive the array behind it.
RegisteredAxes variation_axes_find(std::span<const FontAxis> axes) noexcept {
    RegisteredAxes found;
    for (const FontAxis& axis : axes) {
        if (axis.tag == font_tag("ital")) found.ital = &axis;
        else if (axis.tag == font_tag("slnt")) found.slnt = &axis;
        else if (axis.tag == font_tag("wght")) found.wght = &axis;
        else if (axis.tag == font_tag("wdth")) found.wdth = &axis;
        else if (axis.tag == font_tag("opsz")) found.opsz = &axis;
    }
    return found;
}

// Settings are hashed in list order, so the same pairs in another order give another hash.
void font_variations_hash(const FontVariations& variations, Sip13Hasher128& h) noexcept {
    h.write_len(variations.items.size());
    for (const FontVariation& v : variations.items) {
        h.write_len(4);
        h.write(v.tag.bytes.data(), 4);
        h.write_f32(v.value);
    }
}

} // namespace glyve
