/*
 * Turns colours into text and gives spot colorants their behaviour as dynamic values. For the hex
 * form a spot colour is first reduced to a process colour by its tint, then converted to RGBA and
 * rounded to bytes. The virtual methods mostly forward to shared helpers on the colorant.
 */
#include "glyve-library/src/foundations/color.hpp"

#include <algorithm>
#include <cmath>

#include "glyve-library/src/foundations/color_debug.hpp"
#include "glyve-library/src/foundations/debug.hpp"
#include "glyve-library/src/foundations/equality.hpp"
#include "glyve-library/src/foundations/repr.hpp"
#include "glyve-library/src/foundations/ty.hpp"
#include "glyve-library/src/foundations/value.hpp"
#include "glyve-library/src/visualize/color_convert.hpp"

namespace glyve {

namespace {

// Clamps to 0..255. The negated comparison also sends NaN to 0, which a plain "v <= 0" would let
// through to the cast.
uint8_t channel_byte(float x) {
    const float v = std::min(255.0f * x, 255.0f);
    if (!(v > 0.0f)) return 0;
    return static_cast<uint8_t>(std::nearbyint(v)); // ties to even
}

} // namespace

float color_hue_normalized(float hue) noexcept {
    // For 540 this is 1 turn, leaving 180; for -90 it is 0, and the last step lifts -90 to 270.
    const float turns = std::ceil((hue + 180.0f) / 360.0f - 1.0f);
    float h = std::fmod(hue - 360.0f * turns, 360.0f);
    if (h < 0.0f) h += 360.0f;
    return h;
}

Str color_to_hex(const Color& color) {
    const ProcessColor p = color.is_spot() ? spot_color_process(color.colorant(), color.tint()) : color.process();
    const auto rgba = color_to_rgba(p);
    static constexpr char kDigits[] = "0123456789abcdef";
    char buf[9];
    buf[0] = '#';
    std::size_t n = 1;
    const uint8_t alpha = channel_byte(rgba[3]);
    for (int i = 0; i < 4; ++i) {
        const uint8_t b = channel_byte(rgba[i]);
        // Opacity is judged after rounding, so an alpha of 0.999 becomes 255 and is left out.
        if (i == 3 && alpha == 255) break;
        buf[n++] = kDigits[b >> 4];
        buf[n++] = kDigits[b & 15];
    }
    return Str(std::string_view(buf, n));
}

Str spot_color_repr(const SpotColorant& colorant) {
    Str out("color.spot(");
    switch (colorant.name_kind()) {
    case SpotNameKind::All: out.append("\"all\""); break;
    case SpotNameKind::Custom: out.append(repr_string_literal(colorant.name().view()).view()); break;
    case SpotNameKind::None: out.append("none"); break;
    }
    out.append(", ");
    out.append(repr_color(colorant.fallback()).view());
    out.push_back(')');
    return out;
}

void SpotColorant::debug(DebugFormatter& f) const { spot_colorant_debug(*this, f); }

Str SpotColorant::repr() const { return spot_color_repr(*this); }

bool SpotColorant::eq(const Value& other) const {
    const auto* o = dyn_cast<SpotColorant>(other);
    return o && spot_colorant_eq(*this, *o);
}

void SpotColorant::hash(Sip13Hasher128& h) const {
    // The type id goes in ahead of the fields, separating this type's hashes from others with like
    // fields.
    h.write_u64(type_id_of<SpotColorant>().lo);
    spot_colorant_hash_fields(*this, h);
}

const Type& SpotColorant::type() const { return kSpotColorantType; }

} // namespace glyve
