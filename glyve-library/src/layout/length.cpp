/*
 * Implements the methods of the length type: four conversions to a plain number and `to-absolute`.
 * The conversions share one template, which refuses lengths with an em part and divides the raw
 * absolute value by the unit's size. `to-absolute` is the way round that refusal: it asks the
 * context for styles, turns the em part into an absolute amount and returns a length the
 * conversions accept. `length_type_scope` binds all five under their names.
 */
#include "glyve-library/src/layout/length.hpp"

#include <cmath>
#include <string>

#include "glyve-library/src/foundations/args.hpp"
#include "glyve-library/src/foundations/func.hpp"
#include "glyve-library/src/foundations/repr.hpp"
#include "glyve-library/src/foundations/scope.hpp"
#include "glyve-library/src/introspection/context.hpp"
#include "glyve-library/src/layout/font_size.hpp"
#include "glyve-library/src/foundations/kind_info.hpp"

namespace glyve {

// Only the em part counts: `1em` fails even though its absolute part is zero, and `2pt + 5em`
// fails without converting the 2pt. `unit` is pasted into the second hint as a method name, so it
// must be spelled like one.
SourceResult<void> length_require_no_em(Length length, Span span, std::string_view unit) {
    // -0.0 == 0.0, so a negated zero passes too.
    if (length.em.get() == 0.0) return {};
    // Owned copy, because the message is put together with `std::string` concatenation.
    const std::string u(unit);
    HintedString message = hinted_from_message(Str("cannot convert a length with non-zero em units (`" +
                                                   repr_length_units(length.abs, length.em).to_string() + "`) to " +
                                                   u));
    message.push_back(Str("use `length.to-absolute()` to resolve its em component (requires context)"));
    message.push_back(Str("or use `length.abs." + u + "()` instead to ignore its em component"));
    return err(hinted_error_at(span, std::move(message)));
}

namespace {

// `RawPerUnit` is how many raw units make one of the target unit, so a raw value of 9144 gives
// 9144 / 127 = 72 points or 9144 / 360 = 25.4 millimetres. `Unit` is a reference parameter and so
// must name an object with static storage.
template <std::string_view const& Unit, int RawPerUnit>
SourceResult<Value> convert_wrapper(Engine&, Tracked<Context>, Args& args) {
    const Span call_span = args.span;
    const Length self = TRY(args_expect<Length>(args, "self"));
    // Leftover arguments are reported ahead of an em part, since this check comes first.
    TRY(args_finish(args));
    TRY(length_require_no_em(self, call_span, Unit));
    return Value::float64(self.abs.to_raw() / RawPerUnit);
}

// The result is the absolute part plus the em part times the text size. With 12pt text, `6pt +
// 10em` becomes 6 + 120 = 126pt, and its em part is zero.
SourceResult<Value> to_absolute_wrapper(Engine&, Tracked<Context> context, Args& args) {
    const Span call_span = args.span;
    const Length self = TRY(args_expect<Length>(args, "self"));
    TRY(args_finish(args));
    // Asked even without an em part: the result must not depend on whether
    // the length happens to have one.
    HintedResult<StyleChain> styles = context_styles(context);
    // The context does not know where the call stands, so its message and hints are given the
    // call's span here.
    if (!styles) return err(hinted_error_at(call_span, std::move(styles).error()));
    return Value(Length{Abs{self.abs.raw + resolve_em(*styles, self.em).raw}, Em::zero()});
}

// These strings are both template arguments and the unit names in the messages, where the hint
// turns them into `length.abs.pt()` and the like. They have to match the `name` of the descriptors
// below.
constexpr std::string_view kPt = "pt";
constexpr std::string_view kMm = "mm";
constexpr std::string_view kCm = "cm";
constexpr std::string_view kInches = "inches";

CastInfo length_info() { return CastInfo::of_kind(ValueKind::Length); }
std::vector<ParamInfo> length_self_params() { return {param_positional("self", "", length_info())}; }

// The divisors of the four conversions belong together: 3600 is ten times 360, 9144 is 25.4 times
// 360, and 127 is 9144 / 72. Changing one alone would make the units disagree.
constinit const NativeFunc kPtFunc{.name = "pt",
                                   .title = "Points",
                                   .docs = "Converts this length to points.",
                                   .qualified_name = "length::pt",
                                   .wrapper = &convert_wrapper<kPt, 127>,
                                   .build_params = &length_self_params,
                                   .build_returns = &float_info};
constinit const NativeFunc kMmFunc{.name = "mm",
                                   .title = "Millimeters",
                                   .docs = "Converts this length to millimeters.",
                                   .qualified_name = "length::mm",
                                   .wrapper = &convert_wrapper<kMm, 360>,
                                   .build_params = &length_self_params,
                                   .build_returns = &float_info};
constinit const NativeFunc kCmFunc{.name = "cm",
                                   .title = "Centimeters",
                                   .docs = "Converts this length to centimeters.",
                                   .qualified_name = "length::cm",
                                   .wrapper = &convert_wrapper<kCm, 3600>,
                                   .build_params = &length_self_params,
                                   .build_returns = &float_info};
constinit const NativeFunc kInchesFunc{.name = "inches",
                                       .title = "Inches",
                                       .docs = "Converts this length to inches.",
                                       .qualified_name = "length::inches",
                                       .wrapper = &convert_wrapper<kInches, 9144>,
                                       .build_params = &length_self_params,
                                       .build_returns = &float_info};
// Unlike the four above, this one returns a length, not a float.
constinit const NativeFunc kToAbsolute{.name = "to-absolute",
                                       .title = "To Absolute",
                                       .docs = "Resolves this length to an absolute length.",
                                       .qualified_name = "length::to-absolute",
                                       .wrapper = &to_absolute_wrapper,
                                       .build_params = &length_self_params,
                                       .build_returns = &length_info};

} // namespace

// A descriptor becomes callable only through this list; a new method must be added here as well.
void length_type_scope(Scope& scope) {
    for (const NativeFunc* f : {&kPtFunc, &kMmFunc, &kCmFunc, &kInchesFunc, &kToAbsolute}) {
        scope_define(scope, f->name, Value(Func::native(*f)));
    }
}

} // namespace glyve
