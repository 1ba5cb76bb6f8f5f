/*
 * Tests syntax nodes through their public interface: building, amending, numbering, span synthesis
 * and collecting diagnostics. Small trees are put together with the helpers below and compared
 * through `syntax_tree_dump`, which shows structure, messages and hints in one string, or through
 * single queries where spans and numbers matter. Several tests keep a `const` original beside an
 * amended copy, because copies share records and a missed copy-on-write would show up there.
 */
#include "glyve-syntax/src/node.hpp"

#include <gtest/gtest.h>

#include <functional>

#include "glyve-syntax/src/dump.hpp"
#include "glyve-utils/src/fault.hpp"

// A namespace of its own: the helpers below share their names with other
// test files that are compiled in the same batch.
namespace glyve::node_test {
namespace {

using K = SyntaxKind;

SyntaxNode leaf(K kind, std::string_view text) { return syntax_node_leaf(kind, text); }
// The initializer list copies its nodes, so a node used in two trees shares its record between
// them.
SyntaxNode inner(K kind, std::initializer_list<SyntaxNode> children) { return syntax_node_inner(kind, CowVec<SyntaxNode>(children)); }
SyntaxNode error(std::string_view message, std::string_view text) { return syntax_node_error(message, text); }
// Takes the node by value: the caller's node stays unwrapped, even when its record is shared.
SyntaxNode warned(SyntaxNode node, std::string_view message) {
    node.convert_to_warning(Str(message));
    return node;
}

// Only `EngineFault` is caught; another exception leaves the helper and fails the test. A missing
// fault becomes the text "no fault", so it shows up as a plain mismatch in the comparison.
std::string fault_text(const std::function<void()>& fn) {
    try {
        fn();
    } catch (const EngineFault& fault) {
        return std::string(fault.text());
    }
    return "no fault";
}

const FileId kFile = *FileId::from_raw(3);

TEST(SyntaxNode, InnerConstructionComputesLengthCountsAndFlags) {
    const SyntaxNode strong = inner(K::Strong, {leaf(K::Star, "*"), inner(K::Markup, {leaf(K::Text, "bc")}), leaf(K::Star, "*")});
    const SyntaxNode root = inner(K::Markup, {leaf(K::Text, "a"), strong, error("unexpected", "}")});
    // One byte for "a", four for "*bc*" and one for the error's "}": error text counts towards the
    // length like leaf text.
    EXPECT_EQ(root.len(), 6u);
    // The root itself, the "a" leaf, five for `strong` (itself, two stars, the inner markup and
    // its text) and the error make 8.
    EXPECT_EQ(root.descendants(), 1 + 1 + 5 + 1u);
    EXPECT_TRUE(root.erroneous());
    EXPECT_FALSE(root.has_warnings());
    // Flags travel upwards only, so an error beside `strong` marks the root but not `strong`.
    EXPECT_FALSE(strong.erroneous());
    EXPECT_EQ(root.full_text(), Str("a*bc*}"));
    EXPECT_EQ(root.text(), "");
    EXPECT_EQ(root.span(), Span::detached());
    EXPECT_EQ(syntax_tree_dump(root),
              R"((Markup (Text "a") (Strong (Star "*") (Markup (Text "bc")) (Star "*")) (Error "}" "unexpected")))");

