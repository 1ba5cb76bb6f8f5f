// `value_eq` and the equalities it is built from.

#include <cmath>
#include <vector>

#include "glyve-library/src/foundations/args.hpp"
#include "glyve-library/src/foundations/array.hpp"
#include "glyve-library/src/foundations/cast.hpp"
#include "glyve-library/src/foundations/closure.hpp"
#include "glyve-library/src/foundations/content.hpp"
#include "glyve-library/src/foundations/dict.hpp"
#include "glyve-library/src/foundations/equality.hpp"
#include "glyve-library/src/foundations/func.hpp"
#include "glyve-library/src/foundations/gradient.hpp"
#include "glyve-library/src/foundations/module.hpp"
#include "glyve-library/src/foundations/plugin.hpp"
#include "glyve-library/src/foundations/styles.hpp"
#include "glyve-library/src/foundations/symbol.hpp"
#include "glyve-library/src/foundations/value.hpp"
#include "glyve-utils/src/ordered_map.hpp"
#include "glyve-utils/src/stack.hpp"

namespace glyve {

namespace {

// ---------------------------------------------------------------------------
// Colours

// A component scaled to 0..255 and rounded, halves away from zero. Kept as a
// float so that a NaN component stays NaN and compares unequal.
float channel_step(float x) {
    // An input of 0.5 gives 127.5 and rounds to 128, the same step as 0.5015 (about 127.9), while
    // 0.51 lands on 130. Values outside 0..1 collapse onto the end steps, so 1.2 and 1.7 compare
    // equal.
    const float v = std::round(x * 255.0f);
    if (v < 0.0f) return 0.0f;
    if (v > 255.0f) return 255.0f;
    return v;
}

// The hue as colour comparison reduces it; 360 or more, and subnormal
// results, count as 0.
float hue_for_eq(float h) {
    // Floor division wraps negative hues too: -90 becomes -90 + 360 = 270, and 370 becomes 10.
    float r = h - 360.0f * std::floor(h / 360.0f);
    // A tiny negative hue such as -1e-9 has floor -1, and adding 360 rounds to exactly 360 in
    // float; without this reset it would differ from hue 0, its neighbour on the circle.
    if (r >= 360.0f || std::fpclassify(r) == FP_SUBNORMAL) r = 0.0f;
    return r;
}

} // namespace

// Colours in different spaces are never converted, so a luma grey and the same grey in RGB are
// unequal. There is no shortcut for identical objects, which lets a NaN component make a colour
// unequal to itself.
bool color_eq(const ProcessColor& a, const ProcessColor& b) {
    if (a.space != b.space) return false;
    const auto& x = a.c;
    const auto& y = b.c;
    switch (a.space) {
    // Only the lightness step counts here. The alpha, kept in the second component, takes no part,
    // although hashing does tell two such colours apart.
    case ProcessSpace::Luma: return channel_step(x[0]) == channel_step(y[0]);
    case ProcessSpace::Oklab:
    case ProcessSpace::LinearRgb:
    case ProcessSpace::Cmyk: return x[0] == y[0] && x[1] == y[1] && x[2] == y[2] && x[3] == y[3];
    // Only the hue is reduced before comparing; the other components must match exactly, with no
    // 8-bit rounding as RGB has. The hue is the third component here and the first in HSL and HSV.
    case ProcessSpace::Oklch: return x[0] == y[0] && x[1] == y[1] && hue_for_eq(x[2]) == hue_for_eq(y[2]) && x[3] == y[3];
    case ProcessSpace::Rgb:
        for (int i = 0; i < 4; ++i) {
            if (channel_step(x[i]) != channel_step(y[i])) return false;
        }
        return true;
    case ProcessSpace::Hsl:
    case ProcessSpace::Hsv: return hue_for_eq(x[0]) == hue_for_eq(y[0]) && x[1] == y[1] && x[2] == y[2] && x[3] == y[3];
    }
    return false;
}

bool spot_colorant_eq(const SpotColorant& a, const SpotColorant& b) {
    // Besides saving work, this makes a colorant equal to itself even when its fallback holds a
    // NaN.
    if (&a == &b) return true;
    if (a.name_kind() != b.name_kind()) return false;
    // Names are compared for the custom kind alone; for other kinds an equal kind already settles
    // the name.
    if (a.name_kind() == SpotNameKind::Custom && a.name() != b.name()) return false;
    return color_eq(a.fallback(), b.fallback());
}

bool color_value_eq(const Color& a, const Color& b) {
    if (a.kind() != b.kind()) return false;
    if (!a.is_spot()) return color_eq(a.process(), b.process());
    // The tint lies outside the colorant: one ink at 0.4 and at 0.5 gives two different colours.
    return spot_colorant_eq(a.colorant(), b.colorant()) && a.tint() == b.tint();
}

// Always yields four floats in the colour's own space, with hues normalised. Luma repeats its
// lightness three times and moves its alpha to the end, so luma 0.25 with alpha 0.5 gives 0.25,
// 0.25, 0.25, 0.5.
std::array<float, 4> color_to_components(const ProcessColor& color) {
    const auto& c = color.c;
    switch (color.space) {
    case ProcessSpace::Luma: return {c[0], c[0], c[0], c[1]};
    case ProcessSpace::Oklch: return {c[0], c[1], color_hue_normalized(c[2]), c[3]};
    case ProcessSpace::Hsl:
    case ProcessSpace::Hsv: return {color_hue_normalized(c[0]), c[1], c[2], c[3]};
    case ProcessSpace::Oklab:
    case ProcessSpace::Rgb:
    case ProcessSpace::LinearRgb:
    case ProcessSpace::Cmyk: break;
    }
    return c;
}

uint8_t color_channel_byte(float x) noexcept {
    // NaN fails the first test: converting it to an integer is undefined.
    const float v = std::round(x * 255.0f);
    // Zero, negatives and NaN all leave here, and the next test catches positive infinity, so the
    // cast below sees nothing but 1 to 255. Unlike channel_step, NaN is turned into a number
    // instead of being kept.
    if (!(v > 0.0f)) return 0;
    if (v > 255.0f) return 255;
    return static_cast<uint8_t>(v);
}

std::array<uint8_t, 4> color_to_rgba8(const Color& color) noexcept {
    // A spot colour is represented by its fallback, and its tint does not enter the result. The
    // components are scaled as they stand, with no conversion to RGB: CMYK 0.1, 0.2, 0.3, 0.4
    // becomes 26, 51, 77, 102.
    const std::array<float, 4> c = color_to_components(color.is_spot() ? color.colorant().fallback() : color.process());
    return {color_channel_byte(c[0]), color_channel_byte(c[1]), color_channel_byte(c[2]), color_channel_byte(c[3])};
}

// ---------------------------------------------------------------------------
// Gradients, tilings, styles

namespace {

bool mixing_spaces_eq(const MixingSpace& a, const MixingSpace& b) {
    // Both sides must agree on being spot before the colorant pointers are dereferenced below.
    if (a.is_spot() != b.is_spot()) return false;
    if (!a.is_spot()) return a.space == b.space;
    return spot_colorant_eq(*a.colorant, *b.colorant);
}

} // namespace

// Pairs are compared up to the shorter span, so a list equals its own prefix here. Callers have to
// compare the lengths first, as gradient_eq_with does.
bool color_stops_eq(std::span<const GradientStop> a, std::span<const GradientStop> b) {
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
        if (!color_value_eq(a[i].color, b[i].color)) return false;
        if (!(a[i].offset == b[i].offset)) return false;
    }
    return true;
}

