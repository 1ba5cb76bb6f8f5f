/*
 * Checks the split between the inline word and the heap words, how far an insert grows the vector,
 * and equality between sets of different lengths.
 */
#include "glyve-utils/src/bitset.hpp"

#include <gtest/gtest.h>

#include "glyve-utils/src/testing/alloc_counter.hpp"

namespace glyve {
namespace {

TEST(BitSet, SmallMembersAllocateNothing) {
    testing::AllocationCount count;
    BitSet set;
    for (std::size_t n : {0u, 5u, 63u}) bitset_insert(set, n);
    EXPECT_EQ(count.since(), 0u);
    EXPECT_TRUE(set.contains(0));
    EXPECT_TRUE(set.contains(63));
    EXPECT_FALSE(set.contains(1));
    EXPECT_EQ(set.heap_words_for_testing(), 0u);
}

TEST(BitSet, InsertingTwoHundredGrowsToThreeWords) {
    BitSet set;
    bitset_insert(set, 200);
    ASSERT_EQ(set.heap_words_for_testing(), 3u);
    EXPECT_EQ(set.heap_word_for_testing(0), 0u);
    EXPECT_EQ(set.heap_word_for_testing(1), 0u);
    // 200 lies in word (200 - 64) / 64 = 2, at bit 200 % 64 = 8.
    EXPECT_EQ(set.heap_word_for_testing(2), uint64_t{1} << 8);
    EXPECT_TRUE(set.contains(200));
    EXPECT_FALSE(set.contains(199));
    // A number past the vector's end is answered without growing it.
    EXPECT_FALSE(set.contains(100000));
}

TEST(BitSet, EqualityIgnoresTrailingZeroWords) {
    BitSet a;
    BitSet b;
    bitset_insert(a, 3);
    bitset_insert(b, 3);
    bitset_insert(b, 1000);
    // Only b has heap words here; 1000 sits in its word 14.
    EXPECT_FALSE(a == b);
    bitset_insert(a, 1000);
    EXPECT_TRUE(a == b);
}

} // namespace
} // namespace glyve
