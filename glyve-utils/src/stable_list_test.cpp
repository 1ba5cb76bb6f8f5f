#include "glyve-utils/src/stable_list.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace glyve {
namespace {

// An element that logs its destruction, with a payload that would show a
// moved-from or overwritten slot.
struct Logged {
    std::vector<int>* log;
    int n;
    std::string text;
    Logged(std::vector<int>* l, int v) : log(l), n(v), text(std::to_string(v)) {}
    Logged(const Logged&) = delete;
    ~Logged() { log->push_back(n); }
};

// References handed out stay where they were across thousands of later
// elements, and the elements go in the order they came.
TEST(StableList, ElementsStayPutAndGoInOrder) {
    std::vector<int> dropped;
    {
        StableList<Logged> list;
        EXPECT_TRUE(list.empty());
        std::vector<Logged*> refs;
        for (int i = 0; i < 5000; ++i) refs.push_back(&list.emplace_back(&dropped, i));
        ASSERT_EQ(list.size(), 5000u);
        EXPECT_EQ(&list.back(), refs.back());
        for (int i = 0; i < 5000; ++i) {
            ASSERT_EQ(refs[static_cast<std::size_t>(i)]->n, i);
            ASSERT_EQ(refs[static_cast<std::size_t>(i)]->text, std::to_string(i));
        }
        StableList<Logged> moved = std::move(list);
        EXPECT_EQ(moved.size(), 5000u);
        EXPECT_EQ(&moved.back(), refs.back());
        EXPECT_TRUE(dropped.empty());
    }
    ASSERT_EQ(dropped.size(), 5000u);
    for (int i = 0; i < 5000; ++i) ASSERT_EQ(dropped[static_cast<std::size_t>(i)], i);
}

} // namespace
} // namespace glyve
