/*
 * Turns a raw element into a list of raw lines with styled bodies. highlight_raw looks the result
 * up in a memo cache and on a miss runs raw_compute, which makes the line list, settles the
 * language tag and picks a route: plain lines, the walk over the engine's own syntax tree, or a
 * syntax definition run line by line. Both highlighting routes build their pieces with raw_piece
 * and join them with raw_body, so colour, offsets and wrappers come out alike.
 */
#include "glyve-library/src/text/raw/highlight.hpp"

#include "glyve-library/src/foundations/display.hpp"
#include "glyve-library/src/foundations/limits.hpp"
#include "glyve-library/src/foundations/raw_elem.hpp"
#include "glyve-library/src/foundations/sequence.hpp"
#include "glyve-library/src/foundations/target.hpp"
#include "glyve-library/src/foundations/text_elem.hpp"
#include "glyve-library/src/introspection/context.hpp"
#include "glyve-library/src/introspection/memo/memo.hpp"
#include "glyve-library/src/model/markup_elems.hpp"
#include "glyve-library/src/text/deco/deco.hpp"
#include "glyve-library/src/text/raw/builtin.hpp"
#include "glyve-library/src/text/raw/raw.hpp"
#include "glyve-syntax/src/highlight.hpp"
#include "glyve-syntax/src/lexer.hpp"
#include "glyve-syntax/src/linked_node.hpp"
#include "glyve-syntax/src/parser.hpp"
#include "glyve-utils/src/unicode.hpp"