    // A warning one level down still reaches the root's flag, through a
    // warning that wraps the inner node carrying it.
    const SyntaxNode deep = inner(K::Markup, {warned(inner(K::Emph, {warned(leaf(K::Text, "x"), "w")}), "outer")});
    EXPECT_TRUE(deep.has_warnings());
    const SyntaxNode deeper = inner(K::Markup, {deep});
    EXPECT_TRUE(deeper.has_warnings());
    // Warnings add no level to the count: the two markups, the emphasis and the text make 4,
    // although two warnings lie between them.
    EXPECT_EQ(deeper.descendants(), 4u);
}

TEST(SyntaxNode, WarningAnswersForTheWrappedNode) {
    SyntaxNode node = inner(K::Emph, {leaf(K::Underscore, "_"), leaf(K::Text, "hi"), leaf(K::Underscore, "_")});
    node.set_span(span_from_number(kFile, 42));
    // The range 1..3 lies within the four bytes of "_hi_". The dump below prints the warning
    // without its sub-range, so this test only shows that the range is accepted.
    node.convert_to_warning(Str("careful"), 1, 3);
    EXPECT_TRUE(node.is_warning());
    EXPECT_EQ(node.kind(), K::Emph);
    EXPECT_EQ(node.span(), span_from_number(kFile, 42));
    EXPECT_EQ(node.len(), 4u);
    EXPECT_EQ(node.children().size(), 3u);
    // The emphasis and its three leaves; the warning itself is not counted.
    EXPECT_EQ(node.descendants(), 4u);
    EXPECT_EQ(node.inner_form(), SyntaxForm::Inner);
    EXPECT_EQ(node.message(), "careful");
    EXPECT_EQ(syntax_tree_dump(node), R"((Warning "careful" (Emph (Underscore "_") (Text "hi") (Underscore "_"))))");
}

// Each case amends a temporary and compares the whole fault text, so rewording a fault means
// changing this table too. Two cases differ in a subtle way: 1..4 on "abc" fails because 4 exceeds
// the length 3, while 2..2 is within the length but empty and gets a message of its own.
TEST(SyntaxNode, AmendingFaults) {
    struct Case {
        const char* what;
        std::function<void()> amend;
        std::string_view fault;
    } cases[] = {
        {"kind of an error", [] { error("m", "x").convert_to_kind(K::Text); }, "cannot convert an error to a different kind"},
        {"kind of a warned error", [] { warned(error("m", "x"), "w").convert_to_kind(K::Text); },
         "cannot convert an error to a different kind"},
        {"hint on a leaf", [] { leaf(K::Text, "x").add_hint(Str("h")); }, "expected an error or warning"},
        {"hint on an inner node", [] { inner(K::Markup, {}).add_hint(Str("h"), 0, 1); }, "expected an error or warning"},
        {"sub-range beyond the end", [] { leaf(K::Text, "abc").convert_to_warning(Str("w"), 1, 4); },
         "sub-range end beyond the node's length"},
        {"empty sub-range", [] { leaf(K::Text, "abc").convert_to_warning(Str("w"), 2, 2); }, "a valid sub-range"},
        {"hint sub-range beyond the end", [] { error("m", "ab").add_hint(Str("h"), 0, 3); },
         "sub-range end beyond the node's length"},
    };
    for (const Case& c : cases) EXPECT_EQ(fault_text(c.amend), c.fault) << c.what;
}

TEST(SyntaxNode, Amending) {
    SyntaxNode e = error("first", "x");
    e.convert_to_error(Str("second"));
    EXPECT_EQ(e.message(), "first");

    SyntaxNode group = inner(K::Parenthesized, {leaf(K::LeftParen, "("), leaf(K::Ident, "a")});
    group.set_span(span_from_number(kFile, 9));
    // The children are folded into the error's text "(a", and the span numbered 9 is given up for
    // the detached one.
    group.convert_to_error(Str("unclosed delimiter"));
    EXPECT_EQ(syntax_tree_dump(group), R"((Error "(a" "unclosed delimiter"))");
    EXPECT_EQ(group.span(), Span::detached());

    SyntaxNode w = warned(warned(leaf(K::Ident, "x"), "inner"), "outer");
    // The kind has to reach the leaf through both warnings; the dump shows it there, under
    // "inner".
    w.convert_to_kind(K::MathIdent);
    EXPECT_EQ(syntax_tree_dump(w), R"((Warning "outer" (Warning "inner" (MathIdent "x"))))");

    SyntaxNode we = warned(error("bad", "x"), "w");
    // Both levels could take a hint; the outermost warning gets it and the error below stays
    // without.
    we.add_hint(Str("on the warning"));
    EXPECT_EQ(syntax_tree_dump(we), R"((Warning "w" (hint "on the warning") (Error "x" "bad")))");
}

// The copied children share their warning records with `original`. Adding a hint changes the
// warning record itself, and converting the kind changes the leaf held inside one, so both must
// clone before writing.
TEST(SyntaxNode, AmendingACopyLeavesTheOriginal) {
    const SyntaxNode original = inner(K::Markup, {warned(error("bad", "x"), "w"), warned(leaf(K::Ident, "y"), "v")});
    SyntaxNode first = original.children()[0];
    first.add_hint(Str("h"));
    SyntaxNode second = original.children()[1];
    second.convert_to_kind(K::MathIdent);
    EXPECT_EQ(syntax_tree_dump(original), R"((Markup (Warning "w" (Error "x" "bad")) (Warning "v" (Ident "y"))))");
    EXPECT_EQ(syntax_tree_dump(first), R"((Warning "w" (hint "h") (Error "x" "bad")))");
    EXPECT_EQ(syntax_tree_dump(second), R"((Warning "v" (MathIdent "y")))");
}

TEST(SyntaxNode, ErrorsAndWarningsAreCollectedInPreOrder) {
    SyntaxNode warning = warned(error("inner error", "x"), "outer warning");
    warning.add_hint(Str("with range"), 0, 1);
    warning.add_hint(Str("without"));
    SyntaxNode root = inner(K::Markup, {leaf(K::Text, "a"), warning, inner(K::Strong, {error("second", "*")})});
    // Numbering first gives the nodes distinct spans; with all of them detached, the span
    // comparisons below would prove nothing.
    ASSERT_TRUE(syntax_numberize(root, kFile, 2, uint64_t{1} << 47));
    std::vector<SyntaxDiagnostic> errors;
    std::vector<SyntaxDiagnostic> warnings;
    syntax_node_errors(root, errors, warnings);
    ASSERT_EQ(errors.size(), 2u);
    ASSERT_EQ(warnings.size(), 1u);
    const Span outer = root.children()[1].span();
    EXPECT_EQ(warnings[0].span, outer);
    EXPECT_EQ(warnings[0].severity, Severity::Warning);
    EXPECT_EQ(warnings[0].message, Str("outer warning"));
    ASSERT_EQ(warnings[0].hints.size(), 2u);
    EXPECT_EQ(warnings[0].hints[0].span, outer);
    EXPECT_EQ(warnings[0].hints[0].sub_range, (SubRange{0, 1}));
    // A hint without a sub-range reports the detached span, while the one with a range points at
    // the warned node.
    EXPECT_EQ(warnings[0].hints[1].span, Span::detached());
    // A warning around an error is a single node with a single span, so it yields one warning and
    // one error at the same place.
    EXPECT_EQ(errors[0].span, outer);
    EXPECT_EQ(errors[0].message, Str("inner error"));
    EXPECT_EQ(errors[0].severity, Severity::Error);
    EXPECT_EQ(errors[1].message, Str("second"));
}

TEST(Numbering, RootForms) {
    SyntaxNode empty = inner(K::Markup, {});
    ASSERT_TRUE(syntax_numberize(empty, kFile, 2, uint64_t{1} << 47));
    // Both roots get the interval 2..2^47. The lone leaf below lands on its midpoint, (2 + 2^47) /
    // 2 = 2^46 + 1, while a childless inner node sits near the first quarter, at 2^45 + 1, and
    // keeps the interval's end as its `upper`.
    EXPECT_EQ(empty.span(), span_from_number(kFile, (uint64_t{1} << 45) + 1));
    EXPECT_EQ(empty.upper(), uint64_t{1} << 47);

    SyntaxNode single = leaf(K::Text, "x");
    ASSERT_TRUE(syntax_numberize(single, kFile, 2, uint64_t{1} << 47));
    EXPECT_EQ(single.span(), span_from_number(kFile, (uint64_t{1} << 46) + 1));
}

TEST(Numbering, StrideAndUnnumberable) {
    SyntaxNode three = inner(K::Markup, {leaf(K::Text, "a"), leaf(K::Space, " ")});
    ASSERT_TRUE(syntax_numberize(three, kFile, 10, 15)); // stride 5 / 3 = 1
    EXPECT_EQ(three.span().number(), 10u);
    EXPECT_EQ(three.children()[0].span().number(), 11u);
    EXPECT_EQ(three.children()[1].span().number(), 12u);
    // The interval 10..12 holds two numbers, 10 and 11, too few for three distinct ones.
    EXPECT_TRUE(syntax_numberize(three, kFile, 10, 12).is_err());
}

TEST(Numbering, IncreasesInTreeOrderAndLeavesSharedCopies) {
    const SyntaxNode original = inner(
        K::Markup, {leaf(K::Text, "a"), warned(inner(K::Strong, {leaf(K::Star, "*"), leaf(K::Text, "b"), leaf(K::Star, "*")}), "w"),
                    inner(K::Emph, {leaf(K::Underscore, "_"), error("e", "?"), inner(K::Markup, {})}), leaf(K::Text, "c")});
    // The copy shares the whole tree with `original`, so numbering has to clone each shared record
    // on its way down.
    SyntaxNode tree = original;
    ASSERT_TRUE(syntax_numberize(tree, kFile, 2, 1000));
    std::vector<uint64_t> numbers;
    std::vector<const SyntaxNode*> stack{&tree};
    while (!stack.empty()) {
        const SyntaxNode* n = stack.back();
        stack.pop_back();
        EXPECT_EQ(n->span().file(), kFile);
        numbers.push_back(n->span().number());
        auto kids = n->children();
        // Children are pushed last to first so that the first is popped next, which makes the walk
        // pre-order.
        for (std::size_t i = kids.size(); i-- > 0;) stack.push_back(&kids[i]);
    }
    // The walk meets each warning and its wrapped node as one, just as `descendants` counts them.
    ASSERT_EQ(numbers.size(), tree.descendants());
    // Strictly increasing numbers also prove that no two nodes share one.
    for (std::size_t i = 1; i < numbers.size(); ++i) EXPECT_LT(numbers[i - 1], numbers[i]);
    EXPECT_GE(numbers.front(), 2u);
    EXPECT_LT(numbers.back(), 1000u);
    EXPECT_EQ(original.span(), Span::detached());
    // Checks two levels down, through the warning: cloning the root's record alone would leave
    // numbers here.
    EXPECT_EQ(original.children()[1].children()[1].span(), Span::detached());
}

TEST(SpanSynthesis, OneSpanEverywhereWithoutSubRanges) {
    SyntaxNode w = leaf(K::Text, "abc");
    w.convert_to_warning(Str("w"), 0, 2);
    w.add_hint(Str("h"), 1, 2);
    SyntaxNode tree = inner(K::Markup, {w, inner(K::Emph, {error("e", "x")})});
    const Span target = span_from_range(kFile, 5, 9);
    syntax_synthesize_span(tree, target);
    EXPECT_EQ(tree.span(), target);
    // Inner nodes take the span's number as their `upper`, in place of an interval end.
    EXPECT_EQ(tree.upper(), target.number());
    EXPECT_EQ(tree.children()[1].children()[0].span(), target);
    std::vector<SyntaxDiagnostic> errors;
    std::vector<SyntaxDiagnostic> warnings;
    syntax_node_errors(tree, errors, warnings);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_FALSE(warnings[0].sub_range);
    // The hint had the range 1..2; with it dropped, the hint is reported like one that never had a
    // range.
    EXPECT_EQ(warnings[0].hints[0].span, Span::detached());
}

TEST(SpanSynthesis, MappedRangesRemapAndClamp) {
    // Bytes 0 and 1 of the parsed text lie at 100 and 101 in the file, and byte 2 onwards at 110,
    // leaving a gap such as an escape makes.
    const SpanMapping map[] = {{0, 100}, {2, 110}};
    SyntaxNode tree = inner(K::Markup, {leaf(K::Text, "ab"), leaf(K::Space, " "), leaf(K::Text, "cd"), inner(K::Markup, {})});
    tree.convert_to_warning(Str("w"), 1, 4);
    syntax_synthesize_span_b(tree, kFile, map, 0);
    EXPECT_EQ(tree.span(), span_from_range(kFile, 100, 113));
    EXPECT_EQ(tree.upper(), span_from_range(kFile, 100, 113).number());
    const auto kids = tree.children();
    // The end is mapped from the last byte, 1 to 101, plus one. Mapping position 2 itself would
    // give 110 and take in the gap.
    EXPECT_EQ(kids[0].span(), span_from_range(kFile, 100, 102));
    EXPECT_EQ(kids[1].span(), span_from_range(kFile, 110, 111));
    EXPECT_EQ(kids[2].span(), span_from_range(kFile, 111, 113));
    EXPECT_EQ(kids[3].span(), span_from_range(kFile, 113, 113)); // empty: both ends map_end(end)
    std::vector<SyntaxDiagnostic> errors;
    std::vector<SyntaxDiagnostic> warnings;
    syntax_node_errors(tree, errors, warnings);
    ASSERT_EQ(warnings.size(), 1u);
    // Range 1..4 maps to 101..112 in the file, which is 1..12 relative to the node's start at 100.
    // The result may therefore exceed the five bytes of parsed text.
    EXPECT_EQ(warnings[0].sub_range, (SubRange{1, 12}));

    const SpanMapping far[] = {{0, 8'388'600}};
    SyntaxNode text = leaf(K::Text, "twenty bytes of text");
    syntax_synthesize_span_b(text, kFile, far, 0);
    // Twenty bytes from 8,388,600 would end at 8,388,620; the end is clamped to 8,388,607, which
    // is 2^23 - 1.
    EXPECT_EQ(text.span(), span_from_range(kFile, 8'388'600, 8'388'607));
    EXPECT_EQ(span_from_mapped_range(kFile, map, 0, 0), span_from_range(kFile, 100, 100));

    // With a first step at 1, position 0 would have no step to map it.
    const SpanMapping bad[] = {{1, 0}};
    EXPECT_EQ(fault_text([&] { syntax_synthesize_span_b(text, kFile, bad, 0); }), "span map must start at 0");
}

} // namespace
} // namespace glyve::node_test
