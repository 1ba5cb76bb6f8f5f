// The math grammar: primaries, attachments, fractions, roots and
// factorials, delimited groups and the arguments of math calls.
//
// A math expression is a primary followed by operators:
//
//   prec  operator                      operand                 wraps into
//   2     primes (no space before)      none, attachments next  MathAttach
//   2     _  ^                          right-assoc, stop at    MathAttach
//                                       the other attachment
//   1     /                             left-assoc              MathFrac
//   3     ! (no space before)           none                    Math
//
// After a base, one subscript and one superscript (in either order, also
// after primes) gather into one `MathAttach`; the operand parses stop at the
// other attachment operator, so these stop sets, {_, ^} without the operator
// used, are the only ones built at run time. Operands of roots, attachments
// and fractions lose one pair of grouping parentheses (`unparen_math`), which
// the layout does not draw.
//
// Delimited groups run until a closing delimiter; an unclosed one is plain
// `Math` and no error, as a lone opener is ordinary in formulas. Math call
// arguments tell spreads and named arguments from the source text itself,
// because the math lexer has no tokens for `..x` or `name:`.
//
// Depth: every expression goes through the parser's depth guard, and runs
// (group bodies, argument values) through the guard of runs.

#include "glyve-syntax/src/math_class.hpp"
#include "glyve-syntax/src/node_access.hpp"
#include "glyve-syntax/src/parser_impl.hpp"
#include "glyve-utils/src/unicode.hpp"

