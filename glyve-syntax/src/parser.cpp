// Parser core (tokens, wrapping, errors, depth guard, checkpoints), the markup
// grammar and the three entry points. The code grammar is in parser_code.cpp,
// patterns and parameters in parser_pattern.cpp, math in parser_math.cpp.

#include "glyve-syntax/src/parser.hpp"

#include <algorithm>
#include <limits>
#include <string>

#include "glyve-syntax/src/node_access.hpp"
#include "glyve-syntax/src/parser_impl.hpp"
#include "glyve-utils/src/fault.hpp"

namespace glyve {

namespace parser {

Parser::Parser(std::string_view text, LexerMode mode, ParseStatsForTesting* stats)
    // A tree takes about a dozen bytes of records per byte of text.
    // Roughly one top-level node per eight bytes of typical markup;
    // reserving once spares the copies of repeated growth.
    : text_(text), arena_(text.size() * 12), lexer_(text, mode), nodes_(std::min<std::size_t>(text.size() / 8 + 16, std::size_t{1} << 23)), stats_(stats) {
    // The lexer needs the arena before the first `lex()`, which already produces nodes. That call
    // also loads the first token, so a grammar method can inspect the current token as soon as the
    // parser is built.
    lexer_.set_arena(&arena_);
    lex();
}

SyntaxNode Parser::finish(SyntaxKind root) {
    // The tree has to cover the whole text, so a grammar run that stops early is a fault in the
    // parser and not a syntax error in the input. The entry points loop until `End` before they
    // call this.
    if (!end()) glyve_fault("parser stopped before the end of the text");
    return nodes_.finish(root);
}

// ---------------------------------------------------------------- tokens

void Parser::lex() {
    // Fills the current token in place: this runs once per token.
    Token& t = token_;
    // End of the previous token, before any trivia. `relex` returns here to read the same stretch
    // again, and `collapse_too_deep` uses it as the end of the nodes already eaten.
    t.prev_end = lexer_.cursor();
    t.start = t.prev_end;
    t.trivia_count = 0;
    t.newline.reset();
    LexedToken lexed = lexer_.next();
    bool newline = false, parbreak = false;
    // Trivia goes into `nodes_` ahead of its token, and `trivia_count` remembers how many nodes at
    // the tail belong to it. This is how later steps can leave trailing trivia outside a wrapped
    // node or drop it for a relex.
    while (is_trivia(lexed.kind)) {
        newline = newline || lexer_.newline();
        parbreak = parbreak || lexed.kind == K::Parbreak;
        nodes_.push_back(std::move(lexed.node));
        ++t.trivia_count;
        t.start = lexer_.cursor();
        lexed = lexer_.next();
    }
    t.kind = lexed.kind;
    t.node = std::move(lexed.node);
    if (newline) {
        NewlineInfo info;
        // Finding the column walks back over the line, so it is done only in markup and only after
        // a newline. In the other modes it stays empty, and `MinColumn` then does not stop there.
        if (lexer_.mode() == LexerMode::Markup) info.column = column_of(t.start);
        info.parbreak = parbreak;
        t.newline = info;
        // Only `kind` is masked as `End`; the node keeps its real kind, so `redecide` can uncover
        // the token once another policy applies.
        if (stops(t)) t.kind = K::End;
    }
}

bool Parser::stops(const Token& t) const noexcept {
    if (!t.newline) return false;
    switch (policy_.mode) {
    case NewlineMode::Continue: return false;
    case NewlineMode::Stop: return true;
    // Lets `else` or a dot on the next line continue the expression. The node is asked for its
    // kind because `t.kind` may already be masked as `End`.
    case NewlineMode::ContinueBeforeElseOrDot: {
        const SyntaxKind real = t.node.kind();
        return real != K::Else && real != K::Dot;
    }
    case NewlineMode::StopAtParbreak: return t.newline->parbreak;
    // A token at the marker's own column or left of it ends the item. With a marker at column 2, a
    // line starting at column 2 stops it and one at column 3 continues it.
    case NewlineMode::MinColumn: return t.newline->column && *t.newline->column <= policy_.column;
    }
    return false;
}

void Parser::redecide() noexcept { token_.kind = stops(token_) ? K::End : token_.node.kind(); }

void Parser::relex() {
    std::size_t at = token_.prev_end;
    while (at > 0 && at < text_.size() && (static_cast<unsigned char>(text_[at]) & 0xc0) == 0x80) --at;
    lexer_.jump(at);
    // The old trivia must go before `lex()` pushes it again, or the same text would stand in the
    // tree twice. The current token needs no undoing, since it is not in `nodes_` until it is
    // eaten.
    nodes_.resize(nodes_.size() - token_.trivia_count);
    lex();
}

void Parser::eat() {
    nodes_.push_back(std::move(token_.node));
    lex();
}

void Parser::assert_and_eat(SyntaxKind kind) {
    if (!at(kind)) glyve_fault("parser met an unexpected token kind");
    eat();
}

void Parser::convert_and_eat(SyntaxKind kind) {
    token_.node.convert_to_kind(kind);
    eat();
}

std::size_t Parser::eat_and_get() {
    eat();
    // `eat` has already loaded the next token and pushed its trivia, so the node just eaten lies
    // right before that trivia and not at the end of `nodes_`.
    return before_trivia() - 1;
}

// Replaces the nodes from `from` up to the current token's trivia with one inner node. With nodes
// a, b, c and a trailing space, `wrap(1, kind)` leaves a, the new node and the space. Indices
// below `from` stay valid; those above it do not.
void Parser::wrap(std::size_t from, SyntaxKind kind) {
    const std::size_t to = before_trivia();
    // `from` may have been taken after trivia that still belongs to the current token. The clamp
    // turns that case into an empty range, for which an empty node is inserted before the trivia.
    from = std::min(from, to);
    SyntaxNode inner = detail::syntax_node_inner_in(arena_, kind, nodes_.range(from, to));
    if (from == to) {
        nodes_.insert(from, std::move(inner));
        return;
    }
    nodes_[from] = std::move(inner);
    nodes_.erase(from + 1, to);
}

// Counts code points, not bytes, between the last newline and `offset`. It steps back over UTF-8
// continuation bytes, so a two-byte letter before a marker adds one column.
std::size_t Parser::column_of(std::size_t offset) const noexcept {
    std::size_t i = offset;
    std::size_t column = 0;
    while (i > 0) {
        std::size_t start = i - 1;
        while (start > 0 && (static_cast<unsigned char>(text_[start]) & 0xc0) == 0x80) --start;
        std::size_t pos = start;
        const char32_t c = decode_utf8(text_, pos);
        if (is_newline(c)) break;
        ++column;
        i = start;
    }
    return column;
}

std::size_t Parser::column_now() const {
    if (token_.newline && token_.newline->column) return *token_.newline->column;
    return column_of(token_.start);
}

// ---------------------------------------------------------------- errors

void Parser::convert_error(SyntaxNode& node, std::string message) {
    // A node that is already an error keeps its first message.
    if (!node.is_error()) node.convert_to_error(Str(message));
}

void Parser::convert_expected(SyntaxNode& node, std::string_view thing) {
    if (node.is_error()) return;
    const SyntaxKind kind = node.kind();
    // Kind and text are copied before the conversion because the message and the hint below
    // describe the node as it was.
    const std::string text(node.text());
    node.convert_to_error(Str("expected " + std::string(thing) + ", found " + std::string(syntax_kind_name(kind))));
    if (is_keyword(kind) && (thing == "identifier" || thing == "pattern"))
        node.add_hint(Str("keyword `" + text + "` is not allowed as an identifier; try `" + text + "_` instead"));
}

bool Parser::after_error() const noexcept {
    const std::size_t m = before_trivia();
    return m > 0 && nodes_[m - 1].is_error();
}

// Removes the zero-length errors directly before the current token, such as those `expected_at`
// inserts. Callers do this when a real token is about to become the error, so that one mistake is
// not reported twice.
void Parser::trim_empty_errors() {
    const std::size_t end = before_trivia();
    std::size_t start = end;
    while (start > 0 && nodes_[start - 1].is_error() && nodes_[start - 1].len() == 0) --start;
    if (start == end) return;
    nodes_.erase(start, end);
}

void Parser::expected(std::string_view thing) {
    // The lexer has already reported this token, so it is taken as the error and no "expected"
    // message is added. Otherwise a message is inserted only if the node before is not an error,
    // which keeps one gap from causing a chain of them.
    if (at(K::Error)) {
        trim_empty_errors();
        eat();
        return;
    }
    if (!after_error()) expected_at(before_trivia(), thing);
}

void Parser::expected_at(std::size_t index, std::string_view thing) {
    nodes_.insert(index, syntax_node_error(Str("expected " + std::string(thing)), Str()));
}

void Parser::unexpected() {
    trim_empty_errors();
    const std::size_t i = eat_and_get();
    SyntaxNode& node = nodes_[i];
    convert_error(node, "unexpected " + std::string(syntax_kind_name(node.kind())));
}

bool Parser::expect(SyntaxKind kind) {
    if (at(kind)) {
        eat();
        return true;
    }
    // A keyword where an identifier belongs is eaten and turned into an error with a hint, so
    // parsing goes on after it. The result is still false, although the token has been consumed.
    if (kind == K::Ident && is_keyword(current())) {
        trim_empty_errors();
        convert_expected(nodes_[eat_and_get()], "identifier");
    } else {
        expected(syntax_kind_name(kind));
    }
    return false;
}

bool Parser::expect_closing(std::size_t open, SyntaxKind kind) {
    if (eat_if(kind)) return true;
    // The error goes on the opening delimiter, and nothing is inserted where the closing one is
    // absent. `open` must therefore still be the index of that delimiter, so nodes may be wrapped
    // only after it in the meantime.
    convert_error(nodes_[open], "unclosed delimiter");
    return false;
}

void Parser::hint_last(std::string_view hint) {
    const std::size_t m = before_trivia();
    if (m == 0) glyve_fault("expected an error or warning");
    nodes_[m - 1].add_hint(Str(hint));
}

// ---------------------------------------------------------------- depth

void Parser::skip_too_deep(bool single, SyntaxSet stop) {
    const std::size_t start = marker();
    with_policy(NewlinePolicy::of(NewlineMode::Continue), [&] {
        uint32_t nesting = 0;
        for (;;) {
            if (at_set(syntax_set::kOpeners)) {
                if (nesting < std::numeric_limits<uint32_t>::max()) ++nesting;
            } else if (at_set(syntax_set::kClosers)) {
                if (nesting > 0) --nesting;
            }
            // Eating before the stop test means at least one token is consumed, so the loops that
            // call this make progress. With `single` set and the input `(a) b`, the nesting goes
            // to 1 at `(` and back to 0 at `)`, and the skip ends before `b`.
            eat();
            if (end()) break;
            if (nesting == 0 && (single || at_set(stop))) break;
        }
    });
    collapse_too_deep(start);
}

void Parser::collapse_too_deep(std::size_t from) {
    const std::size_t to = before_trivia();
    from = std::min(from, to);
    std::size_t len = 0;
    for (std::size_t i = from; i < to; ++i) len += nodes_[i].len();
    // The skipped nodes are adjacent in the text and end where the previous token ended, so their
    // summed length gives the slice. Lengths 2, 1 and 4 ending at offset 20 give the 7 bytes from
    // offset 13, and the error node keeps that text in the tree.
    const std::size_t end_offset = token_.prev_end;
    SyntaxNode error = syntax_node_error(Str("maximum parsing depth exceeded"),
                                         Str(text_.substr(end_offset - len, len)));
    nodes_.erase(from, to);
    nodes_.insert(from, std::move(error));
}

// ---------------------------------------------------------------- checkpoints

Checkpoint Parser::checkpoint() const { return {nodes_.size(), lexer_.cursor(), lexer_.mode(), token_}; }

void Parser::restore(const Checkpoint& cp) {
    // Truncating brings back the old list only if the nodes below `node_count` were left alone
    // since the checkpoint; wrapping across that point cannot be undone here. The checkpoint does
    // not hold the newline policy or the depth either.
    nodes_.resize(cp.node_count);
    std::size_t at = cp.cursor;
    while (at > 0 && at < text_.size() && (static_cast<unsigned char>(text_[at]) & 0xc0) == 0x80) --at;
    lexer_.jump(at);
    lexer_.set_mode(cp.mode);
    token_ = cp.token;
}

bool Parser::restore_memo() {
    const auto it = memo_map_.find(token_.start);
    if (it == memo_map_.end()) return false;
    const MemoEntry& entry = it->second;
    // The nodes are copied and not moved, because the same entry may be replayed again after
    // another backtrack. They include the trivia before the token in `entry.after`, which matches
    // that token's `trivia_count`.
    for (std::size_t i = entry.store_start; i < entry.store_end; ++i) nodes_.push_back(memo_store_[i]);
    lexer_.jump(entry.after.cursor);
    lexer_.set_mode(entry.after.mode);
    token_ = entry.after.token;
    return true;
}

void Parser::memoize(std::size_t key, std::size_t from) {
    const std::size_t store_start = memo_store_.size();
    for (std::size_t i = from; i < nodes_.size(); ++i) memo_store_.push_back(nodes_[i]);
    // The stored checkpoint's node count is not used on replay, since the list may have another
    // length by then. A second result for the same key replaces the entry, while the older nodes
    // stay in `memo_store_`.
    memo_map_.insert_or_assign(key, MemoEntry{store_start, memo_store_.size(), checkpoint()});
}

// ---------------------------------------------------------------- markup

void Parser::markup_run(bool at_start, SyntaxSet stop) {
    if (depth_exceeded()) {
        skip_too_deep(false, stop);
        return;
    }
    at_start = at_start || had_newline();
    std::size_t nesting = 0;
    // `nesting` counts plain brackets opened in this run. In `[x [a] y]` the inner `]` is met at
    // nesting 1 and becomes text, and the last one at nesting 0 ends the run. `End` stops it at
    // any nesting.
    while (!at_set(stop) || (nesting > 0 && at(K::RightBracket))) {
        markup_item(at_start, nesting);
        at_start = had_newline();
    }
}

void Parser::markup_block(bool at_start, SyntaxSet stop, bool with_trivia) {
    // With trivia, the spaces just inside the delimiters become part of the `Markup` node, as in
    // `[ a ]`. Without it they stay beside the node, like the space after a heading marker.
    const std::size_t m = with_trivia ? before_trivia() : marker();
    markup_run(at_start, stop);
    if (with_trivia) flush_trivia();
    wrap(m, K::Markup);
}

void Parser::markup_item(bool at_start, std::size_t& nesting) {
    if (depth_exceeded()) {
        skip_too_deep(true, {});
        return;
    }
    ++depth_;
    switch (current()) {
    case K::Text:
    case K::Linebreak:
    case K::Escape:
    case K::Shorthand:
    case K::SmartQuote:
    case K::Raw:
    case K::Link:
    case K::Label: eat(); break;
    case K::Star: strong_or_emph(K::Star, K::Strong); break;
    case K::Underscore: strong_or_emph(K::Underscore, K::Emph); break;
    case K::HeadingMarker:
        // A marker counts only at the start of a line or block; elsewhere the same token becomes
        // plain text. The list, enum and term markers below follow this rule too.
        if (at_start)
            heading();
        else
            convert_and_eat(K::Text);
        break;
    case K::ListMarker:
        if (at_start)
            list_or_enum_item(K::ListMarker, K::ListItem);
        else
            convert_and_eat(K::Text);
        break;
    case K::EnumMarker:
        if (at_start)
            list_or_enum_item(K::EnumMarker, K::EnumItem);
        else
            convert_and_eat(K::Text);
        break;
    case K::TermMarker:
        if (at_start)
            term_item();
        else
            convert_and_eat(K::Text);
        break;
    case K::Colon: convert_and_eat(K::Text); break;
    case K::RefMarker: reference(); break;
    case K::Dollar: equation(); break;
    case K::Hash: embedded_code(); break;
    case K::LeftBracket:
        ++nesting;
        convert_and_eat(K::Text);
        break;
    case K::RightBracket:
        if (nesting > 0) {
            --nesting;
            convert_and_eat(K::Text);
        } else {
            unexpected();
            hint_last("try using a backslash escape: \\]");
        }
        break;
    default: unexpected(); break;
    }
    --depth_;
}

void Parser::strong_or_emph(SyntaxKind delim, SyntaxKind kind) {
    with_policy(NewlinePolicy::of(NewlineMode::StopAtParbreak), [&] {
        const std::size_t m = marker();
        assert_and_eat(delim);
        markup_block(false, SyntaxSet{delim, K::RightBracket, K::End}, true);
        const bool closed = expect_closing(m, delim);
        wrap(m, kind);
        SyntaxNode& node = nodes_[m];
        // A length of 2 means just the two delimiters, so `**` gets a warning while `* *` does
        // not. Without `closed`, a lone opener with one byte of content would have that length
        // too.
        if (closed && node.len() == 2) {
            if (kind == K::Strong) {
                node.convert_to_warning(Str("no text within stars"));
                node.add_hint(Str("using multiple consecutive stars (e.g. **) has no additional effect"));
            } else {
                node.convert_to_warning(Str("no text within underscores"));
                node.add_hint(Str("using multiple consecutive underscores (e.g. __) has no additional effect"));
            }
        }
    });
}

void Parser::heading() {
    with_policy(NewlinePolicy::of(NewlineMode::Stop), [&] {
        const std::size_t m = marker();
        assert_and_eat(K::HeadingMarker);
        // Besides the line end, a label ends the body, so it stays outside the heading node.
        markup_block(false, SyntaxSet{K::Label, K::RightBracket, K::End}, false);
        wrap(m, K::Heading);
    });
}

void Parser::list_or_enum_item(SyntaxKind marker_kind, SyntaxKind kind) {
    // The column is taken while the marker is still the current token, since eating it moves on to
    // the body. Deeper lines then belong to this item, and a marker at the same column starts a
    // sibling.
    const std::size_t column = column_now();
    with_policy(NewlinePolicy::min_column(column), [&] {
        const std::size_t m = marker();
        assert_and_eat(marker_kind);
        markup_block(true, SyntaxSet{K::RightBracket, K::End}, false);
        wrap(m, kind);
    });
}

void Parser::term_item() {
    const std::size_t column = column_now();
    with_policy(NewlinePolicy::min_column(column), [&] {
        const std::size_t m = marker();
        // The term must end on its own line, so a line break counts as an end until the colon. The
        // description after it follows the column rule of the outer policy and may span several
        // lines.
        with_policy(NewlinePolicy::of(NewlineMode::Stop), [&] {
            assert_and_eat(K::TermMarker);
            markup_block(false, SyntaxSet{K::Colon, K::RightBracket, K::End}, false);
        });
        expect(K::Colon);
        markup_block(true, SyntaxSet{K::RightBracket, K::End}, false);
        wrap(m, K::TermItem);
    });
}

void Parser::reference() {
    const std::size_t m = marker();
    assert_and_eat(K::RefMarker);
    if (directly_at(K::LeftBracket)) content_block();
    wrap(m, K::Ref);
}

void Parser::equation() {
    const std::size_t m = marker();
    with_mode(LexerMode::Math, NewlinePolicy::of(NewlineMode::Continue), [&] {
        assert_and_eat(K::Dollar);
        const std::size_t body = marker();
        math_run(SyntaxSet{K::Dollar, K::End});
        // `wrap` inserts an empty node for an empty range, so `$$` still has a `Math` child
        // between its dollars.
        wrap(body, K::Math);
        expect_closing(m, K::Dollar);
    });
    wrap(m, K::Equation);
}

// Returns how many expressions were read. Tokens that cannot start one become errors and are not
// counted, and a run cut off by the depth limit returns 0.
std::size_t Parser::math_run(SyntaxSet stop) {
    if (depth_exceeded()) {
        skip_too_deep(false, stop);
        return 0;
    }
    std::size_t count = 0;
    while (!at_set(stop)) {
        if (at_set(syntax_set::kMathExprStarts)) {
            math_expr(0, {});
            ++count;
        } else {
            unexpected();
        }
    }
    return count;
}

void Parser::content_block() {
    const std::size_t m = marker();
    with_mode(LexerMode::Markup, NewlinePolicy::of(NewlineMode::Continue), [&] {
        assert_and_eat(K::LeftBracket);
        markup_block(true, SyntaxSet{K::RightBracket, K::End}, true);
        expect_closing(m, K::RightBracket);
    });
    wrap(m, K::ContentBlock);
}

void Parser::embedded_code() {
    with_mode(LexerMode::Code, NewlinePolicy::of(NewlineMode::Stop), [&] {
        assert_and_eat(K::Hash);
        // The expression must touch the hash: `# x` yields an "expected expression" error, and the
        // rest is left to the markup around it.
        if (had_trivia() || end()) {
            expected("expression");
            return;
        }
        const bool stmt = at_set(syntax_set::kStmtStarts);
        code_expr_prec(true, 0);
        // A statement such as `let` needs a line break, a closing bracket or a semicolon after it.
        // For a plain expression the semicolon is optional and is taken only when it touches the
        // expression, so in `#x ;` it stays markup.
        if (stmt) {
            if (end() || at(K::RightBracket)) return;
            if (!eat_if(K::Semicolon)) expected("semicolon or line break");
        } else if (directly_at(K::Semicolon)) {
            eat();
        }
    });
}

} // namespace parser

using parser::Parser;

SyntaxNode parse(std::string_view text) {
    Parser p(text, LexerMode::Markup);
    // The text begins as if after a newline, so a heading or list marker at offset 0 is
    // recognised.
    p.markup_run(true, SyntaxSet{SyntaxKind::End});
    return p.finish(SyntaxKind::Markup);
}

SyntaxNode parse_code(std::string_view text) {
    Parser p(text, LexerMode::Code);
    p.code_stmts(SyntaxSet{SyntaxKind::End});
    return p.finish(SyntaxKind::Code);
}

SyntaxNode parse_math(std::string_view text) {
    Parser p(text, LexerMode::Math);
    // Both branches consume input: `unexpected` eats the token it turns into an error, so a stray
    // token cannot hold up the loop.
    while (!p.end()) {
        if (p.at_set(syntax_set::kMathExprStarts))
            p.math_expr(0, {});
        else
            p.unexpected();
    }
    return p.finish(SyntaxKind::Math);
}

SyntaxNode parse_for_testing(std::string_view text, ParseStatsForTesting& stats) {
    Parser p(text, LexerMode::Markup, &stats);
    p.markup_run(true, SyntaxSet{SyntaxKind::End});
    return p.finish(SyntaxKind::Markup);
}

} // namespace glyve
