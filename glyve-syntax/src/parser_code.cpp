// The code grammar: statements, blocks, expressions with their precedences,
// calls and field accesses, parenthesized groups (which turn out to be
// groups, arrays, dictionaries, closures or destructuring assignments),
// argument lists and the keyword rules.
//
// A `(` cannot be classified before its closing `)` is seen: `(a, b)` is an
// array unless `=>` or `=` follows. The group is parsed as an array or
// dictionary first; when an arrow or equals sign follows, the parser backs up
// to a checkpoint and parses it again as parameters or a destructuring
// pattern. The re-parsed result is memoised by the offset of its `(`, so a
// group nested in default values of parameter lists (`(a: (b: (c) => c) => b)
// => a`) is parsed at most twice instead of 2^depth times.
//
// Long flat chains (`1 + 1 + …`, `a.b.c…`, `else if …`) are built by loops,
// one wrap per element, never one stack frame per element.

#include <string>
#include <vector>

#include "glyve-syntax/src/parser_impl.hpp"
#include "glyve-syntax/src/str_literal.hpp"

namespace glyve::parser {

namespace {

// Higher numbers bind tighter. The unary operators in code_expr_prec() use the same scale, at 7
// for signs and 4 for `not`, so a change here has to be weighed against those two values as well.
struct BinOp {
    uint8_t precedence;
    bool right_assoc;
};

// Returns nullopt for a kind that is no binary operator, which ends the operator loop in
// code_expr_prec(). `not in` has no case because it is two tokens; the caller builds its entry by
// hand.
std::optional<BinOp> binary_op(SyntaxKind kind) {
    switch (kind) {
    case K::Star:
    case K::Slash: return BinOp{6, false};
    case K::Plus:
    case K::Minus: return BinOp{5, false};
    case K::EqEq:
    case K::ExclEq:
    case K::Lt:
    case K::LtEq:
    case K::Gt:
    case K::GtEq:
    case K::In: return BinOp{4, false};
    case K::And: return BinOp{3, false};
    case K::Or: return BinOp{2, false};
    // Assignments bind loosest and group to the right: in `a = b + 1` the right side takes the
    // whole sum, and `a = b = c` becomes `a = (b = c)`.
    case K::Eq:
    case K::PlusEq:
    case K::HyphEq:
    case K::StarEq:
    case K::SlashEq: return BinOp{1, true};
    default: return std::nullopt;
    }
}

// Must stay equal to the level of K::In above, so that `in` and `not in` group alike.
constexpr uint8_t kNotInPrecedence = 4;

} // namespace

// Each pass of the loop has to consume at least one token or reach the stop set, otherwise it
// would not end. When the nesting limit is hit, the rest up to `stop` is skipped instead of
// parsed.
void Parser::code_stmts(SyntaxSet stop) {
    if (depth_exceeded()) {
        skip_too_deep(false, stop);
        return;
    }
    while (!at_set(stop)) code_statement(stop);
}

void Parser::code(SyntaxSet stop) {
    const std::size_t m = marker();
    code_stmts(stop);
    wrap(m, K::Code);
}

void Parser::code_statement(SyntaxSet stop) {
    // The policy covers the whole statement including its end check, so an `else` or `.` on the
    // next line can still continue the expression.
    with_policy(NewlinePolicy::of(NewlineMode::ContinueBeforeElseOrDot), [&] {
        if (!at_set(syntax_set::kCodeExprStarts)) {
            unexpected();
            return;
        }
        code_expr();
        // A line break has no test of its own: it has to show up here through the stop set.
        // Anything else left over, as in `a b`, is reported, and the next pass of code_stmts()
        // resumes at that token.
        if (at_set(stop) || eat_if(K::Semicolon)) return;
        expected("semicolon or line break");
        if (at(K::Label)) {
            hint_last("labels can only be applied in markup mode");
            hint_last("try wrapping your code in a markup block (`[ ]`)");
        }
    });
}

void Parser::code_block() {
    const std::size_t m = marker();
    // The closing brace is consumed inside the lambda, while code mode is still in force. The
    // marker `m` is also what expect_closing() gets as the position of the opening brace.
    with_mode(LexerMode::Code, NewlinePolicy::of(NewlineMode::Continue), [&] {
        assert_and_eat(K::LeftBrace);
        code(syntax_set::kCodeBlockStop);
        expect_closing(m, K::RightBrace);
    });
    wrap(m, K::CodeBlock);
}

// Precedence climbing: reads one operand, then keeps extending it while the next operator has at
// least `min_prec`. Calls and field accesses ignore `min_prec`, so they bind tighter than every
// operator. With `atomic` set, unary and binary operators are refused and only calls and `.name`
// may follow the operand.
void Parser::code_expr_prec(bool atomic, uint8_t min_prec) {
    // This return comes before the increment below, so it must not decrement `depth_`. Every later
    // way out of the loop is a `break`, which keeps the pair balanced.
    if (depth_exceeded()) {
        skip_too_deep(true, {});
        return;
    }
    ++depth_;
    const std::size_t m = marker();
    if (at_set(syntax_set::kUnaryOps)) {
        if (atomic) {
            unexpected();
            hint_last("to use a unary operator here, wrap the entire expression in parentheses");
        } else {
            // The operand is read with the operator's own level. `-a * b` is `(-a) * b` because 6
            // < 7, while `not a == b` is `not (a == b)` because 4 >= 4, and `not a and b` is `(not
            // a) and b` because 3 < 4.
            const uint8_t prec = at(K::Not) ? 4 : 7;
            eat();
            code_expr_prec(false, prec);
            wrap(m, K::Unary);
        }
    } else {
        code_primary(atomic);
    }

    // `m` stays at the start of the left side, so each wrap encloses everything built so far:
    // `a.b.c` becomes an access to `c` on the node for `a.b`.
    for (;;) {
        // Only a bracket without a space before it makes a call. This is what lets `if c [x]` read
        // `[x]` as the body, whereas in `if c[x]` it is an argument of `c`.
        if (directly_at(K::LeftParen) || directly_at(K::LeftBracket)) {
            args();
            wrap(m, K::FuncCall);
            continue;
        }
        // A field access or method call binds only when the dot is directly
        // followed by a name (`#a.b`), so `#a. b` ends the expression.
        bool field_follows = false;
        if (directly_at(K::Dot)) {
            // The dot is already the current token, so the copied lexer yields the token after it,
            // and the real lexer does not move.
            Lexer peek = lexer_;
            field_follows = peek.next().kind == K::Ident;
        }
        if (atomic && !field_follows) break;
        // Outside atomic mode the peek plays no part: the dot is always taken, and a missing name
        // is reported by expect().
        if (eat_if(K::Dot)) {
            expect(K::Ident);
            wrap(m, K::FieldAccess);
            continue;
        }
        std::optional<BinOp> op;
        if (at_set(syntax_set::kBinaryOps)) {
            // The level of `not in` is checked before `not` is eaten, since eating is not undone
            // here. In `1 + a not in b` the right operand runs with a minimum of 6 and leaves
            // `not` alone; the outer loop then builds `(1 + a) not in b`.
            op = binary_op(current());
        } else if (min_prec <= kNotInPrecedence && at(K::Not)) {
            eat();
            if (!at(K::In)) {
                expected("keyword `in`");
                break;
            }
            op = BinOp{kNotInPrecedence, false};
        }
        if (!op || op->precedence < min_prec) break;
        // For `not in` this eats the `in`, as `not` is already gone.
        eat();
        // Adding one makes an operator group to the left. In `1 - 2 - 3` the right side of the
        // first minus runs with a minimum of 6, refuses the second minus (5), and the outer loop
        // wraps `(1 - 2) - 3`.
        code_expr_prec(false, op->right_assoc ? op->precedence : static_cast<uint8_t>(op->precedence + 1));
        wrap(m, K::Binary);
    }
    --depth_;
}

// Reads one operand without the operators after it. Most composite forms wrap themselves; the
// short ones are wrapped here from `m`.
void Parser::code_primary(bool atomic) {
    const std::size_t m = marker();
    switch (current()) {
    case K::Ident:
        eat();
        // `x => body` is a closure with one parameter, so the lone identifier becomes the Params
        // node before the arrow is eaten. In atomic mode the arrow is left for the caller.
        if (!atomic && at(K::Arrow)) {
            wrap(m, K::Params);
            assert_and_eat(K::Arrow);
            code_expr();
            wrap(m, K::Closure);
        }
        break;
    case K::Underscore:
        if (atomic) {
            unexpected();
            break;
        }
        eat();
        if (at(K::Arrow)) {
            wrap(m, K::Params);
            eat();
            code_expr();
            wrap(m, K::Closure);
        } else if (eat_if(K::Eq)) {
            code_expr();
            wrap(m, K::DestructAssignment);
        } else {
            // `_` is no value by itself. It is valid only before `=>` or `=`, so otherwise the
            // node already eaten is turned into an error in place.
            convert_expected(nodes_[m], "expression");
        }
        break;
    case K::Label:
    case K::None:
    case K::Auto:
    case K::Bool:
    case K::Int:
    case K::Float:
    case K::Numeric:
    case K::Str:
    case K::Raw: eat(); break;
    case K::LeftBrace: code_block(); break;
    case K::LeftBracket: content_block(); break;
    case K::LeftParen: paren_group(atomic); break;
    case K::Dollar: equation(); break;
    case K::Let: let_binding(); break;
    case K::Set: set_rule(); break;
    case K::Show: show_rule(); break;
    case K::Context:
        eat();
        // Passing `atomic` on keeps an embedded `#context x` from swallowing operators in the text
        // that follows.
        code_expr_prec(atomic, 0);
        wrap(m, K::Contextual);
        break;
    case K::If: conditional(); break;
    case K::While: while_loop(); break;
    case K::For: for_loop(); break;
    case K::Import: module_import(); break;
    case K::Include:
        eat();
        code_expr();
        wrap(m, K::ModuleInclude);
        break;
    case K::Return:
        eat();
        // The value is optional: when no expression can start here, as in `{ return }`, the node
        // holds the keyword alone.
        if (at_set(syntax_set::kCodeExprStarts)) code_expr();
        wrap(m, K::FuncReturn);
        break;
    case K::Break:
        eat();
        wrap(m, K::LoopBreak);
        break;
    case K::Continue:
        eat();
        wrap(m, K::LoopContinue);
        break;
    default:
        if (atomic)
            unexpected();
        else
            expected("expression");
        break;
    }
}

// ---------------------------------------------------------------- groups

void Parser::paren_group(bool atomic) {
    if (atomic) {
        // Nothing that follows an atomic expression can change what it is.
        count_paren_parse();
        group_items();
        return;
    }
    // A hit stands for the complete earlier result, including the part after `=` or `=>`, so
    // nothing more may be parsed here.
    if (restore_memo()) return;
    // Has to be taken before group_items() moves past the `(`, because restore_memo() looks the
    // group up at this same position.
    const std::size_t key = current_start();
    const Checkpoint cp = checkpoint();
    count_paren_parse();
    const SyntaxKind kind = group_items();

    // A plain `(a) = 1` is no destructuring. It returns as a parenthesized group, and the `=` is
    // then handled as a binary operator by code_expr_prec(). The arrow has no such condition: `(a)
    // => a` is a closure.
    if (at(K::Eq) && kind != K::Parenthesized) {
        restore(cp);
        count_paren_parse();
        const std::size_t m = marker();
        SeenNames seen;
        destructuring(true, seen);
        // On failure the function leaves without wrapping or memoising, so no incomplete result is
        // stored.
        if (!expect(K::Eq)) return;
        code_expr();
        wrap(m, K::DestructAssignment);
    } else if (at(K::Arrow)) {
        restore(cp);
        count_paren_parse();
        const std::size_t m = marker();
        params();
        wrap(m, K::Params);
        if (!expect(K::Arrow)) return;
        code_expr();
        wrap(m, K::Closure);
    } else {
        return;
    }
    // Stores what was built since the checkpoint. Groups that needed no second parse return
    // earlier and are not stored.
    memoize(key, cp.node_count);
}

// Decides the kind while reading: `()` and `(a,)` are arrays, `(a)` is parenthesized, `(:)` and
// `(a: 1)` are dictionaries. The first item that is no spread settles array or dictionary, and
// later items of the other sort become errors inside the group.
SyntaxKind Parser::group_items() {
    const std::size_t m = marker();
    std::size_t count = 0;
    bool just_parens = true;
    std::optional<SyntaxKind> decided;
    SeenNames seen;
    with_policy(NewlinePolicy::of(NewlineMode::Continue), [&] {
        assert_and_eat(K::LeftParen);
        if (eat_if(K::Colon)) decided = K::Dict;
        while (!at_set(syntax_set::kTerminators)) {
            if (!at_set(syntax_set::kArgStarts)) {
                unexpected();
                continue;
            }
            const std::size_t item = marker();
            if (eat_if(K::Dots)) {
                code_expr();
                wrap(item, K::Spread);
                just_parens = false;
            } else {
                code_expr();
                if (eat_if(K::Colon)) {
                    SyntaxNode& key = nodes_[item];
                    // The pair kind is fixed before a duplicate key may be converted to an error,
                    // after which the node would no longer report Ident.
                    const SyntaxKind pair = key.kind() == K::Ident ? K::Named : K::Keyed;
                    std::optional<std::string> key_text;
                    if (key.kind() == K::Ident)
                        key_text = std::string(key.text());
                    else if (key.kind() == K::Str)
                        key_text = str_literal_get(key.text()).to_string();
                    // Identifier and string keys share one set, so `(a: 1, "a": 2)` is a
                    // duplicate. Other keys, such as computed ones, have no text here and are not
                    // compared.
                    if (key_text && !seen.insert(*key_text).second)
                        convert_error(key, "duplicate key: " + *key_text);
                    code_expr();
                    wrap(item, pair);
                    just_parens = false;
                    if (decided == K::Array)
                        convert_expected(nodes_[item], "expression");
                    else
                        decided = K::Dict;
                } else if (decided == K::Dict) {
                    convert_expected(nodes_[item], "named or keyed pair");
                } else {
                    decided = K::Array;
                }
            }
            ++count;
            // A trailing comma is what separates the array `(a,)` from the group `(a)`.
            if (!at_set(syntax_set::kTerminators) && expect(K::Comma)) just_parens = false;
        }
        expect_closing(m, K::RightParen);
    });
    const SyntaxKind kind = (just_parens && count == 1) ? K::Parenthesized : decided.value_or(K::Array);
    wrap(m, kind);
    return kind;
}

// With a space before the list, an error is recorded first, but a parenthesized list is still read
// so that its contents do not spill into the caller. Blocks directly behind join the same node:
// `f(a)[b][c]` is one call with three arguments.
void Parser::args() {
    if (!directly_at(K::LeftParen) && !directly_at(K::LeftBracket)) {
        expected("argument list");
        if (at(K::LeftParen) || at(K::LeftBracket)) hint_last("there may not be any spaces before the argument list");
    }
    const std::size_t m = marker();
    if (at(K::LeftParen)) {
        with_policy(NewlinePolicy::of(NewlineMode::Continue), [&] {
            const std::size_t open = marker();
            assert_and_eat(K::LeftParen);
            SeenNames seen;
            while (!at_set(syntax_set::kTerminators)) {
                if (!at_set(syntax_set::kArgStarts)) {
                    unexpected();
                    continue;
                }
                const std::size_t arg = marker();
                if (eat_if(K::Dots)) {
                    code_expr();
                    wrap(arg, K::Spread);
                } else {
                    // Copied before code_expr() moves on, because the name is needed only once a
                    // colon shows that this is a named argument.
                    const std::string name(current_text());
                    code_expr();
                    if (eat_if(K::Colon)) {
                        SyntaxNode& key = nodes_[arg];
                        if (key.kind() == K::Ident) {
                            if (!seen.insert(name).second) convert_error(key, "duplicate argument: " + name);
                        } else {
                            convert_expected(key, "identifier");
                        }
                        // `key` must not be used from here on: parsing the value appends to
                        // `nodes_`, which may move its elements.
                        code_expr();
                        wrap(arg, K::Named);
                    }
                }
                if (!at_set(syntax_set::kTerminators)) expect(K::Comma);
            }
            expect_closing(open, K::RightParen);
        });
    }
    while (directly_at(K::LeftBracket)) content_block();
    wrap(m, K::Args);
}

// ---------------------------------------------------------------- keywords

void Parser::block_body() {
    if (at(K::LeftBrace))
        code_block();
    else if (at(K::LeftBracket))
        content_block();
    else
        expected("block");
}

// Handles three forms: `let x` with an optional value, `let f(x) = …`, and a pattern such as `let
// (a, b) = …`. The last two make no sense without a value, so for them a missing `=` is an error.
void Parser::let_binding() {
    const std::size_t m = marker();
    assert_and_eat(K::Let);
    const std::size_t m2 = marker();
    bool closure = false, other = false;
    if (eat_if(K::Ident)) {
        // The parenthesis must touch the name, so `let f (x) = 1` does not define a function.
        if (directly_at(K::LeftParen)) {
            const std::size_t p = marker();
            params();
            wrap(p, K::Params);
            closure = true;
        }
    } else {
        SeenNames seen;
        pattern(false, seen, "binding");
        other = true;
    }
    const bool has_value = (closure || other) ? expect(K::Eq) : eat_if(K::Eq);
    if (has_value) code_expr();
    // Wrapped after the value is read, so the Closure spans the name, parameters, `=` and body,
    // while the `let` keyword stays outside it.
    if (closure) wrap(m2, K::Closure);
    wrap(m, K::LetBinding);
}

void Parser::set_rule() {
    const std::size_t m = marker();
    assert_and_eat(K::Set);
    const std::size_t m2 = marker();
    expect(K::Ident);
    while (eat_if(K::Dot)) {
        expect(K::Ident);
        // Wrapping from `m2` each time nests to the left, so `set a.b.c()` has the target
        // `(a.b).c`.
        wrap(m2, K::FieldAccess);
    }
    args();
    if (eat_if(K::If)) code_expr();
    wrap(m, K::SetRule);
}

void Parser::show_rule() {
    const std::size_t m = marker();
    assert_and_eat(K::Show);
    // Remembered so that a missing colon is reported right behind `show` and not after the
    // selector.
    const std::size_t after_keyword = before_trivia();
    // The selector may be left out, as in `show: f`.
    if (!at(K::Colon)) code_expr();
    if (eat_if(K::Colon))
        code_expr();
    else
        expected_at(after_keyword, "colon");
    wrap(m, K::ShowRule);
}

void Parser::conditional() {
    // `if … else if … else if …` is read in one loop: each link's start is
    // remembered and the nested Conditional nodes are wrapped from the
    // innermost outwards at the end. Every link counts one nesting level as
    // a nested expression would; the links beyond the limit become one
    // "maximum parsing depth exceeded" error.
    const uint32_t saved_depth = depth_;
    // Follows the deepest accepted link separately from `depth_`, which goes back to the starting
    // value once the limit is reached.
    uint32_t chain_depth = depth_;
    std::vector<std::size_t> links;
    std::optional<std::size_t> too_deep_from;
    links.push_back(marker());
    assert_and_eat(K::If);
    code_expr();
    block_body();
    while (eat_if(K::Else)) {
        if (!at(K::If)) {
            block_body();
            break;
        }
        // A link is one level deeper than the one before; the link that
        // would reach the limit and all after it are read at the chain's
        // own depth, so their conditions and bodies are consumed whole,
        // and then folded into one error.
        if (too_deep_from || chain_depth + 1 >= kMaxDepth) {
            if (!too_deep_from) too_deep_from = marker();
            depth_ = saved_depth;
        } else {
            chain_depth = ++depth_;
            links.push_back(marker());
        }
        assert_and_eat(K::If);
        code_expr();
        block_body();
    }
    depth_ = saved_depth;
    // Must run before the wraps: it folds the nodes from that position to the end, a final `else`
    // body included, so the error ends up inside the innermost kept Conditional.
    if (too_deep_from) collapse_too_deep(*too_deep_from);
    // Going backwards keeps the earlier markers valid, since each wrap only replaces nodes at or
    // after its own start.
    for (std::size_t i = links.size(); i-- > 0;) wrap(links[i], K::Conditional);
}

void Parser::while_loop() {
    const std::size_t m = marker();
    assert_and_eat(K::While);
    code_expr();
    block_body();
    wrap(m, K::WhileLoop);
}

void Parser::for_loop() {
    const std::size_t m = marker();
    assert_and_eat(K::For);
    SeenNames seen;
    pattern(false, seen, "binding");
    if (at(K::Comma)) {
        // `for a, b in c` is a likely slip, so the comma becomes an error with a hint and the
        // second pattern is still read, which lets the loop go on at `in`. The reference is last
        // used before pattern() adds nodes.
        SyntaxNode& comma = nodes_[eat_and_get()];
        convert_error(comma, "unexpected comma");
        comma.add_hint(Str("destructuring patterns must be wrapped in parentheses"));
        if (at_set(syntax_set::kPatternStarts)) pattern(false, seen, "binding");
    }
    expect(K::In);
    code_expr();
    block_body();
    wrap(m, K::ForLoop);
}

void Parser::module_import() {
    const std::size_t m = marker();
    assert_and_eat(K::Import);
    code_expr();
    if (eat_if(K::As)) expect(K::Ident);
    if (eat_if(K::Colon)) {
        // Parentheses let the item list run over several lines. They belong to the ModuleImport
        // node, not to ImportItems.
        if (at(K::LeftParen)) {
            with_policy(NewlinePolicy::of(NewlineMode::Continue), [&] {
                const std::size_t open = marker();
                assert_and_eat(K::LeftParen);
                import_items();
                expect_closing(open, K::RightParen);
            });
        } else if (!eat_if(K::Star)) {
            import_items();
        }
    }
    wrap(m, K::ModuleImport);
}

void Parser::import_items() {
    const std::size_t m = marker();
    while (!at_set(syntax_set::kTerminators)) {
        const std::size_t item = marker();
        if (!eat_if(K::Ident)) unexpected();
        while (eat_if(K::Dot)) expect(K::Ident);
        // The path is closed before `as` is looked at, so in `a.b as c` the renamed item contains
        // the path `a.b` as a child.
        wrap(item, K::ImportItemPath);
        if (eat_if(K::As)) {
            expect(K::Ident);
            wrap(item, K::RenamedImportItem);
        }
        if (!at_set(syntax_set::kTerminators)) expect(K::Comma);
    }
    wrap(m, K::ImportItems);
}

} // namespace glyve::parser
