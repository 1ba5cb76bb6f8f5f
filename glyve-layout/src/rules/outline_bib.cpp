// The rules of outlines, outline entries and bibliographies: the outline
// lists its entries, an entry links its element's number, body, fill and
// page with an alternative text, and a bibliography shows its rendered
// references as a list of blocks or, when they carry prefixes, as a grid.

#include "glyve-layout/src/grid/mod.hpp"
#include "glyve-layout/src/pages/run.hpp"
#include "glyve-layout/src/rules/blocks.hpp"
#include "glyve-layout/src/rules/rules.hpp"
#include "glyve-library/src/foundations/display.hpp"
#include "glyve-library/src/foundations/sequence.hpp"
#include "glyve-library/src/foundations/location.hpp"
#include "glyve-library/src/foundations/plain_text.hpp"
#include "glyve-library/src/introspection/context.hpp"
#include "glyve-library/src/layout/container.hpp"
#include "glyve-library/src/layout/dir.hpp"
#include "glyve-library/src/layout/grid/grid.hpp"
#include "glyve-library/src/layout/grid/resolve.hpp"
#include "glyve-library/src/layout/spacing.hpp"
#include "glyve-library/src/math/markup_elems.hpp"
#include "glyve-library/src/model/outline.hpp"
#include "glyve-library/src/model/outline_services.hpp"
#include "glyve-library/src/model/par.hpp"
#include "glyve-library/src/model/placeholders.hpp"
#include "glyve-library/src/model/reference.hpp"
#include "glyve-library/src/pdf/accessibility/marker_tag.hpp"
#include "glyve-library/src/text/smartquote.hpp"
#include "glyve-utils/src/fault.hpp"

