/*
 * Implements the math style functions as small wrappers that take a body from the arguments,
 * reject leftovers and attach one or two EquationElem properties to it. An argument error returns
 * through TRY before anything is styled. Alphabets and sizes are template parameters, so the
 * wrapper address stored in a descriptor already fixes which one is applied. The descriptors are
 * constants built by style_func, and the accessors at the end hand them out by reference.
 */
#include "glyve-library/src/math/style.hpp"

#include <utility>
#include <vector>

#include "glyve-library/src/foundations/args.hpp"
#include "glyve-library/src/foundations/display.hpp"
#include "glyve-library/src/foundations/kind_info.hpp"
#include "glyve-library/src/math/equation_elem.hpp"

namespace glyve {

namespace {

// Prepended, so that properties the body already carries keep precedence.
template <class T>
Content style_apply(Content body, uint8_t id, T value) {
    // T is deduced from the argument, so the caller decides which type the property holds. Each
    // call therefore passes the wrapped form its field uses, such as Smart<bool> for italic or
    // std::optional<MathVariant> for the alphabet; a bare bool or enum would store another type.
    // The span is detached, so the property itself points to no source position.
    return content_styled(std::move(body),
                          Property{&EquationElem::kElement, id, PropertyValue::of<T>(std::move(value)), Span::detached()});
}

// Bold has a field of its own, apart from italic and the alphabets, so `bold(italic(x))` carries
// both properties and neither replaces the other.
SourceResult<Value> style_bold_wrapper(Engine&, Tracked<Context>, Args& args) {
    Content body = TRY(args_expect_content(args, "body"));
    // Has to follow the reading of the parameters: called earlier, it would find the body still in
    // `args` and reject a correct call.
    TRY(args_finish(args));
    return Value(style_apply(std::move(body), kEquationBoldField, true));
}

SourceResult<Value> style_italic_wrapper(Engine&, Tracked<Context>, Args& args) {
    Content body = TRY(args_expect_content(args, "body"));
    TRY(args_finish(args));
    // A custom value, as opposed to auto, fixes the slant whatever the letter's default is.
    return Value(style_apply(std::move(body), kEquationItalicField, Smart<bool>::custom(true)));
}

// Writes the same field as `italic`, with false. Since the body's own properties win, the
// innermost call decides: in `upright(italic(x))` the x stays italic.
SourceResult<Value> style_upright_wrapper(Engine&, Tracked<Context>, Args& args) {
    Content body = TRY(args_expect_content(args, "body"));
    TRY(args_finish(args));
    return Value(style_apply(std::move(body), kEquationItalicField, Smart<bool>::custom(false)));
}

// V is a template parameter because a NativeWrapper takes no extra argument; each instantiation is
// a separate function with its own address. All alphabets share one field, so they don't add up:
// `bb(cal(x))` keeps Chancery for x, the innermost choice.
template <MathVariant V>
SourceResult<Value> style_variant_wrapper(Engine&, Tracked<Context>, Args& args) {
    Content body = TRY(args_expect_content(args, "body"));
    TRY(args_finish(args));
    return Value(style_apply(std::move(body), kEquationVariantField, std::optional<MathVariant>(V)));
}

// The size first, then cramped, so the list reads cramped, size.
template <MathSize S>
SourceResult<Value> style_size_wrapper(Engine&, Tracked<Context>, Args& args) {
    Content body = TRY(args_expect_content(args, "body"));
    // Read before args_finish, which would otherwise reject the named argument. The fallback false
    // repeats what style_default_cramped reports as the default, so the two have to change
    // together.
    const bool cramped = TRY(args_named_bool(args, "cramped")).value_or(false);
    TRY(args_finish(args));
    Content sized = style_apply(std::move(body), kEquationSizeField, S);
    // Applied even when `cramped` is false, so a size function settles both fields: `display(x)`
    // inside a cramped surrounding becomes uncramped, unless x carries a cramped property of its
    // own.
    return Value(style_apply(std::move(sized), kEquationCrampedField, cramped));
}

// Describes the one parameter that the bold, italic, upright and alphabet wrappers read. The name
// repeats the "body" they pass to args_expect_content, so signature and argument errors speak of
// the same thing.
std::vector<ParamInfo> style_body_params() {
    std::vector<ParamInfo> params;
    params.push_back(param_positional("body", "The content to style.", Cast<Content>::info()));
    return params;
}
// Handed to param_named as a function pointer, so the default is made by a call and not stored as
// a Value.
Value style_default_cramped() { return Value::boolean(false); }
std::vector<ParamInfo> style_size_params() {
    // Extends the shared list, which keeps `body` first and described the same way for all style
    // functions.
    std::vector<ParamInfo> params = style_body_params();
    params.push_back(param_named("cramped",
                                 "Whether to impose a height restriction for exponents, like regular sub- and "
                                 "superscripts do.",
                                 bool_info(), &style_default_cramped));
    return params;
}
CastInfo style_content_returns() { return Cast<Content>::info(); }

// Has to stay constexpr, because the constinit descriptors below are initialized through it.
// Parameter and return descriptions are passed as function pointers for the same reason: a vector
// that allocates can't survive constant initialization. `keywords` is a span that copies nothing,
// so its array must outlive the descriptor. The qualified name is the bare name.
constexpr NativeFunc style_func(std::string_view name, std::string_view title, std::string_view docs,
                                std::span<const std::string_view> keywords, NativeWrapper wrapper,
                                std::vector<ParamInfo> (*params)()) {
    return NativeFunc{
        .name = name,
        .title = title,
        .docs = docs,
        .keywords = keywords,
        .qualified_name = name,
        .definition_path = "glyve-library/src/math/style.cpp",
        .wrapper = wrapper,
        .build_params = params,
        .build_returns = &style_content_returns,
    };
}

// These arrays stand at namespace scope so that they have static storage; the descriptors keep
// only spans into them.
constexpr std::string_view kStyleSerifKeywords[] = {"mathrm"};
constexpr std::string_view kStyleSansKeywords[] = {"mathsf"};
constexpr std::string_view kStyleCalKeywords[] = {"mathcal", "chancery"};
constexpr std::string_view kStyleScrKeywords[] = {"mathscr", "roundhand"};
constexpr std::string_view kStyleFrakKeywords[] = {"mathfrak"};
constexpr std::string_view kStyleMonoKeywords[] = {"mathtt"};
constexpr std::string_view kStyleBbKeywords[] = {"mathbb"};
constexpr std::string_view kStyleUprightKeywords[] = {"mathup"};
constexpr std::string_view kStyleDisplayKeywords[] = {"displaystyle"};
constexpr std::string_view kStyleInlineKeywords[] = {"textstyle"};
constexpr std::string_view kStyleScriptKeywords[] = {"scriptstyle"};
constexpr std::string_view kStyleSscriptKeywords[] = {"scriptscriptstyle"};

// The empty braces give an empty keyword span.
constinit const NativeFunc kStyleBold =
    style_func("bold", "Bold", "Bold font style in math.", {}, &style_bold_wrapper, &style_body_params);
constinit const NativeFunc kStyleItalic = style_func(
    "italic", "Italic",
    "Italic font style in math. For roman letters and greek lowercase letters, this is already the default.", {},
    &style_italic_wrapper, &style_body_params);
constinit const NativeFunc kStyleUpright =
    style_func("upright", "Upright", "Upright (non-italic) font style in math.", kStyleUprightKeywords,
               &style_upright_wrapper, &style_body_params);
// Sets Plain explicitly instead of leaving the body alone, so it undoes an alphabet from outside:
// in `bb(a serif(b))` the b is Plain and only the a is DoubleStruck.
constinit const NativeFunc kStyleSerif =
    style_func("serif", "Serif", "Serif (roman) font style in math. This is already the default.",
               kStyleSerifKeywords, &style_variant_wrapper<MathVariant::Plain>, &style_body_params);
constinit const NativeFunc kStyleSans =
    style_func("sans", "Sans Serif", "Sans-serif font style in math.", kStyleSansKeywords,
               &style_variant_wrapper<MathVariant::SansSerif>, &style_body_params);
constinit const NativeFunc kStyleCal =
    style_func("cal", "Calligraphic", "Calligraphic (chancery) font style in math.", kStyleCalKeywords,
               &style_variant_wrapper<MathVariant::Chancery>, &style_body_params);
constinit const NativeFunc kStyleScr =
    style_func("scr", "Script Style", "Script (roundhand) font style in math.", kStyleScrKeywords,
               &style_variant_wrapper<MathVariant::Roundhand>, &style_body_params);
constinit const NativeFunc kStyleFrak =
    style_func("frak", "Fraktur", "Fraktur font style in math.", kStyleFrakKeywords,
               &style_variant_wrapper<MathVariant::Fraktur>, &style_body_params);
constinit const NativeFunc kStyleMono =
    style_func("mono", "Monospace", "Monospace font style in math.", kStyleMonoKeywords,
               &style_variant_wrapper<MathVariant::Monospace>, &style_body_params);
constinit const NativeFunc kStyleBb =
    style_func("bb", "Blackboard Bold", "Blackboard bold (double-struck) font style in math.", kStyleBbKeywords,
               &style_variant_wrapper<MathVariant::DoubleStruck>, &style_body_params);
// The four size functions pair style_size_wrapper with style_size_params. With style_body_params,
// `cramped` would still be accepted but not described.
constinit const NativeFunc kStyleDisplay =
    style_func("display", "Display Size", "Forced display style in math: the size of block equations.",
               kStyleDisplayKeywords, &style_size_wrapper<MathSize::Display>, &style_size_params);
constinit const NativeFunc kStyleInline =
    style_func("inline", "Inline Size", "Forced inline (text) style in math: the size of inline equations.",
               kStyleInlineKeywords, &style_size_wrapper<MathSize::Text>, &style_size_params);
constinit const NativeFunc kStyleScript =
    style_func("script", "Script Size", "Forced script style in math: the size of first-level sub- and "
               "superscripts.",
               kStyleScriptKeywords, &style_size_wrapper<MathSize::Script>, &style_size_params);
constinit const NativeFunc kStyleSscript =
    style_func("sscript", "Script-Script Size",
               "Forced second script style in math: the size of second-level sub- and superscripts.",
               kStyleSscriptKeywords, &style_size_wrapper<MathSize::ScriptScript>, &style_size_params);

} // namespace

// The descriptors have internal linkage, so these accessors are the way to reach them from other
// files. The references stay valid for the whole run and name the same object on each call. A new
// style function needs its descriptor above, an accessor here and a declaration in the header.
const NativeFunc& math_bold_native() { return kStyleBold; }
const NativeFunc& math_italic_native() { return kStyleItalic; }
const NativeFunc& math_upright_native() { return kStyleUpright; }
const NativeFunc& math_serif_native() { return kStyleSerif; }
const NativeFunc& math_sans_native() { return kStyleSans; }
const NativeFunc& math_cal_native() { return kStyleCal; }
const NativeFunc& math_scr_native() { return kStyleScr; }
const NativeFunc& math_frak_native() { return kStyleFrak; }
const NativeFunc& math_mono_native() { return kStyleMono; }
const NativeFunc& math_bb_native() { return kStyleBb; }
const NativeFunc& math_display_native() { return kStyleDisplay; }
const NativeFunc& math_inline_native() { return kStyleInline; }
const NativeFunc& math_script_native() { return kStyleScript; }
const NativeFunc& math_sscript_native() { return kStyleSscript; }

} // namespace glyve
