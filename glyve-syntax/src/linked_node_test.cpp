/*
 * Checks cursor movement and searches on one small tree of 9 bytes that mixes trivia, nesting and
 * a node turned into a warning. Most checks name a node by its byte range, take a step from it and
 * compare kind, offset and text with fixed values. The last test numbers the tree and looks up
 * each node by its span, with offsets worked out separately from the cursors.
 */
#include "glyve-syntax/src/linked_node.hpp"

#include <gtest/gtest.h>

// A namespace of its own: the helpers below share their names with other
// test files that are compiled in the same batch.
namespace glyve::linked_node_test {
namespace {

using K = SyntaxKind;

SyntaxNode leaf(K kind, std::string_view text) { return syntax_node_leaf(kind, text); }
SyntaxNode inner(K kind, std::initializer_list<SyntaxNode> children) { return syntax_node_inner(kind, CowVec<SyntaxNode>(children)); }

// a *bc* d, with a warning around "bc":
//   Markup 0..9 [Text a 0..1, Space 1..2, Strong 2..7 [Star 2..3, Markup 3..5 [Text bc], Star 6..7]...]
SyntaxNode sample() {
    SyntaxNode bc = leaf(K::Text, "bc");
    // The node must still answer with kind Text and its own text after this, which the tests below
    // rely on.
    bc.convert_to_warning(Str("w"));
    // The space after bc stretches the inner Markup to 3..6, so the range 3..5 belongs to the Text
    // alone.
    return inner(K::Markup, {leaf(K::Text, "a"), leaf(K::Space, " "),
                             inner(K::Strong, {leaf(K::Star, "*"), inner(K::Markup, {bc, leaf(K::Space, " ")}), leaf(K::Star, "*")}),
                             leaf(K::Space, " "), leaf(K::Text, "d")});
}

struct Where {
    SyntaxKind kind;
    uint64_t offset;
    std::string_view text;
};

// Turns a missing cursor into a value that can be compared like any other. The tree is 9 bytes
// long, so 999 cannot be a real offset. The text is a view, so the tree must outlive the result.
Where where(const std::optional<LinkedNode>& n) {
    if (!n) return {K::End, 999, "none"};
    return {n->kind(), n->offset(), n->node().text()};
}

void expect_at(const std::optional<LinkedNode>& n, Where want, const char* what) {
    const Where got = where(n);
    EXPECT_EQ(got.kind, want.kind) << what;
    EXPECT_EQ(got.offset, want.offset) << what;
    EXPECT_EQ(got.text, want.text) << what;
}

TEST(LinkedNode, ChildrenRunBothWays) {
    const SyntaxNode tree = sample();
    const LinkedNode root = linked_node_new(tree);
    std::vector<uint64_t> forward;
    std::vector<uint64_t> backward;
    // Kept in a named variable because its iterators point back into it.
    LinkedChildren kids = linked_node_children(root);
    for (LinkedNode child : kids) forward.push_back(child.offset());
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) backward.push_back((*it).offset());
    EXPECT_EQ(forward, (std::vector<uint64_t>{0, 1, 2, 7, 8}));
    // Walking back starts from the end offset 9 and takes off the lengths 1, 1, 5, 1 and 1.
    EXPECT_EQ(backward, (std::vector<uint64_t>{8, 7, 2, 1, 0}));
    EXPECT_EQ((*kids.begin()).parent()->offset(), 0u);
}

TEST(LinkedNode, FindRange) {
    const SyntaxNode tree = sample();
    const LinkedNode root(tree);
    expect_at(linked_node_find_range(root, 0, 9), {K::Markup, 0, ""}, "root");
    expect_at(linked_node_find_range(root, 2, 7), {K::Strong, 2, ""}, "strong");
    expect_at(linked_node_find_range(root, 3, 5), {K::Text, 3, "bc"}, "through the warning");
    // The border at 2 between Space and Strong splits this range, so no child of the root covers
    // it.
    expect_at(linked_node_find_range(root, 1, 3), {K::End, 999, "none"}, "across siblings");
    const auto bc = linked_node_find_range(root, 3, 5);
    EXPECT_EQ(bc->index(), 0u);
    // The LinkedChildren used in the search are gone by now, so this also checks that the cursor
    // keeps its ancestors alive.
    EXPECT_EQ(bc->parent()->parent()->kind(), K::Strong);
}

TEST(LinkedNode, LeafAtCoversTheRange) {
    const SyntaxNode root = sample();
    const LinkedNode r = linked_node_new(root);
    expect_at(linked_node_leaf_at(r, 3, 5), {K::Text, 3, "bc"}, "the leaf itself");
    // No node has exactly this range. leaf_at accepts a leaf that is larger than the range, unlike
    // find_range.
    expect_at(linked_node_leaf_at(r, 4, 5), {K::Text, 3, "bc"}, "inside the leaf");
    expect_at(linked_node_leaf_at(r, 0, 1), {K::Text, 0, "a"}, "the first leaf");
    EXPECT_FALSE(linked_node_leaf_at(r, 1, 3)) << "across two leaves";
    EXPECT_FALSE(linked_node_leaf_at(r, 8, 20)) << "past the end";
}

TEST(LinkedNode, SiblingAndLeafNavigation) {
    const SyntaxNode tree = sample();
    const LinkedNode root(tree);
    const auto a = linked_node_find_range(root, 0, 1);
    const auto first_star = linked_node_find_range(root, 2, 3);
    const auto last_star = linked_node_find_range(root, 6, 7);
    const auto d = linked_node_find_range(root, 8, 9);
    const auto strong = linked_node_find_range(root, 2, 7);

    expect_at(linked_node_next_sibling(*a), {K::Strong, 2, ""}, "next sibling skips trivia");
    // The index counts trivia too: a is 0, the space 1 and Strong 2.
    EXPECT_EQ(linked_node_next_sibling(*a)->index(), 2u);
    EXPECT_EQ(linked_node_next_sibling_kind(*a), K::Strong);
    EXPECT_FALSE(linked_node_next_sibling(*d));
    EXPECT_FALSE(linked_node_next_sibling(root));

    expect_at(linked_node_leftmost_leaf(root), {K::Text, 0, "a"}, "leftmost");
    expect_at(linked_node_rightmost_leaf(*strong), {K::Star, 6, "*"}, "rightmost");
    expect_at(linked_node_next_leaf(*a), {K::Star, 2, "*"}, "next leaf descends");
    expect_at(linked_node_next_leaf(*first_star), {K::Text, 3, "bc"}, "next leaf through a warning");
    // The last star has no later sibling, so the search climbs to Strong, passes the space at 7
    // and finds d at 8.
    expect_at(linked_node_next_leaf(*last_star), {K::Text, 8, "d"}, "next leaf climbs");
    expect_at(linked_node_prev_leaf(*d), {K::Star, 6, "*"}, "prev leaf");
    // Nothing comes before this star within Strong, so the search climbs, passes the space at 1
    // and finds a.
    expect_at(linked_node_prev_leaf(*first_star), {K::Text, 0, "a"}, "prev leaf climbs");
    EXPECT_FALSE(linked_node_next_leaf(*d));
    EXPECT_FALSE(linked_node_prev_leaf(*a));
}

TEST(LinkedNode, FindSpanFindsEveryNumberedNode) {
    SyntaxNode tree = sample();
    const FileId file = *FileId::from_raw(5);
    // Numbers are drawn from 2 upwards, which leaves 1 free for the failing lookup at the end.
    ASSERT_TRUE(syntax_numberize(tree, file, 2, uint64_t{1} << 47));
    const LinkedNode root(tree);
    // A plain walk that adds up child lengths itself, so the expected offsets do not depend on the
    // cursor code under test.
    std::vector<std::pair<const SyntaxNode*, uint64_t>> stack{{&tree, 0}};
    int found = 0;
    while (!stack.empty()) {
        auto [node, offset] = stack.back();
        stack.pop_back();
        const auto hit = linked_node_find_span(root, node->span());
        ASSERT_TRUE(hit);
        // Compares addresses: the cursor must point at the tree's own node, not at an equal one
        // elsewhere.
        EXPECT_EQ(&hit->node(), node);
        EXPECT_EQ(hit->offset(), offset);
        ++found;
        uint64_t running = offset;
        for (const SyntaxNode& child : node->children()) {
            stack.push_back({&child, running});
            running += child.len();
        }
    }
    // The root, its 5 children, the 3 in Strong and the 2 in the inner Markup.
    EXPECT_EQ(found, 11);
    // The root's number is already past 1, so the search ends there.
    EXPECT_FALSE(linked_node_find_span(root, span_from_number(file, 1)));
}

} // namespace
} // namespace glyve::linked_node_test
