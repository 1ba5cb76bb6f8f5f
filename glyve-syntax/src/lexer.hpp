#pragma once
// The lexer: one token per `next()` call, in the mode the parser sets.
//
// Glyve source mixes markup, math and code. The lexer does not track their
// nesting; the parser sets the mode before each token, and when its grammar
// changes language it moves the cursor back (`jump`) and lexes again. Lexing
// the same position in the same mode always gives the same token, which the
// parser relies on when it backs up.
//
// Each token comes with its finished node: a leaf holding the token's text,
// an error node when the token is malformed (message and hints from the
// pending error), or an inner node for raw text and dotted math identifiers.
// Every byte of the text lands in exactly one token, so the token texts
// concatenated give the text back.
//
// The lexer is a plain value: the text it borrows, a cursor, the mode, the
// newline flag and the pending error of the token being lexed (empty between
// calls). The parser copies it to peek ahead.

#include <cstddef>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "glyve-syntax/src/chars.hpp"
#include "glyve-syntax/src/kind.hpp"
#include "glyve-syntax/src/node.hpp"
#include "glyve-utils/src/arena.hpp"
#include "glyve-utils/src/cow_vec.hpp"
#include "glyve-utils/src/str.hpp"

namespace glyve {

struct LexedToken {
    SyntaxKind kind;
    SyntaxNode node;
};

class Lexer {
public:
    Lexer(std::string_view text, LexerMode mode) noexcept : text_(text), mode_(mode) {}

    // Lexes one token at the cursor and moves past it. At the end of the text
    // it answers End with an empty leaf, as often as it is asked.
    LexedToken next();

    std::string_view text() const noexcept { return text_; }
    std::size_t cursor() const noexcept { return cursor_; }
    // Sets the cursor; `offset` must be a character boundary within the text.
    void jump(std::size_t offset) noexcept { cursor_ = offset; }
    LexerMode mode() const noexcept { return mode_; }
    void set_mode(LexerMode mode) noexcept { mode_ = mode; }
    // Whether the last token was white space holding at least one line break.
    bool newline() const noexcept { return newline_; }
    // Where the nodes of the tokens get their memory; null: the heap. The
    // arena must outlive the lexer.
    void set_arena(Arena* arena) noexcept { arena_ = arena; }

    // What the lexer would give for a `space_or_end` test at `offset`; the math
    // argument rules test it on the source text directly.
    static bool space_or_end_at(std::string_view text, std::size_t offset) noexcept;

private:
    struct PendingError {
        Str message;
        CowVec<SyntaxHint> hints;
    };

    // Scanner primitives. `peek` decodes the character at the cursor (0 at the end).
    bool done() const noexcept { return cursor_ >= text_.size(); }
    char32_t peek() const noexcept;
    char32_t peek_at(std::size_t offset) const noexcept;
    char32_t eat() noexcept;
    bool eat_if(char c) noexcept;
    bool eat_if(std::string_view s) noexcept;
    bool at(std::string_view s) const noexcept { return text_.substr(cursor_).starts_with(s); }
    template <class P>
    void eat_while(P pred) noexcept {
        while (cursor_ < text_.size()) {
            const std::size_t before = cursor_;
            if (!pred(eat())) {
                cursor_ = before;
                break;
            }
        }
    }
    std::string_view from(std::size_t start) const noexcept { return text_.substr(start, cursor_ - start); }
    bool space_or_end() const noexcept { return space_or_end_at(text_, cursor_); }

    void error(std::string_view message);
    void hint(std::string_view message);

    // Nodes for tokens, from the arena when there is one.
    SyntaxNode leaf_node(SyntaxKind kind, std::string_view text) const;
    SyntaxNode inner_node(SyntaxKind kind, CowVec<SyntaxNode> children) const;

    SyntaxKind whitespace(std::size_t start, char32_t c) noexcept;
    void block_comment() noexcept;

    SyntaxKind markup(std::size_t start, char32_t c);
    SyntaxKind backslash();
    SyntaxKind text_run() noexcept;
    SyntaxKind link();
    SyntaxKind label();
    SyntaxKind ref_marker() noexcept;
    SyntaxKind numbering(std::size_t start) noexcept;
    bool in_word(std::size_t eaten_at) const noexcept;

    SyntaxKind math(std::size_t start, char32_t c, std::optional<SyntaxNode>& direct);
    SyntaxKind math_atom(std::size_t start, char32_t c, std::optional<SyntaxNode>& direct);
    SyntaxKind string_literal();

    SyntaxKind code(std::size_t start, char32_t c);
    SyntaxKind ident(std::size_t start) noexcept;
    SyntaxKind number(std::size_t start, char32_t first);
    SyntaxKind invalid_in_code(std::size_t start, char32_t c);

    // Raw text (raw.cpp): the first backtick at `start` has been eaten.
    LexedToken raw(std::size_t start);

    std::string_view text_;
    Arena* arena_ = nullptr;
    std::size_t cursor_ = 0;
    LexerMode mode_;
    bool newline_ = false;
    std::optional<PendingError> error_;
};

// How far an automatic link extends over `text` (which starts right after the
// scheme): the length of the accepted prefix, and whether its brackets balance.
std::pair<std::size_t, bool> link_char_scan(std::string_view text);

// Splits at every newline character (CR LF counts once); the breaks are not
// kept. k breaks give k + 1 lines; the empty text gives one empty line.
std::vector<std::string_view> split_newlines(std::string_view text);

} // namespace glyve