namespace glyve {

namespace {

// Takes a whole grapheme cluster, not a character. "\r\n" is a single cluster, so without its own
// entry the column would not be reset after it.
bool raw_is_terminator(std::string_view cluster) {
    return cluster == "\n" || cluster == "\v" || cluster == "\f" || cluster == "\r" || cluster == "\r\n" ||
           cluster == "\u0085" || cluster == "\u2028" || cluster == "\u2029";
}

// Owns its text because the source can be a temporary, such as the tab-expanded copy local to
// raw_line_list. The span is given to the line and to each of its pieces.
struct HlLine {
    std::string text;
    Span span;
};

} // namespace

std::optional<std::string> raw_expand_tabs(std::string_view text, std::size_t size, std::size_t max_bytes) {
    std::string out;
    std::size_t column = 0;
    bool over = false;
    for_each_grapheme(text, GraphemeOrder::Forward, [&](std::size_t start, std::size_t end) {
        // The callback has no means of ending the iteration, so once the cap is passed the
        // remaining clusters are skipped here.
        if (over) return;
        const std::string_view cluster = text.substr(start, end - start);
        if (cluster == "\t") {
            // Fills up to the next stop: at column 2 with size 4 this gives 2 spaces, at column 4
            // a full 4. Size 0 is handled first, as the modulo would divide by zero.
            const std::size_t n = size == 0 ? 0 : size - column % size;
            // Compared by subtraction, so that nothing can overflow; the first test keeps the
            // difference from wrapping. With a cap of 300 and size 256, a second tab needs 256
            // bytes where 44 are left.
            if (out.size() > max_bytes || n > max_bytes - out.size()) {
                over = true;
                return;
            }
            out.append(n, ' ');
            column += n;
            return;
        }
        if (out.size() + cluster.size() > max_bytes) {
            over = true;
            return;
        }
        out += cluster;
        // A cluster counts as one column however many bytes it has: "e" with a combining accent is
        // three bytes but one column.
        column = raw_is_terminator(cluster) ? 0 : column + 1;
    });
    if (over) return std::nullopt;
    return out;
}

namespace {

// How coloured pieces are coloured: a text fill, or for HTML the hook.
struct PieceColour {
    // The theme's default foreground. A piece in this colour gets neither a fill nor a call of the
    // hook.
    hl::Color fg;
    Content (*html)(Content, const Color&) = nullptr;
};

// Wraps one piece from the inside out: text, fill and offset, HTML hook, strong, emphasis,
// underline. The offset is the piece's byte position in its line; since the pieces of a line share
// one span, it tells them apart. Offset 0 is not stored.
Content raw_piece(std::string_view text, Span span, std::size_t offset, const hl::Style& style, const PieceColour& pc) {
    const hl::Color fg = pc.fg;
    Content c = text_elem_packed(Str(text));
    c.set_span(span);
    // A long listing makes hundreds of thousands of pieces: the fill and the
    // offset share one styled wrapper and one list, sized once, the fill
    // first as if each had been put around the piece in turn.
    const bool coloured = style.foreground != fg;
    // Fill and hook exclude each other, so a piece is coloured by one of them at most.
    const bool filled = coloured && !pc.html;
    if (offset != 0 || filled) {
        Styles list;
        list.reserve(static_cast<std::size_t>(offset != 0) + static_cast<std::size_t>(filled));
        const hl::Color k = style.foreground;
        if (filled) {
            // Scales the channels to the range 0 to 1; a red of 215 becomes about 0.843.
            const Color color(ProcessColor::rgb(k.r / 255.0f, k.g / 255.0f, k.b / 255.0f, k.a / 255.0f));
            list.push_back(StyleEntry(Style(
                Property{&TextElem::kElement, kTextFillField, PropertyValue::of(Paint::solid(color)), span})));
        }
        if (offset != 0)
            list.push_back(StyleEntry(Style(
                Property{&TextElem::kElement, kTextSpanOffsetField, PropertyValue::of(TextSpanOffset{offset}), span})));
        c = content_styled_with_map(std::move(c), std::move(list));
    }
    if (coloured && pc.html) {
        const hl::Color k = style.foreground;
        c = pc.html(std::move(c), Color(ProcessColor::rgb(k.r / 255.0f, k.g / 255.0f, k.b / 255.0f, k.a / 255.0f)));
    }
    // The font style is a set of bits tested one by one, so a bold and underlined piece becomes an
    // underline around a strong.
    if (style.font_style & hl::kBold) {
        c = content_new<StrongElem>({std::nullopt, std::move(c)});
        c.set_span(span);
    }
    if (style.font_style & hl::kItalic) {
        c = content_new<EmphElem>({std::move(c)});
        c.set_span(span);
    }
    if (style.font_style & hl::kUnderline) {
        LineDecoFields f;
        f.body = std::move(c);
        c = content_new<UnderlineElem>(std::move(f));
        c.set_span(span);
    }
    return c;
}

// A lone piece is returned without a sequence around it. The explicit move there is needed, as a
// vector element is not moved on return by itself.
Content raw_body(std::vector<Content> pieces) {
    if (pieces.empty()) return content_empty_static();
    if (pieces.size() == 1) return std::move(pieces[0]);
    ContentList list;
    list.reserve(pieces.size());
    for (Content& p : pieces) list.push_back(std::move(p));
    return content_new<SequenceElem>({std::move(list)});
}

// Also serves as the fallback for a single line a definition cannot parse, which is why it takes
// the index and count. The index is zero-based, the line number starts at 1.
Content raw_plain(std::size_t i, std::size_t count, const HlLine& line) {
    Content body = text_elem_packed(Str(line.text));
    body.set_span(line.span);
    return raw_line_new(static_cast<int64_t>(i + 1), static_cast<int64_t>(count), Str(line.text), std::move(body),
                        line.span);
}

std::vector<Content> raw_plain_lines(const std::vector<HlLine>& lines) {
    std::vector<Content> out;
    out.reserve(lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i) out.push_back(raw_plain(i, lines.size(), lines[i]));
    return out;
}

// The walk over the engine's own syntax tree.
struct TreeWalk {
    // The list, the text and the highlighter are only referred to, so they must outlive the walk.
    // The list supplies spans and the line count; the line texts are cut from `text`.
    const std::vector<HlLine>& lines;
    std::string_view text;
    hl::Highlighter& highlighter;
    PieceColour colour;
    std::vector<Content> out;
    // Pieces of the line still open; finish_line turns them into a raw line.
    std::vector<Content> pending;
    std::size_t line = 0;
    // Byte offset in `text` at which the open line begins.
    std::size_t line_start = 0;

    // An index past the list gets a detached span in place of a read out of bounds.
    Span span_of(std::size_t i) const { return i < lines.size() ? lines[i].span : Span::detached(); }

    // `end` is where the line's last segment stops, so the line break itself stays out of the
    // text.
    void finish_line(std::size_t end) {
        const std::string_view t = text.substr(line_start, end - line_start);
        out.push_back(raw_line_new(static_cast<int64_t>(line + 1), static_cast<int64_t>(lines.size()), Str(t),
                                   raw_body(std::move(pending)), span_of(line)));
        // The vector was moved from; clearing it gives it a known empty state for the next line.
        pending.clear();
    }

