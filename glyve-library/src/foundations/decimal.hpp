#pragma once
// `Decimal`: a fixed-point decimal m / 10^s with an unsigned 96-bit mantissa
// m, a scale s from 0 to 28 and a sign. Stored as a flags word (scale in bits
// 16-23, sign in bit 31) and the mantissa's low, middle and high 32-bit
// words. The scale is the one written: 1.50 keeps mantissa 150 and scale 2.
//
// Numeric comparison ignores the scale (1.5 equals 1.50): both sides are
// brought to the larger scale, which needs up to 2^96 * 10^28 (< 2^190), so
// it works on 256-bit integers. Zero compares equal to negative zero.

#include <compare>
#include <cstdint>
#include <optional>
#include <string>

#include "glyve-utils/src/hash.hpp"

namespace glyve {

class Decimal {
public:
    static constexpr uint32_t kMaxScale = 28;

    constexpr Decimal() noexcept = default;
    // None when the scale is beyond 28.
    static std::optional<Decimal> from_parts(uint32_t lo, uint32_t mid, uint32_t hi, bool negative, uint32_t scale) noexcept;
    static Decimal from_i64(int64_t value) noexcept;

    uint32_t flags() const noexcept { return flags_; }
    uint32_t lo() const noexcept { return lo_; }
    uint32_t mid() const noexcept { return mid_; }
    uint32_t hi() const noexcept { return hi_; }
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

} // namespace glyve
