// The CBOR writer of `cbor.encode`: RFC 8949's preferred serialisation.
// Heads take the shortest argument (in the initial byte below 24, else 1,
// 2, 4 or 8 bytes big-endian), lengths are definite, and a float takes the
// first of half, single and double precision that reads back to the same
// bits, so the default NaN and the infinities take three bytes.

#include <bit>
#include <cmath>
#include <vector>

#include "glyve-library/src/loading/cbor_half.hpp"
#include "glyve-library/src/loading/encoders.hpp"

namespace glyve {

// A half has one sign bit, five exponent bits with a bias of 15 and ten mantissa bits. 0x3E00 has
// exponent 15 and mantissa 512, giving (512 + 1024) * 2^-10 = 1.5.
double cbor_half_to_double(uint16_t h) noexcept {
    const int exponent = (h >> 10) & 0x1F;
    const int mantissa = h & 0x3FF;
    double v;
    if (exponent == 0) v = std::ldexp(mantissa, -24);
    else if (exponent != 31) v = std::ldexp(mantissa + 1024, exponent - 25);
    else v = mantissa == 0 ? INFINITY : NAN;
    // Negating, instead of testing for a value below zero, also turns 0x8000 into -0.0.
    return (h & 0x8000) ? -v : v;
}

std::optional<uint16_t> cbor_half_exact(double f) noexcept {
    const uint16_t sign = std::signbit(f) ? 0x8000 : 0;
    std::optional<uint16_t> h;
    const double a = std::fabs(f);
    if (std::isnan(f)) h = static_cast<uint16_t>(sign | 0x7E00);
    else if (std::isinf(f)) h = static_cast<uint16_t>(sign | 0x7C00);
    else if (a < std::ldexp(1.0, -14)) {
        // Halves below 2^-14 are multiples of 2^-24, so `k` is the mantissa itself, under 1024,
        // and must be whole. Zero passes here with `k` = 0.
        const double k = std::ldexp(a, 24);
        if (k == std::floor(k)) h = static_cast<uint16_t>(sign | static_cast<uint16_t>(k));
    } else {
        int x = 0;
        const double m = std::frexp(a, &x); // a = m * 2^x, m in [0.5, 1)
        // For 1.5, `frexp` gives m = 0.75 and x = 1, so the field is 15 and the mantissa (1.5 - 1)
        // * 1024 = 512. 100000.0 gives x = 17 and field 31, which is kept for infinities and NaN,
        // so it has no half form.
        const int field = x + 14;
        const double mantissa = (2 * m - 1) * 1024;
        if (field >= 1 && field <= 30 && mantissa == std::floor(mantissa))
            h = static_cast<uint16_t>(sign | (field << 10) | static_cast<uint16_t>(mantissa));
    }
    // Matters for NaN, whose payload is replaced above by the default one: a NaN with other bits
    // is refused here and goes on to a wider form.
    if (h && std::bit_cast<uint64_t>(cbor_half_to_double(*h)) != std::bit_cast<uint64_t>(f)) return std::nullopt;
    return h;
}

namespace {

class CborWriter final : public DataWriter {
public:
    bool is_text() const noexcept override { return false; }
    void nothing() override { out_.push_back(0xF6); }
    void boolean(bool b) override { out_.push_back(b ? 0xF5 : 0xF4); }
    void i64(int64_t i) override {
        if (i >= 0) head(0, static_cast<uint64_t>(i));
        else head(1, static_cast<uint64_t>(-1 - i));
    }
    void f64(double f) override {
        if (const auto h = cbor_half_exact(f)) {
            out_.push_back(0xF9);
            be(*h, 2);
            return;
        }
        const auto single = static_cast<float>(f);
        // Compares bits because NaN is unequal to itself and -0.0 equals 0.0. 100000.0 survives
        // the trip through single precision; 1.1 does not and takes the full eight bytes.
        if (std::bit_cast<uint64_t>(static_cast<double>(single)) == std::bit_cast<uint64_t>(f)) {
            out_.push_back(0xFA);
            be(std::bit_cast<uint32_t>(single), 4);
            return;
        }
        out_.push_back(0xFB);
        be(std::bit_cast<uint64_t>(f), 8);
    }
    void text(std::string_view s) override {
        // The length counts UTF-8 bytes, not characters, so "ü" has length 2.
        head(3, s.size());
        out_.insert(out_.end(), s.begin(), s.end());
    }
    void bytes(std::span<const uint8_t> b) override {
        head(2, b.size());
        out_.insert(out_.end(), b.begin(), b.end());
    }
    void begin_seq(std::size_t n) override { head(4, n); }
    // The count is of key and value pairs, not of single items.
    void begin_map(std::size_t n) override { head(5, n); }
    void key(std::string_view k) override { text(k); }
    // The count in the opening head already tells a reader where the container ends, so no break
    // byte is needed.
    void end() override {}
    std::size_t size() const noexcept override { return out_.size(); }

    // Empties the writer, which is why it can be called only on an rvalue.
    std::vector<uint8_t> take() && { return std::move(out_); }

private:
    void be(uint64_t v, int n) {
        for (int i = n - 1; i >= 0; --i) out_.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
    // The major type fills the top three bits and the argument, or the code for its width, the low
    // five. For major 0 and 1000 = 0x3E8 this writes 19 03 e8.
    void head(uint8_t major, uint64_t arg) {
        const auto initial = static_cast<uint8_t>(major << 5);
        if (arg < 24) {
            out_.push_back(static_cast<uint8_t>(initial | arg));
        } else if (arg <= 0xFF) {
            out_.push_back(initial | 24);
            be(arg, 1);
        } else if (arg <= 0xFFFF) {
            out_.push_back(initial | 25);
            be(arg, 2);
        } else if (arg <= 0xFFFFFFFF) {
            out_.push_back(initial | 26);
            be(arg, 4);
        } else {
            out_.push_back(initial | 27);
            be(arg, 8);
        }
    }

    std::vector<uint8_t> out_;
};

} // namespace

Result<Bytes, std::string> cbor_encode_value(const Value& value, std::size_t cap) {
    CborWriter w;
    w.cap = cap;
    // On failure the message is moved out of the writer, and the bytes written so far are dropped
    // with it.
    if (!serialize_value(value, w)) return err(std::move(*w.error));
    return Bytes::from_vector(std::move(w).take());
}

} // namespace glyve