    // Depth first: leaves alone make pieces, while tagged nodes on the way down add their scope to
    // the stack. Tags are asked for children only, so the root's own is not looked at.
    void walk(const LinkedNode& node, std::vector<hl::Scope>& stack) {
        if (node->children().empty()) {
            const hl::Style style = highlighter.style_for(stack);
            const std::size_t start = node.offset();
            const std::string_view leaf = node->text();
            std::size_t at = 0;
            const std::vector<std::string_view> segments = split_newlines(leaf);
            for (std::size_t k = 0; k < segments.size(); ++k) {
                // Relies on the segments being views into the leaf: the pointer difference is the
                // segment's byte offset.
                const std::size_t seg_start = start + static_cast<std::size_t>(segments[k].data() - leaf.data());
                if (k > 0) {
                    // The old line has to be closed before line and line_start move on, as
                    // finish_line reads both. For a leaf "a\nb" at offset 3, the first line ends
                    // at 4 and the next starts at 5.
                    finish_line(at);
                    ++line;
                    line_start = seg_start;
                }
                // An empty segment is pushed too, so a text ending in a line break leaves a piece
                // pending and its last, empty line is still written.
                pending.push_back(raw_piece(segments[k], span_of(line), seg_start - line_start, style, colour));
                at = seg_start + segments[k].size();
            }
            return;
        }
        for (const LinkedNode& child : linked_node_children(node)) {
            const std::size_t depth = stack.size();
            if (std::optional<HighlightTag> tag = highlight(child)) {
                if (std::optional<hl::Scope> s = hl::scope_new(highlight_tag_scope(*tag))) stack.push_back(*s);
            }
            walk(child, stack);
            // Drops the child's scope if one was pushed, so that siblings do not inherit it.
            stack.resize(depth);
        }
    }
};

// Parses all lines as one text, since constructs of the language can span lines. Joining with '\n'
// makes each break one byte, whatever terminator the source had.
std::vector<Content> raw_highlight_own(const std::vector<HlLine>& lines, std::string_view tag,
                                       const hl::Theme& theme, Content (*html)(Content, const Color&)) {
    std::string joined;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i) joined += '\n';
        joined += lines[i].text;
    }
    const SyntaxNode root = tag == "glvc" ? parse_code(joined) : tag == "glvm" ? parse_math(joined) : parse(joined);
    hl::Highlighter h(theme);
    // Positional initialisation: the values must follow the field order of TreeWalk.
    TreeWalk walk{lines, joined, h, PieceColour{h.default_style().foreground, html}, {}, {}, 0, 0};
    std::vector<hl::Scope> stack;
    walk.walk(linked_node_new(root), stack);
    if (!walk.pending.empty()) walk.finish_line(joined.size());
    return std::move(walk.out);
}

std::vector<Content> raw_highlight_syntax(const std::vector<HlLine>& lines, const hl::SyntaxSetPtr& set,
                                          std::size_t syntax, const hl::Theme& theme,
                                          Content (*html)(Content, const Color&) = nullptr) {
    hl::Highlighter h(theme);
    const PieceColour fg{h.default_style().foreground, html};
    // Parse state and scope stack carry over from line to line, so a construct left open goes on
    // in the next one. The lines must therefore be run in order.
    hl::ParseState state(set, syntax);
    hl::ScopeStack stack;
    std::vector<Content> out;
    out.reserve(lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const HlLine& line = lines[i];
        std::optional<std::vector<hl::ScopeOp>> ops = state.parse_line(line.text);
        // The scope stack is untouched here, as highlight_line has not run for this line.
        if (!ops) {
            out.push_back(raw_plain(i, lines.size(), line));
            continue;
        }
        std::vector<Content> pieces;
        std::size_t offset = 0;
        for (const auto& [style, piece] : hl::highlight_line(h, stack, line.text, *ops)) {
            pieces.push_back(raw_piece(piece, line.span, offset, style, fg));
            offset += piece.size();
        }
        out.push_back(raw_line_new(static_cast<int64_t>(i + 1), static_cast<int64_t>(lines.size()), Str(line.text),
                                   raw_body(std::move(pieces)), line.span));
    }
    return out;
}