// The comparison of stops is passed in, so the remaining rules can be reused with another notion
// of equal stops. The callback receives spans of equal length.
bool gradient_eq_with(const Gradient& a, const Gradient& b, StopsEq stops_eq) {
    // The kind is held by the gradient and not by its body, so it has to be tested before the
    // shared-body shortcut: one body under two kinds makes two different gradients.
    if (a.kind() != b.kind()) return false;
    if (a.shares_body_with(b)) return true;
    const GradientBody& x = a.body();
    const GradientBody& y = b.body();
    if (x.stops.size() != y.stops.size()) return false;
    if (!stops_eq(x.stops.as_span(), y.stops.as_span())) return false;
    // Only the geometry that belongs to the kind is compared. Two radial gradients whose bodies
    // differ in angle are still equal.
    switch (a.kind()) {
    case GradientKind::Linear:
        if (!(x.angle == y.angle)) return false;
        break;
    case GradientKind::Radial:
        if (!(x.center == y.center && x.radius == y.radius && x.focal_center == y.focal_center &&
              x.focal_radius == y.focal_radius))
            return false;
        break;
    case GradientKind::Conic:
        if (!(x.angle == y.angle && x.center == y.center)) return false;
        break;
    }
    return mixing_spaces_eq(x.space, y.space) && x.relative == y.relative && x.anti_alias == y.anti_alias;
}

