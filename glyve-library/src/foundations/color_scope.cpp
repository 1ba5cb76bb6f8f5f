#include "glyve-library/src/foundations/color_scope.hpp"

#include <array>
#include <mutex>
#include <utility>

#include "glyve-library/src/foundations/args.hpp"
#include "glyve-library/src/foundations/color.hpp"
#include "glyve-library/src/foundations/func.hpp"
#include "glyve-library/src/foundations/scope.hpp"
#include "glyve-library/src/foundations/ty.hpp"

namespace glyve {

namespace {

// The colour functions, in the scope's order. Their bodies come with the
// colour subsystem; a wrapper has no slot for data, so each function gets
// its own instantiation, which names it in the placeholder error.
struct ColorFuncRow {
    std::string_view name;
    std::string_view title;
};

constexpr ColorFuncRow kColorFuncRows[] = {
    {"luma", "Luma"},
    {"oklab", "Oklab"},
    {"oklch", "Oklch"},
    {"linear-rgb", "Linear RGB"},
    {"rgb", "RGB"},
    {"cmyk", "CMYK"},
    {"hsl", "HSL"},
    {"hsv", "HSV"},
    {"components", "Components"},
    {"space", "Space"},
    {"to-hex", "To Hex"},
    {"lighten", "Lighten"},
    {"darken", "Darken"},
    {"saturate", "Saturate"},
    {"desaturate", "Desaturate"},
    {"negate", "Negate"},
    {"rotate", "Rotate"},
    {"mix", "Mix"},
    {"transparentize", "Transparentize"},
    {"opacify", "Opacify"},
};
constexpr std::size_t kColorFuncCount = std::size(kColorFuncRows);

template <std::size_t I>
SourceResult<Value> color_func_stub(Engine&, Tracked<Context>, Args& args) {
    return native_not_available(kColorFuncRows[I].name, args);
}

template <std::size_t... I>
constexpr std::array<NativeFunc, sizeof...(I)> color_funcs(std::index_sequence<I...>) {
    return {NativeFunc{.name = kColorFuncRows[I].name,
                       .title = kColorFuncRows[I].title,
                       .wrapper = &color_func_stub<I>}...};
}

constinit const std::array<NativeFunc, kColorFuncCount> kColorFuncs =
    color_funcs(std::make_index_sequence<kColorFuncCount>());

const std::array<NativeFunc, kColorFuncCount>& color_func_table() { return kColorFuncs; }

SourceResult<Value> spot_construct_stub(Engine&, Tracked<Context>, Args& args) {
    return native_not_available("spot", args);
}

constinit const NativeFunc kSpotConstructor{
    .name = "spot",
    .title = "Construct",
    .docs = "Create a new spot colorant.",
    .wrapper = &spot_construct_stub,
};

SourceResult<Value> tint_wrapper(Engine&, Tracked<Context>, Args& args) {
    IntrusivePtr<SpotColorant> self = TRY(args_expect<IntrusivePtr<SpotColorant>>(args, "self"));
    Spanned<Ratio> value = TRY(args_expect_spanned<Ratio>(args, "value"));
    TRY(args_finish(args));
    const double tint = value.value.get();
    if (tint < 0.0) return err(hinted_error_at(value.span, hinted_from_message("spot color tint must be positive")));
    if (tint > 1.0) {
        return err(hinted_error_at(value.span, hinted_from_message("spot color tint must not exceed 100%")));
    }
    return Value(Color::spot(std::move(self), Scalar(tint)));
}

std::vector<ParamInfo> tint_params() {
    return {param_positional("self", "", CastInfo::of_type(kSpotColorantType)),
            param_positional("value", "The tint percentage, between `{0%}` and `{100%}`.",
                             CastInfo::of_kind(ValueKind::Ratio))};
}
CastInfo color_returns() { return CastInfo::of_kind(ValueKind::Color); }

constinit const NativeFunc kTint{
    .name = "tint",
    .title = "Tint",
    .docs = "Produces a tinted spot color.",
    .wrapper = &tint_wrapper,
    .build_params = &tint_params,
    .build_returns = &color_returns,
};

Value luma(float l) { return Value(Color(ProcessColor::luma(l, 1.0f))); }
Value rgb(float r, float g, float b) { return Value(Color(ProcessColor::rgb(r, g, b, 1.0f))); }

} // namespace

const NativeFunc* color_function(std::string_view name) {
    for (const NativeFunc& f : color_func_table()) {
        if (f.name == name) return &f;
    }
    return nullptr;
}

const NativeFunc& spot_constructor() { return kSpotConstructor; }
const NativeFunc& spot_tint_native() { return kTint; }

void spot_type_scope(Scope& scope) { scope_define(scope, "tint", Value(Func::native(kTint))); }

const Module& color_maps_module() {
    // FIXME(color-maps): the fifteen maps (turbo, cividis, rainbow, spectral,
    // viridis, inferno, magma, plasma, rocket, mako, coolwarm, vlag,
    // icefire, flare, crest) come with the colour subsystem.
    static std::once_flag once;
    static const Module* module = nullptr;
    std::call_once(once, [] { module = new Module(module_new("map", Scope())); });
    return *module;
}

void color_type_scope(Scope& scope) {
    scope.setting = true;
    scope_define(scope, "black", luma(0.0f));
    scope_define(scope, "gray", luma(0.6666666f));
    scope_define(scope, "white", luma(1.0f));
    scope_define(scope, "silver", luma(0.8666667f));
    scope_define(scope, "navy", rgb(0.0f, 0.121569f, 0.247059f));
    scope_define(scope, "blue", rgb(0.0f, 0.454902f, 0.85098f));
    scope_define(scope, "aqua", rgb(0.4980392f, 0.858823f, 1.0f));
    scope_define(scope, "teal", rgb(0.223529f, 0.8f, 0.8f));
    scope_define(scope, "eastern", rgb(0.13725f, 0.615686f, 0.678431f));
    scope_define(scope, "purple", rgb(0.694118f, 0.05098f, 0.788235f));
    scope_define(scope, "fuchsia", rgb(0.941177f, 0.070588f, 0.745098f));
    scope_define(scope, "maroon", rgb(0.521569f, 0.078431f, 0.294118f));
    scope_define(scope, "red", rgb(1.0f, 0.254902f, 0.211765f));
    scope_define(scope, "orange", rgb(1.0f, 0.521569f, 0.105882f));
    scope_define(scope, "yellow", rgb(1.0f, 0.8627451f, 0.105882f));
    scope_define(scope, "olive", rgb(0.239216f, 0.6f, 0.4392157f));
    scope_define(scope, "green", rgb(0.1803922f, 0.8f, 0.2509804f));
    scope_define(scope, "lime", rgb(0.0039216f, 1.0f, 0.4392157f));
    scope_define(scope, "map", Value(color_maps_module()));
    for (const NativeFunc& f : color_func_table()) scope_define(scope, f.name, Value(Func::native(f)));
    scope_define(scope, "spot", Value(kSpotColorantType));
}

} // namespace glyve
