/*
 * Flattens the children of a paragraph into one UTF-8 string, a list of segments that cut this
 * string into styled text and items, and a list of source span runs over the same bytes.
 * `collect_paragraph` walks the children once, in order, and feeds a `Collector`, which appends to
 * all three lists. Order matters beyond the output: a smart quote is chosen from the text gathered
 * so far and from the quotes still open. Inline elements and boxes of non-fractional width are
 * laid out on the way, and a failure there ends the whole collection.
 */
#include "glyve-layout/src/inline/collect.hpp"

#include <cmath>

#include "glyve-layout/src/inline/inline_box.hpp"
#include "glyve-layout/src/inline/style_readers.hpp"
#include "glyve-layout/src/shapes/field_read.hpp"
#include "glyve-library/src/foundations/text_elem.hpp"
#include "glyve-library/src/introspection/memo/memo.hpp"
#include "glyve-library/src/introspection/tag_elem.hpp"
#include "glyve-library/src/layout/container.hpp"
#include "glyve-library/src/layout/dir.hpp"
#include "glyve-library/src/layout/spacing.hpp"
#include "glyve-library/src/model/reference.hpp"
#include "glyve-library/src/text/case.hpp"
#include "glyve-library/src/text/markup_elems.hpp"
#include "glyve-library/src/text/smartquote.hpp"
#include "glyve-utils/src/unicode.hpp"
#include "glyve/src/engine.hpp"

namespace glyve {

namespace {

// Field numbers for `field_read`; each has to name the same field as the element's own value
// passed beside it.
constexpr uint8_t kCollectHWeak = 1;
constexpr uint8_t kCollectLinebreakJustify = 0;
constexpr uint8_t kCollectBoxWidth = 0;

// The first three are the bidi embedding controls, put around text that runs against the
// paragraph. The isolate pair encloses the pieces of an inline element.
constexpr std::string_view kLre = "\xE2\x80\xAA";        // U+202A
constexpr std::string_view kRle = "\xE2\x80\xAB";        // U+202B
constexpr std::string_view kPdf = "\xE2\x80\xAC";        // U+202C
constexpr std::string_view kLri = "\xE2\x81\xA6";        // U+2066
constexpr std::string_view kPdi = "\xE2\x81\xA9";        // U+2069
constexpr std::string_view kLineSeparator = "\xE2\x80\xA8"; // U+2028

// A region may be infinitely wide: 50% of it is infinite and 0% of it is NaN. Both become 0 here,
// so neither reaches a length.
double collect_finite(double v) noexcept { return std::isfinite(v) ? v : 0.0; }

// Wider than the ASCII digits: a Roman numeral character or "½" counts too, so a quote mark after
// one can become a prime.
bool is_numeric_char(char32_t c) noexcept {
    if (c < 0x80) return is_ascii_digit(c);
    switch (general_category(c)) {
    case GeneralCategory::DecimalNumber:
    case GeneralCategory::LetterNumber:
    case GeneralCategory::OtherNumber: return true;
    default: return false;
    }
}

Hash128 collect_span_key(Span span) {
    Sip13Hasher128 h;
    span.hash(h);
    return h.finish128();
}

// Keeps text and segments in step: whatever is appended to the text is counted by a new segment or
// by the last one. Span runs are separate and are the caller's duty, through `push_run`.
class Collector {
public:
    Collector(std::size_t children, std::size_t text_bytes) {
        out_.text.reserve(text_bytes);
        // Two more than the children, for the first-line and hanging indents. Inline elements add
        // several segments each, in which case the vector simply grows.
        out_.segments.reserve(children + 2);
        out_.spans.reserve(children + 2);
    }

    std::size_t len() const noexcept { return out_.text.size(); }
    QuoteState& quotes() noexcept { return quotes_; }

    // Neighbouring text with the same style chain shares one segment, even across children, so
    // segment borders do not show where a child ends; the span runs do.
    void push_text(std::string_view s, const StyleChain& styles) {
        out_.text.append(s);
        if (!out_.segments.empty()) {
            if (auto* last = std::get_if<TextSegment>(&out_.segments.back()); last && style_chain_same(last->styles, styles)) {
                last->len += static_cast<uint32_t>(s.size());
                return;
            }
        }
        out_.segments.emplace_back(TextSegment{static_cast<uint32_t>(s.size()), styles});
    }

