/*
 * Cuts Glyve source into tokens, one per call of `next()`, each with a kind and a syntax node.
 * `next()` eats one character, deals with spaces and comments in every mode, and otherwise hands
 * over to the markup, math or code rules chosen by `mode_`. The rules move the shared `cursor_`
 * and return a kind, and the text between start and cursor becomes the token. A rule that fails
 * leaves a message and hints in `error_`, from which `next()` builds an error node. Math
 * identifiers hand back a finished node through `direct` instead.
 */
#include "glyve-syntax/src/lexer.hpp"

#include <charconv>
#include <cstdint>
#include <string>

#include "glyve-syntax/src/math_class.hpp"
#include "glyve-syntax/src/node_access.hpp"

namespace glyve {

namespace {

using K = SyntaxKind;

// Reads the length from the lead byte: 0xe2 has the top bits 1110, so it gives 3. A byte that
// cannot lead a character gives 1, so a caller adding the result still moves forward.
std::size_t utf8_len(unsigned char b) noexcept {
    if (b < 0x80) return 1;
    if ((b & 0xe0) == 0xc0) return 2;
    if ((b & 0xf0) == 0xe0) return 3;
    if ((b & 0xf8) == 0xf0) return 4;
    return 1;
}

char32_t decode_at(std::string_view text, std::size_t offset) noexcept {
    // The 0 returned past the end looks the same as a NUL character in the text, so callers for
    // which that matters also test `done()` or the offset.
    if (offset >= text.size()) return 0;
    const unsigned char b = static_cast<unsigned char>(text[offset]);
    if (b < 0x80) return b;
    std::size_t pos = offset;
    return decode_utf8(text, pos);
}

// The character that ends at `end` (0 when there is none).
char32_t decode_before(std::string_view text, std::size_t end) noexcept {
    if (end == 0) return 0;
    // Steps back over continuation bytes, at most to the fourth byte from the end. For a
    // three-byte character ending at 7, `start` goes from 6 to 5 to 4.
    std::size_t start = end - 1;
    while (start > 0 && end - start < 4 && (static_cast<unsigned char>(text[start]) & 0xc0) == 0x80) --start;
    std::size_t pos = start;
    return decode_utf8(text, pos);
}

std::string encode(char32_t c) {
    char buf[4];
    return std::string(buf, encode_utf8(c, buf));
}

// Switching on the length first means that a name is compared with five words at most. Both `true`
// and `false` give Bool.
std::optional<SyntaxKind> keyword(std::string_view ident) noexcept {
    switch (ident.size()) {
    case 2:
        if (ident == "if") return K::If;
        if (ident == "in") return K::In;
        if (ident == "or") return K::Or;
        if (ident == "as") return K::As;
        break;
    case 3:
        if (ident == "not") return K::Not;
        if (ident == "and") return K::And;
        if (ident == "let") return K::Let;
        if (ident == "set") return K::Set;
        if (ident == "for") return K::For;
        break;
    case 4:
        if (ident == "none") return K::None;
        if (ident == "auto") return K::Auto;
        if (ident == "true") return K::Bool;
        if (ident == "show") return K::Show;
        if (ident == "else") return K::Else;
        break;
    case 5:
        if (ident == "false") return K::Bool;
        if (ident == "while") return K::While;
        if (ident == "break") return K::Break;
        break;
    case 6:
        if (ident == "return") return K::Return;
        if (ident == "import") return K::Import;
        break;
    case 7:
        if (ident == "context") return K::Context;
        if (ident == "include") return K::Include;
        break;
    case 8:
        if (ident == "continue") return K::Continue;
        break;
    default: break;
    }
    return std::nullopt;
}

} // namespace

char32_t Lexer::peek() const noexcept { return decode_at(text_, cursor_); }
char32_t Lexer::peek_at(std::size_t offset) const noexcept { return decode_at(text_, offset); }

char32_t Lexer::eat() noexcept {
    // Needs at least one character left, as nothing here checks for the end. Callers test `done()`
    // or an offset beforehand.
    const unsigned char b = static_cast<unsigned char>(text_[cursor_]);
    if (b < 0x80) {
        ++cursor_;
        return b;
    }
    return decode_utf8(text_, cursor_);
}

bool Lexer::eat_if(char c) noexcept {
    // Compares a single byte, so it only suits ASCII characters.
    if (cursor_ < text_.size() && text_[cursor_] == c) {
        ++cursor_;
        return true;
    }
    return false;
}

bool Lexer::eat_if(std::string_view s) noexcept {
    // On a mismatch the cursor stays put, which lets the rules try several spellings in a row.
    if (!at(s)) return false;
    cursor_ += s.size();
    return true;
}

bool Lexer::space_or_end_at(std::string_view text, std::size_t offset) noexcept {
    if (offset >= text.size()) return true;
    const char32_t c = decode_at(text, offset);
    if (is_unicode_space(c)) return true;
    // The start of a comment counts like a space, so a marker may have a comment right behind it.
    // A single slash does not count.
    if (c == '/' && offset + 1 < text.size()) {
        const char d = text[offset + 1];
        return d == '/' || d == '*';
    }
    return false;
}

SyntaxNode Lexer::leaf_node(SyntaxKind kind, std::string_view text) const {
    return syntax_node_leaf(kind, arena_ ? Str::in_arena(*arena_, text) : Str(text));
}

SyntaxNode Lexer::inner_node(SyntaxKind kind, CowVec<SyntaxNode> children) const {
    if (!arena_) return syntax_node_inner(kind, std::move(children));
    // The children were passed by value, so this works on the function's own handle to them.
    return detail::syntax_node_inner_in(*arena_, kind, children.make_mut());
}

// Replaces any pending error together with its hints, so `error()` has to come before the `hint()`
// calls that belong to it.
void Lexer::error(std::string_view message) { error_.emplace(PendingError{Str(message), {}}); }

void Lexer::hint(std::string_view message) {
    // A hint with no pending error is dropped.
    if (!error_) return;
    if (error_->hints.empty()) error_->hints.reserve(2); // errors have one or two hints
    error_->hints.push_back(SyntaxHint{Str(message), std::nullopt});
}

LexedToken Lexer::next() {
    // Both fields describe one token only. An error left from the previous call would turn this
    // token into an error as well.
    newline_ = false;
    error_.reset();
    const std::size_t start = cursor_;
    // The cursor does not move at the end, so further calls keep returning End.
    if (done()) return {K::End, syntax_node_leaf(K::End, Str())};

    const char32_t c = eat();
    SyntaxKind kind = K::Error;
    // Filled only by math identifiers, whose node may have children. When it stays empty, a leaf
    // or an error node is built below.
    std::optional<SyntaxNode> direct;
    if (is_space(c, mode_)) {
        kind = whitespace(start, c);
    } else if (c == '#' && start == 0 && eat_if('!')) {
        // Reached only for `#!` at byte 0; anywhere else the hash is left to the rules of the
        // mode. The line break is not eaten and starts the next token.
        eat_while([](char32_t x) { return !is_newline(x); });
        kind = K::Shebang;
    } else if (c == '/' && eat_if('/')) {
        eat_while([](char32_t x) { return !is_newline(x); });
        kind = K::LineComment;
    } else if (c == '/' && eat_if('*')) {
        block_comment();
        kind = K::BlockComment;
    } else if (c == '*' && eat_if('/')) {
        // Applies in all three modes, so a `*` right before a `/` never reaches the rules for
        // strong text or multiplication.
        error("unexpected end of block comment");
        hint("consider escaping the `*` with a backslash or opening the block comment with `/*`");
        kind = K::Error;
    } else if (c == '`' && mode_ != LexerMode::Math) {
        // `raw` returns a whole token itself and skips the shared ending below. In math the
        // backquote goes to the math rules instead.
        return raw(start);
    } else {
        switch (mode_) {
        case LexerMode::Markup: kind = markup(start, c); break;
        case LexerMode::Math: kind = math(start, c, direct); break;
        case LexerMode::Code: kind = code(start, c); break;
        }
    }

    if (direct) return {kind, std::move(*direct)};
    const std::string_view text = from(start);
    // The pending error decides here, not the kind. The node's text is everything eaten so far,
    // including the part that failed.
    if (error_) {
        // Error tokens are frequent where the parser lexes ahead across a
        // line break in code and then lexes again as markup, so the pending
        // parts move into the node rather than being copied.
        SyntaxNode node = detail::syntax_node_error_hinted(std::move(error_->message), Str(text), std::move(error_->hints));
        // The message and hints have been moved out, so the emptied remains are cleared.
        error_.reset();
        return {K::Error, std::move(node)};
    }
    return {kind, leaf_node(kind, text)};
}

SyntaxKind Lexer::whitespace(std::size_t start, char32_t c) noexcept {
    const LexerMode mode = mode_;
    eat_while([mode](char32_t x) { return is_space(x, mode); });
    std::size_t newlines = 0;
    // A single plain space is the common case and cannot hold a line break, so the count is
    // skipped.
    if (!(c == ' ' && cursor_ == start + 1)) {
        const std::string_view s = from(start);
        for (std::size_t i = 0; i < s.size();) {
            const unsigned char b = static_cast<unsigned char>(s[i]);
            if (b < 0x80) {
                // The pair `\r\n` is stepped over as one, otherwise a single Windows line ending
                // would count twice and become a paragraph break.
                if (b == '\r' && i + 1 < s.size() && s[i + 1] == '\n') ++i;
                if (is_newline(b)) ++newlines;
                ++i;
            } else {
                std::size_t pos = i;
                if (is_newline(decode_utf8(s, pos))) ++newlines;
                i = pos;
            }
        }
    }
    newline_ = newlines > 0;
    // A paragraph break needs two line breaks and markup mode. Elsewhere the token is a Space, and
    // `newline_` tells whether it crossed a line.
    return (mode_ == LexerMode::Markup && newlines >= 2) ? K::Parbreak : K::Space;
}

void Lexer::block_comment() noexcept {
    // After `/*` or `*/` the remembered character is cleared, so the `*` of
    // `/*/` cannot also close and the `/` of `*/*` cannot also open.
    std::size_t depth = 1;
    char32_t prev = 0;
    while (!done()) {
        const char32_t c = eat();
        if (prev == '/' && c == '*') {
            ++depth;
            prev = 0;
        } else if (prev == '*' && c == '/') {
            // Comments nest. With one comment inside another, `depth` goes 1, 2, 1, 0, and only
            // the last closing mark returns. A comment that is never closed runs to the end of the
            // text without an error.
            if (--depth == 0) return;
            prev = 0;
        } else {
            prev = c;
        }
    }
}

// ---------------------------------------------------------------- markup

SyntaxKind Lexer::markup(std::size_t start, char32_t c) {
    switch (c) {
    case '\\': return backslash();
    case 'h':
        // A failed `eat_if` consumes nothing, so an `h` that starts no link carries on as ordinary
        // text.
        if (eat_if("ttp://") || eat_if("ttps://")) return link();
        return text_run();
    case '<':
        if (is_id_continue(peek()) && !done()) return label();
        return text_run();
    case '@':
        if (is_id_continue(peek()) && !done()) return ref_marker();
        return text_run();
    case '.':
        if (eat_if("..")) return K::Shorthand;
        return text_run();
    case '"':
    case '\'': return K::SmartQuote;
    case '$': return K::Dollar;
    case '#': return K::Hash;
    case '[': return K::LeftBracket;
    case ']': return K::RightBracket;
    case ':': return K::Colon;
    case '~': return K::Shorthand;
    // Inside a word the star is literal: `a*b` has no strong text.
    case '*': return in_word(start) ? text_run() : K::Star;
    case '_': return in_word(start) ? text_run() : K::Underscore;
    case '=':
        // The whole run of `=` is eaten before the test, so `== x` gives one marker of two
        // characters, while `==x` becomes text.
        eat_while([](char32_t x) { return x == '='; });
        return space_or_end() ? K::HeadingMarker : text_run();
    case '+': return space_or_end() ? K::EnumMarker : text_run();
    case '/': return space_or_end() ? K::TermMarker : text_run();
    case '-':
        // The first dash is already eaten, so this matches `---`. It has to come before the test
        // for `--`, which would match the first two dashes and leave the third behind.
        if (eat_if("--")) return K::Shorthand;
        if (eat_if('-') || eat_if('?')) return K::Shorthand;
        // Only the dash becomes the token; the digit after it is lexed by the next call.
        if (!done() && is_numeric(peek())) return K::Shorthand;
        return space_or_end() ? K::ListMarker : text_run();
    default:
        if (c >= '0' && c <= '9') return numbering(start);
        return text_run();
    }
}

bool Lexer::in_word(std::size_t eaten_at) const noexcept {
    // Without a character on both sides the marker cannot be inside a word.
    if (eaten_at == 0 || done()) return false;
    const char32_t before = decode_before(text_, eaten_at);
    const char32_t after = peek();
    // The underscore of `snake_case` stays text. CJK neighbours are excluded because such text has
    // no spaces between words, and markers there must still work.
    return is_alphanumeric(before) && is_alphanumeric(after) && !is_cjk(before) && !is_cjk(after);
}

SyntaxKind Lexer::numbering(std::size_t start) noexcept {
    eat_while([](char32_t x) { return x >= '0' && x <= '9'; });
    const std::string_view digits = from(start);
    // A dot that is eaten without a space after it stays eaten: for `1.5` the text run below goes
    // on from the 5.
    if (eat_if('.') && space_or_end()) {
        uint64_t value = 0;
        const auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
        // Digits that overflow 64 bits give no marker and fall through to text.
        if (ec == std::errc() && ptr == digits.data() + digits.size()) return K::EnumMarker;
    }
    return text_run();
}

SyntaxKind Lexer::text_run() noexcept {
    const std::size_t n = text_.size();
    while (cursor_ < n) {
        // Fast scan over characters that never stop a run.
        const unsigned char b = static_cast<unsigned char>(text_[cursor_]);
        if (b < 0x80) {
            // Most ASCII text takes this path; the table only marks characters that need the
            // closer look below.
            if (!chars::ascii_has(b, chars::kTextStop)) {
                ++cursor_;
                continue;
            }
        } else {
            // Decodes with a copy of the cursor, which is moved only once the character is known
            // not to be white space.
            std::size_t pos = cursor_;
            if (!is_white_space(decode_utf8(text_, pos))) {
                cursor_ = pos;
                continue;
            }
        }
        // A stop character: swallow it when it cannot start anything here.
        const char32_t s = peek();
        const std::size_t after = cursor_ + (s < 0x80 ? 1 : utf8_len(b));
        bool swallow = false;
        switch (s) {
        // A single space between words stays in the run, so `hello world` is one Text token. With
        // two spaces, the first is followed by a space and ends the run.
        case ' ': swallow = after < n && is_alphanumeric(peek_at(after)); break;
        case '/': swallow = !(after < n && (text_[after] == '/' || text_[after] == '*')); break;
        // A digit after the dash is not tested here, so `a-5` stays one run, although a dash that
        // begins a token before a digit is a Shorthand.
        case '-': swallow = !(after < n && (text_[after] == '-' || text_[after] == '?')); break;
        case '.': swallow = !text_.substr(after).starts_with(".."); break;
        case 'h': {
            const std::string_view rest = text_.substr(after);
            swallow = !(rest.starts_with("ttp://") || rest.starts_with("ttps://"));
            break;
        }
        case '@': swallow = !(after < n && is_label_char(peek_at(after))); break;
        default: break;
        }
        // Stop characters without a case above end the run and begin the next token, where the
        // markup rules may still turn them into text.
        if (!swallow) break;
        cursor_ = after;
    }
    return K::Text;
}

SyntaxKind Lexer::backslash() {
    if (eat_if("u{")) {
        const std::size_t hex_start = cursor_;
        eat_while([](char32_t x) { return x < 0x80 && (is_ascii_alpha(x) || is_ascii_digit(x)); });
        const std::string_view hex = from(hex_start);
        if (!eat_if('}')) {
            error("unclosed Unicode escape sequence");
            return K::Error;
        }
        uint32_t value = 0;
        const auto [ptr, ec] = std::from_chars(hex.data(), hex.data() + hex.size(), value, 16);
        const bool ok = !hex.empty() && ec == std::errc() && ptr == hex.data() + hex.size() && value <= 0x10ffff &&
                        !(value >= 0xd800 && value <= 0xdfff);
        if (!ok) {
            error("invalid Unicode codepoint: " + std::string(hex));
            return K::Error;
        }
        return K::Escape;
    }
    // The space itself is not eaten, so it still forms its own token after the Linebreak.
    if (done() || is_unicode_space(peek())) return K::Linebreak;
    eat();
    return K::Escape;
}

// Returns how many bytes belong to the link and whether no opening bracket was left waiting. Only
// ASCII is accepted, so one step is one byte.
std::pair<std::size_t, bool> link_char_scan(std::string_view text) {
    std::string brackets;
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        const unsigned char u = static_cast<unsigned char>(c);
        bool accept = false;
        if (u < 0x80 && (is_ascii_alpha(u) || is_ascii_digit(u))) {
            accept = true;
        } else {
            switch (c) {
            case '!': case '#': case '$': case '%': case '&': case '\'': case '*': case '+': case ',':
            case '-': case '.': case '/': case ':': case ';': case '=': case '?': case '@': case '_':
            case '~': accept = true; break;
            case '(':
            case '[':
                brackets.push_back(c);
                accept = true;
                break;
            case ')':
            case ']': {
                // A closing bracket with nothing open ends the link, so a link written inside
                // parentheses stops before the closing one and still counts as balanced.
                if (brackets.empty()) break;
                const char open = brackets.back();
                brackets.pop_back();
                accept = (c == ')' && open == '(') || (c == ']' && open == '[');
                break;
            }
            default: break;
            }
        }
        if (!accept) break;
        ++i;
    }
    // Punctuation at the end is given back to the text: `a/b?!` shrinks from 5 bytes to 3. The
    // same characters stay when more of the link follows them.
    while (i > 0) {
        const char last = text[i - 1];
        if (last == '!' || last == '\'' || last == ',' || last == '.' || last == ':' || last == ';' || last == '?')
            --i;
        else
            break;
    }
    return {i, brackets.empty()};
}

