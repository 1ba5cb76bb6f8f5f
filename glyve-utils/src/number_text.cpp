/*
 * Parses a whole text as a double, leaving the digits to `std::from_chars`. That call reports an
 * out-of-range number without saying at which end, so a second pass over the text finds its
 * decimal exponent and picks infinity or zero.
 */
#include "glyve-utils/src/number_text.hpp"

#include <charconv>
#include <cstdint>
#include <limits>

namespace glyve {

namespace {

// The decimal exponent of the leading digit of a well-formed decimal float
// text (without sign), saturated; only its sign matters to the caller.
int64_t leading_exponent(std::string_view t) noexcept {
    std::size_t i = 0;
    int64_t e = 0;
    bool seen = false;
    int64_t int_digits = 0;
    for (; i < t.size() && t[i] >= '0' && t[i] <= '9'; ++i) {
        if (t[i] != '0') seen = true;
        if (seen) ++int_digits;
    }
    if (seen) {
        // "123.4" has three integer digits, so its exponent is 2.
        e = int_digits - 1;
    } else if (i < t.size() && t[i] == '.') {
        int64_t zeros = 0;
        for (++i; i < t.size() && t[i] == '0'; ++i) ++zeros;
        // "0.001" has two zeros after the point, giving -3.
        e = -(zeros + 1);
    }
    while (i < t.size() && t[i] != 'e' && t[i] != 'E') ++i;
    if (i < t.size()) {
        ++i;
        bool negative = false;
        if (i < t.size() && (t[i] == '+' || t[i] == '-')) negative = t[i++] == '-';
        int64_t x = 0;
        // Past 2^40 further digits are consumed but not added, so a long exponent can't overflow.
        for (; i < t.size() && t[i] >= '0' && t[i] <= '9'; ++i)
            if (x < (int64_t{1} << 40)) x = x * 10 + (t[i] - '0');
        e += negative ? -x : x;
    }
    return e;
}

} // namespace

std::optional<double> parse_f64(std::string_view text) noexcept {
    if (text.starts_with('+')) {
        text.remove_prefix(1);
        // Without this, "+-1" would lose its plus and read as -1.
        if (text.starts_with('+') || text.starts_with('-')) return std::nullopt;
    }
    const char* const first = text.data();
    const char* const last = first + text.size();
    double value = 0;
    const auto [ptr, ec] = std::from_chars(first, last, value);
    // An out-of-range number still moves `ptr` past its text, so trailing characters are caught
    // here too. Empty text has `ptr == last` and needs its own test.
    if (ptr != last || text.empty()) return std::nullopt;
    if (ec == std::errc()) return value;
    if (ec != std::errc::result_out_of_range) return std::nullopt;
    const bool negative = text.starts_with('-');
    const std::string_view digits = negative ? text.substr(1) : text;
    const double magnitude = leading_exponent(digits) >= 0 ? std::numeric_limits<double>::infinity() : 0.0;
    return negative ? -magnitude : magnitude;
}

} // namespace glyve
