/*
 * Checks the typed views in two ways: hand-made leaves feed the decoders exact or malformed text,
 * while short snippets run through `parse_code` show how the views read the children the parser
 * really builds. `find_kind` picks the node under test out of a parsed tree, and `bound_names`
 * chains it with the `let` helpers. Node pointers refer into the parsed root, so the tests keep
 * that root in a named variable while they use them.
 */
#include "glyve-syntax/src/ast.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "glyve-syntax/src/lexer.hpp"
#include "glyve-syntax/src/parser.hpp"
#include "glyve-utils/src/fault.hpp"

namespace glyve {
namespace {

using K = SyntaxKind;

// Skips the lexer, so a test can pair a kind with malformed text, such as an Int reading `0x` or
// nothing.
SyntaxNode leaf(SyntaxKind kind, std::string_view text) { return syntax_node_leaf(kind, text); }

// The first node of `kind` in a pre-order walk.
const SyntaxNode* find_kind(const SyntaxNode& root, SyntaxKind kind) {
    std::vector<const SyntaxNode*> stack{&root};
    while (!stack.empty()) {
        const SyntaxNode* n = stack.back();
        stack.pop_back();
        if (n->kind() == kind) return n;
        const auto kids = n->children();
        // Children are pushed in reverse so that the first one is popped first, which keeps the
        // walk in source order. The index is tested before it is decremented, so an empty list
        // pushes nothing.
        for (std::size_t i = kids.size(); i-- > 0;) stack.push_back(&kids[i]);
    }
    return nullptr;
}

TEST(Ast, ExactlySixtyKindsAreExpressionsInOrder) {
    const std::string_view names[] = {
        "Text", "Linebreak", "Parbreak", "Escape", "Shorthand", "SmartQuote", "Strong", "Emph", "Raw", "Link",
        "Label", "Ref", "Heading", "ListItem", "EnumItem", "TermItem", "Equation", "Math", "MathText", "MathIdent",
        "MathFieldAccess", "MathShorthand", "MathAlignPoint", "MathCall", "MathDelimited", "MathAttach",
        "MathPrimes", "MathFrac", "MathRoot", "Ident", "None", "Auto", "Bool", "Int", "Float", "Numeric", "Str",
        "CodeBlock", "ContentBlock", "Parenthesized", "Array", "Dict", "Unary", "Binary", "FieldAccess",
        "FuncCall", "Closure", "LetBinding", "DestructAssignment", "SetRule", "ShowRule", "Contextual",
        "Conditional", "WhileLoop", "ForLoop", "ModuleImport", "ModuleInclude", "LoopBreak", "LoopContinue",
        "FuncReturn"};
    static_assert(std::size(names) == 60);
    std::vector<std::string_view> got;
    for (std::size_t k = 0; k < kSyntaxKindCount; ++k) {
        const auto kind = static_cast<SyntaxKind>(k);
        const std::optional<ExprKind> e = expr_kind_of_kind(kind);
        if (!e) continue;
        // The expression kind indexes the name list, so a kind that maps to the wrong enumerator,
        // or an enumerator out of its listed place, fails here.
        EXPECT_EQ(names[static_cast<std::size_t>(*e)], syntax_kind_debug_name(kind));
        got.push_back(syntax_kind_debug_name(kind));
    }
    // The loop skips kinds that are not expressions, so this count is what catches one missing
    // from the mapping.
    EXPECT_EQ(got.size(), 60u);
    // A warning keeps the wrapped node's kind.
    SyntaxNode strong = syntax_node_inner(K::Strong, {});
    strong.convert_to_warning(Str("no text within stars"));
    EXPECT_EQ(expr_kind_of_node(strong), ExprKind::Strong);
}

TEST(Ast, Integers) {
    struct Case {
        std::string_view text;
        int64_t value;
    } cases[] = {
        {"0x1F", 31}, {"0o17", 15}, {"0b101", 5}, {"42", 42}, {"0B101", 0}, {"0X1F", 0},
        {"123456789012345678901234567890", 0}, {"9223372036854775807", 9223372036854775807}, {"0x", 0}, {"", 0},
    };
    // Prefixes match in lower case, so `0B101` and `0X1F` are read in base 10 and fail at the
    // letter. 9223372036854775807 is the largest value that fits; the 30-digit number overflows
    // and gives 0.
    for (const Case& c : cases) EXPECT_EQ(ast_int_get(leaf(K::Int, c.text)), c.value) << c.text;
    EXPECT_EQ(ast_float_get(leaf(K::Float, "2.5e3")), 2500.0);
    EXPECT_EQ(ast_float_get(leaf(K::Float, "junk")), 0.0);
    EXPECT_TRUE(ast_bool_get(leaf(K::Bool, "true")));
    EXPECT_FALSE(ast_bool_get(leaf(K::Bool, "false")));
}

TEST(Ast, StringsAndEscapes) {
    struct Str_ {
        std::string_view literal, value;
    } strings[] = {
        {R"("a\u{41}b")", "aAb"},     {R"("\u{D800}")", R"(\u{D800})"}, {R"("\u{}")", R"(\u{})"},
        {R"("\q")", R"(\q)"},         {R"("a\"b\\c\n")", "a\"b\\c\n"},  {R"("plain")", "plain"},
    };
    for (const Str_& s : strings) EXPECT_EQ(str_literal_get(leaf(K::Str, s.literal)), s.value) << s.literal;

