/*
 * Checks the tag each node receives by parsing short Glyve snippets, finding one node and
 * comparing the result of `highlight`. The first test runs a table of leaves found by their text.
 * The second finds nodes by byte range and kind, which also reaches inner nodes, and uses
 * hand-built trees for shapes that need no parser. The last one checks the scope strings. Each
 * tree stays in a local variable while its cursors are in use.
 */
#include "glyve-syntax/src/highlight.hpp"

#include <gtest/gtest.h>

#include <string>

#include "glyve-syntax/src/parser.hpp"

namespace glyve {
namespace {

using T = HighlightTag;
using Tag = std::optional<HighlightTag>;

// The `nth` leaf (0-based) whose text is `text`.
std::optional<LinkedNode> leaf(const SyntaxNode& root, std::string_view text, int nth = 0) {
    // The walk goes from leaf to leaf in source order, starting at the leftmost one, and keeps
    // linked cursors because the tag of a token can depend on its parent.
    std::optional<LinkedNode> cursor = linked_node_leftmost_leaf(LinkedNode(root));
    while (cursor) {
        // `nth` drops only when the text matches, since `&&` stops before it otherwise. For the
        // second `*` of `*strong*`, the first match sees 1 and lowers it to 0, and the next match
        // is returned.
        if (cursor->node().text() == text && nth-- == 0) return cursor;
        cursor = linked_node_next_leaf(*cursor);
    }
    return std::nullopt;
}

// The node of `kind` spanning start..end, below `cursor`.
std::optional<LinkedNode> node_at(const LinkedNode& cursor, uint64_t start, uint64_t end, SyntaxKind kind) {
    // The cursor itself is tested before its children, so the outermost node wins when nested
    // nodes share both range and kind.
    if (cursor.offset() == start && cursor.end() == end && cursor.kind() == kind) return cursor;
    LinkedChildren children(cursor);
    for (LinkedNode child : children)
        if (auto found = node_at(child, start, end, kind)) return found;
    return std::nullopt;
}

// Selects `parse` or `parse_code`. The choice changes the result: `b` in `a.b` has no tag as plain
// code, but is interpolated after a hash in markup.
enum class Mode { Markup, Code };

// One expected tag. A `tag` of nullopt means that the leaf must exist and carry no tag.
struct Row {
    Mode mode;
    std::string_view source;
    std::string_view leaf;
    int nth;
    Tag tag;
};

TEST(Highlight, Leaves) {
    // Rows come in contrasting groups. In `#a.b` the `b` is interpolated, while in `#a.b(1)` the
    // argument list makes it a function. The stars of `*strong*` have no tag of their own, because
    // the tag belongs to the node around them.
    const Row rows[] = {
        {Mode::Markup, "#f(x)", "f", 0, T::Function},
        {Mode::Markup, "#f(x)", "#", 0, T::Function},
        {Mode::Markup, "#f(x)", "(", 0, T::Punctuation},
        {Mode::Markup, "#x", "x", 0, T::Interpolated},
        {Mode::Markup, "#x", "#", 0, T::Interpolated},
        {Mode::Markup, "#a.b", "a", 0, T::Interpolated},
        {Mode::Markup, "#a.b", "b", 0, T::Interpolated},
        {Mode::Markup, "#a.b", "#", 0, T::Interpolated},
        {Mode::Markup, "#a.b(1)", "b", 0, T::Function},
        {Mode::Markup, "#a.b(1)", "1", 0, T::Number},
        {Mode::Markup, "#f[x]", "f", 0, T::Function},
        {Mode::Markup, "#(1 + 2)", "#", 0, T::Punctuation},
        {Mode::Markup, "#let x = 1", "#", 0, T::Keyword},
        {Mode::Code, "show heading: it => it", "heading", 0, T::Function},
        {Mode::Code, "show heading: it => it", "show", 0, T::Keyword},
        {Mode::Code, "show heading: it => it", "=>", 0, T::Operator},
        {Mode::Code, "show heading: it => it", "it", 0, std::nullopt},
        {Mode::Code, "a.b", "b", 0, std::nullopt},
        {Mode::Code, "\"s\" + 1.5", "\"s\"", 0, T::String},
        {Mode::Code, "1 / 2", "/", 0, T::Operator},
        {Mode::Code, "a * b", "*", 0, T::Operator},
        {Mode::Markup, "*strong*", "*", 0, std::nullopt},
        {Mode::Markup, "*strong*", "*", 1, std::nullopt},
        {Mode::Markup, "_emph_", "_", 0, std::nullopt},
        {Mode::Markup, "$(a)/b$", "(", 0, T::MathPunctuation},
        {Mode::Markup, "$(a)/b$", "/", 0, T::MathOperator},
        {Mode::Markup, "$(a)/b$", "$", 0, T::MathDelimiter},
        {Mode::Markup, "$x_1^2$", "_", 0, T::MathOperator},
        {Mode::Markup, "$x_1^2$", "^", 0, T::MathOperator},
        {Mode::Markup, "$func(x)$", "func", 0, T::Function},
        {Mode::Markup, "$func(x)$", "(", 0, T::Punctuation},
        {Mode::Markup, "$ab + x$", "ab", 0, T::Interpolated},
        {Mode::Markup, "$x$", "x", 0, std::nullopt},
        {Mode::Markup, "$a -> b$", "->", 0, T::Escape},
        {Mode::Markup, "- item", "-", 0, T::ListMarker},
        {Mode::Markup, "a \\# b", "\\#", 0, T::Escape},
    };
    for (const Row& r : rows) {
        const SyntaxNode root = r.mode == Mode::Markup ? parse(r.source) : parse_code(r.source);
        const std::optional<LinkedNode> node = leaf(root, r.leaf, r.nth);
        // The assertion ends the test at a missing leaf, because the next line dereferences the
        // cursor. A wrong tag is only recorded, and later rows still run.
        ASSERT_TRUE(node) << r.source << " / " << r.leaf;
        EXPECT_EQ(highlight(*node), r.tag) << r.source << " / " << r.leaf;
    }
}

TEST(Highlight, InnerNodesAndRootDefaults) {
    const SyntaxNode strong = parse("*strong*");
    const LinkedNode root(strong);
    // The range 0 to 8 is the whole snippet, so the root covers it too, and the kind is what
    // singles out the Strong node.
    const std::optional<LinkedNode> node = node_at(root, 0, 8, SyntaxKind::Strong);
    ASSERT_TRUE(node);
    EXPECT_EQ(highlight(*node), T::Strong);

    const SyntaxNode terms = parse("/ Term: desc");
    // Bytes 2 to 6 are `Term` and bytes 8 to 12 are `desc`. Both are Markup nodes, so the
    // differing tags must come from their place in the term item.
    const std::optional<LinkedNode> term = node_at(LinkedNode(terms), 2, 6, SyntaxKind::Markup);
    ASSERT_TRUE(term);
    EXPECT_EQ(highlight(*term), T::ListTerm);
    const std::optional<LinkedNode> desc = node_at(LinkedNode(terms), 8, 12, SyntaxKind::Markup);
    ASSERT_TRUE(desc);
    EXPECT_EQ(highlight(*desc), std::nullopt);

    const SyntaxNode comment = parse("// note\nx");
    // The range ends at 7, before the line break, which is not part of the comment.
    EXPECT_EQ(highlight(*node_at(LinkedNode(comment), 0, 7, SyntaxKind::LineComment)), T::Comment);

    const SyntaxNode bracket = parse("a ]");
    EXPECT_EQ(highlight(*node_at(LinkedNode(bracket), 2, 3, SyntaxKind::Error)), T::Error);

    // A hash before a binary expression (only hand-built trees have one) has no tag.
    CowVec<SyntaxNode> sum;
    sum.push_back(syntax_node_leaf(SyntaxKind::Int, "1"));
    sum.push_back(syntax_node_leaf(SyntaxKind::Plus, "+"));
    sum.push_back(syntax_node_leaf(SyntaxKind::Int, "2"));
    CowVec<SyntaxNode> markup;
    markup.push_back(syntax_node_leaf(SyntaxKind::Hash, "#"));
    markup.push_back(syntax_node_inner(SyntaxKind::Binary, std::move(sum)));
    const SyntaxNode hashed = syntax_node_inner(SyntaxKind::Markup, std::move(markup));
    EXPECT_EQ(highlight(*node_at(LinkedNode(hashed), 0, 1, SyntaxKind::Hash)), std::nullopt);

    // Tokens without a parent take the rule's parentless tag.
    const SyntaxNode paren = syntax_node_leaf(SyntaxKind::LeftParen, "(");
    const SyntaxNode star = syntax_node_leaf(SyntaxKind::Star, "*");
    const SyntaxNode underscore = syntax_node_leaf(SyntaxKind::Underscore, "_");
    EXPECT_EQ(highlight(LinkedNode(paren)), T::Punctuation);
    // With no parent a star counts as an operator, unlike the star inside `*strong*`, which has no
    // tag.
    EXPECT_EQ(highlight(LinkedNode(star)), T::Operator);
    EXPECT_EQ(highlight(LinkedNode(underscore)), std::nullopt);
}

TEST(Highlight, Scopes) {
    EXPECT_EQ(highlight_tag_scope(T::Comment), "comment.glyve");
    EXPECT_EQ(highlight_tag_scope(T::Interpolated), "meta.interpolation.glyve");
    EXPECT_EQ(highlight_tag_scope(T::Error), "invalid.glyve");
    // Relies on the tags being numbered from 0 without gaps, so the cast reaches each one below
    // the count.
    for (std::size_t i = 0; i < kHighlightTagCount; ++i) {
        const std::string_view scope = highlight_tag_scope(static_cast<T>(i));
        EXPECT_TRUE(scope.ends_with(".glyve")) << i;
    }
}

} // namespace
} // namespace glyve
