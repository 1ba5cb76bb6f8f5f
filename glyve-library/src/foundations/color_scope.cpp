/*
 * Fills the scopes of the colour type and the spot colorant type, and answers lookups of colour
 * functions and predefined colours by name. One table of function names drives both
 * color_type_scope and color_function; color_func_at turns an index of that table into the native
 * record, taken from the constructors or the methods. Predefined colours are compile-time
 * constants, so references to them stay valid for the whole run. The tint function is defined here
 * in full, while the module of colour maps is built on first request and shared from then on.
 */
#include "glyve-library/src/foundations/color_scope.hpp"

#include <array>
#include <mutex>
#include <utility>

#include "glyve-library/src/foundations/args.hpp"
#include "glyve-library/src/foundations/color.hpp"
#include "glyve-library/src/foundations/func.hpp"
#include "glyve-library/src/foundations/scope.hpp"
#include "glyve-library/src/foundations/ty.hpp"
#include "glyve-library/src/visualize/color_ctor.hpp"
#include "glyve-library/src/visualize/color_maps.hpp"
#include "glyve-library/src/visualize/color_methods.hpp"
#include "glyve-utils/src/fault.hpp"

namespace glyve {

namespace {

// The colour functions, in the scope's order: the constructors and
// `components` are the records of ../visualize/color_ctor.cpp, the methods
// those of ../visualize/color_methods.cpp.
constexpr std::string_view kColorFuncNames[] = {
    "luma",    "oklab",    "oklch",      "linear-rgb", "rgb",    "cmyk", "hsl",
    "hsv",     "components", "space",    "to-hex",     "lighten", "darken", "saturate",
    "desaturate", "negate", "rotate",    "mix",        "transparentize", "opacify",
};
// Taken from the array itself, so adding a name extends both the lookup and the scope without a
// second number to keep in step.
constexpr std::size_t kColorFuncCount = std::size(kColorFuncNames);

// Constructors are asked first and methods second, so a name known to both would resolve to the
// constructor. A name in the table that neither knows is a programming error and ends in a fault,
// not in a null result.
const NativeFunc& color_func_at(std::size_t i) {
    if (const NativeFunc* ctor = color_ctor_native(kColorFuncNames[i])) return *ctor;
    if (const NativeFunc* method = color_method_native(kColorFuncNames[i])) return *method;
    glyve_fault("a colour function without its record");
}

// The colorant is taken as self before the value, and args_finish runs before the range checks, so
// an argument error is reported ahead of a tint out of range. The value keeps its span so that a
// range error points at that argument instead of the whole call. Both ends are accepted: 0% gives
// 0.0 and 100% gives 1.0.
SourceResult<Value> tint_wrapper(Engine&, Tracked<Context>, Args& args) {
    IntrusivePtr<SpotColorant> self = TRY(args_expect<IntrusivePtr<SpotColorant>>(args, "self"));
    Spanned<Ratio> value = TRY(args_expect_spanned<Ratio>(args, "value"));
    TRY(args_finish(args));
    const double tint = value.value.get();
    if (tint < 0.0) return err(hinted_error_at(value.span, hinted_from_message("spot color tint must be positive")));
    if (tint > 1.0) {
        return err(hinted_error_at(value.span, hinted_from_message("spot color tint must not exceed 100%")));
    }
    // The local reference to the colorant is moved into the colour, so the tinted colour shares
    // the colorant and does not copy it.
    return Value(Color::spot(std::move(self), Scalar(tint)));
}

std::vector<ParamInfo> tint_params() {
    return {param_positional("self", "", CastInfo::of_type(kSpotColorantType)),
            param_positional("value", "The tint percentage, between `{0%}` and `{100%}`.",
                             CastInfo::of_kind(ValueKind::Ratio))};
}
CastInfo color_scope_color_returns() { return CastInfo::of_kind(ValueKind::Color); }

constinit const NativeFunc kTint{
    .name = "tint",
    .title = "Tint",
    .docs = "Produces a tinted spot color.",
    .wrapper = &tint_wrapper,
    .build_params = &tint_params,
    .build_returns = &color_scope_color_returns,
};

// The predefined colours, in the colour scope's order: 8-bit values as
// n / 255, so that the global bindings (which list them in another order)
// are the very same colours.
constexpr ProcessColor gray255(int n) { return ProcessColor::luma(static_cast<float>(n) / 255.0f); }
// Cuts the bytes out of 0xRRGGBB from the top down. For 0xff851b the shifts by 16, 8 and 0 give
// 255, 133 and 27, hence 1.0, about 0.5216 and about 0.1059.
constexpr ProcessColor rgb255(uint32_t hex) {
    auto part = [&](int shift) { return static_cast<float>((hex >> shift) & 0xff) / 255.0f; };
    return ProcessColor::rgb(part(16), part(8), part(0));
}

constexpr PredefinedColor kPredefinedColors[] = {
    {"black", gray255(0)},          {"gray", gray255(170)},       {"white", gray255(255)},
    {"silver", gray255(221)},       {"navy", rgb255(0x001f3f)},   {"blue", rgb255(0x0074d9)},
    {"aqua", rgb255(0x7fdbff)},     {"teal", rgb255(0x39cccc)},   {"eastern", rgb255(0x239dad)},
    {"purple", rgb255(0xb10dc9)},   {"fuchsia", rgb255(0xf012be)}, {"maroon", rgb255(0x85144b)},
    {"red", rgb255(0xff4136)},      {"orange", rgb255(0xff851b)}, {"yellow", rgb255(0xffdc00)},
    {"olive", rgb255(0x3d9970)},    {"green", rgb255(0x2ecc40)},  {"lime", rgb255(0x01ff70)},
};

} // namespace

// Null means that the name is not in the table; a name that is in the table but has no record
// faults in color_func_at.
const NativeFunc* color_function(std::string_view name) {
    for (std::size_t i = 0; i < kColorFuncCount; ++i) {
        if (kColorFuncNames[i] == name) return &color_func_at(i);
    }
    return nullptr;
}

std::span<const PredefinedColor> predefined_colors() { return kPredefinedColors; }

const ProcessColor& predefined_color(std::string_view name) {
    for (const PredefinedColor& c : kPredefinedColors) {
        if (c.name == name) return c.color;
    }
    glyve_fault("unknown predefined colour");
}

const NativeFunc& spot_constructor() { return spot_construct_native(); }
const NativeFunc& spot_tint_native() { return kTint; }

void spot_type_scope(Scope& scope) { scope_define(scope, "tint", Value(Func::native(kTint))); }

const Module& color_maps_module() {
    // Built by the first caller, shared by every compilation after it.
    static std::once_flag once;
    // The module is allocated once and never deleted here, so the returned reference stays valid
    // until the process ends. call_once makes concurrent first callers wait for the finished
    // module.
    static const Module* module = nullptr;
    std::call_once(once, [] { module = new Module(module_new("map", color_maps_scope())); });
    return *module;
}

void color_type_scope(Scope& scope) {
    scope.setting = true;
    for (const PredefinedColor& c : kPredefinedColors) scope_define(scope, c.name, Value(Color(c.color)));
    scope_define(scope, "map", Value(color_maps_module()));
    // The record is found by the table's name but bound under its own name, so the two must agree
    // for color_function to return what the scope holds under that name.
    for (std::size_t i = 0; i < kColorFuncCount; ++i) {
        const NativeFunc& f = color_func_at(i);
        scope_define(scope, f.name, Value(Func::native(f)));
    }
    scope_define(scope, "spot", Value(kSpotColorantType));
}

} // namespace glyve
