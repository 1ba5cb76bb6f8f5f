// `calc`: rounding down, up and toward zero, the fractional part, and
// rounding to a number of digits.
//
// `floor`, `ceil` and `trunc` always give an integer: a float that lands
// at a magnitude of 2^63 or more (infinities too) has none and fails, a
// NaN gives 0. `fract` and `round` keep the argument's type. Halves round
// away from zero everywhere.

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

#include "glyve-library/src/foundations/args.hpp"
#include "glyve-library/src/foundations/calc/calc.hpp"
#include "glyve-library/src/foundations/func.hpp"
#include "glyve-library/src/foundations/kind_info.hpp"
#include "glyve-utils/src/round.hpp"

namespace glyve {

namespace {

// Rounds integers, floats and decimals, each by code of its own. The wrappers read their number as
// a CalcDecNum and branch on its kind. Helpers whose result may not fit return an empty optional,
// which the wrapper turns into this one error text at the span of the whole call. floor, ceil and
// trunc share a wrapper instantiated once per operation, while fract and round have their own. The
// constants that register them are given out by the accessors at the end.
constexpr const char* kRoundingTooLarge = "the result is too large";

// Serves as a template argument, so each of the three functions gets a wrapper address of its own
// while the rounding code stays common.
enum class RoundingWhole : uint8_t { Floor, Ceil, Trunc };

double rounding_float(RoundingWhole op, double f) {
    switch (op) {
    case RoundingWhole::Floor: return std::floor(f);
    case RoundingWhole::Ceil: return std::ceil(f);
    case RoundingWhole::Trunc: return std::trunc(f);
    }
    return f;
}

Decimal rounding_decimal(RoundingWhole op, const Decimal& d) {
    switch (op) {
    case RoundingWhole::Floor: return decimal_floor(d);
    case RoundingWhole::Ceil: return decimal_ceil(d);
    case RoundingWhole::Trunc: return decimal_trunc(d);
    }
    return d;
}

// An empty result means that the rounded number does not fit int64_t. An integer is whole already
// and comes back untouched.
std::optional<int64_t> rounding_whole(RoundingWhole op, const CalcDecNum& n) {
    switch (n.kind) {
    case CalcDecNum::Kind::Int: return n.i;
    case CalcDecNum::Kind::Float: {
        const double r = rounding_float(op, n.f);
        // NaN has to leave before the next test, which would otherwise count it as too large.
        if (std::isnan(r)) return 0;
        // The literal is 2^63, which a double holds exactly; the largest double below it is
        // 9223372036854774784. The test must stay ahead of the cast, because casting a double
        // outside the range of int64_t is undefined behaviour.
        if (!(std::fabs(r) < 9223372036854775808.0)) return std::nullopt;
        return static_cast<int64_t>(r);
    }
    case CalcDecNum::Kind::Decimal: return decimal_to_i64(rounding_decimal(op, n.d));
    }
    return std::nullopt;
}

template <RoundingWhole Op>
SourceResult<Value> rounding_whole_wrapper(Engine&, Tracked<Context>, Args& args) {
    const CalcDecNum value = TRY(args_expect<CalcDecNum>(args, "value"));
    TRY(args_finish(args));
    const std::optional<int64_t> out = rounding_whole(Op, value);
    if (!out) return err(calc_error_at(args.span, kRoundingTooLarge));
    return Value::integer(*out);
}

SourceResult<Value> rounding_fract_wrapper(Engine&, Tracked<Context>, Args& args) {
    const CalcDecNum value = TRY(args_expect<CalcDecNum>(args, "value"));
    TRY(args_finish(args));
    switch (value.kind) {
    case CalcDecNum::Kind::Int: return Value::integer(0);
    // trunc goes toward zero, so the fraction keeps the sign of the value: -1.25 gives -0.25. For
    // an infinity the subtraction gives NaN, which is returned.
    case CalcDecNum::Kind::Float: return Value::float64(value.f - std::trunc(value.f));
    case CalcDecNum::Kind::Decimal: return Value(decimal_fract(value.d));
    }
    return Value::integer(0);
}

// An integer to `digits` significant places before the point: the digit
// below the kept ones decides, halves away from zero.
std::optional<int64_t> rounding_int(int64_t value, int16_t digits) {
    if (digits >= 0) return value;
    // The negation happens in int, where -(-32768) fits; it would not fit int16_t.
    const int d = -static_cast<int>(digits);
    // p becomes 10^(d - 1), one power short of the places to clear, so that the deciding digit is
    // the last one of t. However large d is, the loop ends by overflow in its 19th round at the
    // latest.
    int64_t p = 1;
    for (int i = 1; i < d; ++i) {
        // 10^(d - 1) past 2^63: nothing of the value survives.
        if (__builtin_mul_overflow(p, int64_t{10}, &p)) return 0;
    }
    // For 1250 with digits -2, p is 10 and t is 125; the last digit, 5, lifts t to 130 and the
    // result is 1300. For 1249, t is 124, drops to 120 and gives 1200.
    int64_t t = value / p;
    if (t == 0) return 0;
    // The remainder takes the sign of t, so the step must point away from zero on both sides: -15
    // with digits -1 has r = -5 and step -5, and gives -20.
    const int64_t r = t % 10;
    const int64_t magnitude = r < 0 ? -r : r;
    if (magnitude >= 5) {
        const int64_t step = t < 0 ? -(10 - magnitude) : 10 - magnitude;
        // Can overflow only while p is 1, as for 9223372036854775807 with digits -1. For a larger
        // p the multiplication below is the one that can: the same value with digits -3 would be
        // 9223372036854776000.
        if (__builtin_add_overflow(t, step, &t)) return std::nullopt;
    } else {
        t -= r;
    }
    int64_t out = 0;
    if (__builtin_mul_overflow(t, p, &out)) return std::nullopt;
    return out;
}

std::optional<Decimal> rounding_decimal_digits(const Decimal& value, int32_t digits) {
    if (digits >= 0) return decimal_round(value, static_cast<uint32_t>(digits));
    // Widened before the negation, since rounding_saturate can deliver the lowest int32_t, whose
    // negation does not fit 32 bits.
    const int64_t d = -static_cast<int64_t>(digits);
    if (static_cast<int64_t>(value.scale()) + d > Decimal::kMaxScale) {
        return Decimal::from_parts(0, 0, 0, value.is_negative(), 0);
    }
    const uint32_t places = static_cast<uint32_t>(d);
    const std::optional<Decimal> shifted = decimal_rescale_up(value, value.scale() + places);
    const std::optional<Decimal> factor = decimal_pow10(places);
    if (!shifted || !factor) return std::nullopt;
    return decimal_mul(decimal_round(*shifted, 0), *factor);
}

// Clamps where a plain cast would wrap: 40000 becomes 32767 as int16_t, not -25536, which would
// turn decimal places into removed digits.
template <class T>
T rounding_saturate(int64_t v) {
    if (v < std::numeric_limits<T>::min()) return std::numeric_limits<T>::min();
    if (v > std::numeric_limits<T>::max()) return std::numeric_limits<T>::max();
    return static_cast<T>(v);
}

SourceResult<Value> rounding_round_wrapper(Engine&, Tracked<Context>, Args& args) {
    const CalcDecNum value = TRY(args_expect<CalcDecNum>(args, "value"));
    // The fallback of 0 repeats rounding_default_digits, which describes the parameter, so the two
    // must change together.
    const int64_t digits = TRY(args_named<int64_t>(args, "digits")).value_or(0);
    TRY(args_finish(args));
    switch (value.kind) {
    case CalcDecNum::Kind::Int: {
        const std::optional<int64_t> out = rounding_int(value.i, rounding_saturate<int16_t>(digits));
        if (!out) return err(calc_error_at(args.span, kRoundingTooLarge));
        return Value::integer(*out);
    }
    case CalcDecNum::Kind::Float:
        return Value::float64(round_with_precision(value.f, rounding_saturate<int16_t>(digits)));
    case CalcDecNum::Kind::Decimal: {
        const std::optional<Decimal> out = rounding_decimal_digits(value.d, rounding_saturate<int32_t>(digits));
        if (!out) return err(calc_error_at(args.span, kRoundingTooLarge));
        return Value(*out);
    }
    }
    return Value::integer(0);
}

CastInfo rounding_number_info() { return Cast<CalcDecNum>::info(); }
Value rounding_default_digits() { return Value::integer(0); }

std::vector<ParamInfo> rounding_floor_params() {
    return {param_positional("value", "The number to round down.", rounding_number_info())};
}
std::vector<ParamInfo> rounding_ceil_params() {
    return {param_positional("value", "The number to round up.", rounding_number_info())};
}
std::vector<ParamInfo> rounding_trunc_params() {
    return {param_positional("value", "The number to truncate.", rounding_number_info())};
}
std::vector<ParamInfo> rounding_round_params() {
    return {param_positional("value", "The number to round.", rounding_number_info()),
            param_named("digits",
                        "If positive, the number of decimal places.\n\nIf negative, the number of significant "
                        "integer digits that should be\nremoved before the decimal point.",
                        int_info(), &rounding_default_digits)};
}

// The declared result is an integer whatever kind goes in; fract and round below declare the full
// number union, as they keep the kind.
constinit const NativeFunc kRoundingFloor{.name = "floor",
                                  .title = "Floor",
                                  .docs = "Rounds a number down to the nearest integer.",
                                  .qualified_name = "floor",
                                  .definition_path = kCalcDefinitionPath,
                                  .wrapper = &rounding_whole_wrapper<RoundingWhole::Floor>,
                                  .build_params = &rounding_floor_params,
                                  .build_returns = &int_info};

constinit const NativeFunc kRoundingCeil{.name = "ceil",
                                 .title = "Ceil",
                                 .docs = "Rounds a number up to the nearest integer.",
                                 .qualified_name = "ceil",
                                 .definition_path = kCalcDefinitionPath,
                                 .wrapper = &rounding_whole_wrapper<RoundingWhole::Ceil>,
                                 .build_params = &rounding_ceil_params,
                                 .build_returns = &int_info};

constinit const NativeFunc kRoundingTrunc{.name = "trunc",
                                  .title = "Truncate",
                                  .docs = "Returns the integer part of a number.",
                                  .qualified_name = "trunc",
                                  .definition_path = kCalcDefinitionPath,
                                  .wrapper = &rounding_whole_wrapper<RoundingWhole::Trunc>,
                                  .build_params = &rounding_trunc_params,
                                  .build_returns = &int_info};

// Borrows the parameter list of trunc, so a change to that text shows up in both functions.
constinit const NativeFunc kRoundingFract{.name = "fract",
                                  .title = "Fractional",
                                  .docs = "Returns the fractional part of a number.",
                                  .qualified_name = "fract",
                                  .definition_path = kCalcDefinitionPath,
                                  .wrapper = &rounding_fract_wrapper,
                                  .build_params = &rounding_trunc_params,
                                  .build_returns = &rounding_number_info};

constinit const NativeFunc kRoundingRound{.name = "round",
                                  .title = "Round",
                                  .docs = "Rounds a number to the nearest integer or to a number of digits.\n\n"
                                          "Halves are rounded away from zero.",
                                  .qualified_name = "round",
                                  .definition_path = kCalcDefinitionPath,
                                  .wrapper = &rounding_round_wrapper,
                                  .build_params = &rounding_round_params,
                                  .build_returns = &rounding_number_info};

} // namespace

// The constants are local to this source file, and these references, valid for the whole run, are
// how others reach them.
const NativeFunc& calc_floor_native() { return kRoundingFloor; }
const NativeFunc& calc_ceil_native() { return kRoundingCeil; }
const NativeFunc& calc_trunc_native() { return kRoundingTrunc; }
const NativeFunc& calc_fract_native() { return kRoundingFract; }
const NativeFunc& calc_round_native() { return kRoundingRound; }

} // namespace glyve
