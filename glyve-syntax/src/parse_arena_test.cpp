// The parse arena: records outlive the parser, may die on any thread and in
// any order, and every chunk is freed once the last record in it is gone.
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "glyve-syntax/src/dump.hpp"
#include "glyve-syntax/src/parser.hpp"
#include "glyve-syntax/src/tree_check.hpp"
#include "glyve-utils/src/arena.hpp"

namespace glyve {
namespace {

// Markup with nesting of every common kind, `n` sections long.
std::string document(std::size_t n) {
    std::string out;
    for (std::size_t i = 0; i < n; ++i) {
        const std::string k = std::to_string(i);
        out += "= Part " + k + " <p" + k + ">\n\nSome *strong* and _emph_ text with a long word abcdefghijklmnopq, ";
        out += "`raw " + k + "` and $x^2 + y_" + k + "$.\n- item #f(a: " + k + ", (b) => b * 2)[body]\n\n";
    }
    return out;
}

const SyntaxNode* last_inner_child(const SyntaxNode& node) {
    const SyntaxNode* found = nullptr;
    for (const SyntaxNode& child : node.children()) {
        if (child.inner_form() == SyntaxForm::Inner) found = &child;
    }
    return found;
}

TEST(ParseArena, ASubtreeOutlivesItsTreeAndFreesTheRestWhenDropped) {
    const int64_t before = arena_live_blocks_for_testing();
    // About 3 MB: big enough for mapped chunks and a mapped node list.
    const std::string text = document(18000);
    SyntaxNode kept;
    std::string kept_dump;
    {
        SyntaxNode root = parse(text);
        const SyntaxNode* inner = last_inner_child(root);
        ASSERT_NE(inner, nullptr);
        kept = *inner;
        kept_dump = syntax_tree_dump(kept);
        EXPECT_GT(arena_live_blocks_for_testing(), before + 2);
    }
    // The kept subtree pins only the chunks its records lie in.
    EXPECT_GT(arena_live_blocks_for_testing(), before);
    EXPECT_LE(arena_live_blocks_for_testing(), before + 2);
    EXPECT_EQ(syntax_tree_dump(kept), kept_dump);
    kept = SyntaxNode();
    EXPECT_EQ(arena_live_blocks_for_testing(), before);
}

TEST(ParseArena, TreesDroppedOnOtherThreadsFreeEveryChunk) {
    const int64_t before = arena_live_blocks_for_testing();
    const std::string text = document(2000);
    SyntaxNode a = parse(text);
    SyntaxNode b = a; // shares every record
    std::thread drop_a([moved = std::move(a)]() mutable { moved = SyntaxNode(); });
    std::thread drop_b([&b] { b = SyntaxNode(); });
    drop_a.join();
    drop_b.join();
    EXPECT_EQ(arena_live_blocks_for_testing(), before);
}

TEST(ParseArena, ChangingASharedParsedTreeCopiesOnlyWhatChanges) {
    const int64_t before = arena_live_blocks_for_testing();
    {
        const std::string text = document(50);
        SyntaxNode original = parse(text);
        const std::string dump = syntax_tree_dump(original);
        SyntaxNode changed = original;
        ASSERT_TRUE(syntax_numberize(changed, *FileId::from_raw(3), 2, uint64_t{1} << 47).is_ok());
        EXPECT_EQ(syntax_tree_dump(original), dump);
        EXPECT_EQ(original.span(), Span::detached());
        EXPECT_NE(changed.span(), Span::detached());
        EXPECT_TRUE(check_tree_invariants(text, changed).ok);
        original = SyntaxNode();
        EXPECT_EQ(changed.full_text(), text);
    }
    EXPECT_EQ(arena_live_blocks_for_testing(), before);
}

} // namespace
} // namespace glyve