bool gradient_eq(const Gradient& a, const Gradient& b) { return gradient_eq_with(a, b, &color_stops_eq); }

// Each frame gets a fresh hasher, so the digest depends on nothing but what frame_hash writes and
// can be compared between frames.
Hash128 frame_hash128(const Frame& frame) {
    Sip13Hasher128 h;
    frame_hash(frame, h);
    return h.finish128();
}

bool tiling_eq(const Tiling& a, const Tiling& b) {
    if (a.shares_body_with(b)) return true;
    const TilingBody& x = a.body();
    const TilingBody& y = b.body();
    // Frames are compared by digest and not item by item, so whatever frame_hash writes, such as
    // the frame's kind, separates two tilings. A new frame field affects equality once it is
    // hashed.
    return frame_hash128(x.frame) == frame_hash128(y.frame) && x.size == y.size && x.spacing == y.spacing &&
           x.offset == y.offset && x.relative == y.relative;
}

bool styles_eq(const Styles& a, const Styles& b) {
    if (a.shares_storage_with(b)) return true;
    if (a.size() != b.size()) return false;
    // Entries are matched by position through their hashes, so the same entries in another order
    // make a different list.
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (style_entry_hash(a[i]) != style_entry_hash(b[i])) return false;
    }
    return true;
}

// ---------------------------------------------------------------------------
// Functions and arguments

bool func_eq(const Func& a, const Func& b) {
    if (a.kind() != b.kind()) return false;
    // Testing identity before the switch lets a closure equal its copy without computing a digest.
    // Spans are not looked at in this function, so the same native function with two spans is
    // equal.
    if (a.identity() == b.identity()) return true;
    switch (a.kind()) {
    case FuncKind::Native:
    // For these two kinds identity is the whole of equality, and it has just been found to differ.
    case FuncKind::Element: return false;
    // Separately built closures are equal when their digests match. The digest is cached in the
    // closure, so later comparisons reuse it.
    case FuncKind::Closure: return closure_hash128(func_as_closure(a)) == closure_hash128(func_as_closure(b));
    case FuncKind::Plugin: {
        const PluginFuncBody& x = func_as_plugin(a);
        const PluginFuncBody& y = func_as_plugin(b);
        // The module bytes are the plugin's identity (compared through
        // their cached hashes); plugins have no other identity fields yet.
        const bool same_plugin = x.plugin == y.plugin || x.plugin->module.hash128() == y.plugin->module.hash128();
        return same_plugin && x.name == y.name;
    }
    case FuncKind::With: {
        const WithBody& x = func_as_with(a);
        const WithBody& y = func_as_with(b);
        // A partial application may wrap another one, and that recursion goes through func_eq
        // without passing value_eq. The stack is therefore checked here at each level.
        return grow_stack([&] { return func_eq(x.inner, y.inner) && args_eq(x.args, y.args); });
    }
    }
    return false;
}

namespace {

using NamedArgs = OrderedMap<const Value*>;

// The positional values in order and the named ones as a dictionary.
void split_args(const Args& args, std::vector<const Value*>& positional, NamedArgs& named) {
    // The collected pointers refer into args, which must outlive both containers. A repeated name
    // replaces the earlier value, so a: 1, a: 2 counts as a: 2.
    for (const Arg& arg : args.items) {
        if (arg.name) (void)named.insert(*arg.name, &arg.value);
        else positional.push_back(&arg.value);
    }
}

} // namespace

bool args_eq(const Args& a, const Args& b) {
    // Shared storage settles the answer without visiting items, even if one of them is a NaN,
    // which does not equal itself. The same holds for arrays and dictionaries.
    if (a.items.shares_storage_with(b.items)) return true;
    std::vector<const Value*> pos_a, pos_b;
    NamedArgs named_a, named_b;
    split_args(a, pos_a, named_a);
    split_args(b, pos_b, named_b);
    // Named arguments are counted after repeated names have merged, so a: 1, a: 2 and a: 2 both
    // count one.
    if (pos_a.size() != pos_b.size() || named_a.size() != named_b.size()) return false;
    for (std::size_t i = 0; i < pos_a.size(); ++i) {
        if (!value_eq(*pos_a[i], *pos_b[i])) return false;
    }
    // With equal sizes and unique keys, finding each key of one side in the other proves that the
    // key sets match; no reverse pass is needed.
    for (const auto& entry : named_a) {
        const Value* const* other = named_b.get(entry.key.view());
        if (!other || !value_eq(*entry.value, **other)) return false;
    }
    return true;
}

