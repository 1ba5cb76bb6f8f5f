/*
 * Builds the text a reader sees for integers, floats and byte strings. The two number formatters
 * put the sign first and then the digits of the magnitude, so negative input takes no separate
 * digit path. Bytes that fail UTF-8 decoding go back to the caller as the error.
 */
#include "glyve-library/src/foundations/number_display.hpp"

#include <cmath>
#include <string>

#include "glyve-library/src/foundations/repr.hpp"
#include "glyve-utils/src/fault.hpp"

namespace glyve {

namespace {
constexpr std::string_view kMinus = "\u2212";
}

Str format_int_with_base(int64_t n, uint32_t base) {
    if (base > 36) glyve_fault("from_digit: radix is too high (maximum 36)");
    if (base < 2) glyve_fault("from_digit: radix is too low (minimum 2)");
    if (n == 0) return Str("0");
    char digits[64];
    std::size_t len = 0;
    // On the negated magnitude, so that the smallest integer needs no care.
    int64_t rest = n < 0 ? n : -n;
    const auto b = static_cast<int64_t>(base);
    while (rest != 0) {
        // For −255 in base 16 the first remainder is −15, negated to 15 and stored as 'f'; lowest
        // digits come first, hence the reversed output loop.
        const auto d = static_cast<int>(-(rest % b));
        digits[len++] = static_cast<char>(d < 10 ? '0' + d : 'a' + (d - 10));
        rest /= b;
    }
    std::string out;
    out.reserve(len + kMinus.size());
    if (n < 0) out += kMinus;
    while (len > 0) out += digits[--len];
    return Str(out);
}

Str format_float(double x) {
    if (std::isnan(x)) return Str("NaN");
    std::string out;
    if (x < 0) out += kMinus;
    if (std::isinf(x)) {
        out += "\u221e";
        return Str(out);
    }
    append_number(out, std::fabs(x), false);
    return Str(out);
}

Result<Str, Utf8Error> str_from_bytes_utf8(const Bytes& bytes) {
    Result<std::string_view, Utf8Error> text = bytes.text();
    if (!text) return err(text.error());
    return Str(*text);
}

} // namespace glyve
