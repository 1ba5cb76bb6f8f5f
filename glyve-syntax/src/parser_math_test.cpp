// The math grammar, one row per construct; trees as S-expressions. Math
// lexes a single letter as text, so calls use names of two letters or more.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <utility>

#include "glyve-syntax/src/dump.hpp"
#include "glyve-syntax/src/parser.hpp"
#include "glyve-syntax/src/tree_check.hpp"

// A namespace of its own: the helpers below share their names with other
// test files that are compiled in the same batch.
namespace glyve::parser_math_test {
namespace {

// `tree` has to equal the dump character for character, so a row states trivia and errors as well
// as structure: a space appears as `(Space " ")`, and an error gives the text it covers before its
// message, as in `(Error "a" "duplicate argument: a")`.
struct Row {
    std::string_view math; // parsed with `parse_math`
    std::string_view tree;
};

// The first row combines several precedence rules. `_` and `^` gather onto `a` in one MathAttach.
// The slash parses its operand with minimum precedence 2, so `!` (3) still binds to `(b+c)` and
// wraps it into Math. `unparen_math` then finds Math instead of MathDelimited, and the parentheses
// stay MathText; in `(a+b)/(c+d)` both operands are bare groups, so theirs become LeftParen and
// RightParen. In `x_1_2` the operand of the first `_` stops at `^` but not at `_`, so the second
// subscript nests inside it.
const Row kRows[] = {
    {"a_1^2/(b+c)!",
     R"~((Math (MathFrac (MathAttach (MathText "a") (Underscore "_") (MathText "1") (Hat "^") (MathText "2")) (Slash "/") (Math (MathDelimited (MathText "(") (Math (MathText "b") (MathText "+") (MathText "c")) (MathText ")")) (MathText "!")))))~"},
    {"x_1^2", R"~((Math (MathAttach (MathText "x") (Underscore "_") (MathText "1") (Hat "^") (MathText "2"))))~"},
    {"x^2_1", R"~((Math (MathAttach (MathText "x") (Hat "^") (MathText "2") (Underscore "_") (MathText "1"))))~"},
    {"x_1_2", R"~((Math (MathAttach (MathText "x") (Underscore "_") (MathAttach (MathText "1") (Underscore "_") (MathText "2")))))~"},
    {"a'_1^2",
     R"~((Math (MathAttach (MathText "a") (MathPrimes "'") (Underscore "_") (MathText "1") (Hat "^") (MathText "2"))))~"},
    {"(a+b)/(c+d)",
     R"~((Math (MathFrac (Math (LeftParen "(") (Math (MathText "a") (MathText "+") (MathText "b")) (RightParen ")")) (Slash "/") (Math (LeftParen "(") (Math (MathText "c") (MathText "+") (MathText "d")) (RightParen ")")))))~"},
    {"a/b/c", R"~((Math (MathFrac (MathFrac (MathText "a") (Slash "/") (MathText "b")) (Slash "/") (MathText "c"))))~"},
    {"a_1/b", R"~((Math (MathFrac (MathAttach (MathText "a") (Underscore "_") (MathText "1")) (Slash "/") (MathText "b"))))~"},
    {"a/b_1", R"~((Math (MathFrac (MathText "a") (Slash "/") (MathAttach (MathText "b") (Underscore "_") (MathText "1")))))~"},
    {"a!", R"~((Math (Math (MathText "a") (MathText "!"))))~"},
    {"a !", R"~((Math (MathText "a") (Space " ") (MathText "!")))~"},
    {"a'", R"~((Math (MathAttach (MathText "a") (MathPrimes "'"))))~"},
    {"a '", R"~((Math (MathText "a") (Space " ") (MathPrimes "'")))~"},
    {"x(y)", R"~((Math (Math (MathText "x") (MathDelimited (MathText "(") (Math (MathText "y")) (MathText ")")))))~"},
    {"x (y)", R"~((Math (MathText "x") (Space " ") (MathDelimited (MathText "(") (Math (MathText "y")) (MathText ")"))))~"},
    {"12(x)", R"~((Math (MathText "12") (MathDelimited (MathText "(") (Math (MathText "x")) (MathText ")"))))~"},
    {"func(x; y, z)",
     R"~((Math (MathCall (MathIdent "func") (MathArgs (LeftParen "(") (MathText "x") (Semicolon ";") (Space " ") (MathText "y") (Comma ",") (Space " ") (MathText "z") (RightParen ")")))))~"},
    {"func(a b, c)",
     R"~((Math (MathCall (MathIdent "func") (MathArgs (LeftParen "(") (Math (MathText "a") (Space " ") (MathText "b")) (Comma ",") (Space " ") (MathText "c") (RightParen ")")))))~"},
    {"func(,)", R"~((Math (MathCall (MathIdent "func") (MathArgs (LeftParen "(") (Math) (Comma ",") (RightParen ")")))))~"},
    {"func(a: , b)",
     R"~((Math (MathCall (MathIdent "func") (MathArgs (LeftParen "(") (Named (Ident "a") (Colon ":") (Error "" "expected expression") (Math)) (Space " ") (Comma ",") (Space " ") (MathText "b") (RightParen ")")))))~"},
    {"func(a-b: 1)",
     R"~((Math (MathCall (MathIdent "func") (MathArgs (LeftParen "(") (Named (Ident "a-b") (Colon ":") (Space " ") (MathText "1")) (RightParen ")")))))~"},
    {"func(x := 1)",
     R"~((Math (MathCall (MathIdent "func") (MathArgs (LeftParen "(") (Math (MathText "x") (Space " ") (MathShorthand ":=") (Space " ") (MathText "1")) (RightParen ")")))))~"},
    {"func(.. x)",
     R"~((Math (MathCall (MathIdent "func") (MathArgs (LeftParen "(") (Math (MathText ".") (MathText ".") (Space " ") (MathText "x")) (RightParen ")")))))~"},
    {"func(..x)",
     R"~((Math (MathCall (MathIdent "func") (MathArgs (LeftParen "(") (Spread (Dots "..") (MathText "x")) (RightParen ")")))))~"},
    {"func(_: 1)",
     R"~((Math (MathCall (MathIdent "func") (MathArgs (LeftParen "(") (Named (Error "_" "expected identifier, found underscore") (Colon ":") (Space " ") (MathText "1")) (RightParen ")")))))~"},
    {"func(a: 1, a: 2)",
     R"~((Math (MathCall (MathIdent "func") (MathArgs (LeftParen "(") (Named (Ident "a") (Colon ":") (Space " ") (MathText "1")) (Comma ",") (Space " ") (Named (Error "a" "duplicate argument: a") (Colon ":") (Space " ") (MathText "2")) (RightParen ")")))))~"},
    {"func(x", R"~((Math (MathCall (MathIdent "func") (MathArgs (Error "(" "unclosed delimiter") (MathText "x")))))~"},
    {"ab.cd(x)",
     R"~((Math (MathCall (MathFieldAccess (MathIdent "ab") (Dot ".") (MathIdent "cd")) (MathArgs (LeftParen "(") (MathText "x") (RightParen ")")))))~"},
    {"[a", R"~((Math (Math (MathText "[") (MathText "a"))))~"},
    {")", R"~((Math (MathText ")")))~"},
    {"[| a |]",
     R"~((Math (MathDelimited (MathShorthand "[|") (Space " ") (Math (MathText "a")) (Space " ") (MathShorthand "|]"))))~"},
    {"√(x+1)",
     R"~((Math (MathRoot (Root "√") (Math (LeftParen "(") (Math (MathText "x") (MathText "+") (MathText "1")) (RightParen ")")))))~"},
    {"x_", R"~((Math (MathAttach (MathText "x") (Underscore "_") (Error "" "expected expression"))))~"},
    {"#f(x)_1",
     R"~((Math (MathAttach (Hash "#") (FuncCall (Ident "f") (Args (LeftParen "(") (Ident "x") (RightParen ")"))) (Underscore "_") (MathText "1"))))~"},
};

TEST(ParserMath, Table) {
    // A mismatch does not end the loop, so one run reports every wrong row, and the streamed
    // formula tells which row it was.
    for (const Row& r : kRows) EXPECT_EQ(syntax_tree_dump(parse_math(r.math)), r.tree) << r.math;
}

// These go in through `parse`, the markup entry, so the dollars and the Equation node surround the
// kind of tree the table gets from `parse_math`.
TEST(ParserMath, EquationsUseTheMathGrammar) {
    EXPECT_EQ(syntax_tree_dump(parse("$x_1$")),
              R"~((Markup (Equation (Dollar "$") (Math (MathAttach (MathText "x") (Underscore "_") (MathText "1"))) (Dollar "$"))))~");
    // `$` belongs to `kDelimitedStop`, so the unclosed `[` group ends there as plain Math and
    // leaves the dollar to close the equation.
    EXPECT_EQ(syntax_tree_dump(parse("$[a$")),
              R"~((Markup (Equation (Dollar "$") (Math (Math (MathText "[") (MathText "a"))) (Dollar "$"))))~");
}

// 300 pairs pass the limit of 256, so the innermost part, `x` included, is skipped in one piece.
// The exact count of one matters: reporting each level beyond the limit would give dozens of
// errors for a single cause.
TEST(ParserMath, DeepGroupsGiveOneDepthErrorAndTheEquationCloses) {
    const std::string text = "$" + std::string(300, '(') + "x" + std::string(300, ')') + "$ after";
    const SyntaxNode root = parse(text);
    ASSERT_TRUE(check_tree_invariants(text, root).ok);
    EXPECT_EQ(count_depth_errors(root), 1u);
    // The text begins with `$`, so the equation is the first child of the root.
    const SyntaxNode& equation = root.children()[0];
    ASSERT_EQ(equation.kind(), SyntaxKind::Equation);
    // A Dollar at the end shows that the skip stopped short of the closing dollar; the check after
    // it shows that markup parsing resumed behind the equation.
    EXPECT_EQ(equation.children().back().kind(), SyntaxKind::Dollar);
    EXPECT_EQ(root.children().back().text(), "after");
}

// The fixed seed makes each run parse the same 100 texts. `std::mt19937` has a specified output
// sequence, and reducing it with `%` avoids the standard distributions, whose results may differ
// between libraries.
TEST(ParserMath, MixedDeepNestingAlwaysYieldsADepthError) {
    std::mt19937 rng(11);
    // The pairs reach nesting by different routes: `ab(` through call arguments, `x_(` through an
    // attachment operand, `√(` through the operand of a root, and `#$` through embedded code into
    // an inner equation.
    const std::pair<std::string_view, std::string_view> groups[] = {
        {"(", ")"}, {"[", "]"}, {"{", "}"}, {"[|", "|]"}, {"ab(", ")"}, {"x_(", ")"}, {"√(", ")"}, {"#$", "$"}};
    for (int i = 0; i < 100; ++i) {
        std::string open = "$", close = "$";
        // `rng() % 60` gives 0 to 59, so a text has 260 to 319 groups, more than 256 even where a
        // group costs just one level of depth. The length is drawn once per text, since the
        // initialiser runs once.
        for (int level = 260 + static_cast<int>(rng() % 60); level > 0; --level) {
            const auto& g = groups[rng() % std::size(groups)];
            open += g.first;
            // Closers go in at the front so that they mirror the openers: choosing `(` and then
            // `[|` gives `$([|` and `|])$`.
            close.insert(0, g.second);
        }
        const std::string text = open + "x" + close + " tail";
        const SyntaxNode root = parse(text);
        ASSERT_TRUE(check_tree_invariants(text, root).ok) << text;
        // Unlike the uniform case above, this asks for a lower bound only, because the count may
        // vary with the random mix of groups.
        EXPECT_GE(count_depth_errors(root), 1u) << text;
    }
}

// Chains of operators far longer than the depth limit: fractions and
// factorials loop, attachments nest only to the limit.
TEST(ParserMath, LongOperatorChains) {
    // In the `a/` chain each operand returns at the next slash, whose precedence 1 is below its
    // minimum of 2, so the loop in `math_expr` goes on at constant depth. In the `x_` and `x^`
    // chains each operator is met inside the operand of the one before, so depth grows until the
    // guard skips.
    for (std::string_view unit : {"a/", "a!", "x_", "x^", "a'"}) {
        std::string text;
        for (int i = 0; i < 100000; ++i) text += unit;
        text += "b";
        const SyntaxNode root = parse_math(text);
        // The fraction chain yields a tree nested 100000 levels to the left, which the check and
        // the destruction of `root` must get through as well.
        EXPECT_TRUE(check_tree_invariants(text, root).ok) << unit;
    }
}

} // namespace
} // namespace glyve::parser_math_test
