/*
 * Implements checked decimal arithmetic, parsing, conversion and rounding on 96-bit mantissas,
 * widening them to a 384-bit `Wide` where a result may outgrow them. Addition, comparison and
 * remainder first bring both operands to the larger scale. Exact results of the four operations
 * and the remainder pass through `fit`, which picks the scale and rounds, and then through `make`,
 * which packs the words. Digits removed by `shift_down` are summed up as a `Frac`, from which each
 * caller applies its own rounding. Failures come back as an empty optional.
 */
#include "glyve-library/src/foundations/decimal.hpp"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>

namespace glyve {

namespace {

using u128 = unsigned __int128;

// Exclusive bound: the largest mantissa is 2^96 - 1.
constexpr u128 kMantissaLimit = u128{1} << 96;

// A little-endian 384-bit unsigned integer: enough for a 96-bit mantissa
// times 10^56, the largest intermediate (a quotient taken at scale 28).
struct Wide {
    // 10^56 is below 2^187, so the largest intermediate stays under 2^283 and six limbs leave
    // ample room for the carry of an addition.
    static constexpr int kLimbs = 6;
    uint64_t w[kLimbs] = {};

    static Wide of(u128 v) noexcept {
        Wide out;
        out.w[0] = static_cast<uint64_t>(v);
        out.w[1] = static_cast<uint64_t>(v >> 64);
        return out;
    }
    bool is_zero() const noexcept {
        for (uint64_t limb : w) {
            if (limb != 0) return false;
        }
        return true;
    }
    // The 96 bits are limb 0 and the low half of limb 1, so everything above them must be zero.
    bool fits96() const noexcept {
        for (int i = 2; i < kLimbs; ++i) {
            if (w[i] != 0) return false;
        }
        return (w[1] >> 32) == 0;
    }
    // Limbs 2 and up are ignored, so callers test `fits96` first or know that the value is small
    // enough.
    u128 low128() const noexcept { return (u128{w[1]} << 64) | w[0]; }
    // The position of the highest set bit plus one: 8 gives 4, and zero gives 0.
    int bits() const noexcept {
        for (int i = kLimbs; i-- > 0;) {
            if (w[i] != 0) return 64 * i + 64 - std::countl_zero(w[i]);
        }
        return 0;
    }
    bool odd() const noexcept { return (w[0] & 1) != 0; }
};

std::strong_ordering compare(const Wide& a, const Wide& b) noexcept {
    // The top limb weighs most, so the first difference found from above decides.
    for (int i = Wide::kLimbs; i-- > 0;) {
        if (auto c = a.w[i] <=> b.w[i]; c != 0) return c;
    }
    return std::strong_ordering::equal;
}

void mul_small(Wide& a, uint64_t m) noexcept {
    u128 carry = 0;
    for (uint64_t& limb : a.w) {
        // The product plus a carry below 2^64 cannot overflow 128 bits. A carry out of the top
        // limb is dropped, so the caller must keep the product within 384 bits.
        const u128 v = u128{limb} * m + carry;
        limb = static_cast<uint64_t>(v);
        carry = v >> 64;
    }
}

constexpr uint64_t kPow10U64[20] = {1ULL,
                                    10ULL,
                                    100ULL,
                                    1000ULL,
                                    10000ULL,
                                    100000ULL,
                                    1000000ULL,
                                    10000000ULL,
                                    100000000ULL,
                                    1000000000ULL,
                                    10000000000ULL,
                                    100000000000ULL,
                                    1000000000000ULL,
                                    10000000000000ULL,
                                    100000000000000ULL,
                                    1000000000000000ULL,
                                    10000000000000000ULL,
                                    100000000000000000ULL,
                                    1000000000000000000ULL,
                                    10000000000000000000ULL};

void mul_pow10(Wide& a, unsigned k) noexcept {
    while (k > 0) {
        // 10^19 is the largest power of ten that fits 64 bits, so 10^28 is applied as 10^19 and
        // then 10^9.
        const unsigned step = std::min(k, 19u);
        mul_small(a, kPow10U64[step]);
        k -= step;
    }
}

void add_in(Wide& a, const Wide& b) noexcept {
    unsigned carry = 0;
    for (int i = 0; i < Wide::kLimbs; ++i) {
        const u128 v = u128{a.w[i]} + b.w[i] + carry;
        a.w[i] = static_cast<uint64_t>(v);
        carry = static_cast<unsigned>(v >> 64);
    }
}

// a -= b, with a >= b.
void sub_in(Wide& a, const Wide& b) noexcept {
    uint64_t borrow = 0;
    for (int i = 0; i < Wide::kLimbs; ++i) {
        // When the limb of b is all ones and a borrow comes in, the sum wraps to 0. The test `bi <
        // borrow` catches that case and passes the borrow on.
        const uint64_t bi = b.w[i] + borrow;
        const bool out = bi < borrow || a.w[i] < bi;
        a.w[i] -= bi;
        borrow = out ? 1 : 0;
    }
}

// a = a * b for a value whose product stays within 384 bits.
Wide mul_wide(const Wide& a, u128 b) noexcept {
    Wide lo = a;
    mul_small(lo, static_cast<uint64_t>(b));
    // b is split as high * 2^64 + low. The result is a * low plus a * high moved up by one limb.
    const uint64_t high = static_cast<uint64_t>(b >> 64);
    if (high == 0) return lo;
    Wide hi = a;
    mul_small(hi, high);
    // Runs from the top down, so each limb is read before it is overwritten. The old top limb is
    // lost, which is harmless only while the product fits.
    for (int i = Wide::kLimbs; i-- > 1;) hi.w[i] = hi.w[i - 1];
    hi.w[0] = 0;
    add_in(lo, hi);
    return lo;
}

// Divides in place by d (0 < d < 2^96) and gives the remainder. Taken in
// 32-bit steps: the running remainder stays below d, so remainder * 2^32 +
// step fits 128 bits.
u128 divmod96(Wide& a, u128 d) noexcept {
    u128 rem = 0;
    // Zero limbs on top stay zero and leave no remainder.
    int top = Wide::kLimbs;
    while (top > 0 && a.w[top - 1] == 0) --top;
    // With a divisor of one limb the remainder also stays below 2^64, so a whole limb can be
    // brought down at a time and each partial quotient fits one limb.
    if (d <= UINT64_MAX) {
        const uint64_t d64 = static_cast<uint64_t>(d);
        for (int i = top; i-- > 0;) {
            const u128 cur = (rem << 64) | a.w[i];
            a.w[i] = static_cast<uint64_t>(cur / d64);
            rem = cur % d64;
        }
        return rem;
    }
    for (int i = top; i-- > 0;) {
        uint64_t q = 0;
        for (int half = 1; half >= 0; --half) {
            const u128 cur = (rem << 32) | ((a.w[i] >> (32 * half)) & 0xffff'ffffu);
            q |= static_cast<uint64_t>(cur / d) << (32 * half);
            rem = cur % d;
        }
        a.w[i] = q;
    }
    return rem;
}

// The general remainder a mod b (b non-zero), by shift and subtract; only
// the remainder of two scaled-up mantissas needs divisors beyond 96 bits.
Wide mod_wide(const Wide& a, const Wide& b) noexcept {
    Wide rem;
    // Binary long division from the highest set bit of a. `rem` is below b before each step, so
    // after doubling and adding a bit it is below 2b and one subtraction restores the rule.
    for (int bit = a.bits(); bit-- > 0;) {
        for (int i = Wide::kLimbs; i-- > 1;) rem.w[i] = (rem.w[i] << 1) | (rem.w[i - 1] >> 63);
        rem.w[0] = (rem.w[0] << 1) | ((a.w[bit / 64] >> (bit % 64)) & 1);
        if (compare(rem, b) >= 0) sub_in(rem, b);
    }
    return rem;
}

// Where the part dropped below the last kept digit lies, against half of
// that digit's unit.
enum class Frac : uint8_t { Zero, Below, Half, Above };

// Divides by 10^k and tells where the dropped part (with `below`, what was
// dropped beneath `n` before) lies.
Frac shift_down(Wide& n, unsigned k, Frac below) noexcept {
    // Chunks leave from the least significant end, so each later chunk outweighs everything
    // already dropped. The earlier state in `f` matters only when the new remainder is exactly
    // zero or exactly half.
    Frac f = below;
    while (k > 0) {
        const unsigned step = std::min(k, 19u);
        const uint64_t r = static_cast<uint64_t>(divmod96(n, kPow10U64[step]));
        const uint64_t half = kPow10U64[step] / 2;
        // Dropping one digit of 15 leaves remainder 5, which is Half if nothing was dropped
        // before, but Above if something non-zero lay beneath it. Likewise remainder 0 is Below,
        // not Zero, after an earlier non-zero drop.
        if (r > half) f = Frac::Above;
        else if (r < half) f = (r == 0 && f == Frac::Zero) ? Frac::Zero : Frac::Below;
        else f = f == Frac::Zero ? Frac::Half : Frac::Above;
        k -= step;
    }
    return f;
}

void round_half_even(Wide& q, Frac f) noexcept {
    // A tie goes to the even neighbour: 25 less one digit gives 2, while 35 gives 4.
    if (f == Frac::Above || (f == Frac::Half && q.odd())) add_in(q, Wide::of(1));
}

Decimal make(u128 mantissa, bool negative, uint32_t scale) noexcept {
    // The caller must ensure mantissa < 2^96 and scale <= 28: higher mantissa bits would be cut
    // off by the casts, and a larger scale would make the optional empty when it is dereferenced.
    return *Decimal::from_parts(static_cast<uint32_t>(mantissa), static_cast<uint32_t>(mantissa >> 32),
                                static_cast<uint32_t>(mantissa >> 64), negative, scale);
}

// Keeps n / 10^scale (and `frac` below it) by the result rule: the scale
// itself when it is at most 28 and n fits, else the largest scale at which
// the value rounded half to even fits.
std::optional<Decimal> fit(const Wide& n, uint32_t scale, bool negative, Frac frac = Frac::Zero) noexcept {
    // An exact value that already fits keeps its scale, trailing zeros included.
    if (scale <= Decimal::kMaxScale && frac == Frac::Zero && n.fits96()) return make(n.low128(), negative, scale);
    // A first drop that cannot be too many: n < 2^bits needs at least
    // (bits - 97) * log10(2) digits fewer to fit.
    unsigned k = scale > Decimal::kMaxScale ? scale - Decimal::kMaxScale : 0;
    const int excess = n.bits() - 97;
    // For a 130-bit n the excess is 33, and 33 * 30103 / 100000 gives 9, so the search starts at
    // nine dropped digits. The estimate may be too low but not too high; the loop below finds the
    // exact count.
    if (excess > 0) k = std::max(k, static_cast<unsigned>(excess) * 30103u / 100000u);
    for (; k <= scale; ++k) {
        // Each attempt starts again from n, since rounding a rounded value can go wrong: 346 would
        // become 35 and then 4, while dropping both digits at once gives 3. A further attempt is
        // also needed when rounding up carries the value to 2^96.
        Wide q = n;
        const Frac f = shift_down(q, k, frac);
        round_half_even(q, f);
        if (q.fits96()) return make(q.low128(), negative, scale - k);
    }
    return std::nullopt;
}

Wide decimal_scaled(const Decimal& d, uint32_t to_scale) noexcept {
    Wide w = Wide::of(d.mantissa());
    // `to_scale` must be at least the scale of d, as the unsigned difference would wrap otherwise.
    // 1.5 taken to scale 3 becomes 1500.
    mul_pow10(w, to_scale - d.scale());
    return w;
}

bool negative_nonzero(const Decimal& d) noexcept { return d.is_negative() && !d.is_zero(); }

std::optional<Decimal> add_signed(const Decimal& a, const Decimal& b, bool b_negative) noexcept {
    // `b_negative` stands in for the sign stored in b, which lets subtraction reuse this code by
    // passing the opposite sign.
    const bool an = a.is_negative();
    const uint32_t s = std::max(a.scale(), b.scale());
    // Same scale, small mantissas: no wide arithmetic.
    if (a.scale() == b.scale() && an == b_negative) {
        // Both mantissas are below 2^96, so the sum is below 2^97 and cannot overflow.
        const u128 sum = a.mantissa() + b.mantissa();
        if (sum < kMantissaLimit) return make(sum, an, s);
    }
    Wide x = decimal_scaled(a, s);
    Wide y = decimal_scaled(b, s);
    if (an == b_negative) {
        add_in(x, y);
        return fit(x, s, an);
    }
    // With opposite signs the smaller magnitude is taken from the larger, whose sign wins. For 1.5
    // - 2.25 the operands are 150 and 225, and the result is 75 at scale 2 with the sign of the
    // second: -0.75.
    if (compare(x, y) >= 0) {
        sub_in(x, y);
        // Equal magnitudes cancel to zero, which must not keep the minus sign of a.
        return fit(x, s, an && !x.is_zero());
    }
    sub_in(y, x);
    return fit(y, s, b_negative);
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

std::optional<Decimal> Decimal::from_mantissa(unsigned __int128 mantissa, bool negative, uint32_t scale) noexcept {
    if (mantissa >= kMantissaLimit || scale > kMaxScale) return std::nullopt;
    return make(mantissa, negative, scale);
}

Decimal Decimal::from_i64(int64_t value) noexcept {
    // Negating in unsigned arithmetic also works for the smallest int64_t, whose magnitude 2^63
    // has no signed counterpart.
    const uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    return make(magnitude, value < 0, 0);
}

std::string Decimal::plain_text() const {
    u128 m = mantissa();
    std::string digits;
    while (m != 0) {
        digits.push_back(static_cast<char>('0' + static_cast<int>(m % 10)));
        m /= 10;
    }
    // The digits are still in reverse order here, so the zeros appended next become leading ones.
    // Padding to s + 1 digits guarantees one before the point: mantissa 5 at scale 3 becomes 0005
    // and then 0.005.
    const std::size_t s = scale();
    while (digits.size() <= s) digits.push_back('0');
    std::reverse(digits.begin(), digits.end());
    if (s != 0) digits.insert(digits.size() - s, 1, '.');
    if (is_negative() && !is_zero()) digits.insert(digits.begin(), '-');
    return digits;
}

std::strong_ordering decimal_compare(const Decimal& a, const Decimal& b) noexcept {
    // A stored negative zero counts as non-negative, otherwise it would sort below zero.
    const bool a_neg = negative_nonzero(a);
    const bool b_neg = negative_nonzero(b);
    if (a_neg != b_neg) return a_neg ? std::strong_ordering::less : std::strong_ordering::greater;
    std::strong_ordering magnitude = std::strong_ordering::equal;
    if (a.scale() == b.scale()) {
        magnitude = a.mantissa() <=> b.mantissa();
    } else {
        const uint32_t s = std::max(a.scale(), b.scale());
        magnitude = compare(decimal_scaled(a, s), decimal_scaled(b, s));
    }
    if (!a_neg) return magnitude;
    // For two negative values the larger magnitude is the smaller number, so the order is
    // reversed.
    return 0 <=> magnitude;
}

std::optional<Decimal> decimal_parse(std::string_view text) noexcept {
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    Wide mantissa;
    bool any_digit = false;
    bool point = false;
    uint32_t scale = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            mul_small(mantissa, 10);
            add_in(mantissa, Wide::of(static_cast<u128>(c - '0')));
            // Checking after every digit keeps the accumulator small, so text of any length cannot
            // overflow it. Leading zeros cost nothing here.
            if (!mantissa.fits96()) return std::nullopt;
            any_digit = true;
            // A 29th fraction digit is refused even when it is a zero.
            if (point && ++scale > Decimal::kMaxScale) return std::nullopt;
        } else if (c == '_') {
            if (!any_digit) return std::nullopt;
        } else if (c == '.') {
            if (point) return std::nullopt;
            point = true;
        } else {
            return std::nullopt;
        }
    }
    if (!any_digit) return std::nullopt;
    return make(mantissa.low128(), negative, scale);
}

std::optional<Decimal> decimal_from_f64(double value) noexcept {
    const uint64_t bits = std::bit_cast<uint64_t>(value);
    const bool negative = (bits >> 63) != 0;
    const int exponent = static_cast<int>((bits >> 52) & 0x7ff);
    const uint64_t fraction = bits & ((uint64_t{1} << 52) - 1);
    if (exponent == 2047) return std::nullopt;
    if (exponent == 0 && fraction == 0) return make(0, negative, 0);
    // The magnitude is m * 2^p. Normal floats have an implicit top bit and p is the biased
    // exponent less 1023 + 52; subnormal floats have no such bit and share the exponent -1074.
    u128 m = exponent == 0 ? fraction : fraction | (uint64_t{1} << 52);
    int p = exponent == 0 ? -1074 : exponent - 1075;
    uint32_t scale = 0;
    if (p < 0) {
        // Each pass uses up one factor of 1/2. An even m is halved exactly; an odd one uses m / 2
        // = 5m / 10, which adds a decimal place. For 0.5, 52 halvings bring m from 2^52 to 1, and
        // the last pass gives 5 at scale 1. Once 5m would not fit, the lowest bit is dropped
        // instead.
        for (int n = -p; n > 0; --n) {
            if ((m & 1) == 0) {
                m >>= 1;
            } else if (m * 5 < kMantissaLimit) {
                m *= 5;
                ++scale;
            } else {
                m >>= 1;
            }
        }
        while (scale > Decimal::kMaxScale) {
            if (m <= 9) return make(0, negative, 0);
            const u128 digit = m % 10;
            m = m / 10 + (digit >= 5 ? 1 : 0);
            --scale;
        }
        return make(m, negative, scale);
    }
    for (; p > 0; --p) {
        m <<= 1;
        if (m >= kMantissaLimit) return std::nullopt;
    }
    return make(m, negative, 0);
}

double decimal_to_f64(const Decimal& value) noexcept {
    // Through the plain text: the correctly rounded reading of the digits.
    const std::string text = value.plain_text();
    double out = 0;
    // The text omits the sign of zero, so a negative zero is read back as positive 0.0.
    std::from_chars(text.data(), text.data() + text.size(), out);
    return out;
}

std::optional<int64_t> decimal_to_i64(const Decimal& value) noexcept {
    Wide whole = Wide::of(value.mantissa());
    // Fraction digits are allowed as long as they are zero: 2.00 gives 2, while 2.01 gives none.
    if (shift_down(whole, value.scale(), Frac::Zero) != Frac::Zero) return std::nullopt;
    if (!whole.fits96()) return std::nullopt;
    const u128 m = whole.low128();
    if (negative_nonzero(value)) {
        // The negative range reaches one further than the positive one, so a magnitude of exactly
        // 2^63 is accepted here and becomes INT64_MIN.
        if (m > u128{1} << 63) return std::nullopt;
        return static_cast<int64_t>(0 - static_cast<uint64_t>(m));
    }
    if (m > static_cast<u128>(INT64_MAX)) return std::nullopt;
    return static_cast<int64_t>(m);
}

std::optional<Decimal> decimal_add(const Decimal& a, const Decimal& b) noexcept {
    return add_signed(a, b, b.is_negative());
}

std::optional<Decimal> decimal_sub(const Decimal& a, const Decimal& b) noexcept {
    return add_signed(a, b, !b.is_negative());
}

std::optional<Decimal> decimal_mul(const Decimal& a, const Decimal& b) noexcept {
    const bool negative = a.is_negative() != b.is_negative();
    // Can reach 56, which `fit` then brings down to 28 or less.
    const uint32_t s = a.scale() + b.scale();
    const u128 x = a.mantissa();
    const u128 y = b.mantissa();
    // Two factors below 2^64 have a product that fits 128 bits, so the wide path can be skipped.
    if (s <= Decimal::kMaxScale && x <= UINT64_MAX && y <= UINT64_MAX) {
        const u128 product = x * y;
        if (product < kMantissaLimit) return make(product, negative, s);
    }
    return fit(mul_wide(Wide::of(x), y), s, negative);
}

std::optional<Decimal> decimal_div(const Decimal& a, const Decimal& b) noexcept {
    if (b.is_zero()) return std::nullopt;
    const bool negative = a.is_negative() != b.is_negative();
    const uint32_t natural = a.scale() > b.scale() ? a.scale() - b.scale() : 0;
    // The quotient at scale 28: a * 10^(28 + s2 - s1) / b (the exponent is
    // never negative, as s1 <= 28).
    Wide q = Wide::of(a.mantissa());
    mul_pow10(q, Decimal::kMaxScale + b.scale() - a.scale());
    const u128 d = b.mantissa();
    const u128 r = divmod96(q, d);
    if (r == 0) {
        // Exact: drop the trailing zeros down to the natural scale, in
        // falling powers of two of digits (up to 28 zeros one digit at a
        // time cost most of a division).
        uint32_t s = Decimal::kMaxScale;
        // For 1 / 4 the quotient is 25 * 10^26 at scale 28. Dropping 16 digits, then 8, then 2
        // leaves 25 at scale 2, so the result is 0.25. The `break` leaves only the inner loop, and
        // smaller steps are still tried.
        for (const uint32_t step : {16u, 8u, 4u, 2u, 1u}) {
            while (s >= natural + step) {
                Wide t = q;
                if (divmod96(t, kPow10U64[step]) != 0) break;
                q = t;
                s -= step;
            }
        }
        return fit(q, s, negative && !q.is_zero());
    }
    const u128 twice = r * 2; // r < d < 2^96: no overflow
    // Comparing twice the remainder with the divisor places the lost part against half a unit. For
    // 2 / 3 the remainder is 2 and 4 > 3, so the last digit is rounded up to 7.
    const Frac f = twice < d ? Frac::Below : twice == d ? Frac::Half : Frac::Above;
    return fit(q, Decimal::kMaxScale, negative, f);
}

std::optional<Decimal> decimal_rem(const Decimal& a, const Decimal& b) noexcept {
    if (b.is_zero()) return std::nullopt;
    const uint32_t s = std::max(a.scale(), b.scale());
    const Wide x = decimal_scaled(a, s);
    const Wide y = decimal_scaled(b, s);
    Wide rem;
    if (y.fits96()) {
        Wide t = x;
        rem = Wide::of(divmod96(t, y.low128()));
    } else {
        rem = mod_wide(x, y);
    }
    // At least one operand already had scale s and was not scaled up, and the remainder exceeds
    // neither operand, so it fits 96 bits without rounding.
    return fit(rem, s, a.is_negative() && !rem.is_zero());
}

std::optional<Decimal> decimal_pow(const Decimal& value, int64_t exponent) noexcept {
    const uint64_t magnitude = exponent < 0 ? 0 - static_cast<uint64_t>(exponent) : static_cast<uint64_t>(exponent);
    Decimal result = Decimal::from_i64(1);
    Decimal base = value;
    // Squares and multiplies along the bits of the exponent. For 2^5 the result becomes 2, the
    // base goes to 4 and 16, and the last bit gives 32. Exponent 0 skips the loop and gives 1,
    // even for a zero base.
    for (uint64_t e = magnitude; e != 0; e >>= 1) {
        if (e & 1) {
            std::optional<Decimal> next = decimal_mul(result, base);
            if (!next) return std::nullopt;
            result = *next;
        }
        // The base is not squared after the last bit, since that unused square could be too large
        // and fail a power that fits.
        if (e > 1) {
            std::optional<Decimal> squared = decimal_mul(base, base);
            if (!squared) return std::nullopt;
            base = *squared;
        }
    }
    // A power of zero makes this a division by zero, which gives none.
    if (exponent < 0) return decimal_div(Decimal::from_i64(1), result);
    return result;
}

// Zero is flipped too; comparison and text treat the negative zero as zero, but its stored form
// differs.
Decimal decimal_neg(const Decimal& value) noexcept { return make(value.mantissa(), !value.is_negative(), value.scale()); }

Decimal decimal_abs(const Decimal& value) noexcept { return make(value.mantissa(), false, value.scale()); }

Decimal decimal_trunc(const Decimal& value) noexcept {
    Wide q = Wide::of(value.mantissa());
    shift_down(q, value.scale(), Frac::Zero);
    return make(q.low128(), value.is_negative() && !q.is_zero(), 0);
}

Decimal decimal_floor(const Decimal& value) noexcept {
    Wide q = Wide::of(value.mantissa());
    const bool dropped = shift_down(q, value.scale(), Frac::Zero) != Frac::Zero;
    // Truncation moved a negative value upward, so its magnitude grows by one: -1.5 gives 1, then
    // 2, hence -2. There is room for the carry because at least one digit was dropped.
    if (dropped && value.is_negative()) add_in(q, Wide::of(1));
    return make(q.low128(), value.is_negative() && !q.is_zero(), 0);
}

Decimal decimal_ceil(const Decimal& value) noexcept {
    Wide q = Wide::of(value.mantissa());
    const bool dropped = shift_down(q, value.scale(), Frac::Zero) != Frac::Zero;
    // Only positive values need the step up: 1.2 gives 2, while -0.5 truncates to 0 and loses its
    // sign.
    if (dropped && !value.is_negative()) add_in(q, Wide::of(1));
    return make(q.low128(), value.is_negative() && !q.is_zero(), 0);
}

Decimal decimal_round(const Decimal& value, uint32_t places) noexcept {
    if (value.scale() <= places) return value;
    Wide q = Wide::of(value.mantissa());
    const Frac f = shift_down(q, value.scale() - places, Frac::Zero);
    // Ties grow the magnitude whatever the last digit, unlike `round_half_even`: 2.5 to 0 places
    // gives 3 and -2.5 gives -3.
    if (f == Frac::Half || f == Frac::Above) add_in(q, Wide::of(1));
    return make(q.low128(), value.is_negative() && !q.is_zero(), places);
}

Decimal decimal_fract(const Decimal& value) noexcept {
    // The dropped digits keep the scale: 1.25 gives 0.25.
    return *decimal_sub(value, decimal_trunc(value));
}

std::optional<Decimal> decimal_rescale_up(const Decimal& value, uint32_t scale) noexcept {
    if (scale < value.scale() || scale > Decimal::kMaxScale) return std::nullopt;
    return make(value.mantissa(), value.is_negative(), scale);
}

std::optional<Decimal> decimal_pow10(uint32_t n) noexcept {
    if (n > Decimal::kMaxScale) return std::nullopt;
    Wide w = Wide::of(1);
    mul_pow10(w, n);
    // 10^28 is below 2^96, so the largest permitted n still fits the mantissa.
    return make(w.low128(), false, 0);
}

std::string decimal_display(const Decimal& value) {
    // Taking the absolute value first keeps the ASCII minus out of the text; the sign added below
    // is left off for negative zero.
    std::string text = decimal_abs(value).plain_text();
    if (negative_nonzero(value)) text.insert(0, "\u2212");
    return text;
}

} // namespace glyve
