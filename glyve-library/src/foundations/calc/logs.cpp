// `calc`: hyperbolic functions and their inverses, logarithms and the
// error function.
//
// `sinh`, `cosh`, `tanh`, `asinh` and `erf` pass the library's result on
// unchecked (an overflow is an infinity, not an error). The inverses refuse
// what lies outside their domain at the value, letting NaN through. `log`
// checks the value, then the base, then picks the library's own logarithm
// when the base is exactly e, 2 or 10 (so `log(8, base: 2)` is exactly 3),
// and refuses a result that is not finite; `ln` refuses only an infinite
// result, whichever its sign.

#include <cmath>

#include "glyve-library/src/foundations/args.hpp"
#include "glyve-library/src/foundations/calc/calc.hpp"
#include "glyve-library/src/foundations/func.hpp"
#include "glyve-library/src/foundations/kind_info.hpp"

namespace glyve {

namespace {

// Turns calls to the hyperbolic, logarithm and error functions into calls on the C++ math library.
// A wrapper takes its arguments out of Args, closes the list with args_finish, tests the domain
// where there is one and puts the computed double into a Value. TRY leaves the wrapper at the
// first error, so the order of these steps decides which error is reported. The macro near the end
// joins wrapper, parameter builder and texts in one constant NativeFunc per function, and the
// accessors hand those out by reference.
constexpr double kLogsE = 2.718281828459045;

// F is a template argument, so each instantiation is an ordinary function whose address can sit in
// a constant NativeFunc. Use it only for functions defined on every double, as nothing is tested
// on either side of the call: cosh(1000) comes back as infinity.
template <double (*F)(double)>
SourceResult<Value> logs_plain_wrapper(Engine&, Tracked<Context>, Args& args) {
    const double value = TRY(args_expect<double>(args, "value"));
    TRY(args_finish(args));
    return Value::float64(F(value));
}

// These one-line functions give the template one exact function to name: std::sinh is overloaded,
// and C++20 does not promise that the address of a standard library function can be taken.
double logs_sinh(double x) { return std::sinh(x); }
double logs_cosh(double x) { return std::cosh(x); }
double logs_tanh(double x) { return std::tanh(x); }
double logs_asinh(double x) { return std::asinh(x); }
double logs_erf(double x) { return std::erf(x); }

SourceResult<Value> logs_acosh_wrapper(Engine&, Tracked<Context>, Args& args) {
    const Spanned<double> value = TRY(args_expect_spanned<double>(args, "value"));
    TRY(args_finish(args));
    // The bound itself passes, as acosh(1) is 0. The comparison is false for NaN; rewritten as
    // !(value >= 1) it would start to refuse NaN.
    if (value.value < 1.0) return err(calc_error_at(value.span, "value must be greater than or equal to 1"));
    return Value::float64(std::acosh(value.value));
}

SourceResult<Value> logs_atanh_wrapper(Engine&, Tracked<Context>, Args& args) {
    const Spanned<double> value = TRY(args_expect_spanned<double>(args, "value"));
    TRY(args_finish(args));
    // Both ends are shut out because atanh is infinite there: 0.5 gives about 0.549, while 1.0 and
    // -1.0 stop here.
    if (std::fabs(value.value) >= 1.0) {
        return err(calc_error_at(value.span, "value must be between -1 and 1 (exclusive)"));
    }
    return Value::float64(std::atanh(value.value));
}

// Shared by log and ln. Zero, negative numbers and negative infinity fail here. Positive infinity
// and NaN go on, and each caller's check of its result decides about them.
SourceResult<double> logs_positive(const Spanned<CalcNum>& value) {
    const double x = value.value.to_f64();
    if (x <= 0.0) return err(calc_error_at(value.span, "value must be strictly positive"));
    return x;
}

SourceResult<Value> logs_log_wrapper(Engine&, Tracked<Context>, Args& args) {
    const Spanned<CalcNum> value = TRY(args_expect_spanned<CalcNum>(args, "value"));
    const std::optional<Spanned<double>> given = TRY(args_named_spanned<double>(args, "base"));
    TRY(args_finish(args));
    const double x = TRY(logs_positive(value));
    // The detached span belongs to a base that was not written. It never reaches an error, since
    // 10.0 passes the isnormal check below.
    const Spanned<double> base = given ? *given : Spanned<double>{10.0, Span::detached()};
    // A negative base and a base of 1 get past this line and are caught by the check on the
    // result: log(-2) is NaN, and log(1) is 0, which makes the quotient infinite, or NaN when x is
    // 1 too.
    if (!std::isnormal(base.value)) {
        return err(calc_error_at(base.span, "base may not be zero, NaN, infinite, or subnormal"));
    }
    double out = 0.0;
    // The match is on the exact double. A base one rounding step away from kLogsE takes the
    // quotient in the last branch, where two logarithms and a division each round.
    if (base.value == kLogsE) out = std::log(x);
    else if (base.value == 2.0) out = std::log2(x);
    else if (base.value == 10.0) out = std::log10(x);
    else out = std::log(x) / std::log(base.value);
    // Reported at the whole call, because either the value or the base can be the cause.
    if (!std::isfinite(out)) return err(calc_error_at(args.span, "the result is not a real number"));
    return Value::float64(out);
}

SourceResult<Value> logs_ln_wrapper(Engine&, Tracked<Context>, Args& args) {
    const Spanned<CalcNum> value = TRY(args_expect_spanned<CalcNum>(args, "value"));
    TRY(args_finish(args));
    const double x = TRY(logs_positive(value));
    const double out = std::log(x);
    // NaN is not infinite, so it is returned here, while log refuses it.
    if (std::isinf(out)) return err(calc_error_at(args.span, "result close to -inf"));
    return Value::float64(out);
}

// The default recorded with the parameter. The log wrapper does not call this but holds its own
// 10.0, so the two must change together.
Value logs_default_base() { return Value::float64(10.0); }

std::vector<ParamInfo> logs_sinh_params() {
    return {param_positional("value", "The hyperbolic angle whose hyperbolic sine to calculate.", float_info())};
}
std::vector<ParamInfo> logs_cosh_params() {
    return {param_positional("value", "The hyperbolic angle whose hyperbolic cosine to calculate.", float_info())};
}
std::vector<ParamInfo> logs_tanh_params() {
    return {param_positional("value", "The hyperbolic angle whose hyperbolic tangent to calculate.", float_info())};
}
std::vector<ParamInfo> logs_asinh_params() {
    return {param_positional("value", "The number whose inverse hyperbolic sine to calculate.", float_info())};
}
std::vector<ParamInfo> logs_acosh_params() {
    return {param_positional("value",
                             "The number whose inverse hyperbolic cosine to calculate. Must be greater\nthan or "
                             "equal to $1$.",
                             float_info())};
}
std::vector<ParamInfo> logs_atanh_params() {
    return {param_positional("value",
                             "The number whose inverse hyperbolic tangent to calculate. Must be\nbetween $-1$ and "
                             "$1$ (exclusive).",
                             float_info())};
}
std::vector<ParamInfo> logs_log_params() {
    return {param_positional("value", "The number whose logarithm to calculate. Must be strictly positive.",
                             Cast<CalcNum>::info()),
            param_named("base", "The base of the logarithm. May not be zero.", float_info(), &logs_default_base)};
}
std::vector<ParamInfo> logs_ln_params() {
    return {param_positional("value", "The number whose logarithm to calculate. Must be strictly positive.",
                             Cast<CalcNum>::info())};
}
std::vector<ParamInfo> logs_erf_params() {
    return {param_positional("value", "The number at which to calculate the error function.", float_info())};
}

// A constinit object cannot hold a filled vector, so the entry stores the address of a parameter
// builder instead. Every function registered here returns a float, which is why build_returns is
// fixed and not a macro argument.
#define GLYVE_CALC_LOGS(var, markup, func_title, func_docs, wrap, params)                            \
    constinit const NativeFunc var{.name = markup,                                                   \
                                   .title = func_title,                                              \
                                   .docs = func_docs,                                                \
                                   .qualified_name = markup,                                         \
                                   .definition_path = kCalcDefinitionPath,                           \
                                   .wrapper = wrap,                                                  \
                                   .build_params = params,                                           \
                                   .build_returns = &float_info};

GLYVE_CALC_LOGS(kLogsSinh, "sinh", "Hyperbolic Sine", "Calculates the hyperbolic sine of a hyperbolic angle.",
                &logs_plain_wrapper<&logs_sinh>, &logs_sinh_params)
GLYVE_CALC_LOGS(kLogsCosh, "cosh", "Hyperbolic Cosine", "Calculates the hyperbolic cosine of a hyperbolic angle.",
                &logs_plain_wrapper<&logs_cosh>, &logs_cosh_params)
GLYVE_CALC_LOGS(kLogsTanh, "tanh", "Hyperbolic Tangent", "Calculates the hyperbolic tangent of a hyperbolic angle.",
                &logs_plain_wrapper<&logs_tanh>, &logs_tanh_params)
GLYVE_CALC_LOGS(kLogsAsinh, "asinh", "Inverse Hyperbolic Sine", "Calculates the inverse hyperbolic sine of a number.",
                &logs_plain_wrapper<&logs_asinh>, &logs_asinh_params)
GLYVE_CALC_LOGS(kLogsAcosh, "acosh", "Inverse Hyperbolic Cosine",
                "Calculates the inverse hyperbolic cosine of a number.", &logs_acosh_wrapper, &logs_acosh_params)
GLYVE_CALC_LOGS(kLogsAtanh, "atanh", "Inverse Hyperbolic Tangent",
                "Calculates the inverse hyperbolic tangent of a number.", &logs_atanh_wrapper, &logs_atanh_params)
GLYVE_CALC_LOGS(kLogsLog, "log", "Logarithm",
                "Calculates the logarithm of a number.\n\nIf the base is not specified, the logarithm is calculated "
                "in base 10.",
                &logs_log_wrapper, &logs_log_params)
GLYVE_CALC_LOGS(kLogsLn, "ln", "Natural Logarithm", "Calculates the natural logarithm of a number.", &logs_ln_wrapper,
                &logs_ln_params)
GLYVE_CALC_LOGS(kLogsErf, "erf", "Error Function", "Calculates the error function of a number.",
                &logs_plain_wrapper<&logs_erf>, &logs_erf_params)

#undef GLYVE_CALC_LOGS

} // namespace

// The constants have internal linkage, so other source files reach them through these accessors.
// They have static storage, so the references stay valid for the whole run.
const NativeFunc& calc_sinh_native() { return kLogsSinh; }
const NativeFunc& calc_cosh_native() { return kLogsCosh; }
const NativeFunc& calc_tanh_native() { return kLogsTanh; }
const NativeFunc& calc_asinh_native() { return kLogsAsinh; }
const NativeFunc& calc_acosh_native() { return kLogsAcosh; }
const NativeFunc& calc_atanh_native() { return kLogsAtanh; }
const NativeFunc& calc_log_native() { return kLogsLog; }
const NativeFunc& calc_ln_native() { return kLogsLn; }
const NativeFunc& calc_erf_native() { return kLogsErf; }

} // namespace glyve
