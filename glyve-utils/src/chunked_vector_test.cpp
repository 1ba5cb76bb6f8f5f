#include "glyve-utils/src/chunked_vector.hpp"

#include <gtest/gtest.h>

#include <string>

namespace glyve {
namespace {

// A copy shares the chunks: writing to one item of the copy leaves the
// original as it was and copies that chunk alone; items past a chunk's end
// and iteration see every item once, in order.
TEST(ChunkedVector, CopiesShareAllButTheChunkWritten) {
    ChunkedVector<std::string> original;
    const std::size_t n = 3 * ChunkedVector<std::string>::kChunk + 5;
    for (std::size_t i = 0; i < n; ++i) original.push_back(std::to_string(i));
    ASSERT_EQ(original.size(), n);

    ChunkedVector<std::string> copy = original;
    copy.mutable_at(70) = "changed";
    copy.push_back("more");
    EXPECT_EQ(original[70], "70");
    EXPECT_EQ(copy[70], "changed");
    EXPECT_EQ(&copy[69], &copy[70] - 1);
    EXPECT_NE(&copy[70], &original[70]);
    EXPECT_EQ(&copy[10], &original[10]);
    EXPECT_EQ(&copy[150], &original[150]);
    // The last chunk took the new item: the copy has its own.
    EXPECT_NE(&copy[n - 1], &original[n - 1]);
    EXPECT_EQ(original.size(), n);
    EXPECT_EQ(copy[n], "more");

    std::size_t i = 0;
    for (const std::string& item : original) EXPECT_EQ(item, std::to_string(i++));
    EXPECT_EQ(i, n);
}

} // namespace
} // namespace glyve