namespace glyve {

namespace {

// Builds the content shown for outlines, their entries and bibliographies. The outline rule only
// collects entry elements and wraps the visible ones in a marker; the entry rule later turns one
// entry into a linked line with alternative text. The bibliography rule generates the works and
// hands them to bibliography_show_paged, which finds the references by the bibliography's location
// and chooses between blocks and a grid. Problems in the document travel out through TRY as
// diagnostics, whereas a bibliography without a location is raised as a fault.
constexpr double kOutlinePrefixGapEm = 0.5;
// Applied with both signs, as the inset of a block and as the negative space before its entry. The
// two must stay equal, or first lines no longer start at the block's edge.
constexpr double kBibHangingEm = 1.5;
constexpr double kBibColumnGutterEm = 0.65;

Length outline_bib_em(double v) { return Length{Abs::zero(), Em::of(v)}; }

TrackSizings outline_bib_track(Length length) {
    TrackSizings one;
    one.push_back(Sizing::of_rel(Rel{Ratio::zero(), length}));
    return one;
}

Content outline_bib_block(Content body, Span span) {
    BlockElem::Fields block;
    block.body = BlockBody(BlockInner::of_content(std::move(body)));
    return content_new<BlockElem>(std::move(block), span);
}

Content marker_tag(Content body, PdfMarkerKind::Variant kind, Span span) {
    return pdf_marker_tag_new(std::move(body), PdfMarkerKind::of(kind), span);
}

// "{prefix} {open}{body}{close} {page term} {page}": what a reader of the
// tagged document hears for the entry.
Str outline_entry_alt(const std::optional<Content>& prefix, const Content& body, const Content& page,
                      StyleChain styles) {
    // Entries 2 and 3 are the opening and closing double quotes; with default styles they are the
    // curly ones.
    const QuoteStrings quotes = smartquote_quotes_in(styles);
    Str out;
    // Without a prefix nothing is added here, yet the space after it is, so the text then starts
    // with a space.
    if (prefix) content_plain_text_into(*prefix, out);
    out.append(" ");
    out.append(quotes[2]);
    content_plain_text_into(body, out);
    out.append(quotes[3]);
    out.append(" ");
    out.append(local_page_term(styles));
    out.append(" ");
    content_plain_text_into(page, out);
    return out;
}

} // namespace

SourceResult<Content> outline_rule_paged(const Content& elem, Engine& engine, StyleChain styles) {
    const Span span = elem.span();
    std::optional<Content> title = outline_title_resolve(elem, span, styles);
    OutlineEntries entries = outline_entries_collect(elem, engine, styles);
    ContentList shown;
    // Entries are taken one at a time until none is left. The first element that cannot be
    // outlined ends the whole rule with its error, because TRY runs before the shown flag is
    // looked at.
    while (std::optional<Content> element = entries.take_next()) {
        OutlineEntryItem item = TRY(outlinable_or_error(entries, std::move(*element)));
        if (item.shown) shown.push_back(std::move(item.entry));
    }
    // The marker is created even when no entry is shown, so an empty outline still has a body.
    Content body = marker_tag(content_sequence_from_vec(std::move(shown)), PdfMarkerKind::Variant::OutlineBody, span);
    // An outline without a title yields the marker itself, not a sequence of one; callers must
    // accept both shapes.
    if (!title) return body;
    ContentList both;
    both.push_back(std::move(*title));
    both.push_back(std::move(body));
    return content_new<SequenceElem>({std::move(both)});
}

SourceResult<Content> outline_entry_rule_paged(const Content& elem, Engine& engine, StyleChain styles) {
    const Span span = elem.span();
    // An entry need not have a location. The context then carries none, and it is up to the prefix
    // and page helpers to cope.
    std::optional<Location> here;
    if (elem.header().location_present) here = elem.header().location;
    const Context context(here, styles);
    const Tracked<Context> tracked(context);

    std::optional<Content> prefix = TRY(outline_entry_prefix(elem, engine, tracked, span));
    Content body = TRY(outline_entry_body(elem, span));
    Content page = TRY(outline_entry_page(elem, engine, tracked, span));
    // The alternative text has to be built before the next step, which moves body and page away.
    Str alt = outline_entry_alt(prefix, body, page, styles);
    Content inner = TRY(outline_entry_inner(elem, tracked, span, std::move(body), std::move(page)));

    Content shown = content_empty_static();
    if (content_is<EquationElem>(content_fields<OutlineEntry>(elem).element)) {
        // Equations keep their own alignment: no outline indentation.
        shown = outline_bib_block(content_add(prefix ? *prefix : content_empty_static(), std::move(inner)), span);
    } else {
        // The prefix is handed over separately here, so that the helper can indent the entry and
        // keep the gap of 0.5em between prefix and inner content.
        shown = TRY(outline_entry_indented(elem, engine, tracked, span, std::move(prefix), std::move(inner),
                                           outline_bib_em(kOutlinePrefixGapEm)));
    }
    // The link leads to the outlined element itself, not to its page. An element without a
    // location becomes an error at the entry's span, with the hint that comes with it.
    const Location location = TRY(hinted_result_at_span(outline_entry_element_location(elem), span));
    return rule_content_build(std::move(shown), Value(std::move(alt)), LinkDestination{location}, span);
}

SourceResult<Content> bibliography_show_paged(const Content& elem, const Works& works, Engine& engine,
                                              StyleChain styles) {
    if (!elem.header().location_present) glyve_fault("bibliography without a location");
    const Location location = elem.header().location;
    const Span span = elem.span();

    ContentList out;
    if (std::optional<Content> title = bibliography_title_resolve(elem, span, styles)) out.push_back(std::move(*title));
    // A missing bibliography and one whose rendering failed both leave here as errors. The
    // std::get after it relies on that: it would throw if the result held diagnostics instead of
    // references.
    const BibliographyReferences* found = TRY(works_references_for(works, location, span));
    const std::vector<RenderedReference>& references = std::get<std::vector<RenderedReference>>(found->result);

    // A single prefix is enough to choose the grid for all references; those without one get an
    // empty label cell.
    const bool prefixed =
        std::any_of(references.begin(), references.end(), [](const RenderedReference& r) { return r.prefix.has_value(); });
    if (!prefixed) {
        ContentList blocks;
        for (const RenderedReference& reference : references) {
            // The location is put on the body before the marker wraps it, so it sits on the inner
            // content and not on the marker.
            Content entry = marker_tag(content_set_location(reference.body, reference.location),
                                       PdfMarkerKind::Variant::BibEntry, reference.body.span());
            BlockElem::Fields block;
            // The inset moves the whole block by 1.5em from the start side and the space of -1.5em
            // pulls the first line back: it starts at 0, continuation lines at 1.5em.
            if (found->hanging_indent) {
                const Length pull{Abs::zero(), Em::of(-kBibHangingEm)};
                entry = content_add(
                    content_new<HElem>({.amount = Spacing::of_rel(Rel{Ratio::zero(), pull}), .weak = std::nullopt}),
                    std::move(entry));
                block.inset = start_side_inset(styles, Rel{Ratio::zero(), outline_bib_em(kBibHangingEm)});
            }
            block.body = BlockBody(BlockInner::of_content(std::move(entry)));
            blocks.push_back(content_new<BlockElem>(std::move(block), span));
        }
        // The flag tells the marker which form follows: false for this list of blocks, true for
        // the grid below.
        out.push_back(pdf_marker_tag_new(content_sequence_from_vec(std::move(blocks)), PdfMarkerKind::bibliography(false),
                                         Span::detached()));
        return content_sequence_from_vec(std::move(out));
    }

    GridChildren cells;
    auto push_cell = [&](Content body) {
        cells.push_back(GridChild{GridChild::Kind::Item, GridChild::ItemKind::Cell,
                                  content_new<GridCell>({.body = std::move(body)}, span)});
    };
    // Each reference adds exactly two cells, label then entry, which keeps the cells in step with
    // the two columns. Skipping the cell of an absent prefix would shift all that follow.
    for (const RenderedReference& reference : references) {
        const Content prefix = reference.prefix ? *reference.prefix : content_empty_static();
        const Span prefix_span = prefix.span();
        // In the grid the location goes on the prefix and not on the body, so that one piece of
        // content carries it, even if that prefix is empty.
        push_cell(marker_tag(content_set_location(prefix, reference.location), PdfMarkerKind::Variant::ListItemLabel,
                             prefix_span));
        push_cell(marker_tag(reference.body, PdfMarkerKind::Variant::BibEntry, reference.body.span()));
    }
    GridElem::Fields grid;
    TrackSizings columns;
    columns.push_back(Sizing::auto_());
    columns.push_back(Sizing::auto_());
    grid.columns = std::move(columns);
    grid.column_gutter = outline_bib_track(outline_bib_em(kBibColumnGutterEm));
    grid.row_gutter = outline_bib_track(par_spacing_in(styles));
    grid.children = std::move(cells);
    Content elem_grid = content_new<GridElem>(std::move(grid), span);
    // The cell grid must be resolved before layout and is kept with the element, so the block
    // below has to receive this same elem_grid. Errors in the grid also surface here.
    TRY(resolve_grid_cell_grid(elem_grid, engine, styles));
    out.push_back(pdf_marker_tag_new(callback_block(elem_grid, &layout_grid_elem, Span::detached()),
                                     PdfMarkerKind::bibliography(true), Span::detached()));
    return content_sequence_from_vec(std::move(out));
}

SourceResult<Content> bibliography_rule_paged(const Content& elem, Engine& engine, StyleChain styles) {
    // Checked before the works are generated, so an unlocated bibliography is a fault whatever the
    // state of the works.
    if (!elem.header().location_present) glyve_fault("bibliography without a location");
    // The reference is held in a local so that the works stay alive while bibliography_show_paged
    // reads from them.
    const WorksRef works = TRY(works_generate(engine));
    return bibliography_show_paged(elem, *works, engine, styles);
}

} // namespace glyve
