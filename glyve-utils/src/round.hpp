#pragma once
// Rounding of a float to a number of decimal places, half away from zero.
// `digits` may be negative (tens, hundreds, ...). Infinite and NaN values,
// values of magnitude 2^53 or more (already whole), and more than 14 digits
// are answered unchanged; fewer than -308 digits answer zero with the value's
// sign.

#include <cstdint>

namespace glyve {

double round_with_precision(double value, int16_t digits);

} // namespace glyve
