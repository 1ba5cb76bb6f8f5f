#pragma once
// Typed views of the syntax tree: how the evaluator reads it.
//
// A view is a pointer to a node plus what the node is taken as (an
// expression, a pattern, a destructuring item), so making one costs a table
// lookup and nothing else. Views never fail on erroneous trees: a missing
// child answers a shared default node (an empty `None`, `Ident` or `Args`
// leaf with the detached span), and a literal that does not decode answers
// 0, 0.0, code point 0 or its raw escape text.
//
// Warnings are looked through: a node wrapped in a warning keeps its kind
// and answers every query for the node it wraps.
//
// What the views share with the lexer is not repeated here: the identifier
// test is `is_ident` (glyve-utils/src/unicode.hpp), the math class lookup
// `math_class` (math_class.hpp), string literal decoding `str_literal_get`
// (str_literal.hpp), and a node's text is `SyntaxNode::text`.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "glyve-syntax/src/kind.hpp"
#include "glyve-syntax/src/math_class.hpp"
#include "glyve-syntax/src/node.hpp"
#include "glyve-syntax/src/str_literal.hpp"
#include "glyve-utils/src/str.hpp"
#include "glyve-utils/src/unicode.hpp"

namespace glyve {

// The expression kinds, in order, each named after the syntax kind it
// comes from. No other syntax kind is an expression.
#define GLYVE_EXPR_KINDS(X)                                                                         \
    X(Text) X(Linebreak) X(Parbreak) X(Escape) X(Shorthand) X(SmartQuote) X(Strong) X(Emph) X(Raw)  \
    X(Link) X(Label) X(Ref) X(Heading) X(ListItem) X(EnumItem) X(TermItem) X(Equation) X(Math)      \
    X(MathText) X(MathIdent) X(MathFieldAccess) X(MathShorthand) X(MathAlignPoint) X(MathCall)      \
    X(MathDelimited) X(MathAttach) X(MathPrimes) X(MathFrac) X(MathRoot) X(Ident) X(None) X(Auto)   \
    X(Bool) X(Int) X(Float) X(Numeric) X(Str) X(CodeBlock) X(ContentBlock) X(Parenthesized)         \
    X(Array) X(Dict) X(Unary) X(Binary) X(FieldAccess) X(FuncCall) X(Closure) X(LetBinding)         \
    X(DestructAssignment) X(SetRule) X(ShowRule) X(Contextual) X(Conditional) X(WhileLoop)          \
    X(ForLoop) X(ModuleImport) X(ModuleInclude) X(LoopBreak) X(LoopContinue) X(FuncReturn)

enum class ExprKind : uint8_t {
#define GLYVE_EXPR_KIND_ENUM(name) name,
    GLYVE_EXPR_KINDS(GLYVE_EXPR_KIND_ENUM)
#undef GLYVE_EXPR_KIND_ENUM
};

namespace detail {

inline constexpr uint8_t kNotExpr = 0xff;

constexpr std::array<uint8_t, kSyntaxKindCount> make_expr_kind_table() noexcept {
    std::array<uint8_t, kSyntaxKindCount> table{};
    for (uint8_t& e : table) e = kNotExpr;
#define GLYVE_EXPR_KIND_ROW(name) table[static_cast<uint8_t>(SyntaxKind::name)] = static_cast<uint8_t>(ExprKind::name);
    GLYVE_EXPR_KINDS(GLYVE_EXPR_KIND_ROW)
#undef GLYVE_EXPR_KIND_ROW
    return table;
}

// The expression kind of each syntax kind, or kNotExpr.
inline constexpr std::array<uint8_t, kSyntaxKindCount> kExprKindOf = make_expr_kind_table();

} // namespace detail

inline constexpr std::size_t kExprKindCount = 0
#define GLYVE_EXPR_KIND_COUNT(name) +1
    GLYVE_EXPR_KINDS(GLYVE_EXPR_KIND_COUNT)
#undef GLYVE_EXPR_KIND_COUNT
    ;
static_assert(kExprKindCount == 60);

inline std::optional<ExprKind> expr_kind_of_kind(SyntaxKind kind) noexcept {
    const uint8_t e = detail::kExprKindOf[static_cast<uint8_t>(kind)];
    if (e == detail::kNotExpr) return std::nullopt;
    return static_cast<ExprKind>(e);
}
inline std::optional<ExprKind> expr_kind_of_node(const SyntaxNode& node) noexcept {
    return expr_kind_of_kind(node.kind());
}
inline bool is_expr(const SyntaxNode& node) noexcept { return expr_kind_of_node(node).has_value(); }

struct Expr {
    const SyntaxNode* node;
    ExprKind kind;

