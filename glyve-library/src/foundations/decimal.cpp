#include "glyve-library/src/foundations/decimal.hpp"

#include <algorithm>
#include <array>

namespace glyve {

namespace {

// A little-endian 256-bit unsigned integer, enough for mantissa * 10^28.
using Wide = std::array<uint64_t, 4>;

Wide mantissa_of(const Decimal& d) {
    return Wide{(uint64_t{d.mid()} << 32) | d.lo(), d.hi(), 0, 0};
}

void times_ten(Wide& w) {
    unsigned __int128 carry = 0;
    for (uint64_t& limb : w) {
        const unsigned __int128 v = static_cast<unsigned __int128>(limb) * 10 + carry;
        limb = static_cast<uint64_t>(v);
        carry = v >> 64;
    }
}

std::strong_ordering compare_wide(const Wide& a, const Wide& b) {
    for (std::size_t i = a.size(); i-- > 0;) {
        if (auto c = a[i] <=> b[i]; c != 0) return c;
    }
    return std::strong_ordering::equal;
}

} // namespace

std::optional<Decimal> Decimal::from_parts(uint32_t lo, uint32_t mid, uint32_t hi, bool negative,
                                           uint32_t scale) noexcept {
    if (scale > kMaxScale) return std::nullopt;
    Decimal d;
    d.lo_ = lo;
    d.mid_ = mid;
    d.hi_ = hi;
    d.flags_ = (scale << 16) | (negative ? 0x8000'0000u : 0);
    return d;
}

Decimal Decimal::from_i64(int64_t value) noexcept {
    const uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    return *from_parts(static_cast<uint32_t>(magnitude), static_cast<uint32_t>(magnitude >> 32), 0, value < 0, 0);
}

std::string Decimal::plain_text() const {
    // The mantissa's digits, by repeated division of the 96-bit value.
    uint32_t words[3] = {hi_, mid_, lo_};
    std::string digits;
    while (words[0] != 0 || words[1] != 0 || words[2] != 0) {
        uint64_t rem = 0;
        for (uint32_t& w : words) {
            const uint64_t cur = (rem << 32) | w;
            w = static_cast<uint32_t>(cur / 10);
            rem = cur % 10;
        }
        digits.push_back(static_cast<char>('0' + rem));
    }
    const std::size_t s = scale();
    while (digits.size() <= s) digits.push_back('0');
    std::reverse(digits.begin(), digits.end());
    if (s != 0) digits.insert(digits.size() - s, 1, '.');
    if (is_negative() && !is_zero()) digits.insert(digits.begin(), '-');
    return digits;
}

std::strong_ordering decimal_compare(const Decimal& a, const Decimal& b) noexcept {
    const bool a_neg = a.is_negative() && !a.is_zero();
    const bool b_neg = b.is_negative() && !b.is_zero();
    if (a_neg != b_neg) return a_neg ? std::strong_ordering::less : std::strong_ordering::greater;
    Wide x = mantissa_of(a);
    Wide y = mantissa_of(b);
    for (uint32_t s = a.scale(); s < b.scale(); ++s) times_ten(x);
    for (uint32_t s = b.scale(); s < a.scale(); ++s) times_ten(y);
    const std::strong_ordering magnitude = compare_wide(x, y);
    if (!a_neg) return magnitude;
    return 0 <=> magnitude;
}

} // namespace glyve
