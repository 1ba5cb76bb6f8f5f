// The rules of figures, captions, quotes, footnotes and footnote entries:
// they arrange what the model's services display (caption text, quote
// marks, footnote numbers) with spacing, blocks, pads and placement.

#include "glyve-layout/src/rules/blocks.hpp"
#include "glyve-layout/src/rules/rules.hpp"
#include "glyve-library/src/foundations/alignment.hpp"
#include "glyve-library/src/foundations/display.hpp"
#include "glyve-library/src/foundations/parbreak.hpp"
#include "glyve-library/src/layout/align.hpp"
#include "glyve-library/src/layout/container.hpp"
#include "glyve-library/src/layout/pad.hpp"
#include "glyve-library/src/layout/place.hpp"
#include "glyve-library/src/layout/spacing.hpp"
#include "glyve-library/src/model/caption_display.hpp"
#include "glyve-library/src/model/figure.hpp"
#include "glyve-library/src/model/footnote.hpp"
#include "glyve-library/src/model/placeholders.hpp"
#include "glyve-library/src/model/quote.hpp"
#include "glyve-library/src/model/reference.hpp"
#include "glyve-library/src/pdf/accessibility/marker_tag.hpp"
#include "glyve-library/src/text/shift/shift.hpp"
#include "glyve-library/src/text/markup_elems.hpp"