SyntaxKind Lexer::link() {
    const auto [len, balanced] = link_char_scan(text_.substr(cursor_));
    cursor_ += len;
    if (!balanced) {
        error("automatic links cannot contain unbalanced brackets, use the `link` function instead");
        return K::Error;
    }
    return K::Link;
}

SyntaxKind Lexer::label() {
    // The `<` is eaten and the caller has seen an identifier character after it, so a label is
    // never empty.
    eat_while(is_label_char);
    if (eat_if('>')) return K::Label;
    error("unclosed label");
    return K::Error;
}

SyntaxKind Lexer::ref_marker() noexcept {
    const std::size_t start = cursor_;
    eat_while(is_label_char);
    // A reference at the end of a sentence leaves the full stop to the text.
    while (cursor_ > start + 1 && (text_[cursor_ - 1] == '.' || text_[cursor_ - 1] == ':')) --cursor_;
    return K::RefMarker;
}

// ---------------------------------------------------------------- math

SyntaxKind Lexer::math(std::size_t start, char32_t c, std::optional<SyntaxNode>& direct) {
    // Cases that return settle the token. Those that `break` found no longer spelling and go on to
    // the class test and `math_atom` below.
    switch (c) {
    case '\\': return backslash();
    case '"': return string_literal();
    case '$': return K::Dollar;
    case '#': return K::Hash;
    case '(': return K::LeftParen;
    case ')': return K::RightParen;
    case ',': return K::Comma;
    case ';': return K::Semicolon;
    case '/': return K::Slash;
    case '^': return K::Hat;
    case '_': return K::Underscore;
    case '&': return K::MathAlignPoint;
    case '\'':
        // Consecutive primes form one token, so `f'''` has a single MathPrimes.
        eat_while([](char32_t x) { return x == '\''; });
        return K::MathPrimes;
    case '*': return K::MathShorthand;
    case '!': return eat_if('=') ? K::MathShorthand : K::Bang;
    case '.': return eat_if("..") ? K::MathShorthand : K::Dot;
    case 0x221a:
    case 0x221b:
    case 0x221c: return K::Root;
    case '[':
        if (eat_if('|')) return K::LeftBrace;
        break;
    case '|':
        if (eat_if("->") || eat_if("=>")) return K::MathShorthand;
        if (eat_if(']')) return K::RightBrace;
        if (eat_if('|')) return K::MathShorthand;
        break;
    case '~':
        if (eat_if("~>") || eat_if(">")) return K::MathShorthand;
        return K::MathShorthand;
    case '-':
        // The longest spelling is tried first: testing `>` before `>>` would split `->>` into `->`
        // and a stray `>`.
        if (eat_if(">>") || eat_if(">") || eat_if("->")) return K::MathShorthand;
        return K::MathShorthand;
    case ':':
        if (eat_if("=") || eat_if(":=")) return K::MathShorthand;
        break;
    case '=':
        if (eat_if("=>") || eat_if(":") || eat_if(">")) return K::MathShorthand;
        break;
    case '<':
        // The order matters here too: each spelling comes before its own prefixes, so `<==>` is
        // not cut short at `<==` or `<=`.
        for (std::string_view s : {"==>", "-->", "--", "-<", "->", "<-", "<<", "=>", "==", "~~", "-", "<", "~", "="})
            if (eat_if(s)) return K::MathShorthand;
        break;
    case '>':
        for (std::string_view s : {"->", ">>", ">", "="})
            if (eat_if(s)) return K::MathShorthand;
        break;
    default: break;
    }
    // Comes after the explicit cases, so round brackets keep their own kinds and other opening and
    // closing characters take the brace kinds.
    const std::optional<MathClass> cls = math_class(c);
    if (cls == MathClass::Opening) return K::LeftBrace;
    if (cls == MathClass::Closing) return K::RightBrace;
    return math_atom(start, c, direct);
}

