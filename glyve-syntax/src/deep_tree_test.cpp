// Trees far deeper than any machine stack allows one frame per level for:
// a 1 MB `1+1+...` chain (left-nested binary expressions) and 10^5 chained
// `else if`. Everything runs on an ordinary 8 MiB thread.
#include <gtest/gtest.h>

#include <pthread.h>

#include <functional>

#include "glyve-utils/src/test_threads.hpp"
#include "glyve-syntax/src/dump.hpp"
#include "glyve-syntax/src/linked_node.hpp"
#include "glyve-syntax/src/node.hpp"

namespace glyve {
namespace {

using K = SyntaxKind;

// 1+1+...+1 with `terms` ones; the first one is an error node.
SyntaxNode sum_chain(std::size_t terms) {
    // The error sits at the bottom of the left spine, so collecting it means descending through
    // the full depth of the tree.
    SyntaxNode node = syntax_node_error("deepest", "1");
    for (std::size_t i = 1; i < terms; ++i) {
        // Each round wraps the old tree as the first child and adds three nodes and two bytes:
        // sum_chain(3) is `1+1+1`, with 5 bytes and 7 nodes.
        node = syntax_node_inner(K::Binary, CowVec<SyntaxNode>{std::move(node), syntax_node_leaf(K::Plus, "+"),
                                                               syntax_node_leaf(K::Int, "1")});
    }
    return node;
}

// if c {} else if c {} else ... with `links` conditionals.
SyntaxNode else_if_chain(std::size_t links) {
    // The chain is built from the inside out, starting with the last else block. A link adds the
    // 13 bytes of `if c {} else `, so two links and the final `{}` make 28 bytes.
    SyntaxNode node = syntax_node_inner(K::CodeBlock, {syntax_node_leaf(K::LeftBrace, "{"), syntax_node_leaf(K::RightBrace, "}")});
    for (std::size_t i = 0; i < links; ++i) {
        node = syntax_node_inner(
            K::Conditional,
            CowVec<SyntaxNode>{syntax_node_leaf(K::If, "if"), syntax_node_leaf(K::Space, " "), syntax_node_leaf(K::Ident, "c"),
                               syntax_node_leaf(K::Space, " "),
                               syntax_node_inner(K::CodeBlock, {syntax_node_leaf(K::LeftBrace, "{"), syntax_node_leaf(K::RightBrace, "}")}),
                               syntax_node_leaf(K::Space, " "), syntax_node_leaf(K::Else, "else"), syntax_node_leaf(K::Space, " "),
                               std::move(node)});
    }
    return node;
}

// Runs the whole-tree operations on one deep tree; `depth` is the least number of levels the walk
// below must descend. A failed ASSERT leaves this function only, so the calling test goes on.
void exercise(SyntaxNode tree, std::size_t depth) {
    const FileId file = *FileId::from_raw(9);
    SyntaxNode shared = tree; // numbering must leave this copy untouched
    ASSERT_TRUE(syntax_numberize(tree, file, 2, uint64_t{1} << 47));

    const Str text = tree.full_text();
    EXPECT_EQ(text.size(), tree.len());

    std::vector<SyntaxDiagnostic> errors;
    std::vector<SyntaxDiagnostic> warnings;
    syntax_node_errors(tree, errors, warnings);

    const std::string dump = syntax_tree_dump(tree);
    EXPECT_GT(dump.size(), text.size());

    // The deepest node, found by span and by walking.
    const SyntaxNode* deepest = &tree;
    std::size_t levels = 0;
    while (!deepest->children().empty()) {
        const auto kids = deepest->children();
        // Picks the child that leads down. In the sum chain that is the first child; in the
        // else-if chain the first child is the childless `if`, so the last one is taken while it
        // is an inner node. In the innermost block both ends are leaves and the first wins, which
        // gives one level more than `depth`.
        deepest = kids[0].children().empty() && kids.back().inner_form() == SyntaxForm::Inner ? &kids.back() : &kids[0];
        ++levels;
    }
    EXPECT_GE(levels, depth);
    const LinkedNode root(tree);
    const auto hit = linked_node_find_span(root, deepest->span());
    ASSERT_TRUE(hit);
    // Comparing addresses shows that the search reached this very node and not another with the
    // same content.
    EXPECT_EQ(&hit->node(), deepest);
    // The leftmost node of the sum chain is an error, so a missing leftmost leaf is accepted when
    // errors were collected.
    EXPECT_TRUE(linked_node_leftmost_leaf(root) || !errors.empty());
    EXPECT_TRUE(linked_node_rightmost_leaf(root));

    syntax_synthesize_span(shared, span_from_range(file, 0, 1));
    EXPECT_EQ(shared.children()[0].span(), span_from_range(file, 0, 1));
}

TEST(DeepTrees, OneMegabyteSumChain) {
    on_8mib_thread([] {
        const std::size_t terms = 500'000; // "1" + "+1" * 499,999 = 999,999 bytes
        SyntaxNode tree = sum_chain(terms);
        EXPECT_EQ(tree.len(), 2 * terms - 1);
        // One error node plus three nodes for each further term: 3 * 499,999 + 1 = 1,499,998.
        EXPECT_EQ(tree.descendants(), 3 * (terms - 1) + 1);
        EXPECT_TRUE(tree.erroneous());
        exercise(tree, terms - 1);
        std::vector<SyntaxDiagnostic> errors;
        std::vector<SyntaxDiagnostic> warnings;
        syntax_node_errors(tree, errors, warnings);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0].message, Str("deepest"));
    });
}

TEST(DeepTrees, HundredThousandElseIf) {
    on_8mib_thread([] {
        SyntaxNode tree = else_if_chain(100'000);
        EXPECT_FALSE(tree.erroneous());
        exercise(tree, 100'000);
        const LinkedNode root(tree);
        const auto last = linked_node_rightmost_leaf(root);
        ASSERT_TRUE(last);
        EXPECT_EQ(last->kind(), K::RightBrace);
        EXPECT_EQ(last->end(), tree.len());
        EXPECT_FALSE(linked_node_next_leaf(*last));
        EXPECT_EQ(linked_node_prev_leaf(*last)->kind(), K::LeftBrace);
    });
}

TEST(DeepTrees, DroppingASharedDeepTreeKeepsTheOtherHolder) {
    on_8mib_thread([] {
        SyntaxNode keep;
        {
            SyntaxNode tree = sum_chain(200'000);
            // The copy keeps 199,999 of the 200,000 terms alive after `tree` is gone, so releasing
            // the root must stop at this child. Its text is 2 * 199,999 - 1 = 399,997 bytes.
            keep = tree.children()[0]; // shares everything below the root
        }
        EXPECT_EQ(keep.len(), 2 * 199'999 - 1);
    });
}

} // namespace
} // namespace glyve
