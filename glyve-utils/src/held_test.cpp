/*
 * Checks that copies of a record share one held value until one of them is assigned, and that an
 * empty holder behaves like an empty optional without touching the heap.
 */
#include "glyve-utils/src/held.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "glyve-utils/src/testing/alloc_counter.hpp"

namespace glyve {
namespace {

struct Record {
    int id = 0;
    HeldOptional<std::vector<int>> extra;
};

TEST(HeldOptional, CopiesShareTheValueAndAssignmentReplacesItForOneCopyOnly) {
    Record a{1, std::vector<int>{1, 2, 3}};
    const Record b = a;
    ASSERT_TRUE(b.extra);
    // Equal addresses, not just equal contents, show that the copy made no second vector.
    EXPECT_EQ(&*a.extra, &*b.extra);

    a.extra = std::vector<int>{4};
    EXPECT_EQ(*a.extra, std::vector<int>{4});
    EXPECT_EQ(*b.extra, (std::vector<int>{1, 2, 3}));

    a.extra = std::nullopt;
    EXPECT_FALSE(a.extra.has_value());
    EXPECT_TRUE(a.extra == std::nullopt);
    EXPECT_THROW((void)a.extra.value(), std::bad_optional_access);
    // `b` keeps the shared vector alive after `a` has let go of it twice over.
    EXPECT_EQ(b.extra->size(), 3u);
}

TEST(HeldOptional, EmptyAllocatesNothingAndEqualityComparesValues) {
    {
        // Counting covers this block alone, since the strings below do allocate.
        const testing::AllocationCount count;
        Record r;
        Record copy = r;
        copy.extra = std::nullopt;
        EXPECT_EQ(count.since(), 0u);
    }
    const HeldOptional<std::string> x = std::string("stroke"), y = std::string("stroke"), z = std::string("clip");
    const HeldOptional<std::string> none, from_optional = std::optional<std::string>();
    EXPECT_TRUE(x == y);
    EXPECT_FALSE(x == z);
    EXPECT_FALSE(x == none);
    EXPECT_TRUE(none == from_optional);
    EXPECT_EQ(x.to_optional(), std::optional<std::string>("stroke"));
}

} // namespace
} // namespace glyve
