/*
 * Answers questions about a syntax node by scanning its direct children or decoding its token
 * text. Child look-ups fall back to shared static leaves, so a caller gets a usable reference even
 * when the child is missing. Patterns are classified by the two `cast` functions, and `collect`
 * recurses through them to gather the bound identifiers. `let_binding_init` builds on
 * `let_binding_kind`, because the initializer's place among the expression children depends on the
 * kind of pattern. Results point into the given tree or to the static leaves, so the tree must
 * outlive them.
 */
#include "glyve-syntax/src/ast.hpp"

#include <charconv>

#include "glyve-utils/src/fault.hpp"
#include "glyve-utils/src/number_text.hpp"
#include "glyve-utils/src/stack.hpp"

namespace glyve {

using K = SyntaxKind;

// ---------------------------------------------------------------- defaults and children

const SyntaxNode& ast_default_expr() noexcept {
    // Built once, on first use, and kept at one address for the rest of the program, so a caller
    // can recognise a missing child by comparing addresses.
    static const SyntaxNode node = syntax_node_leaf(K::None, Str());
    return node;
}

const SyntaxNode& ast_default_ident() noexcept {
    static const SyntaxNode node = syntax_node_leaf(K::Ident, Str());
    return node;
}

const SyntaxNode& ast_default_args() noexcept {
    static const SyntaxNode node = syntax_node_leaf(K::Args, Str());
    return node;
}

const SyntaxNode& ast_first_child(const SyntaxNode& node) noexcept {
    for (const SyntaxNode& child : node.children())
        if (is_expr(child)) return child;
    return ast_default_expr();
}

const SyntaxNode& ast_last_expr(const SyntaxNode& node) noexcept {
    const std::span<const SyntaxNode> kids = node.children();
    for (auto it = kids.rbegin(); it != kids.rend(); ++it)
        if (is_expr(*it)) return *it;
    return ast_default_expr();
}

namespace {

const SyntaxNode* last_child_of_kind(const SyntaxNode& node, SyntaxKind kind) noexcept {
    const std::span<const SyntaxNode> kids = node.children();
    for (auto it = kids.rbegin(); it != kids.rend(); ++it)
        if (it->kind() == kind) return &*it;
    return nullptr;
}

} // namespace

const SyntaxNode& ast_find_last_child_by_kind(const SyntaxNode& node) noexcept {
    const SyntaxNode* args = last_child_of_kind(node, K::Args);
    return args ? *args : ast_default_args();
}

const SyntaxNode& ast_last_ident(const SyntaxNode& node) noexcept {
    const SyntaxNode* ident = last_child_of_kind(node, K::Ident);
    return ident ? *ident : ast_default_ident();
}

BinOp ast_binary_op(const SyntaxNode& node) noexcept {
    // Remembers a `Not` token so that a later `In` becomes `NotIn`: for `a not in b` the scan
    // passes `a`, notes `not` and decides at `in`. A `Not` does not end the scan by itself.
    bool not_seen = false;
    for (const SyntaxNode& child : node.children()) {
        switch (child.kind()) {
        case K::Plus: return BinOp::Add;
        case K::Minus: return BinOp::Sub;
        case K::Star: return BinOp::Mul;
        case K::Slash: return BinOp::Div;
        case K::And: return BinOp::And;
        case K::Or: return BinOp::Or;
        case K::EqEq: return BinOp::Eq;
        case K::ExclEq: return BinOp::Neq;
        case K::Lt: return BinOp::Lt;
        case K::LtEq: return BinOp::Leq;
        case K::Gt: return BinOp::Gt;
        case K::GtEq: return BinOp::Geq;
        case K::Eq: return BinOp::Assign;
        case K::In: return not_seen ? BinOp::NotIn : BinOp::In;
        case K::PlusEq: return BinOp::AddAssign;
        case K::HyphEq: return BinOp::SubAssign;
        case K::StarEq: return BinOp::MulAssign;
        case K::SlashEq: return BinOp::DivAssign;
        case K::Not: not_seen = true; break;
        default: break;
        }
    }
    return BinOp::Add;
}

// ---------------------------------------------------------------- literals

bool ast_bool_get(const SyntaxNode& node) noexcept { return node.text() == "true"; }

int64_t ast_int_get(const SyntaxNode& node) noexcept {
    std::string_view text = node.text();
    int base = 10;
    if (text.starts_with("0x")) {
        base = 16;
    } else if (text.starts_with("0o")) {
        base = 8;
    } else if (text.starts_with("0b")) {
        base = 2;
    }
    // `from_chars` does not accept a base prefix, so it is cut off first: `0x1F` becomes `1F` in
    // base 16, which is 31. A bare `0x` leaves empty text and gives 0.
    if (base != 10) text.remove_prefix(2);
    int64_t value = 0;
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    // The parse must reach the end of the text, so `12ab` gives 0 rather than 12. A value above
    // 9223372036854775807 sets `ec`.
    if (ec != std::errc() || ptr != text.data() + text.size() || text.empty()) return 0;
    return value;
}

double ast_float_get(const SyntaxNode& node) noexcept { return parse_f64(node.text()).value_or(0.0); }

namespace {

constexpr bool is_scalar_value(uint32_t c) noexcept { return c <= 0x10ffff && !(c >= 0xd800 && c <= 0xdfff); }

} // namespace

char32_t escape_to_char(const SyntaxNode& node) {
    const std::string_view text = node.text();
    if (!text.starts_with('\\')) glyve_fault("escape without a backslash");
    const std::string_view rest = text.substr(1);
    if (rest.starts_with("u{")) {
        const std::string_view body = rest.substr(2);
        std::size_t n = 0;
        // Counts the leading hex digits, so `1F600}` gives n = 5 and the conversion below stops
        // before the brace.
        while (n < body.size() && ((body[n] >= '0' && body[n] <= '9') || (body[n] >= 'a' && body[n] <= 'f') ||
                                   (body[n] >= 'A' && body[n] <= 'F')))
            ++n;
        uint32_t value = 0;
        const auto [ptr, ec] = std::from_chars(body.data(), body.data() + n, value, 16);
        if (n == 0 || ec != std::errc() || ptr != body.data() + n || !is_scalar_value(value)) return 0;
        return value;
    }
    if (rest.empty()) return 0;
    std::size_t pos = 0;
    // Decodes one code point, which may take several bytes: a backslash and the bytes C3 A9 give
    // U+00E9. A `u` without a brace also lands here and gives the letter itself.
    return decode_utf8(rest, pos);
}

const ShorthandEntry kMarkupShorthands[6] = {
    {"...", 0x2026}, {"~", 0x00a0}, {"-", 0x2212}, {"--", 0x2013}, {"---", 0x2014}, {"-?", 0x00ad},
};

const ShorthandEntry kMathShorthands[38] = {
    {"...", 0x2026}, {"-", 0x2212},   {"*", 0x2217},    {"~", 0x223c},    {"!=", 0x2260},   {":=", 0x2254},
    {"::=", 0x2a74}, {"=:", 0x2255},  {"<<", 0x226a},   {"<<<", 0x22d8},  {">>", 0x226b},   {">>>", 0x22d9},
    {"<=", 0x2264},  {">=", 0x2265},  {"->", 0x2192},   {"-->", 0x27f6},  {"|->", 0x21a6},  {">->", 0x21a3},
    {"->>", 0x21a0}, {"<-", 0x2190},  {"<--", 0x27f5},  {"<-<", 0x21a2},  {"<<-", 0x219e},  {"<->", 0x2194},
    {"<-->", 0x27f7}, {"~>", 0x21dd}, {"~~>", 0x27ff},  {"<~", 0x21dc},   {"<~~", 0x2b33},  {"=>", 0x21d2},
    {"|=>", 0x2907}, {"==>", 0x27f9}, {"<==", 0x27f8},  {"<=>", 0x21d4},  {"<==>", 0x27fa}, {"[|", 0x27e6},
    {"|]", 0x27e7},  {"||", 0x2016},
};

namespace {

template <std::size_t N>
char32_t look_up(const ShorthandEntry (&table)[N], std::string_view text) noexcept {
    // Entries match on the whole text, so `-`, `--` and `---` cannot shadow one another and the
    // table order does not affect the result.
    for (const ShorthandEntry& e : table)
        if (e.text == text) return e.c;
    return 0;
}

} // namespace

char32_t shorthand_char(const SyntaxNode& node) noexcept { return look_up(kMarkupShorthands, node.text()); }
char32_t math_shorthand_char(const SyntaxNode& node) noexcept { return look_up(kMathShorthands, node.text()); }

// ---------------------------------------------------------------- patterns

std::optional<Pattern> Pattern::cast(const SyntaxNode& node) noexcept {
    // Parenthesized is also an expression kind, so it must be caught before the `is_expr` test,
    // which would class it as Normal and hide the pattern inside. Underscore and Destructuring are
    // not expression kinds and would be rejected there.
    switch (node.kind()) {
    case K::Underscore: return Pattern{&node, PatternKind::Placeholder};
    case K::Parenthesized: return Pattern{&node, PatternKind::Parenthesized};
    case K::Destructuring: return Pattern{&node, PatternKind::Destructuring};
    default:
        if (is_expr(node)) return Pattern{&node, PatternKind::Normal};
        return std::nullopt;
    }
}

std::optional<DestructuringItem> DestructuringItem::cast(const SyntaxNode& node) noexcept {
    switch (node.kind()) {
    case K::Named: return DestructuringItem{&node, DestructuringItemKind::Named};
    case K::Spread: return DestructuringItem{&node, DestructuringItemKind::Spread};
    default:
        if (Pattern::cast(node)) return DestructuringItem{&node, DestructuringItemKind::Pattern};
        return std::nullopt;
    }
}

namespace {

std::optional<Pattern> first_pattern_child(const SyntaxNode& node) noexcept {
    for (const SyntaxNode& child : node.children())
        if (const std::optional<Pattern> p = Pattern::cast(child)) return p;
    return std::nullopt;
}

// Searching from the end matters for a named item: in `key: (b, c)` the key is an identifier,
// which a forward search would take as the pattern.
std::optional<Pattern> last_pattern_child(const SyntaxNode& node) noexcept {
    const std::span<const SyntaxNode> kids = node.children();
    for (auto it = kids.rbegin(); it != kids.rend(); ++it)
        if (const std::optional<Pattern> p = Pattern::cast(*it)) return p;
    return std::nullopt;
}

void collect(const Pattern& pattern, std::vector<const SyntaxNode*>& out) {
    // The recursion depth follows the nesting of the pattern, which the source text decides, so
    // the body runs inside `grow_stack`.
    grow_stack([&] {
        switch (pattern.kind) {
        case PatternKind::Normal:
            // Normal also covers expressions that are not names, such as `a.b`; they bind nothing.
            if (pattern.node->kind() == K::Ident) out.push_back(pattern.node);
            break;
        case PatternKind::Placeholder: break;
        case PatternKind::Parenthesized:
            if (const std::optional<Pattern> inner = first_pattern_child(*pattern.node)) collect(*inner, out);
            break;
        case PatternKind::Destructuring:
            for (const SyntaxNode& child : pattern.node->children()) {
                const std::optional<DestructuringItem> item = DestructuringItem::cast(child);
                if (!item) continue;
                switch (item->kind) {
                // The optional cannot be empty here: an item gets the kind Pattern only after
                // `Pattern::cast` succeeded on this same node.
                case DestructuringItemKind::Pattern: collect(*Pattern::cast(child), out); break;
                case DestructuringItemKind::Named:
                    if (const std::optional<Pattern> p = last_pattern_child(child)) collect(*p, out);
                    break;
                case DestructuringItemKind::Spread:
                    // `..rest` binds `rest`, while a bare `..` has no identifier and binds
                    // nothing. The inner `break` ends this loop at the first identifier, not the
                    // switch.
                    for (const SyntaxNode& part : child.children()) {
                        if (part.kind() == K::Ident) {
                            out.push_back(&part);
                            break;
                        }
                    }
                    break;
                }
            }
            break;
        }
    });
}

// The `n`-th child (0-based) that is an expression.
std::optional<Expr> nth_expr_child(const SyntaxNode& node, std::size_t n) noexcept {
    for (const SyntaxNode& child : node.children()) {
        if (const std::optional<Expr> e = Expr::cast(child)) {
            // `n` counts down over expressions only, so tokens such as `let` and `=` do not shift
            // the index.
            if (n == 0) return e;
            --n;
        }
    }
    return std::nullopt;
}

} // namespace

std::vector<const SyntaxNode*> pattern_bindings_collect(const Pattern& pattern) {
    std::vector<const SyntaxNode*> out;
    collect(pattern, out);
    return out;
}

LetBindingKind let_binding_kind(const SyntaxNode& node) noexcept {
    const std::optional<Pattern> pattern = first_pattern_child(node);
    // `let f(x) = x` has a Closure node where the pattern would be. A closure is an expression, so
    // `Pattern::cast` calls it Normal and the node's own kind has to tell the two apart.
    if (pattern && pattern->kind == PatternKind::Normal && pattern->node->kind() == K::Closure) {
        const std::span<const SyntaxNode> kids = pattern->node->children();
        // Only the very first child can be the name; a closure without a leading identifier gets
        // the default, so `name` is not null.
        const SyntaxNode* name = !kids.empty() && kids[0].kind() == K::Ident ? &kids[0] : &ast_default_ident();
        return LetBindingKind{LetBindingKind::Kind::Closure, *pattern, name};
    }
    const Pattern p = pattern ? *pattern : Pattern{&ast_default_expr(), PatternKind::Normal};
    return LetBindingKind{LetBindingKind::Kind::Normal, p, &ast_default_ident()};
}

std::optional<Expr> let_binding_init(const SyntaxNode& node) noexcept {
    const LetBindingKind binding = let_binding_kind(node);
    // The closure node stands for both the pattern and the value, so it is expression 0.
    if (binding.kind == LetBindingKind::Kind::Closure) return nth_expr_child(node, 0);
    switch (binding.pattern.kind) {
    case PatternKind::Normal:
    // These patterns are expressions themselves and take index 0: in `let x = 1`, index 0 is `x`
    // and index 1 is `1`. `let x` has no second expression and gives nullopt.
    case PatternKind::Parenthesized: return nth_expr_child(node, 1);
    case PatternKind::Placeholder:
    // These nodes are not expression kinds and are not counted, so `let (a, b) = c` has `c` at
    // index 0.
    case PatternKind::Destructuring: return nth_expr_child(node, 0);
    }
    return std::nullopt;
}

} // namespace glyve
