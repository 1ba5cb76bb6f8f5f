#pragma once
// The engine's hasher and its cached 128-bit hash slots.
//
// Every 128-bit hash the engine keeps (content data, style entries, closures,
// bytes, frames, warning keys, memo keys) is SipHash-1-3 with the 128-bit
// output and the all-zero key: `Sip13Hasher128`. It is one concrete class
// with no virtual interface because it sits on hot paths; the round counts
// and the output width are template parameters, so the same code also runs as
// SipHash-2-4 and as the 64-bit variants for the published test vectors.
//
// Writing conventions, for every hash input in the engine: a variant or
// enumeration choice first as a 64-bit word; counts and lengths as 64-bit
// words (`write_len`); other integers little-endian in their own width;
// floats as their bit pattern in their own width; a text as its bytes and one
// 0xFF byte (`write_str`); a sequence as its count and then its items; an
// optional part as 0 or 1 (64-bit) and then the part when present.
//
// `HashSlot128` is the lazily filled slot inside a shared record. A 128-bit
// atomic would go through libatomic's locks, so the slot is two relaxed
// 64-bit halves and a ready byte: a writer stores both halves, then sets ready
// with release order; a reader loads ready with acquire order, then the
// halves. Threads that race to fill a slot store the same digest, so any
// interleaving reads one consistent value. A digest of exactly 0 counts as
// "not computed" and is recomputed on use. Only the holder of a unique record
// clears its slot.

#include <atomic>
#include <bit>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>

namespace glyve {

static_assert(std::endian::native == std::endian::little, "the engine assumes a little-endian target");

struct Hash128 {
    uint64_t lo = 0;
    uint64_t hi = 0;

    constexpr bool is_zero() const noexcept { return lo == 0 && hi == 0; }
    friend constexpr bool operator==(const Hash128&, const Hash128&) = default;
};

// For hash maps keyed by 128-bit hashes.
struct Hash128Hasher {
    std::size_t operator()(const Hash128& h) const noexcept { return static_cast<std::size_t>(h.lo ^ (h.hi * 0x9e3779b97f4a7c15ULL)); }
};

template <int CRounds, int DRounds, int OutBits>
class SipHasher {
    static_assert(OutBits == 64 || OutBits == 128);

public:
    explicit SipHasher(uint64_t k0 = 0, uint64_t k1 = 0) noexcept
        : v0_(k0 ^ 0x736f6d6570736575ULL),
          v1_(k1 ^ 0x646f72616e646f6dULL),
          v2_(k0 ^ 0x6c7967656e657261ULL),
          v3_(k1 ^ 0x7465646279746573ULL) {
        if constexpr (OutBits == 128) v1_ ^= 0xee;
    }

    void write(const void* data, std::size_t size) noexcept {
        const auto* p = static_cast<const unsigned char*>(data);
        length_ += size;
        if (ntail_ != 0) {
            while (size != 0 && ntail_ < 8) {
                tail_ |= uint64_t{*p++} << (8 * ntail_++);
                --size;
            }
            if (ntail_ < 8) return;
            compress(tail_);
            tail_ = 0;
            ntail_ = 0;
        }
        while (size >= 8) {
            uint64_t m;
            std::memcpy(&m, p, 8);
            compress(m);
            p += 8;
            size -= 8;
        }
        while (size != 0) {
            tail_ |= uint64_t{*p++} << (8 * ntail_++);
            --size;
        }
    }

    // The fixed widths go in as whole words: keys mix single bytes (flags)
    // with words, and after the first flag every word would otherwise be
    // taken apart byte by byte. The stream is the same as `write`'s.
    void write_u8(uint8_t v) noexcept { write_word(v, 1); }
    void write_u16(uint16_t v) noexcept { write_word(v, 2); }
    void write_u32(uint32_t v) noexcept { write_word(v, 4); }
    void write_u64(uint64_t v) noexcept {
        if (ntail_ != 0) return write_word(v, 8);
        length_ += 8;
        compress(v);
    }
    void write_i64(int64_t v) noexcept { write_u64(static_cast<uint64_t>(v)); }
    void write_f32(float v) noexcept { write_u32(std::bit_cast<uint32_t>(v)); }
    void write_f64(double v) noexcept { write_u64(std::bit_cast<uint64_t>(v)); }
    void write_len(uint64_t n) noexcept { write_u64(n); }
    void write_bool(bool v) noexcept { write_u8(v ? 1 : 0); }
    void write_str(std::string_view s) noexcept {
        write(s.data(), s.size());
        write_u8(0xff);
    }
    void write_hash128(Hash128 h) noexcept {
        write_u64(h.lo);
        write_u64(h.hi);
    }