    static std::optional<Expr> cast(const SyntaxNode& node) noexcept {
        if (const std::optional<ExprKind> k = expr_kind_of_node(node)) return Expr{&node, *k};
        return std::nullopt;
    }
};

// The shared defaults for missing children.
const SyntaxNode& ast_default_expr() noexcept;  // kind None
const SyntaxNode& ast_default_ident() noexcept; // kind Ident
const SyntaxNode& ast_default_args() noexcept;  // kind Args

// The first / last child that is an expression, else the default expression.
const SyntaxNode& ast_first_child(const SyntaxNode& node) noexcept;
const SyntaxNode& ast_last_expr(const SyntaxNode& node) noexcept;
// The last `Args` child (a call's arguments), else the default arguments.
const SyntaxNode& ast_find_last_child_by_kind(const SyntaxNode& node) noexcept;
// The last `Ident` child (a field name, a renamed item's new name), else the
// default identifier.
const SyntaxNode& ast_last_ident(const SyntaxNode& node) noexcept;

enum class BinOp : uint8_t {
    Add, Sub, Mul, Div, And, Or, Eq, Neq, Lt, Leq, Gt, Geq, Assign, In, NotIn,
    AddAssign, SubAssign, MulAssign, DivAssign,
};
// The first operator token among the children; `Add` when there is none.
BinOp ast_binary_op(const SyntaxNode& node) noexcept;

// ---------------------------------------------------------------- literals

// Whether the text is "true".
bool ast_bool_get(const SyntaxNode& node) noexcept;
// Decimal, or "0x"/"0o"/"0b" (lower case) and digits; 0 when it does not fit
// a signed 64-bit integer or is no number.
int64_t ast_int_get(const SyntaxNode& node) noexcept;
// 0.0 when the text is no number.
double ast_float_get(const SyntaxNode& node) noexcept;
inline Str str_literal_get(const SyntaxNode& node) { return str_literal_get(node.text()); }
// The character of an escape (`\u{1F600}` or a backslash and a character);
// code point 0 for no or a bad code point. Faults on a text without the
// leading backslash.
char32_t escape_to_char(const SyntaxNode& node);
// The character of a markup or math shorthand; code point 0 for a text not
// in its table.
char32_t shorthand_char(const SyntaxNode& node) noexcept;
char32_t math_shorthand_char(const SyntaxNode& node) noexcept;

// The shorthand tables, in their listed order.
struct ShorthandEntry {
    std::string_view text;
    char32_t c;
};
extern const ShorthandEntry kMarkupShorthands[6];
extern const ShorthandEntry kMathShorthands[38];

// ---------------------------------------------------------------- patterns

enum class PatternKind : uint8_t { Normal, Placeholder, Parenthesized, Destructuring };

struct Pattern {
    const SyntaxNode* node;
    PatternKind kind;

    // `Underscore`, `Parenthesized` and `Destructuring` nodes are the special
    // patterns; any other expression is a normal one; the rest is none.
    static std::optional<Pattern> cast(const SyntaxNode& node) noexcept;
};

enum class DestructuringItemKind : uint8_t { Pattern, Named, Spread };

struct DestructuringItem {
    const SyntaxNode* node;
    DestructuringItemKind kind;

    static std::optional<DestructuringItem> cast(const SyntaxNode& node) noexcept;
};

// The identifier nodes a pattern binds, in source order.
std::vector<const SyntaxNode*> pattern_bindings_collect(const Pattern& pattern);

struct LetBindingKind {
    enum class Kind : uint8_t { Normal, Closure };
    Kind kind;
    // Normal: the pattern, or the default expression as a normal pattern
    // when no child is one.
    Pattern pattern;
    // Closure: the function's name, or the default identifier.
    const SyntaxNode* name;
};

LetBindingKind let_binding_kind(const SyntaxNode& node) noexcept;
std::optional<Expr> let_binding_init(const SyntaxNode& node) noexcept;

} // namespace glyve
