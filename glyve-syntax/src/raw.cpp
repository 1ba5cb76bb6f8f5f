// Raw text: everything between two equal runs of backticks, lexed in one
// piece into a Raw node whose children separate the delimiters, the language
// tag, the kept text (one Text child per kept line) and the whitespace the raw
// element drops later (RawTrimmed). The children's texts concatenated give the
// source back. A block (three or more backticks) loses the indentation that
// all its lines share, measured against the line of the closing run; its
// first line is never dedented, and a blank first or last line is trimmed.
//
// Language tags that a future version of the language will read differently
// are flagged with warnings wrapped around the Raw node.

#include <string>

#include "glyve-syntax/src/lexer.hpp"

namespace glyve {

namespace {

using K = SyntaxKind;

// Also true for an empty line, which the block code relies on to treat it as blank.
bool only_space(std::string_view s) {
    std::size_t pos = 0;
    while (pos < s.size())
        if (!is_unicode_space(decode_utf8(s, pos))) return false;
    return true;
}

// Counts characters, not bytes, so a multi-byte space counts once; block_raw skips indentation in
// the same unit.
std::size_t leading_space_chars(std::string_view s) {
    std::size_t pos = 0, n = 0;
    while (pos < s.size()) {
        std::size_t next = pos;
        if (!is_unicode_space(decode_utf8(s, next))) break;
        pos = next;
        ++n;
    }
    return n;
}

// The byte offsets [start, end) of each line of `text`; breaks lie between.
struct LineSpan {
    std::size_t start;
    std::size_t end;
};

// Treats "\r\n" as one break. The part after the last break is always added, so there is at least
// one line, as callers using front or back elements need: "" gives [0, 0), and "a\n" gives [0, 1)
// and [2, 2).
std::vector<LineSpan> line_spans(std::string_view text) {
    std::vector<LineSpan> lines;
    std::size_t line_start = 0, pos = 0;
    while (pos < text.size()) {
        const std::size_t at = pos;
        const char32_t c = decode_utf8(text, pos);
        if (!is_newline(c)) continue;
        if (c == '\r' && pos < text.size() && text[pos] == '\n') ++pos;
        lines.push_back({line_start, at});
        line_start = pos;
    }
    lines.push_back({line_start, text.size()});
    return lines;
}

// Collects leaves in source order, with their text in the arena if there is one and in an own Str
// otherwise. Since take moves the children out, it belongs after the last push.
class RawBuilder {
public:
    explicit RawBuilder(Arena* arena) : arena_(arena) { children_.reserve(8); }
    void push(SyntaxKind kind, std::string_view text) {
        children_.push_back(syntax_node_leaf(kind, arena_ ? Str::in_arena(*arena_, text) : Str(text)));
    }
    CowVec<SyntaxNode> take() { return std::move(children_); }

private:
    Arena* arena_;
    CowVec<SyntaxNode> children_;
};

// Keeps every line as it stands and trims only the breaks. For "a\r\nb" the break is found at 1
// and ends at 3, giving Text "a", RawTrimmed "\r\n" and Text "b". The last Text is pushed even
// when empty.
void inline_raw(RawBuilder& out, std::string_view inner) {
    std::size_t cut = 0, pos = 0;
    while (pos < inner.size()) {
        const std::size_t at = pos;
        const char32_t c = decode_utf8(inner, pos);
        if (!is_newline(c)) continue;
        if (c == '\r' && pos < inner.size() && inner[pos] == '\n') ++pos;
        out.push(K::Text, inner.substr(cut, at - cut));
        out.push(K::RawTrimmed, inner.substr(at, pos - at));
        cut = pos;
    }
    out.push(K::Text, inner.substr(cut));
}

// Compares the identifier that is used as the tag with the longer run up to white space. "a+b x"
// has tag_len 1 and long_len 3, ".x y" has 0 and 2, and both differ; "abc" has 3 and 3 and does
// not.
struct Tag {
    std::size_t long_len = 0; // up to the first white space or backtick
    std::size_t tag_len = 0;  // 0: no tag
    bool differ = false;
};

Tag block_tag(std::string_view inner) {
    Tag tag;
    std::size_t pos = 0;
    while (pos < inner.size()) {
        std::size_t next = pos;
        const char32_t c = decode_utf8(inner, next);
        if (c == '`' || is_unicode_space(c)) break;
        pos = next;
    }
    tag.long_len = pos;
    // Leaves before the decode below, which needs at least one character.
    if (tag.long_len == 0) return tag;
    pos = 0;
    if (!is_id_start(decode_utf8(inner, pos))) {
        tag.differ = true;
        return tag;
    }
    while (pos < inner.size()) {
        std::size_t next = pos;
        if (!is_id_continue(decode_utf8(inner, next))) break;
        pos = next;
    }
    tag.tag_len = pos;
    tag.differ = tag.tag_len != tag.long_len;
    return tag;
}

// Emits contiguous slices of inner, so the source can be rebuilt: cut marks the end of what has
// been pushed, and each RawTrimmed starts there.
void block_raw(RawBuilder& out, std::string_view inner, const Tag& tag) {
    if (tag.tag_len > 0) out.push(K::RawLang, inner.substr(0, tag.tag_len));
    const std::string_view rest = inner.substr(tag.tag_len);
    std::vector<LineSpan> lines = line_spans(rest);
    const auto line = [&](const LineSpan& l) { return rest.substr(l.start, l.end - l.start); };

    // The closing run's line counts even when blank. With 4 spaces before "a" and "b" and 2 before
    // the closing run, the minimum is 2 and the kept lines are "  a" and "  b".
    std::size_t dedent = leading_space_chars(line(lines.back()));
    for (std::size_t i = 1; i + 1 < lines.size(); ++i) {
        const std::string_view l = line(lines[i]);
        // Counting blank lines would let an empty line in the middle reduce the dedent to 0.
        if (!only_space(l)) dedent = std::min(dedent, leading_space_chars(l));
    }

    std::size_t emit = lines.size();
    {
        LineSpan& last = lines.back();
        const std::string_view l = line(last);
        if (only_space(l)) {
            // The blank line gets no Text; its bytes fall into the final RawTrimmed.
            --emit;
        } else {
            std::size_t trimmed = l.size();
            while (trimmed > 0) {
                const std::size_t end = trimmed;
                // Steps back over continuation bytes to the start of the previous character, so
                // that a multi-byte space is decoded whole.
                std::size_t start = end - 1;
                while (start > 0 && (static_cast<unsigned char>(l[start]) & 0xc0) == 0x80) --start;
                std::size_t p = start;
                if (!is_unicode_space(decode_utf8(l, p))) break;
                trimmed = start;
            }
            // A space is needed between content that ends in a backtick and the closing run, and
            // one such space is dropped here. The line " `a` " trims to 4 bytes ending in a
            // backtick, so its end moves from 5 to 4. Further spaces are kept.
            if (l.substr(0, trimmed).ends_with('`') && l.back() == ' ') --last.end;
        }
    }

    std::size_t cut = 0;
    if (emit > 0) {
        // With a single line this is also the last line, so it has to be read after the end was
        // shortened above.
        const std::string_view first = line(lines[0]);
        // A blank first line leaves cut at 0, so its text and break join the next RawTrimmed.
        if (!only_space(first)) {
            if (first.front() == ' ') {
                out.push(K::RawTrimmed, rest.substr(0, 1));
                out.push(K::Text, rest.substr(1, lines[0].end - 1));
            } else {
                out.push(K::Text, first);
            }
            cut = lines[0].end;
        }
        for (std::size_t i = 1; i < emit; ++i) {
            std::size_t p = lines[i].start;
            // Stops at the line's end, since a blank line may be shorter than the dedent; its Text
            // is then empty.
            for (std::size_t k = 0; k < dedent && p < lines[i].end; ++k) decode_utf8(rest, p);
            out.push(K::RawTrimmed, rest.substr(cut, p - cut));
            out.push(K::Text, rest.substr(p, lines[i].end - p));
            cut = lines[i].end;
        }
    }
    // Holds a blank last line or the dropped space; the test avoids an empty leaf.
    if (cut < rest.size()) out.push(K::RawTrimmed, rest.substr(cut));
}

// Ranges count from the start of the Raw node, so n skips the opening backticks. "```a+b x```" has
// n = 3: the warning covers 3 to 6 and the last two hints 3 to 4.
void tag_warnings(SyntaxNode& node, std::string_view inner, std::size_t n, const Tag& tag) {
    const std::string tag_text(inner.substr(0, tag.tag_len));
    if (tag.differ && tag.tag_len == 0) {
        node.convert_to_warning(Str("no whitespace before raw text"), n, n + tag.long_len);
        node.add_hint(Str("in the next version of Glyve, this text will be treated as the language tag for this element"));
        node.add_hint(Str("to avoid this, add a space after the initial backticks"));
    } else if (tag.differ) {
        node.convert_to_warning(Str("no whitespace between language tag and raw text"), n, n + tag.long_len);
        node.add_hint(Str("currently, Glyve is treating `" + tag_text + "` as the language tag"));
        node.add_hint(Str("in the next version of Glyve, this will change and we will treat all text until the first "
                      "whitespace as the language tag"));
        node.add_hint(Str("if the current behavior is correct, please add a space after `" + tag_text + "`"), n,
                      n + tag.tag_len);
        node.add_hint(Str("otherwise, add a space or newline after the initial backticks"), n, n + tag.tag_len);
    } else if (tag.tag_len > 0 && tag.tag_len == inner.size()) {
        // The tag fills the whole block, as in "```abc```", where both lengths are 3 and no text
        // is left.
        node.convert_to_warning(Str("empty raw text"));
        node.add_hint(Str("Glyve is treating `" + tag_text + "` as the language tag"));
        node.add_hint(Str("to treat this as text, add a space after the initial backticks"), n, n + tag.tag_len);
    }
}

} // namespace

// Expects the first backtick at start to be consumed already, hence the count from 1.
LexedToken Lexer::raw(std::size_t start) {
    std::size_t n = 1;
    while (eat_if('`')) ++n;

    // Two backticks are an opening and a closing delimiter with nothing between, never an opening
    // run of two.
    if (n == 2) {
        CowVec<SyntaxNode> children;
        children.reserve(2);
        children.push_back(syntax_node_leaf(K::RawDelim, "`"));
        children.push_back(syntax_node_leaf(K::RawDelim, "`"));
        return {K::Raw, inner_node(K::Raw, std::move(children))};
    }

    // A shorter run is content, because any other character resets the count. The scan stops at
    // the nth backtick in a row, so in "`a``" the last one is left for the next token.
    std::size_t found = 0;
    while (found < n) {
        if (done()) return {K::Error, syntax_node_error("unclosed raw text", from(start))};
        found = text_[cursor_] == '`' ? found + 1 : 0;
        eat();
    }

    const std::string_view delim = text_.substr(start, n);
    // The cursor is past the closing run, so both runs are subtracted: "`a``" with start 0, n = 1
    // and cursor 3 leaves length 1.
    const std::string_view inner = text_.substr(start + n, cursor_ - start - 2 * n);
    RawBuilder out(arena_);
    const SyntaxNode delim_leaf = syntax_node_leaf(K::RawDelim, delim);
    out.push(K::RawDelim, delim);
    Tag tag;
    if (n == 1) {
        inline_raw(out, inner);
    } else {
        tag = block_tag(inner);
        block_raw(out, inner, tag);
    }
    CowVec<SyntaxNode> children = out.take();
    children.push_back(delim_leaf);
    SyntaxNode node = inner_node(K::Raw, std::move(children));
    // Comes last because a warning wraps the finished node.
    if (n > 1) tag_warnings(node, inner, n, tag);
    return {K::Raw, std::move(node)};
}

// Shares the line rules of raw blocks. The result views the given text, which must outlive it.
std::vector<std::string_view> split_newlines(std::string_view text) {
    std::vector<std::string_view> out;
    for (const LineSpan& l : line_spans(text)) out.push_back(text.substr(l.start, l.end - l.start));
    return out;
}

} // namespace glyve
