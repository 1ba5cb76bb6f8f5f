/*
 * Converts the weight, stretch and style of a font between markup values and the header's types,
 * and feeds them to debug output and hashes. Tables of names drive the conversions of weight and
 * style both ways: `castable` and `from_value` search them, `info` lists them for error messages,
 * and the `into_value` functions turn a number or enumerator back into its name. For each type,
 * `castable` accepts exactly the values for which `from_value` succeeds, so a change to one needs
 * the same change in the other.
 */
#include "glyve-library/src/text/font/variant.hpp"

#include <algorithm>
#include <array>
#include <string_view>

namespace glyve {

namespace {

struct NamedWeight {
    std::string_view name;
    uint16_t weight;
    std::string_view docs;
};

constexpr std::array<NamedWeight, 9> kWeights = {{
    {"thin", 100, "Thin weight (100)."},
    {"extralight", 200, "Extra light weight (200)."},
    {"light", 300, "Light weight (300)."},
    {"regular", 400, "Regular weight (400)."},
    {"medium", 500, "Medium weight (500)."},
    {"semibold", 600, "Semibold weight (600)."},
    {"bold", 700, "Bold weight (700)."},
    {"extrabold", 800, "Extrabold weight (800)."},
    {"black", 900, "Black weight (900)."},
}};

struct NamedStyle {
    std::string_view name;
    FontStyle style;
    std::string_view docs;
};

// The order must follow the enumerator values, since `font_style_into_value` uses the style as an
// index into this table.
constexpr std::array<NamedStyle, 3> kStyles = {{
    {"normal", FontStyle::Normal, "The default, typically upright style."},
    {"italic", FontStyle::Italic, "A cursive style with custom letterform."},
    {"oblique", FontStyle::Oblique, "Just a slanted version of the normal style."},
}};

} // namespace

bool Cast<FontWeight>::castable(const Value& v) {
    if (v.is(ValueKind::Int)) return true;
    if (!v.is(ValueKind::Str)) return false;
    return std::any_of(kWeights.begin(), kWeights.end(), [&](const NamedWeight& w) { return w.name == v.str().view(); });
}
HintedResult<FontWeight> Cast<FontWeight>::from_value(Value v) {
    if (v.is(ValueKind::Int)) {
        // Into the 16-bit range first, so that huge numbers clamp rather than
        // wrap.
        const int64_t n = std::clamp<int64_t>(v.as_int(), 0, 65535);
        // 1000 becomes 900, 50 and -5 become 100, and 650 stays, as weights between the hundreds
        // are allowed.
        return FontWeight{static_cast<uint16_t>(std::clamp<int64_t>(n, 100, 900))};
    }
    if (v.is(ValueKind::Str)) {
        for (const NamedWeight& w : kWeights) {
            if (w.name == v.str().view()) return FontWeight{w.weight};
        }
    }
    return err(cast_info_error(info(), v));
}
CastInfo Cast<FontWeight>::info() {
    // Built on the first call and kept; each caller gets a copy.
    static const CastInfo kInfo = [] {
        CastInfo out = CastInfo::of_kind(ValueKind::Int);
        for (const NamedWeight& w : kWeights) out = cast_info_add(std::move(out), CastInfo::of_value(Value(w.name), w.docs));
        return out;
    }();
    return kInfo;
}

bool Cast<FontStretch>::castable(const Value& v) { return v.is(ValueKind::Ratio); }
HintedResult<FontStretch> Cast<FontStretch>::from_value(Value v) {
    if (!v.is(ValueKind::Ratio)) return err(cast_info_error(info(), v));
    // A ratio of 0.75 ends up as 750, two thirds as 666, and 3.0 is cut to 2.0 here and ends up as
    // 2000.
    const double r = std::clamp(v.ratio().get(), 0.5, 2.0);
    // r lies in 0.5 to 2.0, so the product fits; truncation toward zero.
    const auto thousandths = static_cast<uint32_t>(r * 1000.0);
    return FontStretch{static_cast<uint16_t>(std::min<uint32_t>(thousandths, 65535))};
}
CastInfo Cast<FontStretch>::info() { return CastInfo::of_kind(ValueKind::Ratio); }

bool Cast<FontStyle>::castable(const Value& v) {
    if (!v.is(ValueKind::Str)) return false;
    return std::any_of(kStyles.begin(), kStyles.end(), [&](const NamedStyle& s) { return s.name == v.str().view(); });
}
HintedResult<FontStyle> Cast<FontStyle>::from_value(Value v) {
    if (v.is(ValueKind::Str)) {
        for (const NamedStyle& s : kStyles) {
            if (s.name == v.str().view()) return s.style;
        }
    }
    return err(cast_info_error(info(), v));
}
CastInfo Cast<FontStyle>::info() {
    static const CastInfo kInfo = [] {
        // No general kind leads the list, unlike for weights, so the first name seeds it and the
        // loop starts at 1.
        CastInfo out = CastInfo::of_value(Value(kStyles[0].name), kStyles[0].docs);
        for (std::size_t i = 1; i < kStyles.size(); ++i) {
            out = cast_info_add(std::move(out), CastInfo::of_value(Value(kStyles[i].name), kStyles[i].docs));
        }
        return out;
    }();
    return kInfo;
}

Value font_weight_into_value(FontWeight weight) {
    // A weight of 700 comes back as "bold" and 650 as the integer 650. Both forms cast back to the
    // same weight, as long as it lies in 100 to 900.
    for (const NamedWeight& w : kWeights) {
        if (w.weight == weight.value) return Value(w.name);
    }
    return Value::integer(weight.value);
}
Value font_stretch_into_value(FontStretch stretch) { return Value(Ratio::of(stretch.value / 1000.0)); }
Value font_style_into_value(FontStyle style) { return Value(kStyles[static_cast<uint8_t>(style)].name); }

namespace {
void variant_debug_number(DebugFormatter& f, std::string_view name, uint16_t n) {
    f.tuple(name).entry([&] { f.write(std::to_string(n)); }).finish();
}
constexpr std::string_view style_debug_name(FontStyle s) {
    switch (s) {
    case FontStyle::Normal: return "Normal";
    case FontStyle::Italic: return "Italic";
    case FontStyle::Oblique: return "Oblique";
    }
    // Reached just for a value outside the three enumerators. As the switch has no default,
    // compilers can warn about an enumerator it misses.
    return "Normal";
}
} // namespace

void property_debug(DebugFormatter& f, FontWeight v) { variant_debug_number(f, "FontWeight", v.value); }
// Just the number is hashed, without a property name, so weight 700 and stretch 700 feed the same
// bytes.
void property_hash(Sip13Hasher128& h, FontWeight v) { h.write_u16(v.value); }
void property_debug(DebugFormatter& f, FontStretch v) { variant_debug_number(f, "FontStretch", v.value); }
void property_hash(Sip13Hasher128& h, FontStretch v) { h.write_u16(v.value); }
void property_debug(DebugFormatter& f, FontStyle v) { f.write(style_debug_name(v)); }
void property_hash(Sip13Hasher128& h, FontStyle v) { h.write_u8(static_cast<uint8_t>(v)); }

} // namespace glyve
