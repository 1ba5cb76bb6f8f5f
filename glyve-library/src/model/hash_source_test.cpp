/*
 * Checks that both hash_image_source overloads read an object's contents once and from then on
 * feed only the kept digest. Counters in the callback and in a test body show how often contents
 * are read, and digests built by hand fix the exact input the hasher receives.
 */
#include "glyve-library/src/model/hash_source.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace glyve::hash_source_test {

struct Document {
    std::string data;
    HashSlot128 hash;
};

TEST(HashImageSource, ContentsAreHashedOnceThenTheDigestIsFed) {
    const Document doc{"%PDF-1.7 ...", {}};
    int runs = 0;
    const auto contents = [&](const Document& d, Sip13Hasher128& h) {
        ++runs;
        h.write_str(d.data);
    };
    Sip13Hasher128 a, b;
    hash_image_source(doc, doc.hash, contents, a);
    hash_image_source(doc, doc.hash, contents, b);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(a.finish128(), b.finish128());
    // The caller's hasher receives the digest of the contents and not the contents, so the
    // expected value is a hash of a hash.
    Sip13Hasher128 own, expected;
    own.write_str(doc.data);
    expected.write_hash128(own.finish128());
    EXPECT_EQ(a.finish128(), expected.finish128());
    const Document other{"%PDF-1.4", {}};
    Sip13Hasher128 c;
    hash_image_source(other, other.hash, contents, c);
    EXPECT_NE(c.finish128(), a.finish128());
}

// Counts how often its bytes are read.
class CountingBody final : public BytesBody {
public:
    explicit CountingBody(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}
    TypeId128 kind_id() const noexcept override { return type_id_of<CountingBody>(); }
    std::span<const uint8_t> data() const noexcept override {
        ++reads;
        return bytes_;
    }
    // Mutable because data() is const yet has to count its calls.
    mutable int reads = 0;

private:
    std::vector<uint8_t> bytes_;
};

Hash128 fed(const Bytes& bytes) {
    Sip13Hasher128 h;
    hash_image_source(bytes, h);
    return h.finish128();
}

TEST(HashImageSource, ByteBuffersFeedTheirKeptHash) {
    IntrusivePtr<CountingBody> body = make_counted<CountingBody>(std::vector<uint8_t>{1, 2, 3});
    const Bytes bytes = Bytes::from_body(body);
    const Hash128 first = fed(bytes);
    EXPECT_EQ(fed(bytes), first);
    EXPECT_EQ(body->reads, 1);

    Sip13Hasher128 contents;
    // The length word comes first: 3 as 64 bits, then the bytes 1, 2, 3.
    contents.write_u64(3);
    contents.write_u8(1);
    contents.write_u8(2);
    contents.write_u8(3);
    const Hash128 digest = contents.finish128();
    EXPECT_EQ(bytes.hash128(), digest);
    Sip13Hasher128 by_hand;
    by_hand.write_u64(digest.lo);
    by_hand.write_u64(digest.hi);
    EXPECT_EQ(first, by_hand.finish128());

    // An empty buffer still has a digest, that of the length word 0 alone.
    Sip13Hasher128 zero;
    zero.write_u64(0);
    Sip13Hasher128 empty;
    empty.write_hash128(zero.finish128());
    EXPECT_EQ(fed(Bytes()), empty.finish128());
}

} // namespace glyve::hash_source_test
