/*
 * Checks when arena chunks are freed, by placing Str records and watching the count of live
 * blocks. The lifetime cases take that count at the start and compare against it, so blocks held
 * elsewhere don't disturb them. The last case checks that arena texts copy, grow and shrink like
 * heap texts.
 */
#include "glyve-utils/src/arena.hpp"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "glyve-utils/src/str.hpp"
#include "glyve-utils/src/testing/alloc_counter.hpp"

namespace glyve {
namespace {

using testing::AllocationCount;

TEST(Arena, ChunksAreFreedOnceTheArenaLeftAndTheirLastRecordDied) {
    const int64_t before = arena_live_blocks_for_testing();
    std::vector<Str> texts;
    {
        Arena arena(0); // smallest chunks, so the loop fills several
        for (int i = 0; i < 2000; ++i) texts.push_back(Str::in_arena(arena, "a text of more than fifteen bytes"));
        EXPECT_GT(arena_live_blocks_for_testing(), before + 2);
    }
    // Only the arena's hold is gone: every chunk still has live texts.
    const int64_t held = arena_live_blocks_for_testing();
    EXPECT_GT(held, before + 2);
    // Texts were placed in order, so the first thousand fill whole chunks, which are freed with
    // them.
    texts.erase(texts.begin(), texts.begin() + 1000);
    EXPECT_LT(arena_live_blocks_for_testing(), held);
    // The other half dies on a second thread after the arena is gone, so the releases there must
    // free the remaining chunks.
    std::thread([moved = std::move(texts)]() mutable { moved.clear(); }).join();
    EXPECT_EQ(arena_live_blocks_for_testing(), before);
}

TEST(Arena, RecordsDyingBeforeTheArenaLeavesAreCounted) {
    const int64_t before = arena_live_blocks_for_testing();
    {
        // A sixteenth of 1 MiB makes a 64 KiB chunk.
        Arena arena(1 << 20); // one chunk holds everything below
        Str kept = Str::in_arena(arena, "kept while the others die first");
        for (int i = 0; i < 10; ++i) (void)Str::in_arena(arena, "dropped right after it was made");
        EXPECT_EQ(kept.view(), "kept while the others die first");
        EXPECT_EQ(arena_live_blocks_for_testing(), before + 1);
    }
    // `kept` is destroyed before `arena`, so the arena's own leaving finds no living record and
    // frees the chunk.
    EXPECT_EQ(arena_live_blocks_for_testing(), before);
}

TEST(Arena, LargeRecordsGetABlockOfTheirOwn) {
    const int64_t before = arena_live_blocks_for_testing();
    Arena arena(0);
    const std::string big(3u << 20, 'x'); // past the mapped-block size
    Str a = Str::in_arena(arena, big);
    // The arena has no chunk yet: the big text went straight to a separate block, and the small
    // one below opens the first chunk.
    EXPECT_EQ(arena_live_blocks_for_testing(), before + 1);
    Str b = Str::in_arena(arena, "a small text after the big one");
    EXPECT_EQ(arena_live_blocks_for_testing(), before + 2);
    EXPECT_EQ(a.view(), big);
    // Dropping its only record frees the big block even though the arena is still alive.
    a = Str();
    EXPECT_EQ(arena_live_blocks_for_testing(), before + 1);
    EXPECT_EQ(b.view(), "a small text after the big one");
}

TEST(Str, ArenaTextsBehaveLikeHeapTexts) {
    Arena arena(0);
    // Counting starts after the arena is built, whose constructor allocates nothing.
    AllocationCount count;
    const Str original = Str::in_arena(arena, "twenty bytes of text");
    const Str short_one = Str::in_arena(arena, "short");
    EXPECT_TRUE(short_one.is_inline());
    Str copy = original;
    EXPECT_EQ(copy.data(), original.data());
    EXPECT_EQ(count.since(), 1u); // the arena's first chunk
    // Writing to a shared or full arena buffer moves the text to the heap.
    copy.append("!");
    EXPECT_EQ(copy.view(), "twenty bytes of text!");
    EXPECT_EQ(original.view(), "twenty bytes of text");
    Str alone = Str::in_arena(arena, "exactly as long as its buffer");
    const char* at = alone.data();
    alone.append("...");
    EXPECT_NE(alone.data(), at);
    EXPECT_EQ(alone.view(), "exactly as long as its buffer...");
    alone.truncate(7);
    EXPECT_EQ(alone.view(), "exactly");
}

} // namespace
} // namespace glyve