namespace glyve::parser {

namespace {

constexpr SyntaxSet kAttachOps{K::Underscore, K::Hat};
constexpr SyntaxSet kDelimitedStop{K::End, K::RightBrace, K::RightParen, K::Dollar};
constexpr SyntaxSet kArgStop{K::End, K::RightParen, K::Comma, K::Semicolon, K::Dollar};
constexpr SyntaxSet kArgListEnd{K::End, K::RightParen, K::Dollar};

// A text atom that may take a directly following group with it: a letter
// (by the Alphabetic property or its math class) or a run of letters.
bool continuable_text(std::string_view text) {
    if (text.empty()) return true;
    std::size_t pos = 0;
    const char32_t first = decode_utf8(text, pos);
    if (pos == text.size()) return is_alphabetic(first) || math_class(first) == MathClass::Alphabetic;
    pos = 0;
    while (pos < text.size())
        if (!is_alphabetic(decode_utf8(text, pos))) return false;
    return true;
}

// The byte length of the identifier `text` starts with, or 0.
std::size_t ident_prefix(std::string_view text) {
    std::size_t pos = 0;
    if (text.empty() || !is_id_start(decode_utf8(text, pos))) return 0;
    std::size_t end = pos;
    while (pos < text.size() && is_id_continue(decode_utf8(text, pos))) end = pos;
    return end;
}

} // namespace

void Parser::math_expr(uint8_t min_prec, SyntaxSet stop) {
    if (depth_exceeded()) {
        skip_too_deep(true, {});
        return;
    }
    ++depth_;
    const std::size_t m = marker();

    bool continuable = false;
    switch (current()) {
    case K::MathIdent:
    case K::MathFieldAccess:
        eat();
        if (directly_at(K::LeftParen)) {
            math_args();
            wrap(m, K::MathCall);
        } else {
            continuable = true;
        }
        break;
    case K::MathText:
        continuable = continuable_text(current_text());
        eat();
        break;
    case K::Escape:
    case K::MathPrimes:
    case K::Str:
        eat();
        continuable = true;
        break;
    case K::Linebreak:
    case K::MathShorthand:
    case K::MathAlignPoint: eat(); break;
    case K::Hash: embedded_code(); break;
    case K::LeftBrace:
    case K::LeftParen: math_delimited(); break;
    case K::RightBrace: convert_and_eat(current_text() == "|]" ? K::MathShorthand : K::MathText); break;
    case K::RightParen:
    case K::Comma:
    case K::Semicolon:
    case K::Dot:
    case K::Bang: convert_and_eat(K::MathText); break;
    case K::Root: {
        eat();
        const std::size_t operand = marker();
        math_expr(2, {});
        unparen_math(operand);
        wrap(m, K::MathRoot);
        break;
    }
    default: expected("expression"); break;
    }
    if (continuable && (directly_at(K::LeftBrace) || directly_at(K::LeftParen))) {
        math_delimited();
        wrap(m, K::Math);
    }

    while (!at_set(stop)) {
        const SyntaxKind op = current();
        uint8_t prec;
        if ((op == K::MathPrimes || op == K::Bang) && !had_trivia()) {
            prec = op == K::Bang ? 3 : 2;
        } else if (op == K::Underscore || op == K::Hat) {
            prec = 2;
        } else if (op == K::Slash) {
            prec = 1;
        } else {
            break;
        }
        if (prec < min_prec) break;

        if (op == K::Slash) unparen_math(m);
        if (op == K::Bang)
            convert_and_eat(K::MathText);
        else
            eat();
        if (op != K::MathPrimes && op != K::Bang) {
            const std::size_t operand = marker();
            math_expr(2, op == K::Slash ? SyntaxSet{} : kAttachOps.without(op));
            unparen_math(operand);
        }
        if (op == K::MathPrimes || op == K::Underscore || op == K::Hat) {
            SyntaxSet remaining = kAttachOps.without(op);
            if (op != K::MathPrimes || !at_set(stop)) {
                while (at_set(remaining)) {
                    remaining = remaining.without(current());
                    eat();
                    const std::size_t operand = marker();
                    math_expr(2, remaining);
                    unparen_math(operand);
                }
            }
        }
        wrap(m, op == K::Bang ? K::Math : op == K::Slash ? K::MathFrac : K::MathAttach);
    }
    --depth_;
}

void Parser::math_delimited() {
    const std::size_t open = marker();
    convert_and_eat(current_text() == "[|" ? K::MathShorthand : K::MathText);
    const std::size_t body = marker();
    const bool too_deep = depth_exceeded();
    math_run(kDelimitedStop);
    if (!too_deep && (at(K::RightBrace) || at(K::RightParen))) {
        wrap(body, K::Math);
        convert_and_eat(current_text() == "|]" ? K::MathShorthand : K::MathText);
        wrap(open, K::MathDelimited);
    } else {
        wrap(open, K::Math);
    }
}

void Parser::math_args() {
    const std::size_t open = marker();
    assert_and_eat(K::LeftParen);
    SeenNames seen;
    while (!at_set(kArgListEnd)) {
        math_arg(seen);
        if (at(K::Comma) || at(K::Semicolon))
            eat();
        else if (!at_set(kArgListEnd))
            expected("comma or semicolon");
    }
    expect_closing(open, K::RightParen);
    wrap(open, K::MathArgs);
}

void Parser::math_arg(SeenNames& seen) {
    const std::size_t arg = marker();
    const std::size_t start = current_start();
    const std::string_view rest = text_.substr(start);
    bool spread = false, named = false;

    static constexpr std::string_view kNoSpreadAfter = "$),.;";
    if (rest.starts_with("..") && !Lexer::space_or_end_at(text_, start + 2) &&
        kNoSpreadAfter.find(rest[2]) == std::string_view::npos) {
        eat_replaced(syntax_node_leaf(K::Dots, ".."));
        spread = true;
    } else if (const std::size_t len = ident_prefix(rest); len > 0) {
        const std::string_view after = rest.substr(len);
        if (after.starts_with(':') && !after.starts_with(":=") && !after.starts_with("::=")) {
            const std::string name(rest.substr(0, len));
            eat_replaced(name == "_" ? syntax_node_error("expected identifier, found underscore", "_")
                                     : syntax_node_leaf(K::Ident, name));
            convert_and_eat(K::Colon);
            if (!seen.insert(name).second) convert_error(nodes_[arg], "duplicate argument: " + name);
            if (at_set(kArgStop)) expected("expression");
            named = true;
        }
    }

    const std::size_t value = marker();
    if (math_run(kArgStop) != 1) wrap(value, K::Math);
    if (named)
        wrap(arg, K::Named);
    else if (spread)
        wrap(arg, K::Spread);
}

void Parser::unparen_math(std::size_t index) {
    if (index >= nodes_.size()) return;
    SyntaxNode& node = nodes_[index];
    if (node.kind() != K::MathDelimited || node.form() != SyntaxForm::Inner) return;
    const std::span<const SyntaxNode> kids = node.children();
    if (kids.size() < 2 || kids.front().is_error() || kids.back().is_error()) return;
    if (kids.front().text() != "(" || kids.back().text() != ")") return;
    auto& record = detail::SyntaxNodeAccess::repr(node).make_unique_record<detail::InnerRecord>();
    const std::span<SyntaxNode> children = record.children_mut();
    children.front().convert_to_kind(K::LeftParen);
    children.back().convert_to_kind(K::RightParen);
    node.convert_to_kind(K::Math);
}

void Parser::eat_replaced(SyntaxNode node) {
    const std::size_t end = token_.start + node.len();
    nodes_.push_back(std::move(node));
    lexer_.jump(end);
    lex();
}

} // namespace glyve::parser
