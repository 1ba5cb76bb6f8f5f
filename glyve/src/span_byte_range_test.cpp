/*
 * Checks that a span resolves to a byte range for a node's number, a plain range, an offset and no
 * file at all, using a small file in a memory host.
 */
#include "glyve/src/span_byte_range.hpp"

#include <gtest/gtest.h>

#include "glyve-syntax/src/linked_node.hpp"
#include "glyve/testing/memory_world.hpp"

namespace glyve {
namespace {

TEST(SpanByteRange, EveryFormThroughTheWorld) {
    // The main id is set up with a file below; the missing id never is, so asking the host for its
    // source fails.
    const FileId main = testing::test_file_id("/span-range/main.glv");
    const FileId missing = testing::test_file_id("/span-range/missing.glv");
    testing::MemoryWorld world;
    world.set_file("/span-range/main.glv", "Hello *world*");
    const Source source = world.source(main).value();
    // In "Hello *world*" the first star is byte 6 and the last is byte 12, so 6 to 13 covers the
    // whole strong node.
    const std::optional<LinkedNode> strong = linked_node_find_range(LinkedNode(source.root()), 6, 13);
    ASSERT_TRUE(strong);
    const Span numbered = strong->span();

    EXPECT_EQ(span_byte_range(world, numbered, SpanDetail::none()), (ByteRange{6, 13}));
    // The sub-range counts from the node's start: 6 + 1 = 7 and 6 + 6 = 12, which leaves "world"
    // without its stars.
    EXPECT_EQ(span_byte_range(world, numbered, SpanDetail::from_sub_range(SubRange{1, 6})), (ByteRange{7, 12}));
    // The same number in a file the world does not have.
    EXPECT_EQ(span_byte_range(world, span_from_number(missing, numbered.number()), SpanDetail::none()), std::nullopt);
    EXPECT_EQ(span_byte_range(world, Span::detached(), SpanDetail::none()), std::nullopt);
    // Offsets 100 to 110 lie far past the 13-byte file, yet the answer is 102 to 105, because a
    // range span carries its own offsets and the source is not read.
    EXPECT_EQ(span_byte_range(world, span_from_range(main, 100, 110), SpanDetail::from_sub_range(SubRange{2, 5})),
              (ByteRange{102, 105}));
    EXPECT_EQ(span_byte_range(world, span_at_offset(main, 4), SpanDetail::end_offset(9)), (ByteRange{4, 9}));
}

} // namespace
} // namespace glyve