SyntaxKind Lexer::math_atom(std::size_t start, char32_t c, std::optional<SyntaxNode>& direct) {
    // An identifier needs at least two characters. A lone letter such as `x` goes on to the end
    // and becomes MathText.
    if (is_math_id_start(c) && !done() && is_math_id_continue(peek())) {
        eat_while(is_math_id_continue);
        const std::string_view name = from(start);
        // A letter with a combining mark is two characters but one visible symbol, so it counts as
        // text.
        if (is_single_grapheme(name)) return K::MathText;
        SyntaxNode node = leaf_node(K::MathIdent, name);
        SyntaxKind kind = K::MathIdent;
        // The dot is taken only when a field name follows. Each round wraps the node built so far,
        // so `ab.c.d` becomes the access of `d` on the access of `c` on `ab`.
        while (peek() == '.' && cursor_ + 1 < text_.size() && is_math_id_start(peek_at(cursor_ + 1))) {
            ++cursor_;
            const std::size_t field_start = cursor_;
            eat();
            eat_while(is_math_id_continue);
            CowVec<SyntaxNode> children;
            children.reserve(3);
            children.push_back(std::move(node));
            children.push_back(syntax_node_leaf(K::Dot, "."));
            children.push_back(leaf_node(K::MathIdent, from(field_start)));
            node = inner_node(K::MathFieldAccess, std::move(children));
            kind = K::MathFieldAccess;
        }
        direct.emplace(std::move(node));
        return kind;
    }
    if (is_numeric(c)) {
        eat_while(is_numeric);
        // A dot joins the number only before another digit: `1.5` is one token, and in `1.` the
        // dot is left over.
        if (peek() == '.' && cursor_ + 1 < text_.size() && is_numeric(peek_at(cursor_ + 1))) {
            ++cursor_;
            eat_while(is_numeric);
        }
        return K::MathText;
    }
    // Restarts from the token's beginning, so that marks combining with the first character end up
    // in the same token.
    cursor_ = grapheme_end(text_, start);
    return K::MathText;
}

