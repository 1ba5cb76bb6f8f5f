// Patterns (the left sides of bindings) and parameter lists.
//
// One seen-names set spans a whole pattern or parameter list, so a name bound
// twice anywhere in it is reported ("duplicate binding: x"). In reassignment
// form (the left side of a destructuring assignment) any atomic expression,
// a field access for instance, may stand where a name would.

#include <string>

#include "glyve-syntax/src/parser_impl.hpp"

namespace glyve::parser {

// `dupe_label` reaches only a leaf; names inside parentheses are reported as bindings. In the
// parameter list `(x, (x, y))` the second `x` therefore reads "duplicate binding: x". An
// underscore binds nothing and never enters `seen`, so it may repeat.
void Parser::pattern(bool reassign, SeenNames& seen, std::string_view dupe_label) {
    if (depth_exceeded()) {
        skip_too_deep(true, {});
        return;
    }
    ++depth_;
    if (at(K::LeftParen))
        destructuring(reassign, seen);
    else if (!eat_if(K::Underscore))
        pattern_leaf(reassign, seen, dupe_label);
    --depth_;
}

void Parser::pattern_leaf(bool reassign, SeenNames& seen, std::string_view dupe_label) {
    // The keyword is eaten before it becomes an error, so the caller's loop moves past it.
    if (is_keyword(current())) {
        convert_expected(nodes_[eat_and_get()], "pattern");
        return;
    }
    if (!at_set(syntax_set::kPatternLeafStarts)) {
        expected("pattern");
        return;
    }
    const std::size_t m = marker();
    // The name is copied because `current_text` views the current token, which parsing the
    // expression replaces.
    const std::string name(current_text());
    code_expr_prec(true, 0);
    // Reassignment records no names, so a target may occur twice. In a binding, `a.b` parses as an
    // expression but fails the identifier check below.
    if (reassign) return;
    SyntaxNode& node = nodes_[m];
    if (node.kind() != K::Ident) {
        convert_expected(node, "pattern");
        return;
    }
    if (!seen.insert(name).second) convert_error(node, "duplicate " + std::string(dupe_label) + ": " + name);
}

void Parser::destructuring(bool reassign, SeenNames& seen) {
    const std::size_t m = marker();
    bool sink = false, just_parens = true;
    std::size_t count = 0;
    with_policy(NewlinePolicy::of(NewlineMode::Continue), [&] {
        assert_and_eat(K::LeftParen);
        while (!at_set(syntax_set::kTerminators)) {
            if (!at_set(syntax_set::kDestructuringItemStarts)) {
                unexpected();
                continue;
            }
            const std::size_t item = marker();
            if (eat_if(K::Dots)) {
                if (at_set(syntax_set::kPatternLeafStarts)) pattern_leaf(reassign, seen, "binding");
                wrap(item, K::Spread);
                if (sink) convert_error(nodes_[item], "only one destructuring sink is allowed");
                sink = true;
            } else {
                const bool at_pattern = at_set(syntax_set::kPatternStarts);
                // `key: pattern` with an identifier key binds only the pattern.
                const Checkpoint cp = checkpoint();
                // For `(x: y)` the key is eaten here and stays out of `seen`, so `(x: x)` is no
                // duplicate. Without a colon the identifier must be given back, or `x` would go
                // unrecorded and `x.y` would be split after `x`.
                if (!(eat_if(K::Ident) && at(K::Colon))) {
                    restore(cp);
                    pattern(reassign, seen, "binding");
                }
                if (eat_if(K::Colon)) {
                    // `at_pattern` was read before the item was parsed; an item that could not
                    // start a pattern does not get this second complaint.
                    if (at_pattern && nodes_[item].kind() != K::Ident) convert_expected(nodes_[item], "identifier");
                    pattern(reassign, seen, "binding");
                    wrap(item, K::Named);
                    just_parens = false;
                }
            }
            ++count;
            // The last item needs no comma, but a comma that is present rules out plain
            // parentheses.
            if (!at_set(syntax_set::kTerminators) && expect(K::Comma)) just_parens = false;
        }
        expect_closing(m, K::RightParen);
    });
    // `(x)` is Parenthesized, while `(x,)`, `(..x)`, `(k: x)` and `()` are Destructuring: a comma,
    // a sink, a key or a count of 0 each decides it.
    wrap(m, (just_parens && count == 1 && !sink) ? K::Parenthesized : K::Destructuring);
}

void Parser::params() {
    const std::size_t open = marker();
    with_policy(NewlinePolicy::of(NewlineMode::Continue), [&] {
        assert_and_eat(K::LeftParen);
        // The set is new for each list, so a nested function may reuse an outer parameter's name.
        SeenNames seen;
        bool sink = false;
        while (!at_set(syntax_set::kTerminators)) {
            if (!at_set(syntax_set::kDestructuringItemStarts)) {
                unexpected();
                continue;
            }
            const std::size_t m = marker();
            if (eat_if(K::Dots)) {
                if (at_set(syntax_set::kPatternLeafStarts)) pattern_leaf(false, seen, "parameter");
                wrap(m, K::Spread);
                if (sink) convert_error(nodes_[m], "only one argument sink is allowed");
                sink = true;
            } else {
                const bool at_pattern = at_set(syntax_set::kPatternStarts);
                // Unlike a key in `destructuring`, the name before a colon is itself bound: in
                // `(x: 1)`, `x` enters `seen` and `1` is parsed as an ordinary code expression.
                pattern(false, seen, "parameter");
                if (eat_if(K::Colon)) {
                    if (at_pattern && nodes_[m].kind() != K::Ident) convert_expected(nodes_[m], "identifier");
                    code_expr();
                    wrap(m, K::Named);
                }
            }
            if (!at_set(syntax_set::kTerminators)) expect(K::Comma);
        }
        expect_closing(open, K::RightParen);
    });
}

} // namespace glyve::parser
