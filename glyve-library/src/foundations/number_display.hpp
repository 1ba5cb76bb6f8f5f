#pragma once
// The display text of numbers and bytes: what `str` gives and what a value
// shows in content. Not the markup form (repr.hpp): negative numbers get
// the minus sign U+2212, infinity is "∞", and floats never use an
// exponent. `version_display` (version.hpp) and `decimal_display`
// (decimal.hpp) belong to the same family.

#include <cstdint>

#include "glyve-library/src/foundations/bytes.hpp"
#include "glyve-utils/src/result.hpp"
#include "glyve-utils/src/str.hpp"

namespace glyve {

// n in base 2 to 36 with digits 0-9 and a-z, "−" in front of a negative n;
// at most 67 bytes. Callers check the base: one outside 2-36 is the program
// fault "from_digit: radix is too high (maximum 36)" (or "... too low").
Str format_int_with_base(int64_t n, uint32_t base);
// NaN, "∞", "−∞", else the shortest digits that read back to x, plainly
// positional; −0.0 shows as 0.
Str format_float(double x);
// The bytes as a new string when they are valid UTF-8.
Result<Str, Utf8Error> str_from_bytes_utf8(const Bytes& bytes);

} // namespace glyve