    uint64_t finish64() const noexcept
        requires(OutBits == 64)
    {
        State s = final_state();
        s.v2 ^= 0xff;
        s.rounds(DRounds);
        return s.v0 ^ s.v1 ^ s.v2 ^ s.v3;
    }

    Hash128 finish128() const noexcept
        requires(OutBits == 128)
    {
        State s = final_state();
        s.v2 ^= 0xee;
        s.rounds(DRounds);
        const uint64_t lo = s.v0 ^ s.v1 ^ s.v2 ^ s.v3;
        s.v1 ^= 0xdd;
        s.rounds(DRounds);
        const uint64_t hi = s.v0 ^ s.v1 ^ s.v2 ^ s.v3;
        return Hash128{lo, hi};
    }

private:
    struct State {
        uint64_t v0, v1, v2, v3;
        void round() noexcept {
            v0 += v1;
            v1 = std::rotl(v1, 13);
            v1 ^= v0;
            v0 = std::rotl(v0, 32);
            v2 += v3;
            v3 = std::rotl(v3, 16);
            v3 ^= v2;
            v0 += v3;
            v3 = std::rotl(v3, 21);
            v3 ^= v0;
            v2 += v1;
            v1 = std::rotl(v1, 17);
            v1 ^= v2;
            v2 = std::rotl(v2, 32);
        }
        void rounds(int n) noexcept {
            for (int i = 0; i < n; ++i) round();
        }
    };

    void compress(uint64_t m) noexcept {
        State s{v0_, v1_, v2_, v3_};
        s.v3 ^= m;
        s.rounds(CRounds);
        s.v0 ^= m;
        v0_ = s.v0;
        v1_ = s.v1;
        v2_ = s.v2;
        v3_ = s.v3;
    }

    // `bytes` (1 to 8) little-endian bytes of `v`, nothing above them set.
    void write_word(uint64_t v, unsigned bytes) noexcept {
        length_ += bytes;
        const unsigned filled = ntail_ + bytes;
        if (filled < 8) {
            tail_ |= v << (8 * ntail_);
            ntail_ = filled;
            return;
        }
        // The word fills up: its first bytes complete the tail, the rest
        // (none when it ends exactly) start the next one.
        compress(tail_ | (v << (8 * ntail_)));
        ntail_ = filled - 8;
        tail_ = ntail_ == 0 ? 0 : v >> (8 * (bytes - ntail_));
    }

    State final_state() const noexcept {
        State s{v0_, v1_, v2_, v3_};
        const uint64_t b = (length_ << 56) | tail_;
        s.v3 ^= b;
        s.rounds(CRounds);
        s.v0 ^= b;
        return s;
    }

    uint64_t v0_, v1_, v2_, v3_;
    uint64_t tail_ = 0;
    uint64_t length_ = 0;
    unsigned ntail_ = 0;
};

using Sip13Hasher128 = SipHasher<1, 3, 128>;
using Sip13Hasher64 = SipHasher<1, 3, 64>;
using Sip24Hasher128 = SipHasher<2, 4, 128>;
using Sip24Hasher64 = SipHasher<2, 4, 64>;

class HashSlot128 {
public:
    HashSlot128() noexcept = default;
    // A copied record carries the digest along; a writer clears it afterwards.
    HashSlot128(const HashSlot128& other) noexcept {
        if (auto h = other.get()) set(*h);
    }
    HashSlot128& operator=(const HashSlot128& other) noexcept {
        if (this != &other) {
            clear();
            if (auto h = other.get()) set(*h);
        }
        return *this;
    }

    std::optional<Hash128> get() const noexcept {
        if (ready_.load(std::memory_order_acquire) == 0) return std::nullopt;
        Hash128 h{lo_.load(std::memory_order_relaxed), hi_.load(std::memory_order_relaxed)};
        if (h.is_zero()) return std::nullopt;
        return h;
    }

    // Filling is allowed through a shared record: racing writers store the
    // same digest.
    void set(Hash128 h) const noexcept {
        lo_.store(h.lo, std::memory_order_relaxed);
        hi_.store(h.hi, std::memory_order_relaxed);
        ready_.store(1, std::memory_order_release);
    }

    // Only the holder of a unique record may clear its slot.
    void clear() noexcept {
        ready_.store(0, std::memory_order_relaxed);
        lo_.store(0, std::memory_order_relaxed);
        hi_.store(0, std::memory_order_relaxed);
    }

    template <class Compute>
    Hash128 get_or_compute(Compute&& compute) const {
        if (auto h = get()) return *h;
        const Hash128 h = compute();
        set(h);
        return h;
    }

private:
    mutable std::atomic<uint64_t> lo_{0};
    mutable std::atomic<uint64_t> hi_{0};
    mutable std::atomic<uint8_t> ready_{0};
};

} // namespace glyve
