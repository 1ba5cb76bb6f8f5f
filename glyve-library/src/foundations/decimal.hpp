#pragma once
// `Decimal`: a fixed-point decimal m / 10^s with an unsigned 96-bit mantissa
// m, a scale s from 0 to 28 and a sign. Stored as a flags word (scale in bits
// 16-23, sign in bit 31) and the mantissa's low, middle and high 32-bit
// words. The scale is the one written: 1.50 keeps mantissa 150 and scale 2.
//
// The arithmetic is our own. Every operation computes its result exactly
// (in a 384-bit integer: a quotient at scale 28 needs up to 2^96 * 10^56)
// and then keeps it by one rule:
//   - the natural scale (addition and subtraction: the larger of the two;
//     multiplication: the sum; division: the smallest scale of at least
//     max(s1 - s2, 0) at which the quotient is exact; remainder: the larger)
//     when it is at most 28 and the mantissa fits 96 bits;
//   - else the largest scale at which the value, rounded half to even, fits;
//   - when not even scale 0 fits, the operation fails ("value is too large").
// Comparison ignores the scale (1.5 equals 1.50), and zero equals negative
// zero. The plain text (repr, `str`) writes an ASCII minus; the display
// text (`decimal_display`) the minus sign U+2212.

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "glyve-utils/src/hash.hpp"

namespace glyve {

class Decimal {
public:
    static constexpr uint32_t kMaxScale = 28;

    constexpr Decimal() noexcept = default;
    // None when the scale is beyond 28.
    static std::optional<Decimal> from_parts(uint32_t lo, uint32_t mid, uint32_t hi, bool negative, uint32_t scale) noexcept;
    // None when the mantissa needs more than 96 bits or the scale is beyond 28.
    static std::optional<Decimal> from_mantissa(unsigned __int128 mantissa, bool negative, uint32_t scale) noexcept;
    static Decimal from_i64(int64_t value) noexcept;

    uint32_t flags() const noexcept { return flags_; }
    uint32_t lo() const noexcept { return lo_; }
    uint32_t mid() const noexcept { return mid_; }
    uint32_t hi() const noexcept { return hi_; }
    unsigned __int128 mantissa() const noexcept {
        return (static_cast<unsigned __int128>(hi_) << 64) | (uint64_t{mid_} << 32) | lo_;
    }
    uint32_t scale() const noexcept { return (flags_ >> 16) & 0xff; }
    bool is_negative() const noexcept { return (flags_ & 0x8000'0000u) != 0; }
    bool is_zero() const noexcept { return lo_ == 0 && mid_ == 0 && hi_ == 0; }

    // The plain decimal notation with all digits of the scale and an ASCII
    // minus for negative values ("-1.50", "0.001", "42").
    std::string plain_text() const;

    // Numeric comparison, regardless of scale.
    friend std::strong_ordering decimal_compare(const Decimal& a, const Decimal& b) noexcept;
    // The same stored form (flags and mantissa).
    bool same_stored_form(const Decimal& other) const noexcept {
        return flags_ == other.flags_ && lo_ == other.lo_ && mid_ == other.mid_ && hi_ == other.hi_;
    }
    // The 16-byte stored form: flags, then the low, middle and high words.
    void hash(Sip13Hasher128& h) const noexcept {
        h.write_u32(flags_);
        h.write_u32(lo_);
        h.write_u32(mid_);
        h.write_u32(hi_);
    }

private:
    uint32_t flags_ = 0;
    uint32_t lo_ = 0;
    uint32_t mid_ = 0;
    uint32_t hi_ = 0;
};

std::strong_ordering decimal_compare(const Decimal& a, const Decimal& b) noexcept;

// Plain decimal notation: an optional "+" or "-", then digits with an
// optional point (1. and .5 are fine), underscores ignored after the first
// digit. No exponent, no spaces; at most 28 fraction digits and a mantissa
// of 96 bits, never rounded. None for anything else.
std::optional<Decimal> decimal_parse(std::string_view text) noexcept;
// A float's binary value, by the halve-or-times-five steps; none for NaN,
// the infinities and magnitudes beyond the range.
std::optional<Decimal> decimal_from_f64(double value) noexcept;
// The nearest float.
double decimal_to_f64(const Decimal& value) noexcept;
// The value when it is whole and within 64 bits.
std::optional<int64_t> decimal_to_i64(const Decimal& value) noexcept;

// Checked arithmetic by the rule above; none when the result cannot be
// held (or the divisor is zero).
std::optional<Decimal> decimal_add(const Decimal& a, const Decimal& b) noexcept;
std::optional<Decimal> decimal_sub(const Decimal& a, const Decimal& b) noexcept;
std::optional<Decimal> decimal_mul(const Decimal& a, const Decimal& b) noexcept;
std::optional<Decimal> decimal_div(const Decimal& a, const Decimal& b) noexcept;
// The remainder of the truncated division: the sign of `a`.
std::optional<Decimal> decimal_rem(const Decimal& a, const Decimal& b) noexcept;
// `value` to the power `exponent`, by repeated checked multiplication; a
// negative exponent divides 1 by the power of its magnitude.
std::optional<Decimal> decimal_pow(const Decimal& value, int64_t exponent) noexcept;

Decimal decimal_neg(const Decimal& value) noexcept;
Decimal decimal_abs(const Decimal& value) noexcept;
// To a whole number (scale 0): toward zero, downward, upward.
Decimal decimal_trunc(const Decimal& value) noexcept;
Decimal decimal_floor(const Decimal& value) noexcept;
Decimal decimal_ceil(const Decimal& value) noexcept;
// To `places` fraction digits, halves away from zero; unchanged when it has
// no more digits than that. Never fails: dropping a digit frees the room.
Decimal decimal_round(const Decimal& value, uint32_t places) noexcept;
// The value minus its truncation toward zero.
Decimal decimal_fract(const Decimal& value) noexcept;
// Sets a larger scale without changing the mantissa (so the value changes:
// 15 rescaled to 1 is 1.5); none beyond 28 or below the current scale.
std::optional<Decimal> decimal_rescale_up(const Decimal& value, uint32_t scale) noexcept;
// 10^n for n from 0 to 28.
std::optional<Decimal> decimal_pow10(uint32_t n) noexcept;

// The display text: U+2212 for a negative value, then the plain digits.
std::string decimal_display(const Decimal& value);

} // namespace glyve
