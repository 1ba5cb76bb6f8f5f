#include "glyve-library/src/visualize/color_convert.hpp"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "glyve-library/src/foundations/equality.hpp"
#include "glyve-library/src/foundations/gradient.hpp"
#include "glyve-library/src/visualize/color_cmyk.hpp"

namespace glyve {

namespace {

using Lanes = std::array<float, 4>;

constexpr ColorSpaceInfo kColorSpaces[kColorSpaceCount] = {
    {ColorSpace::Oklab, ProcessSpace::Oklab, "oklab"},
    {ColorSpace::Oklch, ProcessSpace::Oklch, "oklch"},
    {ColorSpace::Srgb, ProcessSpace::Rgb, "rgb"},
    {ColorSpace::D65Gray, ProcessSpace::Luma, "luma"},
    {ColorSpace::LinearRgb, ProcessSpace::LinearRgb, "linear-rgb"},
    {ColorSpace::Hsl, ProcessSpace::Hsl, "hsl"},
    {ColorSpace::Hsv, ProcessSpace::Hsv, "hsv"},
    {ColorSpace::Cmyk, ProcessSpace::Cmyk, "cmyk"},
};

// Raised to 0 and lowered to 1; a NaN stays NaN.
float clamp01(float x) { return x < 0.0f ? 0.0f : (x > 1.0f ? 1.0f : x); }
// At least 0, a NaN taken as 0.
float non_negative(float x) { return std::fmax(x, 0.0f); }

Lanes clamped(Lanes v) {
    for (float& x : v) x = clamp01(x);
    return v;
}
Lanes clamped_channels(Lanes v) {
    for (int i = 0; i < 3; ++i) v[i] = clamp01(v[i]);
    return v;
}

// x^p for the normal floats x of a range of binades, in double: x is
// 2^e m with m in [1, 2); 2^(p e) comes from a table, m^p from the power of
// the nearest of 128 points c (a table too) times (m / c)^p, a cubic series
// in m / c - 1, which is at most 1/256. The relative error stays near
// 1e-11, so the result rounded to float is the correctly rounded power but
// for inputs that close to a rounding boundary, and then one unit in the
// last place off (checked over every float of 0..1.5: a few in a million;
// the library's float power is off so for one in 1,000 to 2,000, its cube
// root for one in 10). Inlined, the few independent steps of the three
// channels overlap, where the library's power and cube root each took a
// long chain of dependent steps behind a call; those dominated the Oklab
// conversions.
// Logarithm and exponential for the tables below, evaluated by the
// compiler: series that reach double precision within the ranges used.
constexpr double kLn2 = 0.6931471805599453094;

constexpr double times_power_of_two(double x, int e) {
    for (; e > 0; --e) x *= 2.0;
    for (; e < 0; ++e) x /= 2.0;
    return x;
}

// For x > 0: 2^k m with m near 1, then 2 atanh((m - 1) / (m + 1)).
constexpr double table_ln(double x) {
    int k = 0;
    while (x > 1.4142135623730951) x /= 2.0, ++k;
    while (x < 0.7071067811865476) x *= 2.0, --k;
    const double z = (x - 1.0) / (x + 1.0);
    const double z2 = z * z;
    double term = z, sum = 0.0;
    for (int n = 1; n < 60; n += 2) {
        sum += term / n;
        term *= z2;
    }
    return k * kLn2 + 2.0 * sum;
}

// 2^z: 2^k e^(f ln 2) with |f| <= 1/2.
constexpr double table_exp2(double z) {
    const int k = static_cast<int>(z < 0.0 ? z - 0.5 : z + 0.5);
    const double r = (z - k) * kLn2;
    double term = 1.0, sum = 1.0;
    for (int n = 1; n < 30; ++n) {
        term *= r / n;
        sum += term;
    }
    return times_power_of_two(sum, k);
}

// x^p for the normal floats x of a range of binades, in double: x is
// 2^e m with m in [1, 2); 2^(p e) comes from a table, m^p from the power of
// the nearest of 128 points c (a table too) times (m / c)^p, a cubic series
// in m / c - 1, which is at most 1/256. The relative error stays near
// 1e-11, so the result rounded to float is the correctly rounded power but
// for inputs that close to a rounding boundary, and then one unit in the
// last place off (checked over every float of 0..1.5: a few in a million;
// the library's float power is off so for one in 1,000 to 2,000, its cube
// root for one in 10). Inlined, the few independent steps of the three
// channels overlap, where the library's power and cube root each took a
// long chain of dependent steps behind a call; those dominated the Oklab
// conversions. The tables are built by the compiler.
template <int MinExponent, int MaxExponent>
class PowerTable {
public:
    constexpr explicit PowerTable(double p)
        : inv_(), base_(), scale_(), b1_(p), b2_(p * (p - 1.0) / 2.0), b3_(p * (p - 1.0) * (p - 2.0) / 6.0) {
        for (int i = 0; i < kPoints; ++i) {
            inv_[i] = 1.0 / (1.0 + (i + 0.5) / kPoints);
            base_[i] = table_exp2(-p * table_ln(inv_[i]) / kLn2);
        }
        for (int e = MinExponent; e <= MaxExponent; ++e) scale_[e - MinExponent] = table_exp2(p * e);
    }

