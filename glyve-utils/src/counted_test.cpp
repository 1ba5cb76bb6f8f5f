/*
 * Exercises the intrusive pointer with a small record that tracks how many instances exist:
 * copying, cloning on write, copying from several threads, and the abort on overflow.
 */
#include "glyve-utils/src/counted.hpp"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace glyve {
namespace {

struct Node : Counted {
    // A plain int is enough because the threaded case copies pointers, never nodes.
    static inline int alive = 0;
    int value;
    explicit Node(int v) : value(v) { ++alive; }
    // A clone is one more living node, and its count starts afresh at 1.
    Node(const Node& o) : Counted(o), value(o.value) { ++alive; }
    ~Node() { --alive; }
};

TEST(IntrusivePtr, CountsAndFrees) {
    {
        auto a = make_counted<Node>(1);
        EXPECT_TRUE(a.is_unique());
        auto b = a;
        EXPECT_FALSE(a.is_unique());
        EXPECT_EQ(a->count_for_testing(), 2);
        b.make_unique().value = 2; // clones: b was shared
        EXPECT_EQ(a->value, 1);
        EXPECT_EQ(b->value, 2);
        EXPECT_EQ(Node::alive, 2);
        EXPECT_EQ(b->count_for_testing(), 1);
        b.make_unique().value = 3; // unique now: in place
        EXPECT_EQ(Node::alive, 2);
    }
    EXPECT_EQ(Node::alive, 0);
}

TEST(IntrusivePtr, ManyThreadsCopyingAndDropping) {
    auto shared = make_counted<Node>(7);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([shared] {
            for (int i = 0; i < 10000; ++i) {
                IntrusivePtr<Node> copy = shared;
                (void)copy;
            }
        });
    }
    for (auto& t : threads) t.join();
    // The captured pointers died with their threads, so only this holder is left.
    EXPECT_EQ(shared->count_for_testing(), 1);
}

TEST(CountedDeathTest, OverflowAborts) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto p = make_counted<Node>(1);
    p->set_count_for_testing(INT64_MAX);
    EXPECT_DEATH({ IntrusivePtr<Node> copy = p; }, "reference count overflow");
    // The death test's copy ran in a child process, so the count here is still INT64_MAX; back at
    // 1, p's destructor frees the node.
    p->set_count_for_testing(1);
}

} // namespace
} // namespace glyve