bool cast_info_eq(const CastInfo& a, const CastInfo& b) {
    if (a.kind() != b.kind()) return false;
    switch (a.kind()) {
    case CastInfoKind::Any: return true;
    // The documentation text is part of the identity, while the values follow value_eq: integer 1
    // and float 1.0 with the same docs are equal.
    case CastInfoKind::Value: return a.docs() == b.docs() && value_eq(a.value(), b.value());
    // Types are compared by the address of their descriptor, so this relies on one descriptor
    // object per type.
    case CastInfoKind::Type: return &a.type() == &b.type();
    case CastInfoKind::Union: {
        const auto& x = a.members();
        const auto& y = b.members();
        if (x.shares_storage_with(y)) return true;
        if (x.size() != y.size()) return false;
        // Members are matched by position: the union of a length and a value differs from the
        // union of that value and a length.
        for (std::size_t i = 0; i < x.size(); ++i) {
            if (!cast_info_eq(x[i], y[i])) return false;
        }
        return true;
    }
    }
    return false;
}

// ---------------------------------------------------------------------------
// Values

namespace {

bool symbol_eq(const Symbol& a, const Symbol& b) {
    // A single symbol never equals one with a variant list, even if that list starts with the same
    // text.
    if (a.form() != b.form()) return false;
    if (a.form() == SymbolForm::Single) return a.single_text() == b.single_text();
    if (a.form() == SymbolForm::Modified) {
        if (&a.record() == &b.record()) return true;
        // The modifiers chosen so far are compared apart from the variants, since two symbols can
        // hold the same list and have different modifiers applied.
        if (a.record().modifiers != b.record().modifiers) return false;
    }
    const SymbolVariants x(a);
    const SymbolVariants y(b);
    if (x.same_list(y)) return true;
    if (x.size() != y.size()) return false;
    for (std::size_t i = 0; i < x.size(); ++i) {
        const SymbolVariantView v = x[i];
        const SymbolVariantView w = y[i];
        if (v.modifiers != w.modifiers || v.value != w.value || v.deprecation != w.deprecation) return false;
    }
    return true;
}

bool decimal_eq(const Decimal& a, const Decimal& b) {
    // An identical stored form skips the numeric comparison. Otherwise the scale does not matter,
    // so 1.0 and 1.00 are equal.
    return a.same_stored_form(b) || decimal_compare(a, b) == 0;
}

bool arrays_eq(const Array& a, const Array& b) {
    if (a.shares_storage_with(b)) return true;
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (!value_eq(a[i], b[i])) return false;
    }
    return true;
}

bool dicts_eq(const Dict& a, const Dict& b) {
    if (a.shares_body_with(b)) return true;
    if (a.size() != b.size()) return false;
    // Looking keys up, not walking both maps side by side, makes insertion order irrelevant.
    for (const auto& entry : a.map()) {
        const Value* other = b.get(entry.key.view());
        if (!other || !value_eq(entry.value, *other)) return false;
    }
    return true;
}

bool modules_eq(const Module& a, const Module& b) {
    // Unlike arrays, a separately built body with equal contents does not count: modules must
    // share one body and also agree on the name.
    if (!a.shares_body_with(b)) return false;
    const Str* x = a.name();
    const Str* y = b.name();
    // A null name means the module is unnamed; two unnamed modules match, a named and an unnamed
    // one do not.
    if (!x || !y) return !x && !y;
    return *x == *y;
}

// A length equals a relative value whose ratio part is zero, so 10pt equals 0% + 10pt but not 1% +
// 10pt.
bool length_rel_eq(Length l, Rel r) { return r.rel == Ratio::zero() && r.abs == l; }
// Both the absolute and the em part must vanish, otherwise 50% would equal 50% + 1em.
bool ratio_rel_eq(Ratio q, Rel r) { return r.rel == q && r.abs.abs == Abs::zero() && r.abs.em == Em::zero(); }
bool int_decimal_eq(int64_t i, const Decimal& d) { return decimal_eq(Decimal::from_i64(i), d); }