namespace glyve {

namespace {

// Leaves every field but the body unset, so set rules on blocks still apply to it.
Content notes_content_block(Content body, Span span) {
    BlockElem::Fields block;
    block.body = BlockBody(BlockInner::of_content(std::move(body)));
    return content_new<BlockElem>(std::move(block), span);
}

// Unlike `attached_weak_spacing`, this leaves the attach flag off, so the spacing does not
// continue the group in front of it.
Content notes_weak_v(Length amount, Span span) {
    VElem::Fields f;
    f.amount = Spacing::of_rel(Rel{Ratio::zero(), amount});
    f.weak = true;
    return content_new<VElem>(std::move(f), span);
}

// Joins the pieces in order. The elements of an initializer list are const, so each piece is
// copied into the list. A detached `span` leaves the span of the joined content as it is.
Content notes_sequence(std::initializer_list<Content> pieces, Span span = Span::detached()) {
    ContentList list;
    for (const Content& piece : pieces) list.push_back(piece);
    Content out = content_sequence_from_vec(std::move(list));
    if (!span.is_detached()) out.set_span(span);
    return out;
}

} // namespace

// Stacks body, gap and caption in one block, then returns that block or wraps it in a floating
// place. Each setting comes from the element if set there, else from the styles, else from the
// default written here.
SourceResult<Content> figure_rule_paged(const Content& elem, Engine&, StyleChain styles) {
    const FigureElem::Fields& f = content_fields<FigureElem>(elem);
    const Span span = elem.span();
    Content r = f.body;

    // There are two levels of optional: an unset field asks the styles, while a field set to none
    // means no caption, even where a set rule supplies one.
    const FigureCaptionSetting caption =
        f.caption ? *f.caption
                  : style_get<FigureCaptionSetting>(styles, FigureElem::kElement, kFigureCaptionField, std::nullopt);
    if (caption) {
        // The position belongs to the caption, so both the field and the style lookup use the
        // caption element and not the figure.
        const std::optional<OuterVAlignment>& own = content_fields<FigureCaption>(*caption).position;
        const OuterVAlignment position =
            own ? *own
                : style_get<OuterVAlignment>(styles, FigureCaption::kElement, kFigureCaptionPositionField,
                                             OuterVAlignment::Bottom);
        const Length gap = f.gap ? *f.gap
                                 : style_get<Length>(styles, FigureElem::kElement, kFigureGapField,
                                                     Length{Abs::zero(), Em::of(0.65)});
        const Content spacing = notes_weak_v(gap, span);
        // A caption on top gives caption, gap, body; at the bottom the order is body, gap,
        // caption. Without a caption there is no gap either.
        r = position == OuterVAlignment::Top ? notes_sequence({*caption, spacing, r})
                                             : notes_sequence({r, spacing, *caption});
    }
    Content parbreak = parbreak_shared();
    // A break that already has a position keeps it; otherwise it takes the figure's.
    if (parbreak.span().is_detached()) parbreak.set_span(span);
    r = content_add(std::move(r), std::move(parbreak));
    Content block = notes_content_block(std::move(r), span);

    // Again two levels: unset asks the styles, none keeps the figure in the flow, and a value,
    // auto included, makes it float.
    const FigurePlacement placement =
        f.placement ? *f.placement
                    : style_get<FigurePlacement>(styles, FigureElem::kElement, kFigurePlacementField, std::nullopt);
    const PlacementScope scope =
        f.scope ? *f.scope
                : style_get<PlacementScope>(styles, FigureElem::kElement, kFigureScopeField, PlacementScope::Column);
    if (!placement) {
        // Parent scope needs a float. The check uses the resolved scope, so a scope that comes
        // from a set rule fails in the same way as one written on the figure.
        if (scope == PlacementScope::Parent) {
            HintedString message = hinted_from_message("parent-scoped placement is only available for floating figures");
            message.push_back(Str("you can enable floating placement with `figure(placement: auto, ..)`"));
            return err(hinted_error_at(span, std::move(message)));
        }
        return block;
    }
    // Auto is handed on unchanged. A given side is joined with horizontal centering, so `top`
    // becomes center and top.
    const Smart<Alignment> alignment = placement->is_auto()
                                           ? Smart<Alignment>::auto_()
                                           : Smart<Alignment>::custom(Alignment::both(HAlignment::Center, placement->get()));
    return content_new<PlaceElem>({.alignment = alignment, .scope = scope, .float_ = true, .body = std::move(block)}, span);
}

// An error from the caption service is returned before any block is built.
SourceResult<Content> figure_caption_rule_paged(const Content& elem, Engine& engine, StyleChain styles) {
    Content shown = TRY(show_figure_caption(elem, elem.span(), engine, styles));
    return notes_content_block(std::move(shown), Span::detached());
}

// Adds the marks before the attribution, so that the attribution stays outside them. A block quote
// ends up as a pad around blocks, an inline one as plain content that can stay within its
// paragraph.
SourceResult<Content> quote_rule_paged(const Content& elem, Engine&, StyleChain styles) {
    const QuoteElem::Fields& f = content_fields<QuoteElem>(elem);
    const Span span = elem.span();
    const bool block = f.block ? *f.block : style_get<bool>(styles, QuoteElem::kElement, kQuoteBlockField, false);
    const Smart<bool> quotes =
        f.quotes ? *f.quotes
                 : style_get<Smart<bool>>(styles, QuoteElem::kElement, kQuoteQuotesField, Smart<bool>::auto_());
    // A quote without a body still gets its marks and attribution, around empty content.
    Content r = f.body ? *f.body : content_empty_static();

    // Auto gives marks to inline quotes and none to block quotes. An explicit value wins for both:
    // `block: true` with `quotes: true` has marks.
    if (quotes.is_auto() ? !block : quotes.get()) {
        // The weak spaces swallow the body's outer spaces, so they never
        // stand between the marks and the text.
        r = smartquote_select(notes_sequence({shared_weak_h(), r, shared_weak_h()}), styles);
    }

    using Attribution = std::optional<std::variant<Label, Content>>;
    // An attribution set to none on the quote hides one from a set rule; just an unset field falls
    // through to the styles.
    const Attribution attribution =
        f.attribution ? *f.attribution
                      : style_get<Attribution>(styles, QuoteElem::kElement, kQuoteAttributionField, std::nullopt);

    if (block) {
        r = notes_content_block(std::move(r), span);
        if (attribution) {
            Content line = notes_content_block(quote_attribution_content(*attribution, span), Span::detached());
            // The end side follows the text direction: right in left-to-right text, left in
            // right-to-left text.
            line = styled_one(std::move(line), AlignElem::kElement, kAlignAlignmentField,
                              PropertyValue::of(Alignment::h(HAlignment::End)));
            r = notes_sequence({r, notes_weak_v(Length{Abs::zero(), Em::of(0.9)}, Span::detached()), line});
        }
        // No side of its own: the quote's own styles pad it.
        return content_new<PadElem>({.body = std::move(r)});
    }
    // Inline, a label becomes a citation after a space. An attribution given as content adds
    // nothing here, and the quote is returned without it.
    if (attribution) {
        if (const Label* label = std::get_if<Label>(&*attribution)) {
            Content cite = content_new<CiteElem>({.key = *label}, span);
            return notes_sequence({r, shared_space(), cite});
        }
    }
    return r;
}

// Builds from the inside out: the number, the superscript around it, then the label tag, which
// carries the footnote's span.
SourceResult<Content> footnote_rule_paged(const Content& elem, Engine& engine, StyleChain styles) {
    Content marker = TRY(show_footnote(elem, engine, styles));
    Content super = content_new<SuperElem>({.body = std::move(marker)});
    const Content tagged = pdf_marker_tag_new(std::move(super), PdfMarkerKind::of(PdfMarkerKind::Variant::Label), elem.span());
    // The weak space swallows a space typed before the footnote, so the
    // marker sits against the word in front.
    return notes_sequence({shared_weak_h(), tagged});
}

// Puts the entry on one line of pieces: indent, tagged number, a small gap, then the note's text.
// The indent is 1em when neither the entry nor the styles set one.
SourceResult<Content> footnote_entry_rule_paged(const Content& elem, Engine& engine, StyleChain styles) {
    FootnoteEntryParts parts = TRY(show_footnote_entry(elem, elem.span(), engine, styles));
    const std::optional<Length>& own = content_fields<FootnoteEntry>(elem).indent;
    const Length indent = own ? *own
                              : style_get<Length>(styles, FootnoteEntry::kElement, kFootnoteEntryIndentField,
                                                  Length{Abs::zero(), Em::of(1)});
    // Read before the number is moved out below; the tag takes it as its own span.
    const Span number_span = parts.number.span();
    return notes_sequence({
        content_new<HElem>({.amount = Spacing::of_rel(Rel{Ratio::zero(), indent}), .weak = std::nullopt}),
        pdf_marker_tag_new(std::move(parts.number), PdfMarkerKind::of(PdfMarkerKind::Variant::Label), number_span),
        h_em(0.05, true),
        std::move(parts.body),
    });
}

} // namespace glyve
