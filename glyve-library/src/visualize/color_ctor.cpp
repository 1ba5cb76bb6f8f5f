/*
 * Turns the arguments of a colour call into a `Value` holding a colour, takes colours apart into
 * arrays, and builds spot colorants. The eight space constructors share one routine, `construct`,
 * driven by a constant `CtorSpec` table; a template wrapper binds each table to a plain function
 * pointer inside a static `NativeFunc` record. Parameter lists beside those tables describe the
 * same arguments for reflection, so the two must be changed together. Callers reach the records
 * through the lookup functions at the end. Errors travel as results, through `TRY` or an early
 * return, and carry the span of the offending argument where there is one.
 */
#include "glyve-library/src/visualize/color_ctor.hpp"

#include <cmath>
#include <vector>

#include "glyve-library/src/foundations/args.hpp"
#include "glyve-library/src/foundations/array.hpp"
#include "glyve-library/src/foundations/func.hpp"
#include "glyve-library/src/foundations/ty.hpp"
#include "glyve-library/src/visualize/color_convert.hpp"

namespace glyve {

bool Cast<Color>::castable(const Value& v) { return v.is(ValueKind::Color); }
// Repeats the kind test of `castable`, so it can be called without asking first; a mismatch
// becomes an error built from `info()`.
HintedResult<Color> Cast<Color>::from_value(Value v) {
    if (!v.is(ValueKind::Color)) return err(cast_info_error(info(), v));
    return v.color();
}
CastInfo Cast<Color>::info() { return CastInfo::of_kind(ValueKind::Color); }

// Works in two passes, validating the characters before converting them, so the second pass needs
// no error path. Failures are string views of literals, which stay valid after the return.
Result<ProcessColor, std::string_view> parse_hex_color(std::string_view text) {
    // Strips a single leading '#'. A second one stays in the text and fails the digit test below,
    // while an empty string or a lone "#" passes that test with no characters and fails on length.
    if (!text.empty() && text.front() == '#') text.remove_prefix(1);
    // Every byte of a multi-byte character is outside the ASCII digits, so a
    // byte test finds every character that is not a hex digit.
    uint8_t digits[8];
    // Runs over the whole text before the length is looked at, so "#xy" reports letters, not
    // length. Nothing is stored yet, since the text may be longer than `digits`.
    for (const char ch : text) {
        const bool hex = (ch >= '0' && ch <= '9') || (ch >= 'a' && ch <= 'f') || (ch >= 'A' && ch <= 'F');
        if (!hex) return err(std::string_view("color string contains non-hexadecimal letters"));
    }
    const std::size_t n = text.size();
    // Also bounds the writes below: past this point `n` is at most 8, the size of `digits`.
    if (n != 3 && n != 4 && n != 6 && n != 8) return err(std::string_view("color string has wrong length"));
    for (std::size_t i = 0; i < n; ++i) {
        const char ch = text[i];
        // ASCII digits sort before letters, so one comparison tells them apart. Setting bit 0x20
        // folds upper case to lower: 'F' (0x46) becomes 'f' (0x66), and 'f' - 'a' + 10 gives 15.
        digits[i] = static_cast<uint8_t>(ch <= '9' ? ch - '0' : (ch | 0x20) - 'a' + 10);
    }
    // The fourth byte starts at 255, so forms with three channels come out opaque; the
    // four-channel forms overwrite it.
    uint8_t bytes[4] = {0, 0, 0, 255};
    const bool pairs = n >= 6;
    const std::size_t channels = pairs ? n / 2 : n;
    for (std::size_t i = 0; i < channels; ++i) {
        // A long form joins two digits per channel: "ffaa32" gives 255, 170 and 50. A short form
        // doubles its digit, and multiplying by 17 does just that: 'a' is 10, 10 * 17 = 170 =
        // 0xaa. Thus "#fa3" reads as "#ffaa33".
        bytes[i] = pairs ? static_cast<uint8_t>(digits[2 * i] * 16 + digits[2 * i + 1])
                         : static_cast<uint8_t>(digits[i] * 17);
    }
    return ProcessColor::rgb(bytes[0] / 255.0f, bytes[1] / 255.0f, bytes[2] / 255.0f, bytes[3] / 255.0f);
}

namespace {

// ---------------------------------------------------------------------------
// Components

enum class ComponentKind : uint8_t {
    Unit,        // a ratio in 0%..100%
    ByteOrRatio, // an integer in 0..255 (as n / 255) or a unit ratio
    OklabAxis,   // a number as it is, or a ratio with 100% standing for 0.4
    Hue,         // an angle, in degrees, unreduced
};

// One positional slot of a constructor. An empty `missing` doubles as the optional flag, so a
// required component must have a non-empty name.
struct ComponentSpec {
    ComponentKind kind;
    // The missing-argument name; empty for the optional alpha (then 1).
    std::string_view missing;
};

// The types a component kind accepts, used both for mismatch errors and for the declared
// parameters. The `OklabAxis` entry names float and ratio, while `component_value` also reads an
// integer and widens it.
CastInfo component_info(ComponentKind kind) {
    switch (kind) {
    case ComponentKind::Unit: return CastInfo::of_kind(ValueKind::Ratio);
    case ComponentKind::ByteOrRatio:
        return cast_info_union({CastInfo::of_kind(ValueKind::Int), CastInfo::of_kind(ValueKind::Ratio)});
    case ComponentKind::OklabAxis:
        return cast_info_union({CastInfo::of_kind(ValueKind::Float), CastInfo::of_kind(ValueKind::Ratio)});
    case ComponentKind::Hue: return CastInfo::of_kind(ValueKind::Angle);
    }
    // Reached only for a value outside the enumerators, since each of them returns above.
    return CastInfo::any();
}

Diagnostics error_at(Span span, std::string_view message) { return hinted_error_at(span, hinted_from_message(message)); }

// Casts a value and pins a failure to `span`, turning the cast's hinted message into diagnostics
// that `TRY` can pass on. The value is consumed.
template <class T>
SourceResult<T> args_cast_at(Value v, Span span) {
    HintedResult<T> cast = Cast<T>::from_value(std::move(v));
    if (!cast) return err(hinted_error_at(span, std::move(cast).error()));
    return std::move(cast).value();
}

SourceResult<double> unit_ratio(Ratio r, Span span) {
    const double v = r.get();
    // Written as a negated range test so that NaN, for which both comparisons are false, is
    // refused too. Both ends are allowed.
    if (!(v >= 0.0 && v <= 1.0)) return err(error_at(span, "ratio must be between 0% and 100%"));
    return v;
}

// Converts one argument to the number stored in the colour. A matching type returns from inside
// the switch; a `break` means the type did not fit and leads to the shared mismatch error at the
// bottom. Type errors and range errors therefore stay distinct.
SourceResult<double> component_value(ComponentKind kind, const Value& v, Span span) {
    switch (kind) {
    case ComponentKind::Unit:
        if (v.is(ValueKind::Ratio)) return unit_ratio(v.ratio(), span);
        break;
    case ComponentKind::ByteOrRatio:
        if (v.is(ValueKind::Ratio)) return unit_ratio(v.ratio(), span);
        if (v.is(ValueKind::Int)) {
            const int64_t n = v.as_int();
            // Checked on the 64-bit integer, before any conversion. Both ends are valid: 0 maps to
            // 0.0, 51 to 0.2 and 255 to 1.0.
            if (n < 0 || n > 255) return err(error_at(span, "number must be between 0 and 255"));
            return static_cast<double>(n) / 255.0;
        }
        break;
    case ComponentKind::OklabAxis:
        // No range check on this axis, as its values may be negative or exceed the scale: 50%
        // gives 0.2, -100% gives -0.4 and 150% gives 0.6. A plain number is taken unscaled, so 1
        // and 100% differ.
        if (v.is(ValueKind::Ratio)) return v.ratio().get() * 0.4;
        if (v.is(ValueKind::Int)) return static_cast<double>(v.as_int());
        if (v.is(ValueKind::Float)) return v.as_float();
        break;
    case ComponentKind::Hue:
        // Whole turns are kept, so 400deg is stored as 400; `hue_value` normalises when the
        // components are read back.
        if (v.is(ValueKind::Angle)) return v.angle().to_deg();
        break;
    }
    return err(hinted_error_at(span, cast_info_error(component_info(kind), v)));
}

// ---------------------------------------------------------------------------
// Constructors

struct CtorSpec {
    ColorSpace space;
    bool hex; // `rgb` reads a hex string first
    std::size_t count;
    ComponentSpec components[4];
};

// Two flavours of optional alpha. This one takes a ratio alone, so an integer alpha is a type
// error for luma, Oklab and Oklch; the byte flavour lets the RGB and HSL/HSV families accept 51 as
// well as 20%.
constexpr ComponentSpec kAlphaUnit{ComponentKind::Unit, ""};
constexpr ComponentSpec kAlphaByte{ComponentKind::ByteOrRatio, ""};

// The one table with two entries; the remaining two are value-initialised and never read, because
// `count` stops the loop before them.
constexpr CtorSpec kLumaSpec{ColorSpace::D65Gray, false, 2, {{ComponentKind::ByteOrRatio, "gray component"}, kAlphaUnit}};
constexpr CtorSpec kOklabSpec{ColorSpace::Oklab,
                              false,
                              4,
                              {{ComponentKind::Unit, "lightness component"},
                               {ComponentKind::OklabAxis, "A component"},
                               {ComponentKind::OklabAxis, "B component"},
                               kAlphaUnit}};
// Chroma shares the Oklab axis scale, so 100% chroma means 0.4, and it is not range-checked.
constexpr CtorSpec kOklchSpec{ColorSpace::Oklch,
                              false,
                              4,
                              {{ComponentKind::Unit, "lightness component"},
                               {ComponentKind::OklabAxis, "chroma component"},
                               {ComponentKind::Hue, "hue component"},
                               kAlphaUnit}};
constexpr CtorSpec kRgbSpec{ColorSpace::Srgb,
                            true,
                            4,
                            {{ComponentKind::ByteOrRatio, "red component"},
                             {ComponentKind::ByteOrRatio, "green component"},
                             {ComponentKind::ByteOrRatio, "blue component"},
                             kAlphaByte}};
// Borrows the channel entries of `kRgbSpec`, so it must follow that table, and a change to an RGB
// channel's kind or name applies here as well.
constexpr CtorSpec kLinearRgbSpec{ColorSpace::LinearRgb, false, 4, {kRgbSpec.components[0], kRgbSpec.components[1],
                                                                     kRgbSpec.components[2], kAlphaByte}};
// Has no alpha. The fourth slot is the key component, which has a name and is therefore required:
// three ratios are an error instead of defaulting to full black.
constexpr CtorSpec kCmykSpec{ColorSpace::Cmyk,
                             false,
                             4,
                             {{ComponentKind::Unit, "cyan component"},
                              {ComponentKind::Unit, "magenta component"},
                              {ComponentKind::Unit, "yellow component"},
                              {ComponentKind::Unit, "key/black component"}}};
constexpr CtorSpec kHslSpec{ColorSpace::Hsl,
                            false,
                            4,
                            {{ComponentKind::Hue, "hue component"},
                             {ComponentKind::ByteOrRatio, "saturation component"},
                             {ComponentKind::ByteOrRatio, "lightness component"},
                             kAlphaByte}};
constexpr CtorSpec kHsvSpec{ColorSpace::Hsv,
                            false,
                            4,
                            {{ComponentKind::Hue, "hue component"},
                             {ComponentKind::ByteOrRatio, "saturation component"},
                             {ComponentKind::ByteOrRatio, "value component"},
                             kAlphaByte}};

// Tries three readings in turn, and the first that applies decides the result. Each one ends with
// `args_finish` before building its value, so arguments from a second reading, such as a hex
// string together with a colour, are an error rather than silently dropped.
SourceResult<Value> construct(const CtorSpec& spec, Args& args) {
    if (spec.hex) {
        // Must come before the component loop, which would take the string as the red component
        // and report a type mismatch.
        std::optional<Spanned<Str>> text = TRY(args_find_spanned<Str>(args));
        if (text) {
            Result<ProcessColor, std::string_view> parsed = parse_hex_color(text->value.view());
            if (!parsed) return err(error_at(text->span, parsed.error()));
            TRY(args_finish(args));
            return Value(Color(*parsed));
        }
    }
    std::optional<Color> color = TRY(args_find<Color>(args));
    if (color) {
        // A spot colour has no process channels of its own, so its colorant and tint are first
        // resolved to a process colour; the conversion below works on process colours.
        const ProcessColor p = color->is_spot() ? spot_color_process(color->colorant(), color->tint()) : color->process();
        TRY(args_finish(args));
        return Value(Color(color_to_process_space(p, spec.space)));
    }
    // Channels beyond `spec.count` keep this zero. That concerns luma, which uses just the first
    // two.
    std::array<float, 4> c = {0, 0, 0, 0};
    for (std::size_t i = 0; i < spec.count; ++i) {
        const ComponentSpec& component = spec.components[i];
        // Taken as an untyped `Value` so that `component_value` can choose by kind and name the
        // accepted types in its error.
        std::optional<Spanned<Value>> arg = TRY(args_eat_spanned<Value>(args));
        if (!arg) {
            // Alpha comes last in the tables that have it, so running out there means a full 1.0,
            // while running out earlier names the first component not given. For instance `rgb(10,
            // 20)` reports the blue component.
            if (!component.missing.empty()) return err(args_missing_error(args, component.missing));
            c[i] = 1.0f;
            continue;
        }
        const double v = TRY(component_value(component.kind, arg->value, arg->span));
        // Range checks have already run in double precision; narrowing to float happens last.
        c[i] = static_cast<float>(v);
    }
    TRY(args_finish(args));
    const ProcessSpace space = color_space_info(spec.space).process;
    // Luma keeps its alpha in the second channel, unlike the other spaces, so it goes through its
    // own factory with two values.
    if (space == ProcessSpace::Luma) return Value(Color(ProcessColor::luma(c[0], c[1])));
    return Value(Color(ProcessColor{space, c}));
}

// A `NativeFunc` holds a bare function pointer with no room for extra data, so the table is bound
// at compile time: each spec yields its own function with the same signature. This works because
// the specs are constants with static storage.
template <const CtorSpec& Spec>
SourceResult<Value> color_ctor_construct_wrapper(Engine&, Tracked<Context>, Args& args) {
    return construct(Spec, args);
}

// Short names for the input types used in the parameter lists below. Those with a component kind
// go through `component_info`, which keeps the lists in step with the mismatch errors.
CastInfo byte_or_ratio() { return component_info(ComponentKind::ByteOrRatio); }
CastInfo color_ctor_ratio() { return CastInfo::of_kind(ValueKind::Ratio); }
CastInfo float_or_ratio() { return component_info(ComponentKind::OklabAxis); }
CastInfo angle() { return CastInfo::of_kind(ValueKind::Angle); }
CastInfo color_info() { return CastInfo::of_kind(ValueKind::Color); }

// Declared positional, not required: the reading procedure decides what may
// be left out.
ParamInfo param(std::string_view name, std::string_view docs, CastInfo input) {
    ParamInfo p = param_positional(name, docs, std::move(input));
    // The lists hold alternatives side by side, so no single call supplies them all: `rgb("#fff")`
    // gives none of red, green and blue. Missing components are reported by `construct` instead.
    p.required = false;
    return p;
}

constexpr std::string_view kAlphaDocs = "The alpha component.";
constexpr std::string_view kColorDocs =
    "Alternatively: the color to convert into this space. When it is given, the components should not be.";

// This and the lists after it are descriptive: `construct` reads its spec table, not these. Keep
// the order and input types of the components equal to those in the spec, with the alternatives at
// the end.
std::vector<ParamInfo> luma_params() {
    return {param("lightness", "The lightness component.", byte_or_ratio()), param("alpha", kAlphaDocs, color_ctor_ratio()),
            param("color", kColorDocs, color_info())};
}
std::vector<ParamInfo> oklab_params() {
    return {param("lightness", "The lightness component.", color_ctor_ratio()), param("a", "The a (\"green/red\") component.", float_or_ratio()),
            param("b", "The b (\"blue/yellow\") component.", float_or_ratio()), param("alpha", kAlphaDocs, color_ctor_ratio()),
            param("color", kColorDocs, color_info())};
}
std::vector<ParamInfo> oklch_params() {
    return {param("lightness", "The lightness component.", color_ctor_ratio()), param("chroma", "The chroma component.", float_or_ratio()),
            param("hue", "The hue component.", angle()), param("alpha", kAlphaDocs, color_ctor_ratio()),
            param("color", kColorDocs, color_info())};
}
// The part shared by the two RGB constructors. Both append their alternatives afterwards, and only
// `rgb` adds the hex string, matching the `hex` flag in its table.
std::vector<ParamInfo> rgb_channel_params() {
    return {param("red", "The red component.", byte_or_ratio()), param("green", "The green component.", byte_or_ratio()),
            param("blue", "The blue component.", byte_or_ratio()), param("alpha", kAlphaDocs, byte_or_ratio())};
}
std::vector<ParamInfo> linear_rgb_params() {
    std::vector<ParamInfo> out = rgb_channel_params();
    out.push_back(param("color", kColorDocs, color_info()));
    return out;
}
std::vector<ParamInfo> rgb_params() {
    std::vector<ParamInfo> out = rgb_channel_params();
    out.push_back(param("hex", "Alternatively: the color in hexadecimal notation, such as \"#ffaa32\".",
                        CastInfo::of_kind(ValueKind::Str)));
    out.push_back(param("color", kColorDocs, color_info()));
    return out;
}
// The key sits where the other four-component lists have alpha, so there is no alpha parameter to
// declare.
std::vector<ParamInfo> cmyk_params() {
    return {param("cyan", "The cyan component.", color_ctor_ratio()), param("magenta", "The magenta component.", color_ctor_ratio()),
            param("yellow", "The yellow component.", color_ctor_ratio()), param("key", "The key (black) component.", color_ctor_ratio()),
            param("color", kColorDocs, color_info())};
}
std::vector<ParamInfo> hsl_params() {
    return {param("hue", "The hue angle.", angle()), param("saturation", "The saturation component.", byte_or_ratio()),
            param("lightness", "The lightness component.", byte_or_ratio()), param("alpha", kAlphaDocs, byte_or_ratio()),
            param("color", kColorDocs, color_info())};
}
std::vector<ParamInfo> hsv_params() {
    return {param("hue", "The hue angle.", angle()), param("saturation", "The saturation component.", byte_or_ratio()),
            param("value", "The value component.", byte_or_ratio()), param("alpha", kAlphaDocs, byte_or_ratio()),
            param("color", kColorDocs, color_info())};
}

// ---------------------------------------------------------------------------
// components

Value hue_value(float hue) { return Value(Angle::from_deg(static_cast<double>(color_hue_normalized(hue)))); }

// The reverse of `construct`: lists the channels in constructor order, each wrapped in a type the
// constructor accepts. RGB channels come back as ratios even if given as integers, so 51 returns
// as 20%.
SourceResult<Value> components_wrapper(Engine&, Tracked<Context>, Args& args) {
    const Color self = TRY(args_expect<Color>(args, "self"));
    // An absent `alpha` counts as true. The declared default, `true_value`, must agree with this
    // fallback.
    const bool alpha = TRY(args_named_bool(args, "alpha")).value_or(true);
    TRY(args_finish(args));
    // Widened to double; a NaN component comes back as 0.
    auto number = [](float x) { return std::isnan(x) ? 0.0 : static_cast<double>(x); };
    auto ratio_of = [&](float x) { return Value(Ratio::of(number(x))); };
    auto float_of = [&](float x) { return Value::float64(number(x)); };
    Array out;
    if (self.is_spot()) {
        // A spot colour yields one element, its tint, with NaN mapped to 0 as for process
        // channels. It returns before the `alpha` flag is consulted, so removing alpha cannot
        // empty the array.
        out.push_back(Value(Ratio::of(std::isnan(self.tint().get()) ? 0.0 : self.tint().get())));
        return Value::from_array(std::move(out));
    }
    const ProcessColor p = self.process();
    const auto& c = p.c;
    // The channel layout depends on the space: hue comes third in Oklch but first in HSL and HSV,
    // and the Oklab axes are plain numbers, not ratios.
    switch (p.space) {
    case ProcessSpace::Luma: out = Array{ratio_of(c[0]), ratio_of(c[1])}; break;
    case ProcessSpace::Oklab: out = Array{ratio_of(c[0]), float_of(c[1]), float_of(c[2]), ratio_of(c[3])}; break;
    case ProcessSpace::Oklch: out = Array{ratio_of(c[0]), float_of(c[1]), hue_value(c[2]), ratio_of(c[3])}; break;
    case ProcessSpace::Rgb:
    case ProcessSpace::LinearRgb:
    case ProcessSpace::Cmyk: out = Array{ratio_of(c[0]), ratio_of(c[1]), ratio_of(c[2]), ratio_of(c[3])}; break;
    case ProcessSpace::Hsl:
    case ProcessSpace::Hsv: out = Array{hue_value(c[0]), ratio_of(c[1]), ratio_of(c[2]), ratio_of(c[3])}; break;
    }
    // Alpha is last in each space that has it, so dropping it is a pop; luma is left with one
    // element. In CMYK the last element is the key component, so the flag has no effect there.
    if (!alpha && p.space != ProcessSpace::Cmyk) out.pop_back();
    return Value::from_array(std::move(out));
}

// A function rather than a value because the parameter record takes the default as a function
// pointer.
Value true_value() { return Value::boolean(true); }

std::vector<ParamInfo> components_params() {
    return {param_positional("self", "", color_info()),
            param_named("alpha", "Whether to include the alpha component.", CastInfo::of_kind(ValueKind::Bool),
                        &true_value)};
}
CastInfo color_ctor_array_returns() { return CastInfo::of_kind(ValueKind::Array); }

// ---------------------------------------------------------------------------
// color.spot

CastInfo spot_name_info() {
    return cast_info_union({CastInfo::of_value(Value("all"), "Use all available color plates instead of only a specific colorant."),
                            CastInfo::of_kind(ValueKind::Str), CastInfo::of_kind(ValueKind::None)});
}

// Reads name and fallback strictly in that order, unlike the colour constructors, which look for a
// string or colour at any position. Both are required, and a missing one is reported by name.
SourceResult<Value> spot_construct(Engine&, Tracked<Context>, Args& args) {
    std::optional<Spanned<Value>> name = TRY(args_eat_spanned<Value>(args));
    if (!name) return err(args_missing_error(args, "name"));
    // The starting kind already stands for a `none` argument, which is why no branch below sets
    // it.
    SpotNameKind kind = SpotNameKind::None;
    Str text;
    if (Cast<Str>::castable(name->value)) {
        // Only the string "all" is `All`; a symbol is a custom name, even "all".
        const bool is_str = name->value.is(ValueKind::Str);
        // The cast moves the value out, so whether it was a string has to be recorded before this
        // line; afterwards its kind can no longer be relied on.
        text = TRY(args_cast_at<Str>(std::move(name->value), name->span));
        kind = is_str && text.view() == "all" ? SpotNameKind::All : SpotNameKind::Custom;
        // The kind alone carries the meaning here, so the text is cleared and stays empty, as it
        // does for `none`. Text is kept for custom names only.
        if (kind == SpotNameKind::All) text = Str();
    } else if (!name->value.is(ValueKind::None)) {
        // Reached for a value that is neither castable to a string nor `none`, such as a number.
        return err(hinted_error_at(name->span, cast_info_error(spot_name_info(), name->value)));
    }
    std::optional<Spanned<Value>> fallback = TRY(args_eat_spanned<Value>(args));
    if (!fallback) return err(args_missing_error(args, "fallback"));
    if (!fallback->value.is(ValueKind::Color)) {
        return err(hinted_error_at(fallback->span, cast_info_error(color_info(), fallback->value)));
    }
    const Color& color = fallback->value.color();
    // The colorant stores a process colour as its fallback, and `process()` is read below, so a
    // spot colour has to be turned away first.
    if (color.is_spot()) return err(error_at(fallback->span, "spot color found where process color is required"));
    TRY(args_finish(args));
    // The colorant is a reference-counted object wrapped as a dynamic value, so the result is the
    // colorant itself, not a colour.
    return Value(IntrusivePtr<DynObj>(make_counted<SpotColorant>(kind, std::move(text), color.process())));
}

std::vector<ParamInfo> spot_params() {
    return {param_positional("name",
                             "The colorant's name, matched by hand to a physical colorant in production (it may be "
                             "treated case-sensitively). `{none}` applies no colorant, as for cuts or varnishes.",
                             spot_name_info()),
            param_positional("fallback", "How to render this color if the specified colorant is not available.",
                             color_info())};
}
CastInfo spot_returns() { return CastInfo::of_type(kSpotColorantType); }
CastInfo color_ctor_color_returns() { return color_info(); }

// Builds one static record per constructor. `constinit` makes the compiler reject an initialiser
// that is not constant, so the records are ready before any dynamic initialisation. Parameter and
// return descriptions are stored as function addresses and so are built on demand. `spec` has to
// name a table with static storage, since it becomes a template argument.
#define GLYVE_COLOR_CTOR(ident, markup, title_, qualified, docs_, spec, params)                                      \
    constinit const NativeFunc ident{.name = markup,                                                                   \
                                     .title = title_,                                                                  \
                                     .docs = docs_,                                                                    \
                                     .qualified_name = qualified,                                                      \
                                     .wrapper = &color_ctor_construct_wrapper<spec>,                                              \
                                     .build_params = &params,                                                          \
                                     .build_returns = &color_ctor_color_returns};

// The second argument is the name that lookup compares, hyphen included for "linear-rgb".
GLYVE_COLOR_CTOR(kLuma, "luma", "Luma", "Color::luma", "Create a grayscale color.", kLumaSpec, luma_params)
GLYVE_COLOR_CTOR(kOklab, "oklab", "Oklab", "Color::oklab", "Create an Oklab color.", kOklabSpec, oklab_params)
GLYVE_COLOR_CTOR(kOklch, "oklch", "Oklch", "Color::oklch", "Create an Oklch color.", kOklchSpec, oklch_params)
GLYVE_COLOR_CTOR(kLinearRgb, "linear-rgb", "Linear RGB", "Color::linear_rgb",
                 "Create an RGB(A) color with linear luma.", kLinearRgbSpec, linear_rgb_params)
GLYVE_COLOR_CTOR(kRgb, "rgb", "RGB", "Color::rgb", "Create an RGB(A) color.", kRgbSpec, rgb_params)
GLYVE_COLOR_CTOR(kCmyk, "cmyk", "CMYK", "Color::cmyk", "Create a CMYK color.", kCmykSpec, cmyk_params)
GLYVE_COLOR_CTOR(kHsl, "hsl", "HSL", "Color::hsl", "Create an HSL color.", kHslSpec, hsl_params)
GLYVE_COLOR_CTOR(kHsv, "hsv", "HSV", "Color::hsv", "Create an HSV color.", kHsvSpec, hsv_params)
#undef GLYVE_COLOR_CTOR

constinit const NativeFunc kColorCtorComponents{
    .name = "components",
    .title = "Components",
    .docs = "The color's components, in the order of its space's constructor.",
    .qualified_name = "Color::components",
    .wrapper = &components_wrapper,
    .build_params = &components_params,
    .build_returns = &color_ctor_array_returns,
};

// Left out of `kColorCtors`, so looking up "spot" there gives null; it has its own accessor.
constinit const NativeFunc kSpotConstruct{
    .name = "spot",
    .title = "Construct",
    .docs = "Create a new spot colorant.",
    .qualified_name = "SpotColorant::construct",
    .wrapper = &spot_construct,
    .build_params = &spot_params,
    .build_returns = &spot_returns,
};

// The table lookup searches; a new constructor is found by name only once its record is added
// here.
constexpr const NativeFunc* kColorCtors[] = {&kLuma, &kOklab, &kOklch, &kLinearRgb, &kRgb,
                                              &kCmyk, &kHsl,   &kHsv,   &kColorCtorComponents};

} // namespace

// A linear scan with exact, case-sensitive comparison. The pointer refers to a static record, so
// it is never to be freed, and an unknown name gives null, which the caller must handle.
const NativeFunc* color_ctor_native(std::string_view name) {
    for (const NativeFunc* f : kColorCtors) {
        if (f->name == name) return f;
    }
    return nullptr;
}

const NativeFunc& spot_construct_native() { return kSpotConstruct; }

} // namespace glyve