// The four pairs of different variants that can be equal.
bool mixed_eq(const Value& a, const Value& b) {
    using K = ValueKind;
    // Each pair is handled from both sides to keep equality symmetric. It is not transitive:
    // integer 1 equals float 1.0 and decimal 1, yet that float and that decimal are unequal. Code
    // that groups values by equality must not assume otherwise.
    switch (a.kind()) {
    case K::Int:
        if (b.is(K::Float)) return static_cast<double>(a.as_int()) == b.as_float();
        if (b.is(K::Decimal)) return int_decimal_eq(a.as_int(), b.decimal());
        return false;
    case K::Float: return b.is(K::Int) && static_cast<double>(b.as_int()) == a.as_float();
    case K::Decimal: return b.is(K::Int) && int_decimal_eq(b.as_int(), a.decimal());
    case K::Length: return b.is(K::Relative) && length_rel_eq(a.length(), b.relative());
    case K::Ratio: return b.is(K::Relative) && ratio_rel_eq(a.ratio(), b.relative());
    case K::Relative:
        if (b.is(K::Length)) return length_rel_eq(b.length(), a.relative());
        if (b.is(K::Ratio)) return ratio_rel_eq(b.ratio(), a.relative());
        return false;
    default: return false;
    }
}

// Requires both values to be of the same kind, because b is read with the accessor picked from the
// kind of a.
bool same_kind_eq(const Value& a, const Value& b) {
    using K = ValueKind;
    switch (a.kind()) {
    case K::None:
    case K::Auto: return true;
    case K::Bool: return a.as_bool() == b.as_bool();
    case K::Int: return a.as_int() == b.as_int();
    case K::Float: return a.as_float() == b.as_float();
    case K::Length: return a.length() == b.length();
    case K::Angle: return a.angle() == b.angle();
    case K::Ratio: return a.ratio() == b.ratio();
    case K::Relative: return a.relative() == b.relative();
    case K::Fraction: return a.fraction() == b.fraction();
    case K::Color: return color_value_eq(a.color(), b.color());
    case K::Gradient: return gradient_eq(a.gradient(), b.gradient());
    case K::Tiling: return tiling_eq(a.tiling(), b.tiling());
    case K::Symbol: return symbol_eq(a.symbol(), b.symbol());
    case K::Version: return a.version() == b.version();
    case K::Str: return a.str() == b.str();
    case K::Bytes: return a.bytes() == b.bytes();
    case K::Label: return a.label() == b.label();
    case K::Datetime: return a.datetime() == b.datetime();
    case K::Decimal: return decimal_eq(a.decimal(), b.decimal());
    case K::Duration: return a.duration() == b.duration();
    case K::Content: return content_eq(a.content(), b.content());
    case K::Styles: return styles_eq(a.styles(), b.styles());
    case K::Array: return arrays_eq(a.array(), b.array());
    case K::Dict: return dicts_eq(a.dict(), b.dict());
    case K::Func: return func_eq(a.func(), b.func());
    case K::Args: return args_eq(a.args(), b.args());
    case K::Type: return &a.type() == &b.type();
    case K::Module: return modules_eq(a.module(), b.module());
    // The same object is equal at once; otherwise the object in a decides, and it is given the
    // whole value b.
    case K::Dynamic: return a.dynamic_ptr() == b.dynamic_ptr() || a.dynamic().eq(b);
    }
    return false;
}

} // namespace

bool value_eq(const Value& a, const Value& b) {
    // Pairs of different kinds are settled by mixed_eq, which compares plain numbers and lengths
    // and does not recurse, so no stack check is needed.
    if (a.kind() != b.kind()) return mixed_eq(a, b);
    switch (a.kind()) {
    case ValueKind::Content:
    case ValueKind::Styles:
    case ValueKind::Array:
    case ValueKind::Dict:
    case ValueKind::Func:
    case ValueKind::Args:
    case ValueKind::Dynamic:
        // These nest further values: each level checks the stack first.
        return grow_stack([&] { return same_kind_eq(a, b); });
    default: return same_kind_eq(a, b);
    }
}

} // namespace glyve
