#pragma once
// The `calc` natives (powers.cpp, division.cpp, logs.cpp, integers.cpp,
// rounding.cpp, compare.cpp; `calc.abs` is numbers.hpp's), and the number
// arguments they share.
//
// The number arguments keep the type they were given: integer arithmetic
// stays exact and overflow-checked, decimals stay decimals, and only where
// a body says so does an integer become a float. Each union's `CastInfo`
// is built once; its alternatives are in the order the cast error names
// them ("expected integer, float, or decimal, found string").

#include <cstdint>

#include "glyve-library/src/diag/diag.hpp"
#include "glyve-library/src/foundations/cast.hpp"
#include "glyve-library/src/foundations/decimal.hpp"
#include "glyve-syntax/src/span.hpp"

namespace glyve {

struct NativeFunc;

// An integer or a float.
struct CalcNum {
    enum class Kind : uint8_t { Int, Float };
    Kind kind = Kind::Int;
    int64_t i = 0;
    double f = 0.0;

    double to_f64() const noexcept { return kind == Kind::Int ? static_cast<double>(i) : f; }
};

// An integer, a float or a decimal.
struct CalcDecNum {
    enum class Kind : uint8_t { Int, Float, Decimal };
    Kind kind = Kind::Int;
    int64_t i = 0;
    double f = 0.0;
    Decimal d;

    // An integer made the nearest float, else the float (not a decimal).
    double to_f64() const noexcept { return kind == Kind::Int ? static_cast<double>(i) : f; }
    // An integer made the exact decimal, else the decimal (not a float).
    Decimal to_decimal() const noexcept { return kind == Kind::Int ? Decimal::from_i64(i) : d; }
};

// An integer or a float taken as radians, or an angle: its radians.
struct CalcAngleArg {
    double rad = 0.0;
};

GLYVE_DECLARE_CAST(CalcNum)
GLYVE_DECLARE_CAST(CalcDecNum)
GLYVE_DECLARE_CAST(CalcAngleArg)

// A body's failure: one error without hints at `span` (the call's, or the
// argument's the check is about).
inline Diagnostics calc_error_at(Span span, std::string_view message) {
    return hinted_error_at(span, hinted_from_message(message));
}

// Where the definitions live, for the descriptors.
inline constexpr std::string_view kCalcDefinitionPath = "glyve-library/src/foundations/calc";

const NativeFunc& calc_pow_native();
const NativeFunc& calc_exp_native();
const NativeFunc& calc_sqrt_native();
const NativeFunc& calc_root_native();
const NativeFunc& calc_sin_native();
const NativeFunc& calc_cos_native();
const NativeFunc& calc_tan_native();
const NativeFunc& calc_asin_native();
const NativeFunc& calc_acos_native();
const NativeFunc& calc_atan_native();
const NativeFunc& calc_atan2_native();

const NativeFunc& calc_rem_native();
const NativeFunc& calc_div_euclid_native();
const NativeFunc& calc_rem_euclid_native();
const NativeFunc& calc_quo_native();
const NativeFunc& calc_norm_native();

const NativeFunc& calc_sinh_native();
const NativeFunc& calc_cosh_native();
const NativeFunc& calc_tanh_native();
const NativeFunc& calc_asinh_native();
const NativeFunc& calc_acosh_native();
const NativeFunc& calc_atanh_native();
const NativeFunc& calc_log_native();
const NativeFunc& calc_ln_native();
const NativeFunc& calc_erf_native();

// integers.cpp, rounding.cpp, compare.cpp.
const NativeFunc& calc_fact_native();
const NativeFunc& calc_perm_native();
const NativeFunc& calc_binom_native();
const NativeFunc& calc_gcd_native();
const NativeFunc& calc_lcm_native();
const NativeFunc& calc_floor_native();
const NativeFunc& calc_ceil_native();
const NativeFunc& calc_trunc_native();
const NativeFunc& calc_fract_native();
const NativeFunc& calc_round_native();
const NativeFunc& calc_clamp_native();
const NativeFunc& calc_min_native();
const NativeFunc& calc_max_native();
const NativeFunc& calc_even_native();
const NativeFunc& calc_odd_native();

} // namespace glyve
