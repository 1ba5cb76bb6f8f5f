/*
 * Chooses a highlight tag for a single syntax node and maps tags to scope names. highlight decides
 * many kinds by the kind alone and some by the parent as well; identifiers and hashes go to
 * functions that look at neighbouring nodes. highlight_hash calls back into highlight, so that a
 * hash takes the tag of the expression after it. An empty result means that the node itself has no
 * tag, and nothing is stored between calls.
 */
#include "glyve-syntax/src/highlight.hpp"

#include "glyve-syntax/src/ast.hpp"

namespace glyve {

using K = SyntaxKind;
using T = HighlightTag;

std::string_view highlight_tag_scope(HighlightTag tag) noexcept {
    switch (tag) {
    case T::Comment: return "comment.glyve";
    case T::Punctuation: return "punctuation.glyve";
    case T::Escape: return "constant.character.escape.glyve";
    case T::Strong: return "markup.bold.glyve";
    case T::Emph: return "markup.italic.glyve";
    case T::Link: return "markup.underline.link.glyve";
    case T::Raw: return "markup.raw.glyve";
    case T::Label: return "entity.name.label.glyve";
    case T::Ref: return "markup.other.reference.glyve";
    case T::Heading: return "markup.heading.glyve";
    case T::ListMarker: return "punctuation.definition.list.glyve";
    case T::ListTerm: return "markup.list.term.glyve";
    case T::MathDelimiter: return "punctuation.definition.math.glyve";
    case T::MathOperator: return "keyword.operator.math.glyve";
    case T::MathPunctuation: return "punctuation.math.glyve";
    case T::Keyword: return "keyword.glyve";
    case T::Operator: return "keyword.operator.glyve";
    case T::Number: return "constant.numeric.glyve";
    case T::String: return "string.quoted.double.glyve";
    case T::Function: return "entity.name.function.glyve";
    case T::Interpolated: return "meta.interpolation.glyve";
    case T::Error: return "invalid.glyve";
    }
    // The switch has no default, so a compiler can warn when a new tag is left out; a value it
    // does not handle yields an empty view.
    return {};
}

namespace {

// At the root the result is empty, and comparing it with a kind gives false, so tests such as
// `parent == K::Math` need no separate check.
std::optional<SyntaxKind> parent_kind(const LinkedNode& node) {
    if (const std::optional<LinkedNode> parent = node.parent()) return parent->kind();
    return std::nullopt;
}

} // namespace

std::optional<HighlightTag> highlight(const LinkedNode& node) {
    const std::optional<SyntaxKind> parent = parent_kind(node);
    switch (node.kind()) {
    case K::Error: return T::Error;
    case K::Shebang:
    case K::LineComment:
    case K::BlockComment: return T::Comment;
    case K::Markup:
        // The colon right after it tells the term from other markup in the item.
        if (parent == K::TermItem && linked_node_next_sibling_kind(node) == K::Colon) return T::ListTerm;
        return std::nullopt;
    case K::Linebreak:
    case K::Escape:
    case K::Shorthand:
    case K::MathShorthand: return T::Escape;
    case K::Strong: return T::Strong;
    case K::Emph: return T::Emph;
    case K::Raw: return T::Raw;
    case K::Link: return T::Link;
    case K::Label: return T::Label;
    case K::Ref: return T::Ref;
    case K::Heading: return T::Heading;
    case K::ListMarker:
    case K::EnumMarker:
    case K::TermMarker: return T::ListMarker;
    case K::MathIdent:
    case K::Ident: return highlight_ident(node);
    case K::MathAlignPoint:
    case K::MathPrimes:
    case K::Hat:
    case K::Root: return T::MathOperator;
    case K::Hash: return highlight_hash(node);
    case K::LeftParen:
    case K::RightParen: return parent == K::Math ? T::MathPunctuation : T::Punctuation;
    case K::LeftBrace:
    case K::RightBrace:
    case K::LeftBracket:
    case K::RightBracket:
    case K::Comma:
    case K::Semicolon:
    case K::Colon:
    case K::Dot: return T::Punctuation;
    case K::Star:
        // The enclosing Strong node has a tag of its own, so its delimiters get none; elsewhere a
        // star is an operator. The Eq case treats headings the same way.
        if (parent == K::Strong) return std::nullopt;
        return T::Operator;
    case K::Underscore:
        if (parent == K::MathAttach) return T::MathOperator;
        return std::nullopt;
    case K::Dollar: return T::MathDelimiter;
    case K::Slash: return parent == K::MathFrac ? T::MathOperator : T::Operator;
    case K::Eq:
        if (parent == K::Heading) return std::nullopt;
        return T::Operator;
    case K::Plus:
    case K::Minus:
    case K::EqEq:
    case K::ExclEq:
    case K::Lt:
    case K::LtEq:
    case K::Gt:
    case K::GtEq:
    case K::PlusEq:
    case K::HyphEq:
    case K::StarEq:
    case K::SlashEq:
    case K::Dots:
    case K::Arrow: return T::Operator;
    case K::Int:
    case K::Float:
    case K::Numeric: return T::Number;
    case K::Str: return T::String;
    case K::Not:
    case K::And:
    case K::Or:
    case K::None:
    case K::Auto:
    case K::Let:
    case K::Set:
    case K::Show:
    case K::Context:
    case K::If:
    case K::Else:
    case K::For:
    case K::In:
    case K::While:
    case K::Break:
    case K::Continue:
    case K::Return:
    case K::Import:
    case K::Include:
    case K::As:
    case K::Bool: return T::Keyword;
    default: return std::nullopt;
    }
}

std::optional<HighlightTag> highlight_ident(const LinkedNode& node) {
    // The rule's last step hands a field name the tag of the identifier
    // before its dot; a loop walks such chains without recursion.
    LinkedNode n = node;
    while (true) {
        const std::optional<LinkedNode> next = linked_node_next_leaf(n);
        // The bracket must touch the name: `f(x)` makes f a function, while a gap before the
        // parenthesis does not. The bracket's parent is checked too, so that a parenthesis that
        // merely groups an expression does not count.
        if (next && next->offset() == n.end()) {
            const std::optional<SyntaxKind> parent = parent_kind(*next);
            if (next->kind() == K::LeftBracket && parent == K::ContentBlock) return T::Function;
            if (next->kind() == K::LeftParen && (parent == K::Args || parent == K::MathArgs || parent == K::Params))
                return T::Function;
        }
        if (n.kind() == K::MathIdent || n.kind() == K::MathFieldAccess) return T::Interpolated;

        // Climbs to the outermost field access, so that a name in `a.b.c` is judged by what stands
        // before and around the whole chain.
        LinkedNode ancestor = n;
        while (true) {
            std::optional<LinkedNode> parent = ancestor.parent();
            if (!parent || parent->kind() != K::FieldAccess) break;
            ancestor = std::move(*parent);
        }
        const std::optional<LinkedNode> prev = linked_node_prev_leaf(n);
        if (parent_kind(ancestor) == K::ShowRule) {
            // In `show a: b` the colon follows a and precedes b, so both names count as functions
            // when they sit directly in the rule.
            if ((next && next->kind() == K::Colon) || (prev && prev->kind() == K::Colon)) return T::Function;
        }
        // In `#a.b` both names climb to the same field access and find the hash before it, so b
        // gets this tag without stepping back to a.
        if (const std::optional<LinkedNode> before = linked_node_prev_leaf(ancestor); before && before->kind() == K::Hash)
            return T::Interpolated;

        // The search goes on only for a name after a dot that itself follows an identifier: in
        // `f().x` the leaf before the dot is a parenthesis, so x gets no tag. The loop ends
        // because n moves to an earlier leaf each time.
        if (!prev || prev->kind() != K::Dot) return std::nullopt;
        std::optional<LinkedNode> base = linked_node_prev_leaf(*prev);
        if (!base || (base->kind() != K::Ident && base->kind() != K::MathIdent)) return std::nullopt;
        n = std::move(*base);
    }
}

std::optional<HighlightTag> highlight_hash(const LinkedNode& node) {
    const std::optional<LinkedNode> next = linked_node_next_sibling(node);
    if (!next) return std::nullopt;
    const std::optional<ExprKind> kind = expr_kind_of_node(next->node());
    // Relies on the order of ExprKind: kinds that sort before Ident are rejected here, so moving
    // an enumerator changes what is highlighted.
    if (!kind || *kind < ExprKind::Ident) return std::nullopt;
    switch (*kind) {
    case ExprKind::Unary:
    case ExprKind::Binary:
    case ExprKind::Closure:
    case ExprKind::DestructAssignment: return std::nullopt;
    default: break;
    }
    // The hash copies the tag of the expression's first leaf. In a plain `#x` that leaf is x,
    // which is itself preceded by the hash, so both come out as Interpolated.
    const std::optional<LinkedNode> leaf = linked_node_leftmost_leaf(*next);
    if (!leaf) return std::nullopt;
    return highlight(*leaf);
}

} // namespace glyve
