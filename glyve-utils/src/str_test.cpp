/*
 * Checks `Str` through its public interface, using buffer addresses and allocation counts to tell
 * sharing, in-place growth and copying apart. The sample texts sit on either side of the 15-byte
 * inline limit, so both storage forms and the move between them are covered.
 */
#include "glyve-utils/src/str.hpp"

#include <gtest/gtest.h>

#include "glyve-utils/src/testing/alloc_counter.hpp"

namespace glyve {
namespace {

using testing::AllocationCount;

TEST(Str, ShortTextsStayInlineAndAllocateNothing) {
    AllocationCount count;
    Str s("0123456789");
    Str fifteen("abcdefghijklmno");
    Str copy = s;
    // 10 + 5 bytes reach exactly the inline limit, so even this append needs no buffer.
    copy.append("abcde");
    EXPECT_EQ(count.since(), 0u);
    EXPECT_TRUE(s.is_inline());
    EXPECT_TRUE(fifteen.is_inline());
    EXPECT_EQ(copy.view(), "0123456789abcde");
    EXPECT_EQ(s.view(), "0123456789");
}

TEST(Str, CopySharesBufferAndAppendingToItLeavesOriginal) {
    const Str original("twenty bytes of text");
    ASSERT_EQ(original.size(), 20u);
    Str copy = original;
    EXPECT_FALSE(copy.is_inline());
    EXPECT_EQ(copy.data(), original.data());
    // The buffer has two owners here, so the append must copy it rather than write into it.
    copy.append("!");
    EXPECT_NE(copy.data(), original.data());
    EXPECT_EQ(original.view(), "twenty bytes of text");
    EXPECT_EQ(copy.view(), "twenty bytes of text!");
}

TEST(Str, UniqueAppendGrowsInPlace) {
    Str s("a text longer than fifteen");
    // The first buffer holds exactly 26 bytes, so this append moves to one of 52; the 29 bytes
    // needed next then fit.
    s.append("x"); // reallocates with spare room
    const char* before = s.data();
    AllocationCount count;
    s.append("yz");
    EXPECT_EQ(count.since(), 0u);
    EXPECT_EQ(s.data(), before);
    EXPECT_EQ(s.view(), "a text longer than fifteenxyz");
}

// Appending to a copy of a shared text, again and again (joining strings
// does so), grows with the text, not with the copies.
TEST(Str, AppendingToSharedCopiesStaysBounded) {
    Str s("a text longer than fifteen");
    for (int i = 0; i < 200; ++i) {
        // `keep` and `s` hold the buffer too, so each append finds it shared and copies it.
        // Capacity follows the length, ending at 2 * 225 = 450 bytes.
        const Str keep = s;
        Str next = keep;
        next.append(",");
        s = next;
    }
    EXPECT_EQ(s.size(), 226u);
}

TEST(Str, AppendingItselfAndCrossingTheInlineLimit) {
    Str s("abcdefgh");
    // The view points into the inline bytes that the new buffer pointer will overwrite, so they
    // must be copied first.
    s.append(s.view());
    EXPECT_EQ(s.view(), "abcdefghabcdefgh");
    EXPECT_FALSE(s.is_inline());
    // The first append made room for 32 bytes, so this one copies the buffer's first half into its
    // second half in place.
    s.append(s.view());
    EXPECT_EQ(s.view(), "abcdefghabcdefghabcdefghabcdefgh");
}

TEST(Str, TruncateAndClear) {
    Str s("a text longer than fifteen");
    Str shared = s;
    // The buffer is shared and 20 bytes are too long to go inline, so `s` gets its own copy.
    s.truncate(20);
    EXPECT_EQ(s.view(), "a text longer than f");
    EXPECT_EQ(shared.view(), "a text longer than fifteen");
    s.truncate(3);
    EXPECT_TRUE(s.is_inline());
    EXPECT_EQ(s.view(), "a t");
    s.clear();
    EXPECT_TRUE(s.empty());
}

TEST(Str, EqualityOrderAndHash) {
    EXPECT_EQ(Str("abc"), Str("abc"));
    EXPECT_LT(Str("abc"), Str("abd"));
    EXPECT_LT(Str("ab"), Str("abc"));
    EXPECT_EQ(Str("a long text over the inline size"), std::string_view("a long text over the inline size"));

    Sip13Hasher128 a;
    Str("hi").hash(a);
    Sip13Hasher128 b;
    b.write("hi", 2);
    // The closing 0xFF byte is part of what `Str` hashes, so it is written by hand here.
    b.write_u8(0xff);
    EXPECT_EQ(a.finish128(), b.finish128());
}

TEST(Str, MovedFromIsEmpty) {
    Str s("a text longer than fifteen");
    Str t = std::move(s);
    EXPECT_TRUE(s.empty()); // NOLINT(bugprone-use-after-move)
    EXPECT_EQ(t.size(), 26u);
}

} // namespace
} // namespace glyve
