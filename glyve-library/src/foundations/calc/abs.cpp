// `calc.abs`: the absolute value, kept in the argument's own type.

#include <cmath>

#include "glyve-library/src/foundations/cast.hpp"
#include "glyve-library/src/foundations/kind_info.hpp"
#include "glyve-library/src/foundations/func.hpp"
#include "glyve-library/src/foundations/numbers.hpp"

namespace glyve {

namespace {

// Serves the parameter record and both cast errors. Its kinds must agree with the cases of
// `absolute` and `abs_castable`.
CastInfo abs_value_info() {
    return cast_info_union({CastInfo::of_kind(ValueKind::Int), CastInfo::of_kind(ValueKind::Float),
                            CastInfo::of_kind(ValueKind::Length), CastInfo::of_kind(ValueKind::Angle),
                            CastInfo::of_kind(ValueKind::Ratio), CastInfo::of_kind(ValueKind::Fraction),
                            CastInfo::of_kind(ValueKind::Decimal)});
}

HintedResult<Value> absolute(const Value& v) {
    switch (v.kind()) {
    case ValueKind::Int:
        // The one integer without a positive counterpart: negating it would give 2^63, one more
        // than the largest value, which is signed overflow.
        if (v.as_int() == INT64_MIN) return err(hinted_from_message("the result is too large"));
        return Value::integer(v.as_int() < 0 ? -v.as_int() : v.as_int());
    case ValueKind::Float: return Value::float64(std::fabs(v.as_float()));
    case ValueKind::Length: {
        const Length l = v.length();
        // With both parts set, the sign of the sum depends on the font size: -10pt + 1em is
        // negative at 8pt and positive at 12pt. With at most one part set, as in -3pt or -2em,
        // dropping the signs separately is exact.
        if (!l.abs.is_zero() && !l.em.is_zero()) {
            return err(hinted_from_message("cannot take absolute value of this length"));
        }
        return Value(Length{Abs::from_raw(std::fabs(l.abs.to_raw())), Em::of(std::fabs(l.em.get()))});
    }
    case ValueKind::Angle: return Value(Angle::from_rad(std::fabs(v.angle().to_rad())));
    case ValueKind::Ratio: return Value(Ratio::of(std::fabs(v.ratio().get())));
    case ValueKind::Fraction: return Value(Fraction::of(std::fabs(v.fraction().get())));
    // Only the sign goes: mantissa and scale stay, trailing zeros with them.
    case ValueKind::Decimal: return Value(decimal_abs(v.decimal()));
    default: return err(cast_info_error(abs_value_info(), v));
    }
}

// Tests the kind alone, so a value that passes can still fail in `absolute`, as a mixed length
// does.
bool abs_castable(const Value& v) {
    switch (v.kind()) {
    case ValueKind::Int:
    case ValueKind::Float:
    case ValueKind::Length:
    case ValueKind::Angle:
    case ValueKind::Ratio:
    case ValueKind::Fraction:
    case ValueKind::Decimal: return true;
    default: return false;
    }
}

// The cast belongs to taking the argument, so a wrong type is reported
// before leftovers; the body's own failures only after them.
SourceResult<Value> abs_wrapper(Engine&, Tracked<Context>, Args& args) {
    Spanned<Value> given = TRY(args_expect_spanned<Value>(args, "value"));
    if (!abs_castable(given.value)) {
        return err(hinted_error_at(given.span, cast_info_error(abs_value_info(), given.value)));
    }
    // A string with a surplus argument therefore reports the type, while the smallest integer with
    // a surplus argument reports the surplus.
    TRY(args_finish(args));
    HintedResult<Value> out = absolute(given.value);
    // Uses the span saved with the value, so the failure points at the argument rather than the
    // call.
    if (!out) return err(hinted_error_at(given.span, std::move(out).error()));
    return std::move(out).value();
}

std::vector<ParamInfo> abs_params() {
    return {param_positional("value", "The value whose absolute value to calculate.", abs_value_info())};
}

// The return type is left open because it follows the argument: a ratio gives a ratio, an angle an
// angle.
constinit const NativeFunc kAbs{.name = "abs",
                                .title = "Absolute",
                                .docs = "Calculates the absolute value of a numeric value.",
                                .wrapper = &abs_wrapper,
                                .build_params = &abs_params,
                                .build_returns = &any_info};

} // namespace

const NativeFunc& calc_abs_native() { return kAbs; }

} // namespace glyve