// Text held as lines keeps a span for each line, but only if no line has a tab. One tab anywhere
// sends the whole text through expansion, after which the lines all carry the element's span.
std::vector<HlLine> raw_line_list(const Content& raw, std::size_t tab_size) {
    const RawContent& content = content_fields<RawElem>(raw).text;
    std::vector<HlLine> out;
    if (content.is_lines()) {
        bool tabs = false;
        for (const RawLineText& line : content.lines()) tabs = tabs || line.text.view().find('\t') != std::string_view::npos;
        if (!tabs) {
            for (const RawLineText& line : content.lines()) out.push_back({std::string(line.text.view()), line.span});
            // Even empty content yields one line, so the result is never an empty list.
            if (out.empty()) out.push_back({std::string(), raw.span()});
            return out;
        }
    }
    std::string text(raw_content_text(content).view());
    if (text.find('\t') != std::string::npos) {
        if (std::optional<std::string> expanded = raw_expand_tabs(text, tab_size, kMaxStringBytes))
            text = std::move(*expanded);
    }
    for (std::string_view line : split_newlines(text)) out.push_back({std::string(line), raw.span()});
    return out;
}

std::vector<Content> raw_compute(const Content& raw, const StyleChain& styles, const RawHighlightOptions& options) {
    // A larger tab size is cut to the maximum, not rejected.
    const std::vector<HlLine> lines = raw_line_list(raw, std::min(options.tab_size, kRawMaxTabSize));
    if (!options.theme) return raw_plain_lines(lines);
    RawLang lang;
    // A language set on the element wins over the style chain, even if it is set to none.
    if (const std::optional<RawLang>& own = content_fields<RawElem>(raw).lang) lang = *own;
    else lang = style_get<RawLang>(styles, RawElem::kElement, kRawLangField, RawLang());
    std::string tag = "txt";
    if (lang) {
        // Tags are matched in lower case; if the lowered text would pass the cap, the tag is used
        // as written.
        std::optional<Str> lower = case_map(lang->view(), LetterCase::Lower, kMaxStringBytes);
        tag = lower ? std::string(lower->view()) : std::string(lang->view());
    }
    // The hook counts for the HTML target alone; with a null hook the pieces get a text fill.
    auto* html = target_of_styles(styles) == Target::Html ? options.html_color : nullptr;
    // Tested before any lookup, so a loaded definition cannot take over these tags. It can take
    // over a built-in one, as the loaded ones are asked first.
    if (tag == "glv" || tag == "glyve" || tag == "glvc" || tag == "glvm")
        return raw_highlight_own(lines, tag, *options.theme, html);
    RawSyntaxLookup lookup(raw, styles);
    if (const RawSyntax* loaded = lookup.find(tag)) {
        // The unchecked dereference relies on lookup.find having answered for this same tag.
        const hl::SyntaxSetPtr& set = *raw_loaded_syntax_set(*loaded);
        return raw_highlight_syntax(lines, set, *set->find_by_token(tag), *options.theme, html);
    }
    const hl::SyntaxSetPtr& builtin = raw_builtin_syntaxes();
    if (std::optional<std::size_t> found = builtin->find_by_token(tag))
        return raw_highlight_syntax(lines, builtin, *found, *options.theme, html);
    return raw_plain_lines(lines);
}

// The target is read from the chain, so hashing the chain keeps HTML and paged results apart. The
// tab size goes in before it is cut: 300 and 256 get two entries with equal results.
Hash128 raw_key(const Content& raw, const StyleChain& styles, const RawHighlightOptions& options) {
    Sip13Hasher128 h;
    content_hash(raw, h);
    style_chain_hash(styles, h);
    h.write_len(options.tab_size);
    // The theme counts by address, not content: equal themes at two addresses get separate
    // entries, and one changed in place would still find its old lines.
    h.write_u64(reinterpret_cast<uintptr_t>(options.theme));
    return h.finish128();
}

} // namespace

std::vector<Content> highlight_raw(const Content& raw, const StyleChain& styles, const RawHighlightOptions& options) {
    // Process-wide and never destroyed: entries may outlive static teardown.
    static auto* cache = new memo::Cache<std::vector<Content>>("highlight_raw");
    return memo::memoized(*cache, raw_key(raw, styles, options), memo::Handles{},
                          [&](const memo::Handles&) { return raw_compute(raw, styles, options); });
}

// Goes past the memo cache, the language lookup and the tab expansion. The lines have detached
// spans, and without a hook colours become fills.
std::vector<Content> raw_highlight_syntax_for_testing(std::string_view text, const hl::SyntaxSetPtr& set,
                                                      std::size_t syntax, const hl::Theme& theme) {
    std::vector<HlLine> lines;
    for (std::string_view line : split_newlines(text)) lines.push_back({std::string(line), Span::detached()});
    return raw_highlight_syntax(lines, set, syntax, theme);
}

} // namespace glyve