    // False for a NaN.
    [[gnu::always_inline]] static bool covers(float x) { return x >= kLow && x < kHigh; }

    // For a positive x that `covers`.
    [[gnu::always_inline]] double operator()(float x) const {
        uint32_t bits;
        std::memcpy(&bits, &x, sizeof bits);
        const int e = static_cast<int>(bits >> 23) - 127;
        const unsigned i = (bits >> 16) & (kPoints - 1);
        const uint32_t m_bits = (bits & 0x7fffffu) | 0x3f800000u;
        float m;
        std::memcpy(&m, &m_bits, sizeof m);
        const double d = static_cast<double>(m) * inv_[i] - 1.0;
        const double d2 = d * d;
        const double series = (1.0 + b1_ * d) + d2 * (b2_ + b3_ * d);
        return (base_[i] * scale_[e - MinExponent]) * series;
    }

private:
    static constexpr int kPoints = 128;
    static constexpr double kLow = times_power_of_two(1.0, MinExponent);
    static constexpr double kHigh = times_power_of_two(1.0, MaxExponent + 1);
    double inv_[kPoints];
    double base_[kPoints];
    double scale_[MaxExponent - MinExponent + 1];
    double b1_, b2_, b3_;
};

// The transfer curves' powers, for inputs of 2^-20 up to 2^20.
using TransferPower = PowerTable<-20, 19>;
constexpr TransferPower kDecodePower(2.4f);
constexpr TransferPower kEncodePower(1.0f / 2.4f);

[[gnu::always_inline]] inline float srgb_decode(float x) {
    if (x <= 0.04045f) return x * 0.07739938f;
    // The float product of two floats is exact in double and, for x below
    // 2^24, so is the sum: rounding it once to float is the fused
    // multiply-add, without the library call that a build for processors
    // lacking the instruction makes.
    const float t = static_cast<float>(static_cast<double>(x) * 0.9478673f + 0.0521327f);
    if (TransferPower::covers(t)) return static_cast<float>(kDecodePower(t));
    return std::pow(std::fma(x, 0.9478673f, 0.0521327f), 2.4f);
}

[[gnu::always_inline]] inline float srgb_encode(float x) {
    if (x <= 0.0031308f) return 12.92f * x;
    constexpr float p = 1.0f / 2.4f;
    const float power = TransferPower::covers(x) ? static_cast<float>(kEncodePower(x)) : std::pow(x, p);
    return 1.055f * power - 0.055f;
}

[[gnu::always_inline]] inline Lanes decoded(Lanes v) { return {srgb_decode(v[0]), srgb_decode(v[1]), srgb_decode(v[2]), v[3]}; }
[[gnu::always_inline]] inline Lanes encoded(Lanes v) { return {srgb_encode(v[0]), srgb_encode(v[1]), srgb_encode(v[2]), v[3]}; }

struct Lab {
    float l, a, b;
};

// The Oklab matrix from cube-rooted LMS to Lab.
[[gnu::always_inline]] inline Lab lms_cbrt_to_oklab(float l, float m, float s) {
    return {0.2104542553f * l + 0.7936177850f * m - 0.0040720468f * s,
            1.9779984951f * l - 2.4285922050f * m + 0.4505937099f * s,
            0.0259040371f * l + 0.7827717662f * m - 0.8086757660f * s};
}

// And back, before cubing.
[[gnu::always_inline]] inline std::array<float, 3> oklab_to_lms_cbrt(Lab c) {
    return {c.l + 0.3963377774f * c.a + 0.2158037573f * c.b, c.l - 0.1055613458f * c.a - 0.0638541728f * c.b,
            c.l - 0.0894841775f * c.a - 1.2914855480f * c.b};
}

// The cube root of every normal float through the table above; zero,
// subnormal, infinite and NaN inputs, rare here, from a bit-level estimate
// and two Halley steps in double.
using CubeRoot = PowerTable<-126, 127>;

constexpr CubeRoot kCubeRoot(1.0 / 3.0);

[[gnu::noinline]] float cube_root_rare(float x) {
    if (!std::isfinite(x) || x == 0.0f) return x;
    double a = std::fabs(static_cast<double>(x)) * 0x1p72; // subnormal: into the normal range
    const float af = static_cast<float>(a);
    uint32_t bits;
    std::memcpy(&bits, &af, sizeof bits);
    bits = bits / 3 + 709921077u;
    float estimate;
    std::memcpy(&estimate, &bits, sizeof bits);
    double y = estimate;
    for (int i = 0; i < 2; ++i) {
        const double y3 = y * y * y;
        y = y * (y3 + 2.0 * a) / (2.0 * y3 + a);
    }
    return static_cast<float>(std::copysign(y * 0x1p-24, static_cast<double>(x)));
}

[[gnu::always_inline]] inline float cube_root(float x) {
    const float magnitude = std::fabs(x);
    if (!CubeRoot::covers(magnitude)) return cube_root_rare(x);
    const double y = kCubeRoot(magnitude);
    return static_cast<float>(x < 0.0f ? -y : y);
}

[[gnu::always_inline]] inline Lab linear_srgb_to_oklab(float r, float g, float b) {
    const float l = 0.4122214708f * r + 0.5363325363f * g + 0.0514459929f * b;
    const float m = 0.2119034982f * r + 0.6806995451f * g + 0.1073969566f * b;
    const float s = 0.0883024619f * r + 0.2817188376f * g + 0.6299787005f * b;
    return lms_cbrt_to_oklab(cube_root(l), cube_root(m), cube_root(s));
}

[[gnu::always_inline]] inline Lanes oklab_to_linear_srgb(Lab c, float alpha) {
    const auto [l_, m_, s_] = oklab_to_lms_cbrt(c);
    const float l = l_ * l_ * l_;
    const float m = m_ * m_ * m_;
    const float s = s_ * s_ * s_;
    return {4.0767416621f * l - 3.3077115913f * m + 0.2309699292f * s,
            -1.2684380046f * l + 2.6097574011f * m - 0.3413193965f * s,
            -0.0041960863f * l - 0.7034186147f * m + 1.7076147010f * s, alpha};
}

// Chroma and hue of a and b; the hue lies in 0..360.
std::array<float, 2> oklab_to_chroma_hue(float a, float b) {
    const float chroma = non_negative(std::hypot(a, b));
    const float hue = (std::atan2(-b, -a) + 3.1415927f) * 57.29578f;
    return {chroma, hue};
}

Lab oklch_to_oklab(const Lanes& c) {
    const float chroma = non_negative(c[1]);
    const float hue = c[2] * 0.017453292f;
    return {c[0], chroma * std::cos(hue), chroma * std::sin(hue)};
}

// A gray level through the D65 white scaled by its luminance. These XYZ to
// LMS coefficients map that white to l = m = s = 1 (the published ones only
// nearly do), so a gray gets a and b of about 0.
Lab gray_to_oklab(float gray) {
    const float y = srgb_decode(gray);
    const float x = 0.95047f * y;
    const float z = 1.08883f * y;
    const float l = 0.8190224f * x + 0.36190626f * y - 0.12887378f * z;
    const float m = 0.03298367f * x + 0.92928684f * y + 0.036144666f * z;
    const float s = 0.0481772f * x + 0.26423952f * y + 0.63354784f * z;
    return lms_cbrt_to_oklab(cube_root(l), cube_root(m), cube_root(s));
}

// The luminance row of the inverse of the matrix above.
float oklab_to_gray(Lab c) {
    const auto [l, m, s] = oklab_to_lms_cbrt(c);
    const float y = -0.04057576f * (l * l * l) + 1.1122868f * (m * m * m) - 0.07171106f * (s * s * s);
    return srgb_encode(y);
}

float luminance(const Lanes& linear) { return 0.2126729f * linear[0] + 0.7151522f * linear[1] + 0.072175f * linear[2]; }

// The hue sectors shared by HSL and HSV; unclamped.
Lanes hue_to_srgb(float hue, float chroma, float m, float alpha) {
    float h = hue - 360.0f * std::floor(hue / 360.0f);
    if (h >= 360.0f || std::fpclassify(h) == FP_SUBNORMAL) h = 0.0f;
    const float t = h / 60.0f;
    const float x = chroma * (1.0f - std::fabs(t - 2.0f * std::floor(t / 2.0f) - 1.0f));
    float r, g, b;
    if (t >= 0 && t < 1) r = chroma, g = x, b = 0;
    else if (t >= 1 && t < 2) r = x, g = chroma, b = 0;
    else if (t >= 2 && t < 3) r = 0, g = chroma, b = x;
    else if (t >= 3 && t < 4) r = 0, g = x, b = chroma;
    else if (t >= 4 && t < 5) r = x, g = 0, b = chroma;
    else r = chroma, g = 0, b = x; // also a NaN sector
    return {r + m, g + m, b + m, alpha};
}

Lanes hsl_to_srgb(const Lanes& c) {
    const float chroma = (1.0f - std::fabs(2.0f * c[2] - 1.0f)) * c[1];
    return hue_to_srgb(c[0], chroma, c[2] - chroma / 2.0f, c[3]);
}

Lanes hsv_to_srgb(const Lanes& c) {
    const float chroma = c[2] * c[1];
    return hue_to_srgb(c[0], chroma, c[2] - chroma, c[3]);
}

// The hue of sRGB channels (raised to 0, no upper clamp) and their largest
// and smallest value. Equal red and green count as green; no wrap-around,
// so hues lie in -60..300.
struct HueRange {
    float hue, max, min;
};

HueRange srgb_hue_range(const Lanes& c) {
    const float r = non_negative(c[0]);
    const float g = non_negative(c[1]);
    const float b = non_negative(c[2]);
    float max = g, offset = 2.0f, numerator = b - r;
    if (g < r) max = r, offset = 0.0f, numerator = g - b;
    bool blue_is_max = false;
    if (b > max) max = b, offset = 4.0f, numerator = r - g, blue_is_max = true;
    float min = g < r ? g : r;
    if (b < min && !blue_is_max) min = b;
    const float hue = max == min ? 0.0f : (offset + numerator / (max - min)) * 60.0f;
    return {hue, max, min};
}

Lanes srgb_to_hsl(const Lanes& c) {
    const HueRange h = srgb_hue_range(c);
    const float sum = h.max + h.min;
    const float saturation = h.max == h.min ? 0.0f : (h.max - h.min) / (sum > 1.0f ? 2.0f - sum : sum);
    return {h.hue, saturation, sum / 2.0f, c[3]};
}

Lanes srgb_to_hsv(const Lanes& c) {
    const HueRange h = srgb_hue_range(c);
    const float saturation = h.max == h.min ? 0.0f : (h.max - h.min) / h.max;
    return {h.hue, saturation, h.max, c[3]};
}

Lanes hsv_to_hsl(const Lanes& c) {
    const float s = c[1];
    const float v = c[2];
    const float i = v * (2.0f - s);
    const float j = i < 1.0f ? i : 2.0f - i;
    const float saturation = std::isnormal(v) && std::isnormal(j) ? s * v / j : 0.0f;
    return {c[0], saturation, i / 2.0f, c[3]};
}

Lanes hsl_to_hsv(const Lanes& c) {
    const float s = c[1];
    const float l = c[2];
    const float k = s * (l < 0.5f ? l : 1.0f - l);
    const float value = l + k;
    const float saturation = std::isnormal(value) ? 2.0f * k / value : 0.0f;
    return {c[0], saturation, value, c[3]};
}

Lanes srgb_to_cmyk(const Lanes& c) {
    const float k = 1.0f - std::fmax(std::fmax(c[0], c[1]), c[2]);
    if (k == 1.0f) return {0.0f, 0.0f, 0.0f, 1.0f};
    return {(1.0f - c[0] - k) / (1.0f - k), (1.0f - c[1] - k) / (1.0f - k), (1.0f - c[2] - k) / (1.0f - k), k};
}

Lanes gray_to_cmyk(float gray) {
    const float f = 1.0f - gray;
    return {0.75f * f, 0.68f * f, 0.67f * f, 0.90f * f};
}

Lanes cmyk_srgb(const Lanes& c) { return cmyk_to_srgb(c[0], c[1], c[2], c[3]); }

// sRGB-encoded channels and alpha, before any clamp.
Lanes srgb_unclamped(const ProcessColor& p) {
    const Lanes& c = p.c;
    switch (p.space) {
    case ProcessSpace::Luma: return {c[0], c[0], c[0], c[1]};
    case ProcessSpace::Oklab: return encoded(oklab_to_linear_srgb({c[0], c[1], c[2]}, c[3]));
    case ProcessSpace::Oklch: return encoded(oklab_to_linear_srgb(oklch_to_oklab(c), c[3]));
    case ProcessSpace::Rgb: return c;
    case ProcessSpace::LinearRgb: return encoded(c);
    case ProcessSpace::Cmyk: return cmyk_srgb(c);
    case ProcessSpace::Hsl: return hsl_to_srgb(c);
    case ProcessSpace::Hsv: return hsv_to_srgb(c);
    }
    return c;
}

enum class HueSources : uint8_t { Unclamped, Clamped };

// Linear-light channels and alpha of every source but the Oklab ones (whose
// paths go to Lab directly); HSL and HSV channels and alpha optionally
// clamped before decoding.
Lanes linear_light(const ProcessColor& p, HueSources hue_sources) {
    const Lanes& c = p.c;
    switch (p.space) {
    case ProcessSpace::Luma: {
        const float y = srgb_decode(c[0]);
        return {y, y, y, c[1]};
    }
    case ProcessSpace::Oklab: return oklab_to_linear_srgb({c[0], c[1], c[2]}, c[3]);
    case ProcessSpace::Oklch: return oklab_to_linear_srgb(oklch_to_oklab(c), c[3]);
    case ProcessSpace::Rgb: return decoded(c);
    case ProcessSpace::LinearRgb: return c;
    case ProcessSpace::Cmyk: return decoded(cmyk_srgb(c));
    case ProcessSpace::Hsl:
    case ProcessSpace::Hsv: {
        const Lanes rgb = srgb_unclamped(p);
        return decoded(hue_sources == HueSources::Clamped ? clamped(rgb) : rgb);
    }
    }
    return c;
}

// Lab and alpha.
std::pair<Lab, float> oklab_of(const ProcessColor& p) {
    const Lanes& c = p.c;
    switch (p.space) {
    case ProcessSpace::Luma: return {gray_to_oklab(c[0]), c[1]};
    case ProcessSpace::Oklab: return {{c[0], c[1], c[2]}, c[3]};
    case ProcessSpace::Oklch: return {oklch_to_oklab(c), c[3]};
    default: break;
    }
    const Lanes lin = linear_light(p, HueSources::Unclamped);
    return {linear_srgb_to_oklab(lin[0], lin[1], lin[2]), lin[3]};
}

ProcessColor with_space(ProcessSpace space, const Lanes& c) { return ProcessColor{space, c}; }

std::string_view colorant_name(const SpotColorant& colorant) {
    switch (colorant.name_kind()) {
    case SpotNameKind::All: return "all";
    case SpotNameKind::Custom: return colorant.name().view();
    case SpotNameKind::None: break;
    }
    return "none";
}

Str hint(std::string_view before, std::string_view name, std::string_view after) {
    Str out(before);
    out.append(name);
    out.append(after);
    return out;
}

} // namespace

const ColorSpaceInfo& color_space_info(ColorSpace space) noexcept { return kColorSpaces[static_cast<int>(space)]; }

std::array<float, 4> color_to_rgba(const ProcessColor& p) {
    const Lanes rgb = srgb_unclamped(p);
    if (p.space == ProcessSpace::Rgb || p.space == ProcessSpace::LinearRgb) return rgb;
    return clamped(rgb);
}

ProcessColor color_to_oklab(const ProcessColor& p) {
    if (p.space == ProcessSpace::Oklab) return p;
    const auto [lab, alpha] = oklab_of(p);
    return with_space(ProcessSpace::Oklab, {clamp01(lab.l), lab.a, lab.b, clamp01(alpha)});
}

ProcessColor color_to_oklch(const ProcessColor& p) {
    if (p.space == ProcessSpace::Oklch) return p;
    const auto [lab, alpha] = oklab_of(p);
    const auto [chroma, hue] = oklab_to_chroma_hue(lab.a, lab.b);
    return with_space(ProcessSpace::Oklch, {clamp01(lab.l), chroma, hue, clamp01(alpha)});
}

ProcessColor color_to_luma(const ProcessColor& p) {
    const Lanes& c = p.c;
    float gray;
    switch (p.space) {
    case ProcessSpace::Luma: return p;
    case ProcessSpace::Oklab: gray = oklab_to_gray({c[0], c[1], c[2]}); break;
    case ProcessSpace::Oklch: gray = oklab_to_gray(oklch_to_oklab(c)); break;
    default: gray = srgb_encode(luminance(linear_light(p, HueSources::Unclamped))); break;
    }
    // Alpha does not survive: a translucent colour becomes an opaque gray.
    return ProcessColor::luma(clamp01(gray), 1.0f);
}

ProcessColor color_to_linear_rgb(const ProcessColor& p) {
    if (p.space == ProcessSpace::LinearRgb) return p;
    return with_space(ProcessSpace::LinearRgb, clamped(linear_light(p, HueSources::Clamped)));
}

ProcessColor color_to_hsl(const ProcessColor& p) {
    const Lanes& c = p.c;
    Lanes hsl;
    switch (p.space) {
    case ProcessSpace::Hsl: return p;
    case ProcessSpace::Luma: hsl = {0.0f, 0.0f, c[0], c[1]}; break;
    case ProcessSpace::Hsv: hsl = hsv_to_hsl(c); break;
    default: hsl = srgb_to_hsl(srgb_unclamped(p)); break;
    }
    return with_space(ProcessSpace::Hsl, {hsl[0], clamp01(hsl[1]), clamp01(hsl[2]), clamp01(hsl[3])});
}

ProcessColor color_to_hsv(const ProcessColor& p) {
    const Lanes& c = p.c;
    Lanes hsv;
    switch (p.space) {
    case ProcessSpace::Hsv: return p;
    case ProcessSpace::Luma: hsv = {0.0f, 0.0f, c[0], c[1]}; break;
    case ProcessSpace::Hsl: hsv = hsl_to_hsv(c); break;
    default: hsv = srgb_to_hsv(srgb_unclamped(p)); break;
    }
    return with_space(ProcessSpace::Hsv, {hsv[0], clamp01(hsv[1]), clamp01(hsv[2]), clamp01(hsv[3])});
}

ProcessColor color_to_cmyk(const ProcessColor& p) {
    switch (p.space) {
    case ProcessSpace::Cmyk: return p;
    case ProcessSpace::Luma: return with_space(ProcessSpace::Cmyk, gray_to_cmyk(p.c[0]));
    case ProcessSpace::Rgb:
    case ProcessSpace::LinearRgb: return with_space(ProcessSpace::Cmyk, srgb_to_cmyk(srgb_unclamped(p)));
    default: return with_space(ProcessSpace::Cmyk, srgb_to_cmyk(clamped_channels(srgb_unclamped(p))));
    }
}

ProcessColor color_to_process_space(const ProcessColor& c, ColorSpace space) {
    switch (space) {
    case ColorSpace::Oklab: return color_to_oklab(c);
    case ColorSpace::Oklch: return color_to_oklch(c);
    case ColorSpace::Srgb: return with_space(ProcessSpace::Rgb, color_to_rgba(c));
    case ColorSpace::D65Gray: return color_to_luma(c);
    case ColorSpace::LinearRgb: return color_to_linear_rgb(c);
    case ColorSpace::Hsl: return color_to_hsl(c);
    case ColorSpace::Hsv: return color_to_hsv(c);
    case ColorSpace::Cmyk: return color_to_cmyk(c);
    }
    return c;
}

ProcessColor color_lighten_or_darken(const ProcessColor& color, double factor) {
    const float f = static_cast<float>(factor);
    // Every factor that narrows to zero, -0 included, lightens by nothing.
    const bool lighten = static_cast<double>(f) >= -0x1p-150;
    ProcessColor p = color;
    auto move = [&](float& x) {
        x = clamp01(lighten ? x + f * non_negative(1.0f - x) : x + f * non_negative(x));
    };
    switch (p.space) {
    case ProcessSpace::Luma:
    case ProcessSpace::Oklab:
    case ProcessSpace::Oklch: move(p.c[0]); break;
    case ProcessSpace::Rgb:
    case ProcessSpace::LinearRgb:
        for (int i = 0; i < 3; ++i) move(p.c[i]);
        break;
    case ProcessSpace::Hsl:
    case ProcessSpace::Hsv: move(p.c[2]); break;
    case ProcessSpace::Cmyk:
        for (float& x : p.c) x = clamp01(x - x * f);
        break;
    }
    return p;
}

ProcessColor spot_color_process(const SpotColorant& colorant, Scalar tint) {
    const double t = tint.get();
    double factor = std::isnan(t) ? 1.0 : 1.0 - t;
    if (std::isnan(factor)) factor = 0.0;
    return color_lighten_or_darken(colorant.fallback(), factor);
}

std::array<float, 4> color_to_rgba_tinted(const Color& color) {
    return color_to_rgba(color.is_spot() ? spot_color_process(color.colorant(), color.tint()) : color.process());
}

Gradient gradient_relative_to_parent(Gradient gradient) {
    gradient.body_mut().relative = RelativeTo::Parent;
    return gradient;
}

Tiling tiling_relative_to_parent(Tiling tiling) {
    tiling.body_mut().relative = RelativeTo::Parent;
    return tiling;
}

HintedResult<Color> color_to_space(const Color& color, const MixingSpace& target) {
    if (!target.is_spot()) {
        const ProcessColor p = color.is_spot() ? spot_color_process(color.colorant(), color.tint()) : color.process();
        return Color(color_to_process_space(p, target.space));
    }
    const SpotColorant& space = *target.colorant;
    HintedString error;
    if (color.is_spot()) {
        if (spot_colorant_eq(color.colorant(), space)) return color;
        error.push_back(Str("cannot convert spot color to different spot colorant"));
        error.push_back(hint("colorant of the color is `", colorant_name(color.colorant()), "`"));
        error.push_back(hint("colorant of the color space is `", colorant_name(space), "`"));
    } else {
        error.push_back(Str("cannot convert process color to spot colorant space"));
        error.push_back(hint("process color cannot be expressed in spot colorant `", colorant_name(space), "`"));
        error.push_back(Str("try converting the spot color to the process space instead"));
    }
    return err(std::move(error));
}

} // namespace glyve
