// `calc`: clamping, the minimum and the maximum.
//
// `clamp` compares with IEEE semantics, where every comparison with NaN is
// false: a NaN bound is never found below the other, never chosen, and a
// value beyond the other bound still gives that bound. A NaN value stays
// NaN. `min` and `max` order any values through `compare_values`; the
// first of equal values wins, so the result keeps its own type.

#include <optional>

#include "glyve-library/src/foundations/args.hpp"
#include "glyve-library/src/foundations/calc/calc.hpp"
#include "glyve-library/src/foundations/func.hpp"
#include "glyve-library/src/foundations/kind_info.hpp"
#include "glyve-library/src/foundations/ops.hpp"

namespace glyve {

namespace {

using CompareKind = CalcDecNum::Kind;


// Whether `max` lies below `min`; false when the two are not compared here
// (a decimal with a float) or when either is NaN.
bool compare_bounds_reversed(const CalcDecNum& min, const CalcDecNum& max) {
    // Either operand can set either flag, so an integer paired with a decimal counts as decimal
    // and an integer paired with a float as floating.
    const bool decimal = min.kind == CompareKind::Decimal || max.kind == CompareKind::Decimal;
    const bool floating = min.kind == CompareKind::Float || max.kind == CompareKind::Float;
    // The caller reports this mix itself, at the whole call, so it must not show up here as a
    // reversed bound.
    if (decimal && floating) return false;
    if (decimal) return decimal_compare(max.to_decimal(), min.to_decimal()) < 0;
    // An integer bound becomes a double here. Beyond 2^53 neighbouring integers can share one
    // double, so bounds that differ by 1 there may compare equal and pass.
    if (floating) return max.to_f64() < min.to_f64();
    return max.i < min.i;
}

// Returns a reference to one of its arguments, so a caller that passes temporaries must use the
// result within the same expression. A value equal to a bound is returned itself: -0.0 clamped to
// a minimum of 0.0 stays -0.0, since neither comparison holds.
template <class T>
const T& compare_clamped(const T& value, const T& min, const T& max) {
    if (value < min) return min;
    if (value > max) return max;
    return value;
}

// Checks the bounds against each other first, then picks one arithmetic for all three numbers.
// `max` is the one argument read with its span, because a reversed range is reported there.
SourceResult<Value> compare_clamp_wrapper(Engine&, Tracked<Context>, Args& args) {
    const CalcDecNum value = TRY(args_expect<CalcDecNum>(args, "value"));
    const CalcDecNum min = TRY(args_expect<CalcDecNum>(args, "min"));
    const Spanned<CalcDecNum> max = TRY(args_expect_spanned<CalcDecNum>(args, "max"));
    TRY(args_finish(args));
    // This runs before the value's kind is looked at. With a float value, an integer `min` of 5
    // and a decimal `max` of 3, the error is the reversed bounds, not the mix of decimal and
    // float.
    if (compare_bounds_reversed(min, max.value)) {
        return err(calc_error_at(max.span, "max must be greater than or equal to min"));
    }
    // All three kinds decide the result type, not just that of the number chosen: clamping 5
    // between 0 and 10.0 takes the float branch and gives 5.0.
    const CalcDecNum* all[] = {&value, &min, &max.value};
    bool decimal = false;
    bool floating = false;
    for (const CalcDecNum* n : all) {
        decimal = decimal || n->kind == CompareKind::Decimal;
        floating = floating || n->kind == CompareKind::Float;
    }
    // Past this check at most one flag is set, so the decimal branch converts integers and
    // decimals alone, and the float branch integers and floats alone.
    if (decimal && floating) return err(hinted_error_at(args.span, decimal_float_error()));
    if (decimal) {
        const Decimal v = value.to_decimal();
        const Decimal lo = min.to_decimal();
        const Decimal hi = max.value.to_decimal();
        if (decimal_compare(v, lo) < 0) return Value(lo);
        if (decimal_compare(v, hi) > 0) return Value(hi);
        return Value(v);
    }
    if (floating) {
        // The three doubles are temporaries that live until the end of this full expression, so
        // the reference from `compare_clamped` is still valid when `Value::float64` reads it.
        return Value::float64(
            compare_clamped(value.to_f64(), min.to_f64(), max.value.to_f64()));
    }
    // Neither flag is set, so all three are integers and `i` can be read directly, with no
    // rounding.
    return Value::integer(compare_clamped(value.i, min.i, max.value.i));
}

// The best value by the goal ordering; a later value replaces it only when
// strictly better.
SourceResult<Value> compare_extremum(Args& args, std::strong_ordering goal) {
    // The positional values are taken out before `args_finish` runs, so that call deals with what
    // remains.
    CowVec<Arg> values = detail::args_take_positional(args);
    TRY(args_finish(args));
    // Must come before the loop and the return, which both index `values` with `best` starting at
    // 0.
    if (values.empty()) return err(calc_error_at(args.span, "expected at least one value"));
    std::size_t best = 0;
    for (std::size_t i = 1; i < values.size(); ++i) {
        // The later value is the left operand, so `less` means that it is smaller than the best so
        // far. Swapping the operands would turn `min` into `max`. For the minimum of 3, 1, 2, 1,
        // `best` moves to index 1 and stays there, as the last 1 is equal, not less.
        Result<std::strong_ordering, Str> order = compare_values(values[i].value, values[best].value);
        // The first pair that can't be ordered ends the search, and the error points at the later
        // value of the pair. A single value is never compared, so it is returned whatever its
        // type.
        if (!order) return err(calc_error_at(values[i].value_span, order.error().view()));
        if (order.value() == goal) best = i;
    }
    return values[best].value;
}

SourceResult<Value> compare_min_wrapper(Engine&, Tracked<Context>, Args& args) {
    return compare_extremum(args, std::strong_ordering::less);
}
SourceResult<Value> compare_max_wrapper(Engine&, Tracked<Context>, Args& args) {
    return compare_extremum(args, std::strong_ordering::greater);
}

CastInfo compare_number_info() { return Cast<CalcDecNum>::info(); }

std::vector<ParamInfo> compare_clamp_params() {
    return {param_positional("value", "The number to clamp.", compare_number_info()),
            param_positional("min", "The inclusive minimum value.", compare_number_info()),
            param_positional("max", "The inclusive maximum value.", compare_number_info())};
}

ParamInfo compare_values_param(std::string_view docs) {
    ParamInfo p = param_variadic("values", docs, any_info());
    // Marks the parameter as required in its description; `compare_extremum` still tests for an
    // empty list itself.
    p.required = true;
    return p;
}
std::vector<ParamInfo> compare_min_params() {
    return {compare_values_param("The sequence of values from which to extract the minimum. Must not be\nempty.")};
}
std::vector<ParamInfo> compare_max_params() {
    return {compare_values_param("The sequence of values from which to extract the maximum. Must not be\nempty.")};
}

// `constinit` demands constant initialization, so the descriptor is ready before any dynamic
// initializer runs. The parameter lists are vectors, so the descriptor holds functions that build
// them.
constinit const NativeFunc kCompareClamp{.name = "clamp",
                                  .title = "Clamp",
                                  .docs = "Clamps a number between a minimum and maximum value.",
                                  .qualified_name = "clamp",
                                  .definition_path = kCalcDefinitionPath,
                                  .wrapper = &compare_clamp_wrapper,
                                  .build_params = &compare_clamp_params,
                                  .build_returns = &compare_number_info};

// The return type is `any_info` because the result is one of the inputs, unconverted.
constinit const NativeFunc kCompareMin{.name = "min",
                                .title = "Minimum",
                                .docs = "Determines the minimum of a sequence of values.",
                                .qualified_name = "min",
                                .definition_path = kCalcDefinitionPath,
                                .wrapper = &compare_min_wrapper,
                                .build_params = &compare_min_params,
                                .build_returns = &any_info};

constinit const NativeFunc kCompareMax{.name = "max",
                                .title = "Maximum",
                                .docs = "Determines the maximum of a sequence of values.",
                                .qualified_name = "max",
                                .definition_path = kCalcDefinitionPath,
                                .wrapper = &compare_max_wrapper,
                                .build_params = &compare_max_params,
                                .build_returns = &any_info};

} // namespace

// The descriptors have internal linkage, so these accessors are how other files reach them. The
// references stay valid for the whole program.
const NativeFunc& calc_clamp_native() { return kCompareClamp; }
const NativeFunc& calc_min_native() { return kCompareMin; }
const NativeFunc& calc_max_native() { return kCompareMax; }

} // namespace glyve
