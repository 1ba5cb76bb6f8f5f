#include "glyve-utils/src/small_vec.hpp"

#include <gtest/gtest.h>

namespace glyve {
namespace {

TEST(SmallVec, PopBackReturnsItemsInline) {
    SmallVec<int, 2> v;
    for (int i = 1; i <= 4; ++i) v.push_back(i);
    v[0] = 10; // written while on the heap
    v.pop_back();
    v.pop_back(); // back to two: inline again, with the heap's values
    ASSERT_EQ(v.size(), 2u);
    EXPECT_EQ(v[0], 10);
    EXPECT_EQ(v[1], 2);
    v.pop_back();
    v.push_back(7);
    v.push_back(8);
    v.push_back(9);
    EXPECT_EQ(v[0], 10);
    EXPECT_EQ(v[1], 7);
    EXPECT_EQ(v[3], 9);
}

} // namespace
} // namespace glyve