SyntaxKind Lexer::string_literal() {
    bool escaped = false;
    while (!done()) {
        const char32_t c = eat();
        if (c == '"' && !escaped) return K::Str;
        // A backslash escapes the next character unless it is escaped itself. In `"a\\"` the
        // second backslash clears the flag, so the last quote closes the string.
        escaped = c == '\\' && !escaped;
    }
    error("unclosed string");
    return K::Error;
}

// ---------------------------------------------------------------- code

SyntaxKind Lexer::code(std::size_t start, char32_t c) {
    switch (c) {
    case '{': return K::LeftBrace;
    case '}': return K::RightBrace;
    case '[': return K::LeftBracket;
    case ']': return K::RightBracket;
    case '(': return K::LeftParen;
    case ')': return K::RightParen;
    case ',': return K::Comma;
    case ';': return K::Semicolon;
    case ':': return K::Colon;
    case '$': return K::Dollar;
    case '"': return string_literal();
    case '=':
        if (eat_if('=')) return K::EqEq;
        if (eat_if('>')) return K::Arrow;
        return K::Eq;
    case '!':
        if (eat_if('=')) return K::ExclEq;
        return invalid_in_code(start, c);
    case '<':
        // Tested before the comparison operators, so `<` right before an identifier character
        // begins a label, while `a < b` with a space compares.
        if (!done() && is_id_continue(peek())) return label();
        if (eat_if('=')) return K::LtEq;
        return K::Lt;
    case '>': return eat_if('=') ? K::GtEq : K::Gt;
    case '+': return eat_if('=') ? K::PlusEq : K::Plus;
    case '-':
    // The Unicode minus sign U+2212 is treated like the hyphen, including before `=`.
    case 0x2212: return eat_if('=') ? K::HyphEq : K::Minus;
    case '*': return eat_if('=') ? K::StarEq : K::Star;
    case '/': return eat_if('=') ? K::SlashEq : K::Slash;
    case '.':
        // A digit after the dot makes a number such as `.5`, so this comes before the tests for
        // `..` and a plain dot.
        if (!done() && is_ascii_digit(peek())) return number(start, c);
        if (eat_if('.')) return K::Dots;
        return K::Dot;
    default:
        if (is_ascii_digit(c)) return number(start, c);
        if (is_id_start(c)) return ident(start);
        return invalid_in_code(start, c);
    }
}