    struct Esc {
        std::string_view text;
        char32_t c;
    } escapes[] = {{R"(\u{1F600})", 0x1f600}, {R"(\u{110000})", 0}, {R"(\u{D800})", 0}, {R"(\u{})", 0},
                   {"\\", 0},               {R"(\#)", '#'},         {"\\\xC3\xA9", 0xe9}};
    for (const Esc& e : escapes) EXPECT_EQ(escape_to_char(leaf(K::Escape, e.text)), e.c) << e.text;
    EXPECT_THROW((void)escape_to_char(leaf(K::Escape, "x")), EngineFault);
}

// Each shorthand decodes to its character and is one token of its mode.
TEST(Ast, Shorthands) {
    for (const ShorthandEntry& e : kMarkupShorthands) {
        EXPECT_EQ(shorthand_char(leaf(K::Shorthand, e.text)), e.c) << e.text;
        // "-" is a shorthand only before a digit.
        const std::string text = e.text == "-" ? "-1" : std::string(e.text);
        Lexer lexer(text, LexerMode::Markup);
        const LexedToken t = lexer.next();
        EXPECT_EQ(t.kind, K::Shorthand) << e.text;
        EXPECT_EQ(t.node.text(), e.text);
    }
    for (const ShorthandEntry& e : kMathShorthands) {
        EXPECT_EQ(math_shorthand_char(leaf(K::MathShorthand, e.text)), e.c) << e.text;
        Lexer lexer(e.text, LexerMode::Math);
        const LexedToken t = lexer.next();
        // `[|` and `|]` are in the shorthand table, but the lexer gives them brace kinds, so they
        // need their own expected values.
        const SyntaxKind expected = e.text == "[|" ? K::LeftBrace : e.text == "|]" ? K::RightBrace : K::MathShorthand;
        EXPECT_EQ(t.kind, expected) << e.text;
        EXPECT_EQ(t.node.text(), e.text);
        // Reaching End shows that the whole text was one token: `<==>` read as `<==` and `>` would
        // leave a second token here.
        EXPECT_EQ(lexer.next().kind, K::End) << e.text;
    }
    EXPECT_EQ(math_shorthand_char(leaf(K::MathShorthand, "|->")), 0x21a6u);
    // `<<<<` begins with the entry `<<<`, but the look-up needs the whole text to match.
    EXPECT_EQ(math_shorthand_char(leaf(K::MathShorthand, "<<<<")), 0u);
    EXPECT_EQ(shorthand_char(leaf(K::Shorthand, "----")), 0u);
}

std::vector<std::string> bound_names(std::string_view code) {
    const SyntaxNode root = parse_code(code);
    const SyntaxNode* let = find_kind(root, K::LetBinding);
    EXPECT_TRUE(let);
    std::vector<std::string> out;
    // `EXPECT_TRUE` records a failure and carries on, so this return keeps a null `let` from being
    // dereferenced below.
    if (!let) return out;
    const LetBindingKind binding = let_binding_kind(*let);
    // The names are copied into strings because the nodes belong to `root`, which is destroyed on
    // return.
    for (const SyntaxNode* n : pattern_bindings_collect(binding.pattern)) out.emplace_back(n->text());
    return out;
}

TEST(Ast, PatternsAndLetBindings) {
    // `_` binds nothing, and a named item binds what its value side names, so `key` is absent
    // while `b` and `c` appear in source order.
    EXPECT_EQ(bound_names("let (a, _, ..rest, key: (b, c)) = x"),
              (std::vector<std::string>{"a", "rest", "b", "c"}));
    EXPECT_EQ(bound_names("let x = 1"), (std::vector<std::string>{"x"}));
    EXPECT_EQ(bound_names("let ((x)) = 1"), (std::vector<std::string>{"x"}));
    EXPECT_TRUE(bound_names("let _ = 1").empty());

    const SyntaxNode closure_root = parse_code("let f(x) = x");
    const SyntaxNode& closure_let = *find_kind(closure_root, K::LetBinding);
    const LetBindingKind closure = let_binding_kind(closure_let);
    EXPECT_EQ(closure.kind, LetBindingKind::Kind::Closure);
    EXPECT_EQ(closure.name->text(), "f");
    // The initializer of a closure binding is the Closure node itself, not its body `x`.
    const std::optional<Expr> closure_init = let_binding_init(closure_let);
    ASSERT_TRUE(closure_init);
    EXPECT_EQ(closure_init->kind, ExprKind::Closure);

    const SyntaxNode paren_root = parse_code("let (x) = 1");
    // `(x)` is an expression too, so this would catch the pattern being returned in place of the
    // `1` after it.
    const std::optional<Expr> paren_init = let_binding_init(*find_kind(paren_root, K::LetBinding));
    ASSERT_TRUE(paren_init);
    EXPECT_EQ(paren_init->kind, ExprKind::Int);
    EXPECT_EQ(paren_init->node->text(), "1");

    const SyntaxNode destructure_root = parse_code("let (a, b) = c");
    const std::optional<Expr> destructure_init = let_binding_init(*find_kind(destructure_root, K::LetBinding));
    ASSERT_TRUE(destructure_init);
    EXPECT_EQ(destructure_init->node->text(), "c");

    const SyntaxNode bare_root = parse_code("let x");
    // The one expression here is the pattern `x`, which must not be mistaken for an initializer.
    EXPECT_FALSE(let_binding_init(*find_kind(bare_root, K::LetBinding)));
}

TEST(Ast, AccessorsAndDefaults) {
    const SyntaxNode call_root = parse_code("f(1)");
    const SyntaxNode& call = *find_kind(call_root, K::FuncCall);
    EXPECT_EQ(ast_first_child(call).text(), "f");
    EXPECT_EQ(ast_find_last_child_by_kind(call).kind(), K::Args);
    const SyntaxNode text = leaf(K::Text, "x");
    // Compares addresses, not contents: the result has to be the shared leaf itself, not an equal
    // copy.
    EXPECT_EQ(&ast_first_child(text), &ast_default_expr());
    EXPECT_EQ(ast_default_expr().kind(), K::None);
    EXPECT_TRUE(ast_default_expr().span().is_detached());
    EXPECT_EQ(&ast_find_last_child_by_kind(text), &ast_default_args());
    EXPECT_EQ(&ast_last_ident(text), &ast_default_ident());
    EXPECT_EQ(ast_default_ident().kind(), K::Ident);

    const SyntaxNode field_root = parse_code("a.b");
    EXPECT_EQ(ast_last_ident(*find_kind(field_root, K::FieldAccess)).text(), "b");
    const SyntaxNode loop_root = parse_code("for x in y { z }");
    // `x` and `y` are expressions as well, so the body is found only by searching from the end.
    EXPECT_EQ(ast_last_expr(*find_kind(loop_root, K::ForLoop)).kind(), K::CodeBlock);

    struct Op {
        std::string_view code;
        BinOp op;
    } ops[] = {{"a not in b", BinOp::NotIn}, {"a in b", BinOp::In}, {"a += 1", BinOp::AddAssign},
               {"a <= b", BinOp::Leq},       {"a = b", BinOp::Assign}, {"a and b", BinOp::And}};
    // `a not in b` and `a in b` both contain an `In` token, so the pair checks that the earlier
    // `not` is remembered.
    for (const Op& o : ops) {
        const SyntaxNode root = parse_code(o.code);
        EXPECT_EQ(ast_binary_op(*find_kind(root, K::Binary)), o.op) << o.code;
    }
    // A leaf has no children, so the scan meets no operator and falls through to `Add`.
    EXPECT_EQ(ast_binary_op(text), BinOp::Add);
}

TEST(Ast, IdentifiersAndMathClassAreTheLexersOwn) {
    // A digit or hyphen may follow the first character but not start an identifier, and `é` shows
    // that letters outside ASCII count.
    for (std::string_view yes : {"_a", "a-b", "a1", "é"}) EXPECT_TRUE(is_ident(yes)) << yes;
    for (std::string_view no : {"1a", "-a", "", "a b"}) EXPECT_FALSE(is_ident(no)) << no;
    EXPECT_EQ(math_class(U'+'), MathClass::Vary);
}

} // namespace
} // namespace glyve
