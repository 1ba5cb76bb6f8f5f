// `calc`: powers, roots, exponentials and circular trigonometry, and the
// number arguments every calc function shares.
//
// `pow` checks in a fixed order, whatever the operands: zero to the zero
// first, then the exponent (an integer must fit 32 bits, a float must be
// zero or normal), and only then the base's type picks the arithmetic:
// an exact integer power, a decimal power, or a float power. The float
// power keeps three exact shortcuts (base e, base 2, an integer exponent by
// repeated squaring) before the library's `pow`, so the results that
// documents already depend on stay bit for bit the same; the squaring loop
// in particular reads a NaN base as 0.0.
//
// Angles come back through `Angle::from_rad`, which stores a NaN as 0.

#include <cmath>
#include <limits>

#include "glyve-library/src/foundations/args.hpp"
#include "glyve-library/src/foundations/calc/calc.hpp"
#include "glyve-library/src/foundations/func.hpp"
#include "glyve-library/src/foundations/kind_info.hpp"
#include "glyve-library/src/foundations/ops.hpp"

namespace glyve {

// ---------------------------------------------------------------------------
// The number arguments

namespace {

// Converts the arguments of calc functions into small number types and computes powers, roots,
// exponentials and circular functions from them. The Cast specialisations do the first step:
// from_value checks the kind of the incoming Value and either keeps it as a tag or, for angles,
// reduces it to radians. A wrapper then checks the domain and either branches on the tag or turns
// the number into a double. pow and exp share one exponent check, which has to run before the
// exponent is narrowed to 32 bits. The info functions build their unions once, in local statics,
// and serve both error messages and parameter descriptions.
const CastInfo& powers_num_info() {
    static const CastInfo info = cast_info_union({int_info(), float_info()});
    return info;
}
const CastInfo& powers_dec_num_info() {
    static const CastInfo info = cast_info_union({int_info(), float_info(), CastInfo::of_kind(ValueKind::Decimal)});
    return info;
}
const CastInfo& powers_angle_info() {
    static const CastInfo info = cast_info_union({int_info(), float_info(), CastInfo::of_kind(ValueKind::Angle)});
    return info;
}

} // namespace

// Accepts exactly the kinds that from_value converts. A kind added to one must be added to the
// other and to powers_num_info, from which the error is made.
bool Cast<CalcNum>::castable(const Value& v) { return v.is(ValueKind::Int) || v.is(ValueKind::Float); }
// The tag tells whether i or f holds the number. An integer stays an int64_t so that pow can
// multiply it exactly, without a detour through a double.
HintedResult<CalcNum> Cast<CalcNum>::from_value(Value v) {
    if (v.is(ValueKind::Int)) return CalcNum{.kind = CalcNum::Kind::Int, .i = v.as_int()};
    if (v.is(ValueKind::Float)) return CalcNum{.kind = CalcNum::Kind::Float, .f = v.as_float()};
    return err(cast_info_error(powers_num_info(), v));
}
CastInfo Cast<CalcNum>::info() { return powers_num_info(); }

bool Cast<CalcDecNum>::castable(const Value& v) {
    return v.is(ValueKind::Int) || v.is(ValueKind::Float) || v.is(ValueKind::Decimal);
}
// A decimal stays a decimal, so that pow and the rounding functions can use decimal arithmetic on
// it.
HintedResult<CalcDecNum> Cast<CalcDecNum>::from_value(Value v) {
    if (v.is(ValueKind::Int)) return CalcDecNum{.kind = CalcDecNum::Kind::Int, .i = v.as_int()};
    if (v.is(ValueKind::Float)) return CalcDecNum{.kind = CalcDecNum::Kind::Float, .f = v.as_float()};
    if (v.is(ValueKind::Decimal)) return CalcDecNum{.kind = CalcDecNum::Kind::Decimal, .d = v.decimal()};
    return err(cast_info_error(powers_dec_num_info(), v));
}
CastInfo Cast<CalcDecNum>::info() { return powers_dec_num_info(); }

bool Cast<CalcAngleArg>::castable(const Value& v) {
    return v.is(ValueKind::Int) || v.is(ValueKind::Float) || v.is(ValueKind::Angle);
}
// Leaves a single unit, radians, whatever came in: the integer 1 and the float 1.0 both mean one
// radian. The kind is dropped here, so code after the cast cannot tell the three apart.
HintedResult<CalcAngleArg> Cast<CalcAngleArg>::from_value(Value v) {
    if (v.is(ValueKind::Int)) return CalcAngleArg{static_cast<double>(v.as_int())};
    if (v.is(ValueKind::Float)) return CalcAngleArg{v.as_float()};
    if (v.is(ValueKind::Angle)) return CalcAngleArg{v.angle().to_rad()};
    return err(cast_info_error(powers_angle_info(), v));
}
CastInfo Cast<CalcAngleArg>::info() { return powers_angle_info(); }

namespace {

constexpr double kPowersE = 2.718281828459045;

// Copies the shared union out by value, since build_returns needs a function that returns a
// CastInfo and not a reference to one.
CastInfo powers_int_float_decimal() { return powers_dec_num_info(); }
CastInfo powers_angle_result() { return CastInfo::of_kind(ValueKind::Angle); }

// ---------------------------------------------------------------------------
// pow, exp

// The exponent's own checks, shared by `pow` and `exp`.
SourceResult<void> powers_check_exponent(const Spanned<CalcNum>& exponent) {
    if (exponent.value.kind == CalcNum::Kind::Int) {
        const int64_t n = exponent.value.i;
        // powers_pow later narrows the exponent to int32_t and relies on this range: 2147483647
        // passes, 2147483648 does not.
        if (n < std::numeric_limits<int32_t>::min() || n > std::numeric_limits<int32_t>::max()) {
            return err(calc_error_at(exponent.span, "exponent is too large"));
        }
    } else {
        const double y = exponent.value.f;
        // isnormal is false for zero, so zero, a valid exponent, has to be let through by its own
        // test.
        if (y != 0.0 && !std::isnormal(y)) {
            return err(calc_error_at(exponent.span, "exponent may not be infinite, subnormal, or NaN"));
        }
    }
    return {};
}

// Repeated squaring with every product checked; the base is not squared
// past the last step, so (-2)^63 fits.
std::optional<int64_t> powers_int_pow(int64_t base, int64_t exp) {
    // Without this line an exponent of 0 would skip the loop, and the product after it would
    // return the base.
    if (exp == 0) return 1;
    int64_t acc = 1;
    // For 3^5 the first round takes acc to 3, exp to 2 and base to 9, the second takes exp to 1
    // and base to 81, and the product after the loop is 3 * 81 = 243.
    while (exp > 1) {
        if (exp & 1) {
            if (__builtin_mul_overflow(acc, base, &acc)) return std::nullopt;
        }
        exp /= 2;
        // exp is still at least 1 here, so this square is part of the final product, and if it
        // overflows the true result does too.
        if (__builtin_mul_overflow(base, base, &base)) return std::nullopt;
    }
    int64_t out = 0;
    if (__builtin_mul_overflow(acc, base, &out)) return std::nullopt;
    return out;
}

// The float base to an integer power, by repeated squaring step for step
// (so the rounding of each product is the documented one): a NaN base is
// read as 0.0, and a NaN result too.
double powers_float_powi(double base, int32_t n) {
    if (std::isnan(base)) base = 0.0;
    // Noted before the loop changes n. n itself is never negated: division truncates toward zero,
    // so -5 goes to -2 and then -1, and the lowest int32_t needs no special case.
    const bool reciprocal = n < 0;
    double out = n % 2 != 0 ? base : 1.0;
    // With n = -3, out starts as the base, n becomes -1, the base is squared once and out ends as
    // the cube, which is then inverted.
    while (n != -1 && n != 0 && n != 1) {
        n /= 2;
        base *= base;
        if (n % 2 != 0) out *= base;
    }
    // The power is inverted once at the end; inverting the base first would round differently. A
    // zero base gives infinity here, so 0 to the power of -1 is infinity and not an error.
    if (reciprocal) out = 1.0 / out;
    return std::isnan(out) ? 0.0 : out;
}

// -0.0 counts as zero, because it compares equal to 0.0; NaN does not.
bool powers_is_zero(const CalcDecNum& n) {
    switch (n.kind) {
    case CalcDecNum::Kind::Int: return n.i == 0;
    case CalcDecNum::Kind::Float: return n.f == 0.0;
    case CalcDecNum::Kind::Decimal: return n.d.is_zero();
    }
    return false;
}

// The kinds of both operands settle the type of the result: 2 to the 3 is the integer 8, 2 to the
// -1 is the float 0.5, 2.0 to the 3 is the float 8.0, and a decimal base gives a decimal.
SourceResult<Value> powers_pow(const CalcDecNum& base, const Spanned<CalcNum>& exponent, Span call) {
    const bool int_exponent = exponent.value.kind == CalcNum::Kind::Int;
    // An exponent of 0 and one of 0.0 count alike. A decimal zero to the 0.0 therefore gets the
    // zero-to-zero error and not the one for a float exponent further down.
    const bool zero_exponent = int_exponent ? exponent.value.i == 0 : exponent.value.f == 0.0;
    if (zero_exponent && powers_is_zero(base)) {
        return err(calc_error_at(call, "zero to the power of zero is undefined"));
    }
    TRY(powers_check_exponent(exponent));

    // powers_int_pow has no notion of a negative exponent, whose result is in general a fraction,
    // so an integer base with one falls through to the float code.
    if (base.kind == CalcDecNum::Kind::Int && int_exponent && exponent.value.i >= 0) {
        const std::optional<int64_t> out = powers_int_pow(base.i, exponent.value.i);
        if (!out) return err(calc_error_at(call, "the result is too large"));
        return Value::integer(*out);
    }
    if (base.kind == CalcDecNum::Kind::Decimal) {
        // Any float exponent is refused for a decimal base, even a whole one such as 2.0.
        if (!int_exponent) return err(hinted_error_at(call, decimal_float_error()));
        const std::optional<Decimal> out = decimal_pow(base.d, exponent.value.i);
        if (!out) return err(calc_error_at(call, "the result is too large"));
        return Value(*out);
    }

    // Decimal bases have returned by now, so a base that is not an integer has its number in f. An
    // integer beyond 2^53 may be rounded by the conversion.
    const double b = base.kind == CalcDecNum::Kind::Int ? static_cast<double>(base.i) : base.f;
    const double y = exponent.value.to_f64();
    double out = 0.0;
    // The order of the branches counts: 2.0 to the 10 goes to exp2 although its exponent is an
    // integer, 3.0 to the 2 goes to the squaring loop, and 3.0 to the 0.5 reaches std::pow.
    if (b == kPowersE) out = std::exp(y);
    else if (b == 2.0) out = std::exp2(y);
    else if (int_exponent) out = powers_float_powi(b, static_cast<int32_t>(exponent.value.i));
    else out = std::pow(b, y);
    // Stops cases such as -8.0 to the 0.5, for which std::pow gives NaN. An infinite result passes
    // and is returned.
    if (std::isnan(out)) return err(calc_error_at(call, "the result is not a real number"));
    return Value::float64(out);
}

SourceResult<Value> powers_pow_wrapper(Engine&, Tracked<Context>, Args& args) {
    const CalcDecNum base = TRY(args_expect<CalcDecNum>(args, "base"));
    const Spanned<CalcNum> exponent = TRY(args_expect_spanned<CalcNum>(args, "exponent"));
    TRY(args_finish(args));
    return powers_pow(base, exponent, args.span);
}

std::vector<ParamInfo> powers_pow_params() {
    return {param_positional("base",
                             "The base of the power.\n\nIf this is a decimal, the exponent can only be an integer.",
                             powers_dec_num_info()),
            param_positional("exponent", "The exponent of the power.", powers_num_info())};
}

SourceResult<Value> powers_exp_wrapper(Engine&, Tracked<Context>, Args& args) {
    const Spanned<CalcNum> exponent = TRY(args_expect_spanned<CalcNum>(args, "exponent"));
    TRY(args_finish(args));
    // Leaves only finite exponents for std::exp. One within the limits can still overflow:
    // exp(1000) is infinity and is returned as such.
    TRY(powers_check_exponent(exponent));
    const double out = std::exp(exponent.value.to_f64());
    if (std::isnan(out)) return err(calc_error_at(args.span, "the result is not a real number"));
    return Value::float64(out);
}

std::vector<ParamInfo> powers_exp_params() {
    return {param_positional("exponent", "The exponent of the power.", powers_num_info())};
}

// ---------------------------------------------------------------------------
// sqrt, root

SourceResult<Value> powers_sqrt_wrapper(Engine&, Tracked<Context>, Args& args) {
    const Spanned<CalcNum> value = TRY(args_expect_spanned<CalcNum>(args, "value"));
    TRY(args_finish(args));
    // -0.0 and NaN are not below zero: their roots are themselves.
    if (value.value.to_f64() < 0.0) {
        return err(calc_error_at(value.span, "cannot take square root of negative number"));
    }
    return Value::float64(std::sqrt(value.value.to_f64()));
}

std::vector<ParamInfo> powers_sqrt_params() {
    return {param_positional("value", "The number whose square root to calculate. Must be non-negative.",
                             powers_num_info())};
}

SourceResult<Value> powers_root_wrapper(Engine&, Tracked<Context>, Args& args) {
    const double radicand = TRY(args_expect<double>(args, "radicand"));
    const Spanned<int64_t> index = TRY(args_expect_spanned<int64_t>(args, "index"));
    TRY(args_finish(args));
    // Has to come before the division below, where an index of 0 would give an infinite exponent.
    if (index.value == 0) return err(calc_error_at(index.span, "cannot take the 0th root of a number"));
    // A negative index gives a negative exponent: 4 with index -2 is 4 to the -0.5, which is 0.5.
    const double exponent = 1.0 / static_cast<double>(index.value);
    // The negated comparison sends NaN this way, so it comes back as NaN instead of reaching the
    // error about negative numbers.
    if (!(radicand < 0.0)) return Value::float64(std::pow(radicand, exponent));
    // std::pow gives NaN for a negative base with a fractional exponent, so the root is taken of
    // the magnitude and then negated: -8 with index 3 gives -2. The test is != 0 because -3 % 2 is
    // -1.
    if (index.value % 2 != 0) return Value::float64(-std::pow(-radicand, exponent));
    return err(calc_error_at(index.span, "negative numbers do not have a real nth root when n is even"));
}

std::vector<ParamInfo> powers_root_params() {
    return {param_positional("radicand", "The expression to take the root of.", float_info()),
            param_positional("index", "Which root of the radicand to take.", int_info())};
}

// ---------------------------------------------------------------------------
// Circular functions

template <double (*F)(double)>
SourceResult<Value> powers_circular_wrapper(Engine&, Tracked<Context>, Args& args) {
    const CalcAngleArg angle = TRY(args_expect<CalcAngleArg>(args, "angle"));
    TRY(args_finish(args));
    // The result is not checked: an infinite angle has no sine, and the library's NaN is returned.
    return Value::float64(F(angle.rad));
}

double powers_sin(double x) { return std::sin(x); }
double powers_cos(double x) { return std::cos(x); }
double powers_tan(double x) { return std::tan(x); }

std::vector<ParamInfo> powers_sin_params() {
    return {param_positional("angle", "The angle whose sine to calculate.", powers_angle_info())};
}
std::vector<ParamInfo> powers_cos_params() {
    return {param_positional("angle", "The angle whose cosine to calculate.", powers_angle_info())};
}
std::vector<ParamInfo> powers_tan_params() {
    return {param_positional("angle", "The angle whose tangent to calculate.", powers_angle_info())};
}

// Serves asin and acos, which share a closed domain. Unlike atanh, both ends are accepted: asin(1)
// is an angle of pi/2.
template <double (*F)(double)>
SourceResult<Value> powers_arc_wrapper(Engine&, Tracked<Context>, Args& args) {
    const Spanned<CalcNum> value = TRY(args_expect_spanned<CalcNum>(args, "value"));
    TRY(args_finish(args));
    const double x = value.value.to_f64();
    // NaN passes: its angle is stored as 0.
    if (std::fabs(x) > 1.0) return err(calc_error_at(value.span, "value must be between -1 and 1"));
    return Value(Angle::from_rad(F(x)));
}

double powers_asin(double x) { return std::asin(x); }
double powers_acos(double x) { return std::acos(x); }

std::vector<ParamInfo> powers_asin_params() {
    return {param_positional("value", "The number whose arcsine to calculate. Must be between -1 and 1.",
                             powers_num_info())};
}
std::vector<ParamInfo> powers_acos_params() {
    return {param_positional("value", "The number whose arccosine to calculate. Must be between -1 and 1.",
                             powers_num_info())};
}

// Needs no domain check, since the arctangent is defined for every number; positive infinity gives
// pi/2.
SourceResult<Value> powers_atan_wrapper(Engine&, Tracked<Context>, Args& args) {
    const CalcNum value = TRY(args_expect<CalcNum>(args, "value"));
    TRY(args_finish(args));
    return Value(Angle::from_rad(std::atan(value.to_f64())));
}

std::vector<ParamInfo> powers_atan_params() {
    return {param_positional("value", "The number whose arctangent to calculate.", powers_num_info())};
}

// The arguments are taken in the order of the parameter list, x before y. With x = 0 and y = 1 the
// angle is pi/2. The origin is no error either: atan2(0, 0) gives 0.
SourceResult<Value> powers_atan2_wrapper(Engine&, Tracked<Context>, Args& args) {
    const CalcNum x = TRY(args_expect<CalcNum>(args, "x"));
    const CalcNum y = TRY(args_expect<CalcNum>(args, "y"));
    TRY(args_finish(args));
    // The ordinate goes first to the library.
    return Value(Angle::from_rad(std::atan2(y.to_f64(), x.to_f64())));
}

std::vector<ParamInfo> powers_atan2_params() {
    return {param_positional("x", "The X coordinate.", powers_num_info()),
            param_positional("y", "The Y coordinate.", powers_num_info())};
}

// The type of the result is a macro argument here, because pow gives numbers of several kinds, the
// inverse functions give angles and the rest give floats. Only function addresses are stored,
// which keeps the entries constant-initialised.
#define GLYVE_CALC_POWERS(var, markup, func_title, func_docs, wrap, params, result)                  \
    constinit const NativeFunc var{.name = markup,                                                   \
                                   .title = func_title,                                              \
                                   .docs = func_docs,                                                \
                                   .qualified_name = markup,                                         \
                                   .definition_path = kCalcDefinitionPath,                           \
                                   .wrapper = wrap,                                                  \
                                   .build_params = params,                                           \
                                   .build_returns = result};

GLYVE_CALC_POWERS(kPowersPow, "pow", "Power", "Raises a value to some exponent.", &powers_pow_wrapper,
                  &powers_pow_params, &powers_int_float_decimal)
GLYVE_CALC_POWERS(kPowersExp, "exp", "Exponential", "Raises a value to some exponent of e.", &powers_exp_wrapper,
                  &powers_exp_params, &float_info)
GLYVE_CALC_POWERS(kPowersSqrt, "sqrt", "Square Root", "Calculates the square root of a number.",
                  &powers_sqrt_wrapper, &powers_sqrt_params, &float_info)
GLYVE_CALC_POWERS(kPowersRoot, "root", "Root",
                  "Calculates the real nth root of a number.\n\nIf the number is negative, then n must be odd.",
                  &powers_root_wrapper, &powers_root_params, &float_info)
GLYVE_CALC_POWERS(kPowersSin, "sin", "Sine",
                  "Calculates the sine of an angle.\n\nWhen called with an integer or a float, they will be "
                  "interpreted as radians.",
                  &powers_circular_wrapper<&powers_sin>, &powers_sin_params, &float_info)
GLYVE_CALC_POWERS(kPowersCos, "cos", "Cosine",
                  "Calculates the cosine of an angle.\n\nWhen called with an integer or a float, they will be "
                  "interpreted as radians.",
                  &powers_circular_wrapper<&powers_cos>, &powers_cos_params, &float_info)
GLYVE_CALC_POWERS(kPowersTan, "tan", "Tangent",
                  "Calculates the tangent of an angle.\n\nWhen called with an integer or a float, they will be "
                  "interpreted as radians.",
                  &powers_circular_wrapper<&powers_tan>, &powers_tan_params, &float_info)
GLYVE_CALC_POWERS(kPowersAsin, "asin", "Arcsine", "Calculates the arcsine of a number.",
                  &powers_arc_wrapper<&powers_asin>, &powers_asin_params, &powers_angle_result)
GLYVE_CALC_POWERS(kPowersAcos, "acos", "Arccosine", "Calculates the arccosine of a number.",
                  &powers_arc_wrapper<&powers_acos>, &powers_acos_params, &powers_angle_result)
GLYVE_CALC_POWERS(kPowersAtan, "atan", "Arctangent", "Calculates the arctangent of a number.",
                  &powers_atan_wrapper, &powers_atan_params, &powers_angle_result)
GLYVE_CALC_POWERS(kPowersAtan2, "atan2", "Four-quadrant Arctangent",
                  "Calculates the four-quadrant arctangent of a coordinate.\n\nThe arguments are `(x, y)`, not "
                  "`(y, x)`.",
                  &powers_atan2_wrapper, &powers_atan2_params, &powers_angle_result)

#undef GLYVE_CALC_POWERS

} // namespace

// The accessors give other source files a way to the constants above, which are local to this one.
const NativeFunc& calc_pow_native() { return kPowersPow; }
const NativeFunc& calc_exp_native() { return kPowersExp; }
const NativeFunc& calc_sqrt_native() { return kPowersSqrt; }
const NativeFunc& calc_root_native() { return kPowersRoot; }
const NativeFunc& calc_sin_native() { return kPowersSin; }
const NativeFunc& calc_cos_native() { return kPowersCos; }
const NativeFunc& calc_tan_native() { return kPowersTan; }
const NativeFunc& calc_asin_native() { return kPowersAsin; }
const NativeFunc& calc_acos_native() { return kPowersAcos; }
const NativeFunc& calc_atan_native() { return kPowersAtan; }
const NativeFunc& calc_atan2_native() { return kPowersAtan2; }

} // namespace glyve