SyntaxKind Lexer::ident(std::size_t start) noexcept {
    eat_while(is_id_continue);
    const std::string_view name = from(start);
    const std::string_view prev = text_.substr(0, start);
    // Field and method names may be keywords (`x.if`), but not after `..`.
    if (!(prev.ends_with('.') || prev.ends_with('@')) || prev.ends_with("..")) {
        if (const auto kw = keyword(name)) return *kw;
    }
    return name == "_" ? K::Underscore : K::Ident;
}

SyntaxKind Lexer::number(std::size_t start, char32_t first) {
    int base = 10;
    if (first == '0') {
        if (eat_if('b'))
            base = 2;
        else if (eat_if('o'))
            base = 8;
        else if (eat_if('x'))
            base = 16;
    }
    // For base 16 all letters are taken, so `0x1fpt` is an invalid number, not one with a unit.
    // Bases 2 and 8 take all decimal digits, so `0b12` is reported as a whole.
    if (base == 16)
        eat_while([](char32_t x) { return x < 0x80 && (is_ascii_alpha(x) || is_ascii_digit(x)); });
    else
        eat_while([](char32_t x) { return is_ascii_digit(x); });

    bool is_float = false;
    if (base == 10) {
        if (first == '.') {
            is_float = true;
        } else if (!at("..") && !(cursor_ + 1 < text_.size() && is_id_start(peek_at(cursor_ + 1))) && eat_if('.')) {
            // Not reached for `1..3`, where the dots form a spread or range token, nor for
            // `1.max`, where a name follows the dot. Both leave the integer 1.
            eat_while([](char32_t x) { return is_ascii_digit(x); });
            is_float = true;
        }
        // `2em` has to keep its unit, so an `e` followed by `m` is not an exponent.
        if (!at("em") && (eat_if('e') || eat_if('E'))) {
            if (!eat_if('+')) eat_if('-');
            eat_while([](char32_t x) { return is_ascii_digit(x); });
            is_float = true;
        }
    }
    const std::string_view number_text = from(start);
    const std::size_t suffix_start = cursor_;
    // Takes everything that could belong to a suffix, so `5px` is one token with one error and not
    // a number followed by a name.
    eat_while([](char32_t x) { return x < 0x80 && (is_ascii_alpha(x) || is_ascii_digit(x) || x == '%'); });
    const std::string_view suffix = from(suffix_start);

    bool has_unit = false;
    std::optional<std::string> suffix_error;
    if (!suffix.empty()) {
        static constexpr std::string_view kUnits[] = {"%", "pt", "mm", "cm", "in", "em", "fr", "deg", "rad"};
        for (std::string_view u : kUnits) has_unit = has_unit || suffix == u;
        if (!has_unit) suffix_error = "invalid number suffix: `" + std::string(suffix) + "`";
    }

    if (base == 10 && !is_float) {
        int64_t value = 0;
        const auto [ptr, ec] = std::from_chars(number_text.data(), number_text.data() + number_text.size(), value);
        // An integer too large for 64 bits is not an error: 9223372036854775808 is one above the
        // limit and becomes a Float.
        if (ec == std::errc::result_out_of_range) is_float = true;
        (void)ptr;
    }

    std::optional<std::string> number_error;
    if (is_float) {
        double value = 0;
        const auto [ptr, ec] = std::from_chars(number_text.data(), number_text.data() + number_text.size(), value);
        const bool whole = ptr == number_text.data() + number_text.size();
        // A value out of range, such as `1e999`, is accepted; only text that does not parse to its
        // end is an error, as with the missing exponent in `1e`.
        if (!whole || (ec != std::errc() && ec != std::errc::result_out_of_range))
            number_error = "invalid floating point number: `" + std::string(number_text) + "`";
    } else if (base != 10) {
        const std::string_view name = base == 2 ? "binary" : base == 8 ? "octal" : "hexadecimal";
        // Drops the two-character prefix, which `from_chars` does not accept.
        const std::string_view digits = number_text.substr(2);
        int64_t value = 0;
        const auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value, base);
        if (digits.empty()) {
            number_error = std::string("expected a") + (base == 8 ? "n" : "") + " " + std::string(name) + " number";
        } else if (ec != std::errc() || ptr != digits.data() + digits.size()) {
            number_error = "invalid " + std::string(name) + " number: `" + std::string(number_text) + "`";
        } else if (!suffix.empty()) {
            number_error = std::string(name) + " numbers cannot have a suffix";
            // For `0b101pt` the hint suggests `5pt`. An unknown suffix already has its own
            // message, which is kept as the hint instead.
            if (!suffix_error) suffix_error = "try using a decimal number: `" + std::to_string(value) + std::string(suffix) + "`";
        }
    }

    // A faulty number takes precedence, and the complaint about the suffix becomes its hint.
    // Alone, the suffix complaint is the error.
    if (number_error) {
        error(*number_error);
        if (suffix_error) hint(*suffix_error);
        return K::Error;
    }
    if (suffix_error) {
        error(*suffix_error);
        return K::Error;
    }
    if (has_unit) return K::Numeric;
    return is_float ? K::Float : K::Int;
}

