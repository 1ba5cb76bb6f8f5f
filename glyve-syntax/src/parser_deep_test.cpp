// Nesting and length limits: the depth guard, the memo that keeps nested
// parameter lists from being parsed exponentially often, and flat chains
// long enough that one stack frame per element would overflow an ordinary
// 8 MiB thread.
#include <gtest/gtest.h>

#include <pthread.h>

#include <functional>
#include <string>

#include "glyve-utils/src/test_threads.hpp"
#include "glyve-syntax/src/dump.hpp"
#include "glyve-syntax/src/parser.hpp"
#include "glyve-syntax/src/tree_check.hpp"

namespace glyve {
namespace {

// The exact reserve avoids repeated growth for the inputs of a million characters below.
std::string repeat(std::string_view s, std::size_t n) {
    std::string out;
    out.reserve(s.size() * n);
    for (std::size_t i = 0; i < n; ++i) out += s;
    return out;
}

// The first error node with `message`, depth-first.
const SyntaxNode* find_error(const SyntaxNode& root, std::string_view message) {
    // An explicit stack keeps the search from recursing on deep trees. Children are pushed last to
    // first so that the leftmost is visited next. The result points into `root`, or is null when
    // nothing matches.
    std::vector<const SyntaxNode*> stack{&root};
    while (!stack.empty()) {
        const SyntaxNode* n = stack.back();
        stack.pop_back();
        if (n->is_error() && n->message() == message) return n;
        const auto children = n->children();
        for (std::size_t i = children.size(); i-- > 0;) stack.push_back(&children[i]);
    }
    return nullptr;
}

// The limit is reached somewhere inside the 300 groups. The error must cover equally many opening
// and closing parentheses, so that the outer groups still find their own ends and the markup
// behind them parses normally.
TEST(ParserDepth, DeepParenthesesBecomeOneErrorOverTheSkippedGroup) {
    const std::string text = "#" + repeat("(", 300) + repeat(")", 300) + " after *b*";
    const SyntaxNode root = parse(text);
    EXPECT_TRUE(check_tree_invariants(text, root).ok);
    EXPECT_EQ(count_depth_errors(root), 1u);
    const SyntaxNode* error = find_error(root, "maximum parsing depth exceeded");
    ASSERT_NE(error, nullptr);
    const std::string_view skipped = error->text();
    const std::size_t half = skipped.size() / 2;
    // Without this, an empty error text would satisfy the comparison below.
    ASSERT_GT(half, 0u);
    EXPECT_EQ(skipped, repeat("(", half) + repeat(")", half));
    const auto top = root.children();
    ASSERT_GE(top.size(), 2u);
    EXPECT_EQ(syntax_tree_dump(top.back()), R"((Strong (Star "*") (Markup (Text "b")) (Star "*")))");
}

// At two levels per block, 127 blocks need 254 levels and 129 need 258, so the limit is bracketed
// without testing the count in between.
TEST(ParserDepth, EachEmbeddedContentBlockCostsTwoLevels) {
    // 127 levels of `#[` stay below the limit, 129 do not.
    for (const auto& [levels, errors] : {std::pair{127u, 0u}, std::pair{129u, 1u}}) {
        const std::string text = repeat("#[", levels) + "x" + repeat("]", levels) + " y";
        const SyntaxNode root = parse(text);
        EXPECT_TRUE(check_tree_invariants(text, root).ok);
        EXPECT_EQ(count_depth_errors(root), errors) << levels;
    }
}

// The skipped part must take its own closing braces with it but leave those of the outer blocks.
// Only then is `x` on the next line a statement of the root.
TEST(ParserDepth, DeepRunsSkipToTheirStopSet) {
    const std::string text = repeat("{", 400) + repeat("}", 400) + "\nx";
    const SyntaxNode root = parse_code(text);
    EXPECT_TRUE(check_tree_invariants(text, root).ok);
    EXPECT_EQ(count_depth_errors(root), 1u);
    EXPECT_EQ(syntax_tree_dump(root.children().back()), R"((Ident "x"))");
}

// (x50: (x49: … (x1: 1) => x1 …) => x49) => x50 as a default value.
std::string nested_defaults(std::size_t depth) {
    // Builds from the inside out: depth 2 gives `#let f(a: (x2: (x1: 1) => x1) => x2) = a`.
    std::string inner = "1";
    for (std::size_t k = 1; k <= depth; ++k)
        inner = "(x" + std::to_string(k) + ": " + inner + ") => x" + std::to_string(k);
    return "#let f(a: " + inner + ") = a";
}

// At depth 1 the group is read once as a dictionary and once as parameters, which uses up the
// allowance of 2. At depth 50 the bound is 100, where doubling per level would need about 2^50
// parses.
TEST(ParserDepth, NestedParameterDefaultsParseEachGroupAtMostTwice) {
    for (const std::size_t depth : {1u, 2u, 10u, 50u}) {
        const std::string text = nested_defaults(depth);
        ParseStatsForTesting stats;
        const SyntaxNode root = parse_for_testing(text, stats);
        EXPECT_TRUE(check_tree_invariants(text, root).ok);
        // Makes sure a low count does not come from parsing that gave up with errors.
        EXPECT_FALSE(root.erroneous()) << depth;
        EXPECT_LE(stats.paren_group_parses, 2 * depth) << depth;
    }
}

// Parsing, checking and destroying each tree all happen inside the lambda, so every one of these
// steps has to manage with the small stack.
TEST(ParserDepth, LongChainsOnAnOrdinaryThread) {
    on_8mib_thread([] {
        struct Case {
            const char* name;
            std::string text;
            bool code;
            // Only the `else if` chain nests by its grammar and so meets the limit; the others are
            // loops or siblings and must give no depth error however long they are.
            std::size_t depth_errors;
        };
        const Case cases[] = {
            {"sum", "1" + repeat("+1", 500'000), true, 0},
            {"else if", "if c {} " + repeat("else if c {} ", 100'000) + "else {}\nx", true, 1},
            {"fields", "a" + repeat(".b", 300'000), true, 0},
            {"calls", "f" + repeat("()", 300'000), true, 0},
            {"set lines", repeat("#set text(red)\n", 100'000), false, 0},
        };
        for (const Case& c : cases) {
            const SyntaxNode root = c.code ? parse_code(c.text) : parse(c.text);
            const TreeCheck check = check_tree_invariants(c.text, root);
            EXPECT_TRUE(check.ok) << c.name << ": " << check.problem;
            EXPECT_EQ(count_depth_errors(root), c.depth_errors) << c.name;
        }
    });
}

// The chain sits in a block so that both ends are tested: `x }` must still close the block after
// the folded links and the final `else`, and `y` must be a statement of the root.
TEST(ParserDepth, ElseIfChainBeyondTheLimitKeepsWhatFollows) {
    const std::string text = "{ if c {} " + repeat("else if c { d } ", 300) + "else { e }\nx }\ny";
    const SyntaxNode root = parse_code(text);
    EXPECT_TRUE(check_tree_invariants(text, root).ok);
    EXPECT_EQ(count_depth_errors(root), 1u);
    EXPECT_EQ(syntax_tree_dump(root.children().back()), R"((Ident "y"))");
    // Only the depth error: the chain's rest is consumed whole.
    std::vector<SyntaxDiagnostic> errors, warnings;
    // Collects errors of every kind, so a stray `else` or brace left over from the chain would
    // raise the count above one.
    syntax_node_errors(root, errors, warnings);
    EXPECT_EQ(errors.size(), 1u);
}

} // namespace
} // namespace glyve
