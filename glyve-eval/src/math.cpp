// Math evaluation: the math nodes of an equation into math elements.
//
// Every part is evaluated left to right through `eval_display`, except that
// an attachment's top comes before its bottom whatever their order in the
// source, and the first error ends the node.

#include "glyve-eval/src/eval.hpp"
#include "glyve-eval/src/eval_impl.hpp"
#include "glyve-library/src/foundations/lr.hpp"
#include "glyve-library/src/foundations/symbol_elem.hpp"
#include "glyve-library/src/foundations/text_elem.hpp"
#include "glyve-library/src/math/markup_elems.hpp"
#include "glyve-utils/src/unicode.hpp"

namespace glyve {

// Characters below 0x80 are settled by the digit range alone, so no category lookup runs for them:
// '7' gives true and 'x' gives false. Above that the Unicode category decides, so '½'
// (OtherNumber) and 'Ⅳ' (LetterNumber) count as numeric too.
bool is_math_numeric(char32_t c) noexcept {
    if (c < 0x80) return c >= '0' && c <= '9';
    switch (general_category(c)) {
    case GeneralCategory::DecimalNumber:
    case GeneralCategory::LetterNumber:
    case GeneralCategory::OtherNumber: return true;
    default: return false;
    }
}

// Evaluates to a value, then turns that into its displayed content. The expression's span is only
// a fallback: content that already carries a span keeps it, so errors about it still point to
// where it was made.
SourceResult<Content> eval_display(Vm& vm, const SyntaxNode& expr) {
    Value value = TRY(eval_expr(vm, expr));
    Content content = value_display(std::move(value));
    if (content.span().is_detached()) content.set_span(expr.span());
    return content;
}

SourceResult<ContentList> eval_math_exprs(Vm& vm, const SyntaxNode& math) {
    ContentList pieces;
    pieces.reserve(4);
    for (const SyntaxNode& child : math.children()) {
        // Spaces are let through although they need not be expressions, since they become content
        // of their own below. Other non-expression tokens yield nothing.
        if (child.kind() != SyntaxKind::Space && !is_expr(child)) continue;
        if (child.kind() == SyntaxKind::Space) {
            pieces.push_back(shared_space().spanned_copy(child.span()));
            continue;
        }
        pieces.push_back(TRY(eval_display(vm, child)));
    }
    return pieces;
}

namespace {

// The first code point alone picks the element: "3.14" starts with a digit and becomes text, "x"
// becomes a symbol. Empty text is never decoded and ends up as a symbol.
Content eval_math_text(const SyntaxNode& node) {
    const std::string_view text = node.text();
    std::size_t pos = 0;
    if (!text.empty() && is_math_numeric(decode_utf8(text, pos))) return text_elem_packed(Str(text));
    return content_new<SymbolElem>({Str(text)});
}

const SyntaxNode* first_expr(const SyntaxNode& node) {
    for (const SyntaxNode& c : node.children()) {
        if (is_expr(c)) return &c;
    }
    return nullptr;
}

// Scans from the back, so a node with a single expression child gives the same child here and in
// `first_expr`.
const SyntaxNode* last_expr(const SyntaxNode& node) {
    const auto children = node.children();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        if (is_expr(*it)) return &*it;
    }
    return nullptr;
}

// Puts the default expression in place of a missing operand, so the evaluators below can pass the
// result straight to `eval_display` without a null branch.
const SyntaxNode& or_none(const SyntaxNode* node) { return node ? *node : ast_default_expr(); }

// The first expression child after the first child of `kind`, if any.
const SyntaxNode* expr_after(const SyntaxNode& node, SyntaxKind kind) {
    bool seen = false;
    for (const SyntaxNode& c : node.children()) {
        // Only the first token of `kind` arms the search. With children `a`, `^`, `b`, `_`, `c`,
        // asking for Underscore passes over `a`, `^` and `b`, then returns `c`; asking for Hat
        // returns `b`.
        if (c.kind() == kind && !seen) {
            seen = true;
        } else if (seen && is_expr(c)) {
            return &c;
        }
    }
    return nullptr;
}

// The delimiters are the node's first and last expression children, and the body is its Math
// child. All three are joined into one content before wrapping, so the LrElem holds its delimiters
// inside its body.
SourceResult<Content> eval_math_delimited(Vm& vm, const SyntaxNode& node) {
    Content open = TRY(eval_display(vm, or_none(first_expr(node))));
    ContentList body = TRY(eval_math_exprs(vm, child_of_kind(node, SyntaxKind::Math)));
    Content close = TRY(eval_display(vm, or_none(last_expr(node))));
    Content inner = content_concat(content_concat(std::move(open), content_sequence(std::move(body))), std::move(close));
    return content_new<LrElem>({std::nullopt, std::move(inner)});
}

// The count is the byte length of the node's text, which equals the number of primes when each is
// a one-byte apostrophe: `'''` gives 3.
Content eval_math_primes(const SyntaxNode& node) {
    return content_new<PrimesElem>({node.text().size()});
}

SourceResult<Content> eval_math_attach(Vm& vm, const SyntaxNode& node) {
    const SyntaxNode* base_node = first_expr(node);
    // What the syntax does not give stays unset, for set rules to fill.
    AttachElem::Fields f{TRY(eval_display(vm, or_none(base_node))), {}, {}, {}, {}, {}, {}};
    if (const SyntaxNode* top = expr_after(node, SyntaxKind::Hat)) {
        f.t = std::optional<Content>(TRY(eval_display(vm, *top)));
    }
    const auto children = node.children();
    // Finds the base by address, then looks only at the child right after it, so primes elsewhere
    // in the node do not land in `tr`. For children `f`, `'`, `^`, `2` this sets `tr` to one
    // prime, while `t` was set to 2 above. A missing base skips the loop.
    for (std::size_t i = 0; base_node && i + 1 < children.size(); ++i) {
        if (&children[i] != base_node) continue;
        if (children[i + 1].kind() == SyntaxKind::MathPrimes) {
            f.tr = std::optional<Content>(eval_math_primes(children[i + 1]));
        }
        break;
    }
    if (const SyntaxNode* bottom = expr_after(node, SyntaxKind::Underscore)) {
        f.b = std::optional<Content>(TRY(eval_display(vm, *bottom)));
    }
    return content_new<AttachElem>(std::move(f));
}

// The length check comes first because `front` and `back` need a non-empty list, and one token
// cannot be both parentheses. Children `(`, `a`, `)` give true; a lone `a` or a null operand gives
// false.
bool deparenthesized(const SyntaxNode* expr) {
    if (!expr || expr->kind() != SyntaxKind::Math) return false;
    const auto children = expr->children();
    return children.size() >= 2 && children.front().kind() == SyntaxKind::LeftParen &&
           children.back().kind() == SyntaxKind::RightParen;
}

SourceResult<Content> eval_math_frac(Vm& vm, const SyntaxNode& node) {
    // The raw pointers are kept beside the evaluated contents because the parenthesis flags are
    // read from the syntax, not from the content.
    const SyntaxNode* num = first_expr(node);
    const SyntaxNode* denom = last_expr(node);
    Content n = TRY(eval_display(vm, or_none(num)));
    Content d = TRY(eval_display(vm, or_none(denom)));
    // The style is left to set rules; both flags are set, true or false.
    return content_new<FracElem>({.num = std::move(n),
                                  .denom = std::move(d),
                                  .style = std::nullopt,
                                  .num_deparenthesized = deparenthesized(num),
                                  .denom_deparenthesized = deparenthesized(denom)});
}

SourceResult<Content> eval_math_root(Vm& vm, const SyntaxNode& node) {
    // Stays unset unless the sign names a degree: the cube root sign gives 3, the fourth root sign
    // gives 4, and anything else, such as a plain square root, gives no index.
    OptionContentField index;
    if (!node.children().empty()) {
        const std::string_view sign = node.children()[0].text();
        if (sign == "\u221B") index = std::optional<Content>(text_elem_packed(Str("3")));
        else if (sign == "\u221C") index = std::optional<Content>(text_elem_packed(Str("4")));
    }
    Content radicand = TRY(eval_display(vm, or_none(first_expr(node))));
    return content_new<RootElem>({std::move(index), std::move(radicand)});
}

// Lifts a content result into a value result: an error is passed on unchanged, a success is
// wrapped.
template <class F>
SourceResult<Value> as_value(F&& f) {
    SourceResult<Content> r = f();
    if (!r) return err(std::move(r).error());
    return Value(std::move(r).value());
}

} // namespace

SourceResult<Content> eval_math(Vm& vm, const SyntaxNode& math) {
    ContentList pieces = TRY(eval_math_exprs(vm, math));
    return content_sequence(std::move(pieces));
}

// Text and primes cannot fail, so they are wrapped directly; the other kinds evaluate children and
// go through `as_value` to carry errors.
SourceResult<Value> eval_math_node(Vm& vm, const SyntaxNode& node) {
    switch (node.kind()) {
    case SyntaxKind::Math: return as_value([&] { return eval_math(vm, node); });
    case SyntaxKind::MathText: return Value(eval_math_text(node));
    case SyntaxKind::MathDelimited: return as_value([&] { return eval_math_delimited(vm, node); });
    case SyntaxKind::MathAttach: return as_value([&] { return eval_math_attach(vm, node); });
    case SyntaxKind::MathPrimes: return Value(eval_math_primes(node));
    case SyntaxKind::MathFrac: return as_value([&] { return eval_math_frac(vm, node); });
    case SyntaxKind::MathRoot: return as_value([&] { return eval_math_root(vm, node); });
    default: return not_available(node);
    }
}

} // namespace glyve