SyntaxKind Lexer::invalid_in_code(std::size_t start, char32_t c) {
    const std::string ch = encode(c);
    // Tested first, because after a hash the hash is the likelier mistake, whatever the character
    // is.
    if (start > 0 && text_[start - 1] == '#') {
        error("the character `" + ch + "` is not valid in code");
        hint("the preceding hash is causing this to parse in code mode");
        hint("try escaping the preceding hash: `\\#`");
    } else if (c == '!') {
        error("the character `" + ch + "` is not valid in code");
        hint("in Glyve, `not` is used for negation");
        hint("or did you mean to write `!=` for not-equal?");
    } else if (c == '#') {
        error("the character `" + ch + "` is not valid in code");
        hint("you are already in code mode");
        hint("try removing the `#`");
    } else if (c == '&' && eat_if('&')) {
        // The condition has eaten the second character, so the error token covers both. The same
        // holds for the two branches below.
        error("`&&` is not valid in code");
        hint("in Glyve, `and` is used for logical AND");
    } else if (c == '|' && eat_if('|')) {
        error("`||` is not valid in code");
        hint("in Glyve, `or` is used for logical OR");
    } else if (c == '~' && eat_if('=')) {
        error("`~=` is not valid in code");
        hint("in Glyve, `!=` is used for not-equal");
    } else {
        error("the character `" + ch + "` is not valid in code");
    }
    return K::Error;
}

} // namespace glyve
