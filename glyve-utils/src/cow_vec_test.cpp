/*
 * Exercises CowVec through its public calls: copies share storage until one of them is written to,
 * and the other must then keep its old items. Allocation counts show when storage is taken, and
 * Payload's static counters show when items are cloned or destroyed. Those counters outlive a
 * single test, so a test reading them resets them first.
 */
#include "glyve-utils/src/cow_vec.hpp"

#include <gtest/gtest.h>

#include "glyve-utils/src/str.hpp"
#include "glyve-utils/src/testing/alloc_counter.hpp"

namespace glyve {
namespace {

using testing::AllocationCount;

// Counts copies and drops, to prove when items are cloned.
struct Payload {
    static inline int copies = 0;
    static inline int drops = 0;
    int v;
    explicit Payload(int x) : v(x) {}
    Payload(const Payload& o) : v(o.v) { ++copies; }
    // Leaves `copies` alone, so growth by moving stays distinguishable from cloning; the
    // moved-from object still adds to `drops` when destroyed.
    Payload(Payload&& o) noexcept : v(o.v) {}
    Payload& operator=(const Payload& o) {
        v = o.v;
        ++copies;
        return *this;
    }
    Payload& operator=(Payload&&) noexcept = default;
    ~Payload() { ++drops; }
    static void reset() { copies = drops = 0; }
};

TEST(CowVec, EmptyAllocatesNothing) {
    AllocationCount count;
    CowVec<Str> a;
    CowVec<Str> b = a;
    CowVec<Str> c = std::move(b);
    a.make_mut();
    c.clear();
    EXPECT_EQ(count.since(), 0u);
    EXPECT_TRUE(a.empty());
    EXPECT_TRUE(a.is_unique());
}

TEST(CowVec, WriteToOneCopyLeavesTheOther) {
    CowVec<int> a{1, 2, 3};
    CowVec<int> b = a;
    EXPECT_TRUE(a.shares_storage_with(b));
    b.push_back(4);
    b.mut_at(0) = 10;
    EXPECT_EQ(a, (CowVec<int>{1, 2, 3}));
    EXPECT_EQ(b, (CowVec<int>{10, 2, 3, 4}));
    EXPECT_FALSE(a.shares_storage_with(b));
}

TEST(CowVec, ClonesOnlyWhenShared) {
    Payload::reset();
    {
        CowVec<Payload> v;
        for (int i = 0; i < 100; ++i) v.emplace_back(i);
        EXPECT_EQ(Payload::copies, 0); // growth moves, never copies
        for (int i = 0; i < 100; ++i) v.mut_at(i).v += 1;
        EXPECT_EQ(Payload::copies, 0);
        CowVec<Payload> shared = v;
        EXPECT_EQ(Payload::copies, 0);
        v.mut_at(0).v = -1; // clones once: 100 copies
        EXPECT_EQ(Payload::copies, 100);
        v.mut_at(1).v = -1; // now unique
        EXPECT_EQ(Payload::copies, 100);
        EXPECT_EQ(shared[0].v, 1);
        EXPECT_EQ(v[0].v, -1);
        // Growth also destroyed moved-from items, so the count restarts here. From now on only the
        // two separate buffers remain, 100 items each, giving 200 drops.
        Payload::drops = 0;
    }
    EXPECT_EQ(Payload::drops, 200);
}

TEST(CowVec, GrowthDoublesOrTakesTheNeededLength) {
    CowVec<int> v;
    v.push_back(1);
    EXPECT_EQ(v.capacity(), 1u);
    v.push_back(2);
    EXPECT_EQ(v.capacity(), 2u);
    v.push_back(3);
    EXPECT_EQ(v.capacity(), 4u);
    int more[] = {4, 5, 6, 7, 8, 9, 10, 11, 12, 13};
    v.extend(more);
    // Ten more items make 13; doubling 4 gives only 8, so the needed length wins.
    EXPECT_EQ(v.capacity(), 13u);
    EXPECT_EQ(v.size(), 13u);
    EXPECT_EQ(v.back(), 13);
}

TEST(CowVec, InsertRemovePopTruncate) {
    CowVec<Str> v{Str("a"), Str("c")};
    // `keep` shares the storage, so the edits below must leave its two items untouched.
    CowVec<Str> keep = v;
    v.insert(1, Str("b"));
    // Index 3 equals the size here, so this insert appends.
    v.insert(3, Str("d"));
    ASSERT_EQ(v.size(), 4u);
    EXPECT_EQ(v[1], Str("b"));
    EXPECT_EQ(v.remove(0), Str("a"));
    EXPECT_EQ(v.pop_back(), Str("d"));
    EXPECT_EQ(v, (CowVec<Str>{Str("b"), Str("c")}));
    v.truncate(1);
    EXPECT_EQ(v, CowVec<Str>{Str("b")});
    EXPECT_EQ(keep, (CowVec<Str>{Str("a"), Str("c")}));
}

TEST(CowVec, PushingAnItemOfItself) {
    CowVec<Str> v{Str("a text longer than fifteen")};
    // The argument refers into the vector's own storage, which growth may replace during the call.
    for (int i = 0; i < 5; ++i) v.push_back(v[0]);
    EXPECT_EQ(v.size(), 6u);
    EXPECT_EQ(v[5], Str("a text longer than fifteen"));
    v.extend(v.as_span());
    EXPECT_EQ(v.size(), 12u);
}

TEST(CowVec, OutOfBoundsIsAFault) {
    CowVec<int> v{1};
    EXPECT_THROW((void)v.at(1), EngineFault);
    EXPECT_THROW(v.remove(3), EngineFault);
}

} // namespace
} // namespace glyve
