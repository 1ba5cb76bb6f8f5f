#include "glyve-pdf/src/writer/deflate.hpp"

#include <gtest/gtest.h>

#include <string>

namespace glyve::pdfw {
namespace {

std::string page_text(int seed) {
    std::string s;
    for (int i = 0; i < 400; ++i) s += "BT /F1 10 Tf " + std::to_string(i * seed % 997) + " 700 Td (word) Tj ET\n";
    return s;
}

// What is kept for one level must never answer for the other, and a kept
// stream must be the bytes a fresh deflate gives.
TEST(RecentDeflates, KeptBytesAreTheFreshOnesOfTheirOwnLevel) {
    const std::string a = page_text(7), b = page_text(11);
    const std::size_t budget = set_recent_deflate_bytes(0);
    const std::string fresh_fast = zlib_compress(a, Deflate::Fast);
    const std::string fresh_compact = zlib_compress(a, Deflate::Compact);
    const std::string fresh_b = zlib_compress(b, Deflate::Fast);
    set_recent_deflate_bytes(budget);
    ASSERT_NE(fresh_fast, fresh_compact);
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(zlib_compress(a, Deflate::Fast), fresh_fast);
        EXPECT_EQ(zlib_compress(a, Deflate::Compact), fresh_compact);
        EXPECT_EQ(zlib_compress(b, Deflate::Fast), fresh_b);
    }
    EXPECT_EQ(zlib_decompress(zlib_compress(a, Deflate::Fast), a.size()), a);
}

// A budget smaller than one stream keeps nothing, and the answers stay right.
TEST(RecentDeflates, ATinyBudgetStillCompresses) {
    const std::string a = page_text(13);
    const std::size_t budget = set_recent_deflate_bytes(64);
    const std::string first = zlib_compress(a, Deflate::Fast);
    EXPECT_EQ(zlib_compress(a, Deflate::Fast), first);
    EXPECT_EQ(zlib_decompress(first, a.size()), a);
    set_recent_deflate_bytes(budget);
}

} // namespace
} // namespace glyve::pdfw
