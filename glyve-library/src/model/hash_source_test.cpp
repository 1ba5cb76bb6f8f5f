#include "glyve-library/src/model/hash_source.hpp"

#include <gtest/gtest.h>

#include <string>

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
    Sip13Hasher128 own, expected;
    own.write_str(doc.data);
    expected.write_hash128(own.finish128());
    EXPECT_EQ(a.finish128(), expected.finish128());
    const Document other{"%PDF-1.4", {}};
    Sip13Hasher128 c;
    hash_image_source(other, other.hash, contents, c);
    EXPECT_NE(c.finish128(), a.finish128());
}

} // namespace glyve::hash_source_test
