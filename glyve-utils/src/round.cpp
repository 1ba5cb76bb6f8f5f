/*
 * Rounds by scaling with a power of ten, rounding to a whole number and scaling back.
 */
#include "glyve-utils/src/round.hpp"

#include <charconv>
#include <cmath>
#include <string>

#include "glyve-utils/src/fault.hpp"

namespace glyve {

namespace {

std::string shortest(double v) {
    char buf[64];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    (void)ec;
    return std::string(buf, end);
}

double power_of_ten(int n) {
    static constexpr double kExact[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                        1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                        1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    // Powers up to 1e22 are exact as doubles, so the table avoids any error from pow.
    if (n >= 0 && n <= 22) return kExact[n];
    return std::pow(10.0, n);
}

} // namespace

double round_with_precision(double value, int16_t digits) {
    if (!std::isfinite(value)) return value;
    if (digits >= 0) {
        if (std::fabs(value) >= 9007199254740992.0 || digits > 14) return value;
        if (digits == 0) return std::round(value);
        const double f = power_of_ten(digits);
        const double scaled = value * f;
        if (!std::isfinite(scaled)) glyve_fault(shortest(value) + " * " + shortest(f) + " is not finite!");
        return std::round(scaled) / f;
    }
    // 1e308 is still finite, but 1e309 would overflow to infinity and turn the result below into
    // NaN.
    if (digits < -308) return std::copysign(0.0, value);
    // Divides by a whole power instead of multiplying by an inexact fraction: 1234.5 with -2 gives
    // 12.345, then 12, then 1200.
    const double f = power_of_ten(-digits);
    return f * std::round(value / f);
}

} // namespace glyve
