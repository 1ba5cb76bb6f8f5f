#include "glyve-library/src/foundations/color.hpp"

#include <algorithm>
#include <cmath>

#include "glyve-library/src/foundations/color_debug.hpp"
#include "glyve-library/src/foundations/debug.hpp"
#include "glyve-library/src/foundations/equality.hpp"
#include "glyve-library/src/foundations/repr.hpp"
#include "glyve-library/src/foundations/ty.hpp"
#include "glyve-library/src/foundations/value.hpp"

namespace glyve {

namespace {

float srgb_encode(float x) { return x <= 0.0031308f ? 12.92f * x : 1.055f * std::pow(x, 1.0f / 2.4f) - 0.055f; }

float clamp01(float x) { return x < 0.0f ? 0.0f : (x > 1.0f ? 1.0f : x); }

std::array<float, 4> oklab_to_linear_srgb(float l, float a, float b) {
    const float l_ = l + 0.3963377774f * a + 0.2158037573f * b;
    const float m_ = l - 0.1055613458f * a - 0.0638541728f * b;
    const float s_ = l - 0.0894841775f * a - 1.2914855480f * b;
    const float l3 = l_ * l_ * l_;
    const float m3 = m_ * m_ * m_;
    const float s3 = s_ * s_ * s_;
    return {4.0767416621f * l3 - 3.3077115913f * m3 + 0.2309699292f * s3,
            -1.2684380046f * l3 + 2.6097574011f * m3 - 0.3413193965f * s3,
            -0.0041960863f * l3 - 0.7034186147f * m3 + 1.7076147010f * s3, 0.0f};
}

// Hue-sector conversion shared by HSL and HSV.
std::array<float, 4> hue_to_rgb(float h, float chroma, float m, float alpha) {
    float hr = h - 360.0f * std::floor(h / 360.0f);
    if (hr >= 360.0f || (hr != 0.0f && std::fpclassify(hr) == FP_SUBNORMAL)) hr = 0.0f;
    const float t = hr / 60.0f;
    const float x = chroma * (1.0f - std::fabs(t - 2.0f * std::floor(t / 2.0f) - 1.0f));
    float r, g, b;
    if (t >= 0 && t < 1) r = chroma, g = x, b = 0;
    else if (t >= 1 && t < 2) r = x, g = chroma, b = 0;
    else if (t >= 2 && t < 3) r = 0, g = chroma, b = x;
    else if (t >= 3 && t < 4) r = 0, g = x, b = chroma;
    else if (t >= 4 && t < 5) r = x, g = 0, b = chroma;
    else r = chroma, g = 0, b = x;
    return {r + m, g + m, b + m, alpha};
}

[[noreturn]] void cmyk_to_srgb_pending() {
    // FIXME(cmyk-profile): CMYK reaches sRGB only through the colour-managed
    // transform of the colour subsystem.
    glyve_fault("not built yet: cmyk_to_srgb");
}

uint8_t channel_byte(float x) {
    const float v = std::min(255.0f * x, 255.0f);
    if (!(v > 0.0f)) return 0;
    return static_cast<uint8_t>(std::nearbyint(v)); // ties to even
}

} // namespace

float color_hue_normalized(float hue) noexcept {
    const float turns = std::ceil((hue + 180.0f) / 360.0f - 1.0f);
    float h = std::fmod(hue - 360.0f * turns, 360.0f);
    if (h < 0.0f) h += 360.0f;
    return h;
}

std::array<float, 4> color_to_rgba(const ProcessColor& p) {
    const auto& c = p.c;
    std::array<float, 4> out;
    switch (p.space) {
    case ColorSpace::Rgb: return c;
    case ColorSpace::LinearRgb: return {srgb_encode(c[0]), srgb_encode(c[1]), srgb_encode(c[2]), c[3]};
    case ColorSpace::Luma: out = {c[0], c[0], c[0], c[1]}; break;
    case ColorSpace::Oklab:
    case ColorSpace::Oklch: {
        float a = c[1];
        float b = c[2];
        if (p.space == ColorSpace::Oklch) {
            const float chroma = std::isnan(c[1]) ? 0.0f : std::max(c[1], 0.0f);
            const float hue = c[2] * 0.017453292f;
            a = chroma * std::cos(hue);
            b = chroma * std::sin(hue);
        }
        const auto lin = oklab_to_linear_srgb(c[0], a, b);
        out = {srgb_encode(lin[0]), srgb_encode(lin[1]), srgb_encode(lin[2]), c[3]};
        break;
    }
    case ColorSpace::Hsl: {
        const float chroma = (1.0f - std::fabs(2.0f * c[2] - 1.0f)) * c[1];
        out = hue_to_rgb(c[0], chroma, c[2] - chroma / 2.0f, c[3]);
        break;
    }
    case ColorSpace::Hsv: {
        const float chroma = c[2] * c[1];
        out = hue_to_rgb(c[0], chroma, c[2] - chroma, c[3]);
        break;
    }
    case ColorSpace::Cmyk: cmyk_to_srgb_pending();
    }
    for (float& x : out) x = std::isnan(x) ? x : clamp01(x);
    return out;
}

ProcessColor spot_color_process(const SpotColorant& colorant, Scalar tint) {
    // Lightened towards white by 1 - tint, in the fallback's own space.
    float f = static_cast<float>(1.0 - tint.get());
    if (std::isnan(f)) f = 0.0f;
    ProcessColor p = colorant.fallback();
    auto lighten = [&](float& x) { x = clamp01(x + f * std::max(1.0f - x, 0.0f)); };
    auto darken = [&](float& x) { x = clamp01(x + f * std::max(x, 0.0f)); };
    // Factors that round to zero, -0 included, lighten.
    auto apply = [&](float& x) { f >= 0.0f ? lighten(x) : darken(x); };
    switch (p.space) {
    case ColorSpace::Luma: apply(p.c[0]); break;
    case ColorSpace::Oklab:
    case ColorSpace::Oklch: apply(p.c[0]); break;
    case ColorSpace::Rgb:
    case ColorSpace::LinearRgb:
        apply(p.c[0]);
        apply(p.c[1]);
        apply(p.c[2]);
        break;
    case ColorSpace::Hsl:
    case ColorSpace::Hsv: apply(p.c[2]); break;
    case ColorSpace::Cmyk:
        for (float& x : p.c) x = clamp01(x - x * f);
        break;
    }
    return p;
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
    h.write_u64(type_id_of<SpotColorant>().lo);
    spot_colorant_hash_fields(*this, h);
}

const Type& SpotColorant::type() const { return kSpotColorantType; }

} // namespace glyve
