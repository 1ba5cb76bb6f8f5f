/*
 * Checks the keyed hashers against fixed digests, then against themselves: the same bytes must
 * hash alike however the writes are cut up or whichever width writer supplies them. The later
 * tests exercise a slot that caches one digest, first on one thread and then with eight threads
 * filling it at once. The hasher tests depend on one another's ground: the fixed digests pin
 * `write`, which then serves as the reference for the typed writers.
 */
#include "glyve-utils/src/hash.hpp"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace glyve {
namespace {

constexpr uint64_t kK0 = 0x0706050403020100ULL; // key bytes 00..0f
constexpr uint64_t kK1 = 0x0f0e0d0c0b0a0908ULL;

TEST(SipHash, PublishedVectors) {
    EXPECT_EQ(Sip24Hasher64(kK0, kK1).finish64(), 0x726fdb47dd0e0e31ULL);

    // The 128-bit output is its 16 bytes in order: a3817f04ba25a8e66df67214c7550293.
    const Hash128 empty = Sip24Hasher128(kK0, kK1).finish128();
    // The first eight bytes, a3 81 7f 04 ba 25 a8 e6, read as a little-endian word give `lo`; the
    // last eight give `hi` the same way.
    EXPECT_EQ(empty.lo, 0xe6a825ba047f81a3ULL);
    EXPECT_EQ(empty.hi, 0x930255c71472f66dULL);

    unsigned char fifteen[15];
    for (int i = 0; i < 15; ++i) fifteen[i] = static_cast<unsigned char>(i);
    Sip24Hasher64 h(kK0, kK1);
    h.write(fifteen, 15);
    EXPECT_EQ(h.finish64(), 0xa129ca6149be45e5ULL);

    // No key is passed, so this value also pins the key the default constructor uses.
    Sip13Hasher64 abc;
    abc.write("abc", 3);
    EXPECT_EQ(abc.finish64(), 0xc03bc3a0042630f2ULL);
}

TEST(SipHash, SplitWritesAgreeWithOneWrite) {
    const char text[] = "the quick brown fox jumps over the lazy dog";
    Sip13Hasher128 whole;
    whole.write(text, sizeof text - 1);
    // Cuts run 0, 3, ... 42 over 43 characters. As 3 and 8 share no factor, they reach each offset
    // within an 8-byte word, and cut 0 adds an empty first write.
    for (std::size_t cut = 0; cut < sizeof text; cut += 3) {
        Sip13Hasher128 split;
        split.write(text, cut);
        split.write(text + cut, sizeof text - 1 - cut);
        // `whole` is finished anew each round, so finishing must leave the hasher's state
        // unchanged.
        EXPECT_EQ(split.finish128(), whole.finish128()) << cut;
    }
}

TEST(SipHash, WritersUseLittleEndianWidths) {
    Sip13Hasher128 a;
    a.write_u8(1);
    a.write_u32(0x05040302);
    a.write_u64(0x0d0c0b0a09080706ULL);
    // A string is its bytes and a closing 0xff, hence the last two entries of `bytes`.
    a.write_str("x");
    const unsigned char bytes[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 'x', 0xff};
    Sip13Hasher128 b;
    b.write(bytes, sizeof bytes);
    EXPECT_EQ(a.finish128(), b.finish128());
}

// Flags and words mixed at every offset of the word: each fixed-width
// writer must give the bytes `write` would.
TEST(SipHash, WidthWritersAtEveryOffsetAgreeWithBytes) {
    for (unsigned lead = 0; lead < 8; ++lead) {
        Sip13Hasher128 words;
        std::vector<unsigned char> bytes;
        for (unsigned i = 0; i < lead; ++i) {
            words.write_u8(static_cast<uint8_t>(0xa0 + i));
            bytes.push_back(static_cast<unsigned char>(0xa0 + i));
        }
        // Appends the low byte first: `push(0xeeff, 2)` adds ff, then ee.
        const auto push = [&](uint64_t v, unsigned width) {
            for (unsigned b = 0; b < width; ++b) bytes.push_back(static_cast<unsigned char>(v >> (8 * b)));
        };
        words.write_u64(0x8877665544332211ULL);
        push(0x8877665544332211ULL, 8);
        // With `lead` 5 this starts at offset 5 of a word, so three bytes end that word and one
        // opens the next.
        words.write_u32(0xddccbbaaU);
        push(0xddccbbaaU, 4);
        words.write_u16(0xeeff);
        push(0xeeff, 2);
        words.write_bool(true);
        push(1, 1);
        words.write_u64(0xfedcba9876543210ULL);
        push(0xfedcba9876543210ULL, 8);
        for (unsigned i = 0; i < 9; ++i) {
            words.write_u8(static_cast<uint8_t>(i));
            push(i, 1);
        }
        Sip13Hasher128 whole;
        whole.write(bytes.data(), bytes.size());
        EXPECT_EQ(words.finish128(), whole.finish128()) << lead;
    }
}

TEST(HashSlot128, ZeroMeansNotComputed) {
    HashSlot128 slot;
    EXPECT_FALSE(slot.get());
    // An all-zero digest is the mark of an empty slot, so storing one leaves it empty.
    slot.set(Hash128{0, 0});
    EXPECT_FALSE(slot.get());
    int computed = 0;
    auto compute = [&] {
        ++computed;
        return Hash128{1, 2};
    };
    EXPECT_EQ(slot.get_or_compute(compute), (Hash128{1, 2}));
    EXPECT_EQ(slot.get_or_compute(compute), (Hash128{1, 2}));
    EXPECT_EQ(computed, 1);
    slot.clear();
    EXPECT_FALSE(slot.get());
}

TEST(HashSlot128, RacingFillersAllReadOneDigest) {
    for (int round = 0; round < 50; ++round) {
        HashSlot128 slot;
        // Neither half is zero, so the digest can't pass for an empty slot, and a half-written
        // read would differ from it.
        const Hash128 digest{0x1234567890abcdefULL + static_cast<uint64_t>(round), 0xfedcba0987654321ULL};
        std::vector<Hash128> seen(8);
        std::vector<std::thread> threads;
        for (int t = 0; t < 8; ++t) {
            // `t` is captured by value because the loop goes on changing it. Each thread writes
            // its own element, so `seen` needs no lock, and it is read after the joins.
            threads.emplace_back([&, t] { seen[t] = slot.get_or_compute([&] { return digest; }); });
        }
        for (auto& t : threads) t.join();
        for (const Hash128& h : seen) EXPECT_EQ(h, digest);
        EXPECT_EQ(*slot.get(), digest);
    }
}

} // namespace
} // namespace glyve