    // Weak spacings that directly follow each other collapse into the larger: 3pt then 5pt leaves
    // one item of 5pt. The second adds no text, as the bytes of the first already stand for both.
    // Any segment between them, even a tag, keeps them apart.
    void push_item(ParItem item) {
        if (const auto* spacing = std::get_if<AbsoluteSpacing>(&item); spacing && spacing->weak && !out_.segments.empty()) {
            if (auto* last_item = std::get_if<ParItem>(&out_.segments.back())) {
                if (auto* last = std::get_if<AbsoluteSpacing>(last_item); last && last->weak) {
                    if (spacing->amount.to_raw() > last->amount.to_raw()) last->amount = spacing->amount;
                    return;
                }
            }
        }
        // The item's text has to be read before the item is moved into the list.
        out_.text.append(par_item_text(item));
        out_.segments.emplace_back(std::move(item));
    }

    // A run stores only a length, so its place follows from the runs before it. Calls must come in
    // text order and leave no byte out; a length of 0 is fine, as after a collapsed spacing.
    void push_run(std::size_t since, Span span) {
        out_.spans.push_back(SpanRun{static_cast<uint32_t>(len() - since), span});
    }

    // The last character that is not default-ignorable; a space without one.
    char32_t last_char() const noexcept {
        // Walks back one character at a time, stepping over UTF-8 continuation bytes. Skipping
        // ignorable characters matters for the bidi controls: after embedded text the string ends
        // in U+202C, yet a quote must see the letter before it.
        std::string_view text = out_.text;
        std::size_t end = text.size();
        while (end > 0) {
            std::size_t start = end - 1;
            while (start > 0 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
            std::size_t pos = start;
            const char32_t c = decode_utf8(text.substr(0, end), pos);
            if (!is_default_ignorable(c)) return c;
            end = start;
        }
        return U' ';
    }

    ParCollection finish() && { return std::move(out_); }

private:
    ParCollection out_;
    // One state for the whole paragraph, so a quote opened in one child can be closed in a later
    // one with other styles.
    QuoteState quotes_;
};

// Sums the absolute, em and relative parts: 10pt + 1em + 50% at a text size of 12pt in a 100pt
// wide region gives 10 + 12 + 50 = 72pt. In an infinitely wide region the relative part drops out
// and 22pt remain.
Abs spacing_amount(const Rel& rel, const StyleChain& styles, Size region) {
    const double em = collect_finite(rel.abs.em.get() * style_get_text_size(styles).to_raw());
    const double ratio = collect_finite(rel.rel.value.get() * region.width.to_raw());
    return Abs::from_raw(collect_finite(collect_finite(rel.abs.abs.to_raw() + em) + ratio));
}

void collect_text(Collector& c, const Content& elem, const StyleChain& styles, Dir par_dir) {
    std::string_view text = content_fields<TextElem>(elem).text.view();
    // Declared outside the branch because `text` may point into it until the push below.
    std::optional<Str> mapped;
    if (const Case* to = style_chain_read<Case>(styles, TextElem::kElement, kTextCaseField)) {
        mapped = case_map(text, *to == Case::Lower ? LetterCase::Lower : LetterCase::Upper, SIZE_MAX);
        if (mapped) text = mapped->view();
    }
    const Dir dir = text_dir_in_chain(styles);
    // Only text running against the paragraph is embedded, which adds six bytes. The controls take
    // the same styles as the text, so all three pushes end up in one segment.
    const bool embed = dir_is_positive(dir) != dir_is_positive(par_dir);
    if (embed) c.push_text(dir_is_positive(dir) ? kLre : kRle, styles);
    c.push_text(text, styles);
    if (embed) c.push_text(kPdf, styles);
}

void collect_smart_quote(Collector& c, const Content& elem, const StyleChain& styles) {
    const SmartQuoteElem::Fields& own = content_fields<SmartQuoteElem>(elem);
    const bool double_ = field_read(own.double_, styles, SmartQuoteElem::kElement, kSmartQuoteDoubleField, true);
    const bool enabled = field_read(own.enabled, styles, SmartQuoteElem::kElement, kSmartQuoteEnabledField, true);
    // A disabled quote stays plain ASCII and leaves the quote state alone, so it neither opens nor
    // closes anything.
    if (!enabled) {
        c.push_text(double_ ? "\"" : "'", styles);
        return;
    }
    const bool alternative =
        field_read(own.alternative, styles, SmartQuoteElem::kElement, kSmartQuoteAlternativeField, false);
    const SmartQuotes custom =
        field_read(own.quotes, styles, SmartQuoteElem::kElement, kSmartQuoteQuotesField, SmartQuotes::auto_());
    const Lang lang = style_get<Lang>(styles, TextElem::kElement, kTextLangField, Lang{});
    const std::optional<Region> region =
        style_get<std::optional<Region>>(styles, TextElem::kElement, kTextRegionField, std::nullopt);
    const QuoteStrings quotes = smartquote_table(custom, lang, region, alternative);
    c.push_text(smart_quote_resolve(c.quotes(), double_, c.last_char(), quotes), styles);
}

} // namespace

// The rules are tried in order, and only opening and closing change the state. `quotes` holds
// single open, single close, double open, double close. For "'a'" in double quotes at the
// paragraph start, the marks push double, push single, pop single, pop double.
std::string_view smart_quote_resolve(QuoteState& state, bool double_, char32_t before,
                                     const std::array<std::string_view, 4>& quotes) noexcept {
    const std::optional<bool> top = state.top_double();
    const bool same_open = top && *top == double_;
    // 6' and 6" become primes, but with a double quote open, the mark after "size 6 is closed by
    // the rule further down.
    if (is_numeric_char(before) && !same_open) return double_ ? "\u2033" : "\u2032";
    // The apostrophe of "don't", as long as the innermost open quote is not a single one. U+FFFC
    // counts like a letter, so a mark right after an inline frame is an apostrophe too.
    if (!double_ && (!top || *top) && (is_alphabetic(before) || before == U'\uFFFC')) return "\u2019";
    // After white space or an opening bracket a mark cannot close, so it opens a nested quote even
    // when the same kind is already open.
    if (same_open && !is_white_space(before) && before != U'(' && before != U'[' && before != U'{') {
        state.pop();
        return double_ ? quotes[3] : quotes[1];
    }
    state.push(double_);
    return double_ ? quotes[2] : quotes[0];
}

SourceResult<ParCollection> collect_paragraph(Engine& engine, std::span<const Pair> children, SplitLocator& locator,
                                              Size region, const ParConfig& config) {
    // An estimate for the reservation only. Embedding controls and case mapping can exceed it, at
    // the cost of a reallocation.
    std::size_t text_bytes = 8;
    for (const Pair& child : children) {
        if (&child.content->elem() == &TextElem::kElement) text_bytes += content_fields<TextElem>(*child.content).text.size();
        else text_bytes += 3;
    }
    Collector c(children.size(), text_bytes);

    if (!config.first_line_indent.is_zero()) {
        c.push_item(ParItem(AbsoluteSpacing{config.first_line_indent, false}));
        // Takes the text of a spacing item to be one byte; the run would miss bytes if it were
        // longer.
        c.push_run(c.len() - 1, Span::detached());
    }
    // Becomes a negative spacing: a hanging indent of 12pt puts -12pt at the start of the text.
    // Neither indent is weak, so the two never collapse into one.
    if (!config.hanging_indent.is_zero()) {
        c.push_item(ParItem(AbsoluteSpacing{Abs::from_raw(-config.hanging_indent.to_raw()), false}));
        c.push_run(c.len() - 1, Span::detached());
    }

    for (const Pair& child : children) {
        const Content& elem = *child.content;
        const StyleChain& styles = child.styles;
        const Element* kind = &elem.elem();
        const std::size_t since = c.len();

        if (kind == &SpaceElem::kElement) {
            c.push_text(" ", styles);
        } else if (kind == &TextElem::kElement) {
            collect_text(c, elem, styles, config.dir);
        } else if (kind == &HElem::kElement) {
            const HElem::Fields& own = content_fields<HElem>(elem);
            if (own.amount.kind == Spacing::Kind::Fr) {
                if (own.amount.fr.get() == 0) continue;
                c.push_item(ParItem(FractionalSpacing{own.amount.fr, std::nullopt}));
            } else {
                const Rel& rel = own.amount.rel;
                // A spacing written as zero leaves no segment and no run, so weak spacings on
                // either side of it still collapse. One that only works out to zero, such as 50%
                // of an infinite width, is still pushed.
                if (rel.abs.abs.is_zero() && rel.abs.em.is_zero() && rel.rel.value.get() == 0) continue;
                const bool weak = field_read(own.weak, styles, HElem::kElement, kCollectHWeak, false);
                c.push_item(ParItem(AbsoluteSpacing{spacing_amount(rel, styles, region), weak}));
            }
        } else if (kind == &LinebreakElem::kElement) {
            const bool justify = field_read(content_fields<LinebreakElem>(elem).justify, styles,
                                            LinebreakElem::kElement, kCollectLinebreakJustify, false);
            // Both characters force a line break; the choice between them is what records the
            // justify setting in the text.
            c.push_text(justify ? kLineSeparator : std::string_view("\n"), styles);
        } else if (kind == &SmartQuoteElem::kElement) {
            collect_smart_quote(c, elem, styles);
        } else if (kind == &InlineElem::kElement) {
            const InlineCallback& body = content_fields<InlineElem>(elem).body;
            // The isolate keeps the pieces from affecting the bidi order of the text around them.
            // An element without a callback yields no pieces and leaves just the empty pair.
            c.push_item(ParItem(SkipText{Str(kLri)}));
            Locator child_locator = locator.child(collect_span_key(elem.span()));
            SourceResult<std::vector<InlinePiece>> pieces =
                body.f ? body.f(body.captured, engine, child_locator, styles, region)
                       : SourceResult<std::vector<InlinePiece>>(std::vector<InlinePiece>{});
            if (!pieces) return err(std::move(pieces).error());
            const FrameModifiers link = link_current_in(styles);
            for (InlinePiece& piece : pieces.value()) {
                if (auto* spacing = std::get_if<InlineSpacing>(&piece)) {
                    c.push_item(ParItem(AbsoluteSpacing{spacing->amount, spacing->weak}));
                    continue;
                }
                Frame frame = std::move(std::get<Frame>(piece));
                frame_add_active_link(frame, link);
                shift_inline_frame(engine, frame, styles);
                c.push_item(ParItem(InlineFrame{std::move(frame), styles}));
            }
            c.push_item(ParItem(SkipText{Str(kPdi)}));
        } else if (kind == &BoxElem::kElement) {
            const Locator child_locator = locator.child(collect_span_key(elem.span()));
            const Sizing width = field_read(content_fields<BoxElem>(elem).width, styles, BoxElem::kElement,
                                            kCollectBoxWidth, Sizing::auto_());
            // A fractional width is not resolved here, so no layout runs; the item carries the
            // element, locator and styles that a layout call takes.
            if (width.kind == Sizing::Kind::Fr) {
                c.push_item(ParItem(FractionalSpacing{width.fr, FractionalBox{elem, child_locator, styles}}));
            } else {
                const FrameModifiers link = link_current_in(styles);
                // The link is cleared only for the layout of the body. The item below keeps the
                // original `styles`, and the finished frame gets the link as a whole.
                SourceResult<Frame> laid = [&]() -> SourceResult<Frame> {
                    if (!link.dest) return layout_box(elem, engine, child_locator, styles, region);
                    // The link goes over the whole box, not over each piece
                    // of its body.
                    Styles cleared;
                    cleared.push_back(link_cleared_entry());
                    return layout_box(elem, engine, child_locator, styles.chain(cleared), region);
                }();
                if (!laid) return err(std::move(laid).error());
                Frame frame = std::move(laid).value();
                frame_add_active_link(frame, link);
                shift_inline_frame(engine, frame, styles);
                c.push_item(ParItem(InlineFrame{std::move(frame), styles}));
            }
        } else if (kind == &TagElem::kElement) {
            c.push_item(ParItem(TagMarker{content_fields<TagElem>(elem).tag}));
        } else {
            // Not an error: the child adds no text, gets a run of length 0, and the walk goes on.
            std::string message(kind->name);
            message += " may not occur inside of a paragraph and was ignored";
            memo::tracked_sink_warn(engine.sink, SourceDiagnostic::warning(elem.span(), Str(message)));
        }
        // One run for each child that was not skipped, however many segments it made.
        c.push_run(since, elem.span());
    }
    return std::move(c).finish();
}

// True when `collect_paragraph` would take none of the branches that lay out content, use the
// locator, warn or fail; an empty list counts as plain. The list has to follow any change to those
// branches.
bool inline_children_plain(std::span<const Pair> children) noexcept {
    for (const Pair& child : children) {
        const Element* kind = &child.content->elem();
        if (kind != &TextElem::kElement && kind != &SpaceElem::kElement && kind != &LinebreakElem::kElement &&
            kind != &SmartQuoteElem::kElement && kind != &TagElem::kElement && kind != &HElem::kElement)
            return false;
    }
    return true;
}

} // namespace glyve
