// The rules of links, titles and headings.

#include <limits>

#include "glyve-layout/src/rules/blocks.hpp"
#include "glyve-layout/src/rules/rules.hpp"
#include "glyve-library/src/foundations/plain_text.hpp"
#include "glyve-library/src/foundations/selector.hpp"
#include "glyve-library/src/foundations/text_elem.hpp"
#include "glyve-library/src/introspection/counter.hpp"
#include "glyve-library/src/introspection/locations.hpp"
#include "glyve-library/src/introspection/locator.hpp"
#include "glyve-library/src/layout/align.hpp"
#include "glyve-library/src/layout/alignment.hpp"
#include "glyve-library/src/layout/container.hpp"
#include "glyve-library/src/layout/dir.hpp"
#include "glyve-library/src/layout/font_size.hpp"
#include "glyve-library/src/layout/layout_routine.hpp"
#include "glyve-library/src/layout/spacing.hpp"
#include "glyve-library/src/layout/terms.hpp"
#include "glyve-library/src/model/heading.hpp"
#include "glyve-library/src/model/link.hpp"
#include "glyve-library/src/model/reference.hpp"
#include "glyve-library/src/model/title.hpp"
#include "glyve-utils/src/fault.hpp"

namespace glyve {

namespace {

// Looks key up in the language and region in force at the link, so the word follows the
// surrounding text.
Str term(StyleChain styles, std::string_view key) {
    const Locale locale = style_get_lang_region(styles);
    return Str(local_name_lookup(locale.lang, locale.region, key));
}

// term_then(styles, "page", "3") gives the local word for page, one space, then 3.
Str term_then(StyleChain styles, std::string_view key, std::string_view rest) {
    Str out = term(styles, key);
    out.append(" ");
    out.append(rest);
    return out;
}

// Alternative text for a link into the document. A target that can be referenced and has a
// numbering gives its supplement and number, such as "Section 2.1"; without a numbering it gives
// the supplement, a comma and the page text.
SourceResult<Str> location_alt(Engine& engine, Location location, StyleChain styles, Span span) {
    const std::optional<Content> target = introspect_query_first(engine, Selector::location(location), span);
    const Referenceable* referenceable =
        target ? static_cast<const Referenceable*>(target->elem().capability(capability_id<Referenceable>())) : nullptr;
    // Covers both a location at which nothing is found and an element that lacks the capability.
    // Either way the page text stands alone.
    if (!referenceable) return link_page_reference_text(engine, location, span, styles);
    Str out;
    content_plain_text_into(referenceable->supplement(*target), out);
    if (const std::optional<Numbering> numbering = referenceable->numbering(*target)) {
        const Content number =
            TRY(counter_display_at_location(referenceable->counter(*target), engine, location, styles, *numbering, span));
        out.append(" ");
        content_plain_text_into(number, out);
        return out;
    }
    out.append(", ");
    const Str page = TRY(link_page_reference_text(engine, location, span, styles));
    out.append(page.view());
    return out;
}

// For tel:123 the scheme is replaced by the local telephone term, giving that term, a space and
// 123. The prefix match is case-sensitive, so TEL:123 comes back unchanged, as do URLs with other
// schemes.
Str url_alt(std::string_view url, StyleChain styles) {
    constexpr std::string_view kMail = "mailto:", kTel = "tel:";
    if (url.size() > 6 && url.starts_with(kMail)) return term_then(styles, "email", url.substr(kMail.size()));
    if (url.size() >= 4 && url.starts_with(kTel)) return term_then(styles, "telephone", url.substr(kTel.size()));
    return Str(url);
}

} // namespace

SourceResult<Content> link_rule_paged(const Content& elem, Engine& engine, StyleChain styles) {
    const LinkElem::Fields& f = content_fields<LinkElem>(elem);
    const Span span = elem.span();
    // Starts with a blank Location because the destination needs some value. The branches below
    // overwrite repr or return an error first.
    LinkDestination destination{Location{}};
    Str alt;
    if (const Label* label = std::get_if<Label>(&f.dest)) {
        Result<Content, Str> found = introspect_query_label(engine, *label, span);
        // The lookup error is a bare string, so it is given the link's span here to point at the
        // source.
        if (!found) return err(diagnostics_from_one(SourceDiagnostic::error(span, found.error())));
        const Location location = found->header().location;
        destination.repr = location;
        alt = TRY(location_alt(engine, location, styles, span));
    } else {
        const Destination& dest = std::get<Destination>(f.dest);
        if (const Url* url = std::get_if<Url>(&dest)) {
            destination.repr = *url;
            alt = url_alt(url->view(), styles);
        } else if (const PagedPosition* at = std::get_if<PagedPosition>(&dest)) {
            destination.repr = *at;
            alt = term_then(styles, "page", std::to_string(at->page));
        } else {
            // The last alternative is taken without a test. A new kind of destination needs its
            // own branch above, or std::get throws.
            const Location location = std::get<Location>(dest);
            destination.repr = location;
            alt = TRY(location_alt(engine, location, styles, span));
        }
    }
    return rule_content_build(f.body, Value(std::move(alt)), std::move(destination), span);
}

SourceResult<Content> title_rule_paged(const Content& elem, Engine&, StyleChain styles) {
    // If getting the title fails, the error is placed at this element's span and no block is
    // built.
    Content body = TRY(hinted_result_at_span(document_title_or_error(elem, styles), elem.span()));
    BlockElem::Fields block;
    block.body = BlockBody(BlockInner::of_content(std::move(body)));
    return content_new<BlockElem>(std::move(block));
}

namespace {

// In em of the heading's text size. It is used both for the space after the number and in the
// measured indent; if the two differed, wrapped lines would not line up with the text after the
// number.
constexpr double kNumberGapEm = 0.3;

// A finite length, else zero.
double finite_or_zero(double v) { return std::isfinite(v) ? v : 0.0; }

// Whether the horizontal alignment in force puts the heading's lines at
// the left edge.
bool aligned_left(StyleChain styles) {
    const Alignment align = style_get_alignment(styles, AlignElem::kElement, 0, Alignment::both(HAlignment::Start, VAlignment::Top));
    // Resolved against the styles because Start alone does not name an edge: that depends on the
    // text direction.
    return halignment_resolve(align.x().value_or(HAlignment::Start), styles) == ResolvedAlignment::Start;
}

} // namespace

// Joins number, gap and body, then builds a hanging indent from two opposite shifts: an inset on
// the start side moves all lines in, and a negative space pulls the first one back. With an indent
// of 20pt, wrapped lines start at 20pt and the first at 20 - 20 = 0.
SourceResult<Content> heading_rule_paged(const Content& elem, Engine& engine, StyleChain styles) {
    const HeadingElem::Fields& f = content_fields<HeadingElem>(elem);
    const Span span = elem.span();
    Content realized = f.body;

    const Smart<Length> hanging =
        f.hanging_indent ? *f.hanging_indent
                         : style_get<Smart<Length>>(styles, HeadingElem::kElement, kHeadingHangingIndentField,
                                                    Smart<Length>::auto_());
    // Auto and an explicit zero are different: auto lets the number's width set the indent below,
    // while a given length, even 0pt, is kept as it is.
    const bool automatic = hanging.is_auto();
    double indent = automatic ? 0.0 : finite_or_zero(resolve_length(styles, hanging.get()).to_raw());

    if (const std::optional<Numbering> numbering = heading_numbering_of(elem, styles)) {
        // The counter is read at the heading's own place in the document, so without a location
        // there is no number to show.
        if (!elem.header().location_present) glyve_fault("numbered heading without a location");
        const Location location = elem.header().location;
        Content number = TRY(counter_display_at_location(CounterKey{Selector::elem(HeadingElem::kElement)}, engine,
                                                         location, styles, *numbering, span));
        // A span that the numbering already supplied is kept.
        if (number.span().is_detached()) number.set_span(span);
        if (automatic && aligned_left(styles)) {
            // The number is laid out here for its size alone and again later as part of the
            // heading, so this pass gets a locator made for measuring.
            Locator locator = measure_locator(location, span);
            const double inf = std::numeric_limits<double>::infinity();
            // Unbounded on both axes and without expansion, so the number takes its natural width
            // and is not wrapped.
            const LayoutRegion region{Size{Abs::from_raw(inf), Abs::from_raw(inf)}, {false, false}};
            const Frame measured = TRY(layout_frame_routine(engine, number, locator, styles, region, span));
            // A number 12pt wide in 10pt text gives 12 + 0.3 * 10 = 15pt. A part that is not
            // finite counts as zero, so it cannot spoil the inset.
            indent = finite_or_zero(finite_or_zero(measured.size.width.to_raw()) +
                                    finite_or_zero(kNumberGapEm * resolve_text_size(styles).to_raw()));
        }
        // Moves number away, so the measuring has to come before this.
        realized = content_add(content_add(std::move(number), h_em(kNumberGapEm, true)), std::move(realized));
    }

    BlockElem::Fields block;
    // With no indent the inset field stays unset, which leaves it to set rules on block.
    if (indent != 0.0) {
        const Length length{Abs::from_raw(indent), Em::zero()};
        realized = content_add(
            content_new<HElem>({.amount = Spacing::of_rel(Rel{Ratio::zero(), Length{Abs::from_raw(-indent), Em::zero()}}),
                                .weak = std::nullopt}),
            std::move(realized));
        block.inset = start_side_inset(styles, Rel{Ratio::zero(), length});
    }
    block.body = BlockBody(BlockInner::of_content(std::move(realized)));
    return content_new<BlockElem>(std::move(block));
}

} // namespace glyve
