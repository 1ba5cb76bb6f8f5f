// `calc`: remainders, Euclidean division, the floored quotient and the
// p-norm.
//
// The four divisions share their front: a zero divisor fails first, at the
// divisor, whatever the dividend; then the operand types pick the
// arithmetic (two integers: integers; a float on either side: floats; a
// decimal on either side: decimals, an integer becoming an exact decimal; a
// decimal with a float: refused). Integer arithmetic never wraps: the one
// quotient that does not fit, -2^63 / -1, fails where the result would be
// that quotient, and its remainder is 0.

#include <cmath>
#include <limits>

#include "glyve-library/src/foundations/args.hpp"
#include "glyve-library/src/foundations/calc/calc.hpp"
#include "glyve-library/src/foundations/func.hpp"
#include "glyve-library/src/foundations/kind_info.hpp"
#include "glyve-library/src/foundations/ops.hpp"

namespace glyve {

namespace {

// Used as a template argument of `division_wrapper` and then as the switch value in each of the
// three arithmetic functions, so a new operation needs a case in all of them.
enum class DivisionOp : uint8_t { Rem, DivEuclid, RemEuclid, Quo };

bool division_is_zero(const CalcDecNum& n) {
    switch (n.kind) {
    case CalcDecNum::Kind::Int: return n.i == 0;
    // -0.0 equals 0.0 and counts as zero. NaN does not, so a NaN divisor goes on to the float
    // arithmetic.
    case CalcDecNum::Kind::Float: return n.f == 0.0;
    case CalcDecNum::Kind::Decimal: return n.d.is_zero();
    }
    return false;
}


// Relies on a default-constructed `Decimal` being zero.
bool division_is_negative(const Decimal& d) { return decimal_compare(d, Decimal()) < 0; }

constexpr const char* kDivisionTooLarge = "the result is too large";
// Used by the two decimal remainder operations. `DivEuclid` also computes a remainder but reports
// its failure as too large.
constexpr const char* kDivisionTooSmall = "dividend too small compared to divisor";

// `b` must not be 0; `division_apply` has checked that. C++ division truncates towards zero, so
// `r` has the sign of `a`, and each operation corrects from there: -7 and 2 give q = -3 and r =
// -1.
SourceResult<Value> division_ints(DivisionOp op, int64_t a, int64_t b, Span call) {
    // -2^63 / -1 is the only quotient that does not fit.
    const bool overflow = a == std::numeric_limits<int64_t>::min() && b == -1;
    // Both `/` and `%` are undefined for the overflowing pair, so neither may be evaluated for it.
    // The 0 is the true remainder but just a filler for the quotient.
    const int64_t q = overflow ? 0 : a / b;
    const int64_t r = overflow ? 0 : a % b;
    switch (op) {
    case DivisionOp::Rem: return Value::integer(r);
    // -7 and 2 give -1 + 2 = 1; -7 and -2 give -1 - (-2) = 1. Choosing the form by the sign of `b`
    // avoids computing |b|, which does not exist for -2^63.
    case DivisionOp::RemEuclid:
        // r + |b| lies strictly between 0 and 2^63, so neither form overflows.
        if (r < 0) return Value::integer(b < 0 ? r - b : r + b);
        return Value::integer(r);
    case DivisionOp::DivEuclid:
        // Has to precede any use of `q`, which is a filler 0 in this case.
        if (overflow) return err(calc_error_at(call, kDivisionTooLarge));
        // Moves the quotient one step so that the remainder becomes nonnegative: -7 by 2 goes from
        // -3 to -4, and -7 by -2 goes from 3 to 4, both leaving 1.
        if (r < 0) return Value::integer(b > 0 ? q - 1 : q + 1);
        return Value::integer(q);
    case DivisionOp::Quo:
        if (overflow) return err(calc_error_at(call, kDivisionTooLarge));
        // Truncation and floor differ only when the division is inexact and the signs differ. 7 by
        // -2 goes from -3 to -4 here, while `DivEuclid` keeps -3 because the remainder 1 is
        // already nonnegative.
        if (r != 0 && ((a < 0) != (b < 0))) return Value::integer(q - 1);
        return Value::integer(q);
    }
    // Each enumerator returns inside the switch; this line gives the function a result on every
    // path.
    return Value::integer(0);
}

// `y` is not zero but may be NaN or infinite. A finite `x` with an infinite `y` has the remainder
// `x`; an infinite `x` has the remainder NaN.
SourceResult<Value> division_floats(DivisionOp op, double x, double y, Span call) {
    // fmod is exact: x - n*y with n = trunc(x / y), the sign of x.
    const double r = std::fmod(x, y);
    switch (op) {
    case DivisionOp::Rem: return Value::float64(r);
    // A NaN remainder fails the test and is returned as NaN. A remainder of -0.0, as from -4.0 and
    // 2.0, is not below zero either and keeps its sign.
    case DivisionOp::RemEuclid: return Value::float64(r < 0.0 ? r + std::fabs(y) : r);
    case DivisionOp::DivEuclid: {
        // -7.5 by 2.0 truncates -3.75 to -3, and the negative remainder -1.5 moves it to -4. The
        // result stays a float, so there is no range check as in `Quo`.
        const double q = std::trunc(x / y);
        if (r < 0.0) return Value::float64(y > 0.0 ? q - 1.0 : q + 1.0);
        return Value::float64(q);
    }
    case DivisionOp::Quo: {
        const double q = std::floor(x / y);
        // NaN comes from a NaN operand or from infinity by infinity, and gives 0. Without this
        // line it would fail the range test below and be reported as too large.
        if (std::isnan(q)) return Value::integer(0);
        // 2^63 itself is out of range; -2^63 is not, but fails the same way,
        // as a magnitude of 2^63 or more.
        if (!(std::fabs(q) < 9223372036854775808.0)) return err(calc_error_at(call, kDivisionTooLarge));
        // Converting a double outside the range of `int64_t` is undefined, so the check above must
        // stay in front of this cast. It also stops infinities.
        return Value::integer(static_cast<int64_t>(q));
    }
    }
    return Value::integer(0);
}

// The decimal helpers used here can come back empty, and each result is tested before it is
// dereferenced. An empty one becomes an error at the call.
SourceResult<Value> division_decimals(DivisionOp op, const Decimal& a, const Decimal& b, Span call) {
    switch (op) {
    case DivisionOp::Rem: {
        const std::optional<Decimal> r = decimal_rem(a, b);
        if (!r) return err(calc_error_at(call, kDivisionTooSmall));
        return Value(*r);
    }
    case DivisionOp::RemEuclid: {
        std::optional<Decimal> r = decimal_rem(a, b);
        // The addition can fail too and then leaves `r` empty, so the one test below covers both
        // steps. A remainder of -1 with a divisor of -3 becomes -1 + 3 = 2.
        if (r && division_is_negative(*r)) r = decimal_add(*r, decimal_abs(b));
        if (!r) return err(calc_error_at(call, kDivisionTooSmall));
        return Value(*r);
    }
    case DivisionOp::DivEuclid: {
        const std::optional<Decimal> quotient = decimal_div(a, b);
        if (!quotient) return err(calc_error_at(call, kDivisionTooLarge));
        // Kept as an optional because the correction below assigns it the result of an addition or
        // subtraction that may fail.
        std::optional<Decimal> q = decimal_trunc(*quotient);
        // Just the sign of this remainder is used, to decide whether the truncated quotient needs
        // the same one-step correction as for integers.
        const std::optional<Decimal> r = decimal_rem(a, b);
        if (!r) return err(calc_error_at(call, kDivisionTooLarge));
        if (division_is_negative(*r)) {
            const Decimal one = Decimal::from_i64(1);
            q = decimal_compare(b, Decimal()) > 0 ? decimal_sub(*q, one) : decimal_add(*q, one);
            if (!q) return err(calc_error_at(call, kDivisionTooLarge));
        }
        return Value(*q);
    }
    case DivisionOp::Quo: {
        const std::optional<Decimal> quotient = decimal_div(a, b);
        if (!quotient) return err(calc_error_at(call, kDivisionTooLarge));
        // The floor comes before the conversion, so -7.5 by 2 gives -3.75 and then -4. A quotient
        // that does not fit 64 bits fails, as the result is an integer even for decimal operands.
        const std::optional<int64_t> out = decimal_to_i64(decimal_floor(*quotient));
        if (!out) return err(calc_error_at(call, kDivisionTooLarge));
        return Value::integer(*out);
    }
    }
    return Value::integer(0);
}

// Picks the arithmetic for all four operations. The zero check has to stay in front, because
// integer division by zero is undefined.
SourceResult<Value> division_apply(DivisionOp op, const CalcDecNum& dividend, const Spanned<CalcDecNum>& divisor,
                                   Span call) {
    if (division_is_zero(divisor.value)) return err(calc_error_at(divisor.span, "divisor must not be zero"));
    using Kind = CalcDecNum::Kind;
    const Kind a = dividend.kind;
    const Kind b = divisor.value.kind;
    // With this pair gone, the decimal branch below converts nothing but integers and decimals.
    if ((a == Kind::Decimal && b == Kind::Float) || (a == Kind::Float && b == Kind::Decimal)) {
        return err(hinted_error_at(call, decimal_float_error()));
    }
    if (a == Kind::Int && b == Kind::Int) return division_ints(op, dividend.i, divisor.value.i, call);
    if (a == Kind::Decimal || b == Kind::Decimal) {
        return division_decimals(op, dividend.to_decimal(), divisor.value.to_decimal(), call);
    }
    // At least one operand is a float here and the other is a float or an integer. An integer
    // beyond 2^53 may be rounded on the way.
    return division_floats(op, dividend.to_f64(), divisor.value.to_f64(), call);
}

// The operation is a template parameter so that each one has its own plain function whose address
// fits the `wrapper` field.
template <DivisionOp Op>
SourceResult<Value> division_wrapper(Engine&, Tracked<Context>, Args& args) {
    const CalcDecNum dividend = TRY(args_expect<CalcDecNum>(args, "dividend"));
    const Spanned<CalcDecNum> divisor = TRY(args_expect_spanned<CalcDecNum>(args, "divisor"));
    // Runs before the division, so an error from the arguments wins over a zero divisor.
    TRY(args_finish(args));
    return division_apply(Op, dividend, divisor, args.span);
}

std::vector<ParamInfo> division_params() {
    return {param_positional("dividend", "The dividend.", Cast<CalcDecNum>::info()),
            param_positional("divisor", "The divisor. Must not be zero.", Cast<CalcDecNum>::info())};
}
std::vector<ParamInfo> division_quo_params() {
    return {param_positional("dividend", "The dividend of the quotient.", Cast<CalcDecNum>::info()),
            param_positional("divisor", "The divisor of the quotient. Must not be zero.", Cast<CalcDecNum>::info())};
}

CastInfo division_any_number() { return Cast<CalcDecNum>::info(); }

// ---------------------------------------------------------------------------
// norm

SourceResult<Value> division_norm_wrapper(Engine&, Tracked<Context>, Args& args) {
    // `p` is read by name, with its span for the error below, before the remaining arguments are
    // cast to doubles.
    const std::optional<Spanned<double>> given = TRY(args_named_spanned<double>(args, "p"));
    const CowVec<double> values = TRY(args_all_cast<double>(args));
    TRY(args_finish(args));
    // This default is separate from `division_norm_default_p`, which supplies the one in the
    // parameter description. Change both together.
    const double p = given ? given->value : 2.0;
    // NaN is not refused here.
    if (given && p <= 0.0) return err(calc_error_at(given->span, "p must be greater than zero"));
    if (values.empty()) return Value::float64(0.0);

    double m = std::fabs(values[0]);
    for (const double v : values) m = std::fmax(m, std::fabs(v));
    // As p grows the p-norm tends to the largest magnitude, which is returned directly.
    if (p == std::numeric_limits<double>::infinity()) return Value::float64(m);
    // With all values zero the scaling below would compute 0 / 0 and give NaN.
    if (m == 0.0) return Value::float64(0.0);
    // Scaled by the largest magnitude, so no term overflows.
    double sum = -0.0;
    // For 3 and 4 with p = 2, `m` is 4, the terms are 0.5625 and 1, the root of 1.5625 is 1.25,
    // and 4 times that is 5.
    for (const double v : values) sum += std::pow(std::fabs(v) / m, p);
    return Value::float64(m * std::pow(sum, 1.0 / p));
}

Value division_norm_default_p() { return Value::float64(2.0); }

std::vector<ParamInfo> division_norm_params() {
    return {param_named("p", "The p value to calculate the p-norm of.", float_info(), &division_norm_default_p),
            [] {
                // The lambda is called on the spot, because `required` has to be set on the
                // parameter before it goes into the list.
                ParamInfo p = param_variadic("values", "The sequence of values to calculate the p-norm of.",
                                             float_info());
                p.required = true;
                return p;
            }()};
}

// Has static storage, so the constant-initialized descriptor below can refer to it.
constexpr std::string_view kDivisionRemEuclidKeywords[] = {"modulo", "modulus"};

constinit const NativeFunc kDivisionRem{
    .name = "rem",
    .title = "Remainder",
    .docs = "Calculates the remainder of two numbers.\n\nThe value `calc.rem(x, y)` always has the same sign as "
            "`x`, and is smaller in magnitude than `y`.",
    .qualified_name = "rem",
    .definition_path = kCalcDefinitionPath,
    .wrapper = &division_wrapper<DivisionOp::Rem>,
    .build_params = &division_params,
    .build_returns = &division_any_number};

// `name` is written with a hyphen and `qualified_name` with an underscore; the same holds for
// `rem-euclid`.
constinit const NativeFunc kDivisionDivEuclid{
    .name = "div-euclid",
    .title = "Euclidean Division",
    .docs = "Performs euclidean division of two numbers.\n\nThe result of this computation is that of a division "
            "rounded to the integer `n` such that the dividend is greater than or equal to `n` times the divisor.",
    .qualified_name = "div_euclid",
    .definition_path = kCalcDefinitionPath,
    .wrapper = &division_wrapper<DivisionOp::DivEuclid>,
    .build_params = &division_params,
    .build_returns = &division_any_number};

constinit const NativeFunc kDivisionRemEuclid{
    .name = "rem-euclid",
    .title = "Euclidean Remainder",
    .docs = "This calculates the least nonnegative remainder of a division.\n\nWarning: Due to a floating point "
            "round-off error, the remainder may equal the absolute value of the divisor if the dividend is much "
            "smaller in magnitude than the divisor and the dividend is negative. This only applies for floating "
            "point inputs.",
    .keywords = kDivisionRemEuclidKeywords,
    .qualified_name = "rem_euclid",
    .definition_path = kCalcDefinitionPath,
    .wrapper = &division_wrapper<DivisionOp::RemEuclid>,
    .build_params = &division_params,
    .build_returns = &division_any_number};

// Returns `int_info`, unlike the other three divisions, because each branch of `Quo` yields an
// integer, even for floats and decimals.
constinit const NativeFunc kDivisionQuo{.name = "quo",
                                        .title = "Quotient",
                                        .docs = "Calculates the quotient (floored division) of two numbers.",
                                        .qualified_name = "quo",
                                        .definition_path = kCalcDefinitionPath,
                                        .wrapper = &division_wrapper<DivisionOp::Quo>,
                                        .build_params = &division_quo_params,
                                        .build_returns = &int_info};

// The result is a float even when all values are integers, as they are cast to doubles first.
constinit const NativeFunc kDivisionNorm{.name = "norm",
                                         .title = "𝑝-Norm",
                                         .docs = "Calculates the p-norm of a sequence of values.",
                                         .qualified_name = "norm",
                                         .definition_path = kCalcDefinitionPath,
                                         .wrapper = &division_norm_wrapper,
                                         .build_params = &division_norm_params,
                                         .build_returns = &float_info};

} // namespace

const NativeFunc& calc_rem_native() { return kDivisionRem; }
const NativeFunc& calc_div_euclid_native() { return kDivisionDivEuclid; }
const NativeFunc& calc_rem_euclid_native() { return kDivisionRemEuclid; }
const NativeFunc& calc_quo_native() { return kDivisionQuo; }
const NativeFunc& calc_norm_native() { return kDivisionNorm; }

} // namespace glyve
