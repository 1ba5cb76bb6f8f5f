/*
 * Drives the layout of one grid from its resolved cells to a fragment of finished frames, and lays
 * out or measures single cells. A layouter is built with one locator per cell, then run: column
 * widths first, then the walk over the rows, then the last region, the leftover rowspans and
 * finally the lines and fills. The caches of tag keys and body locators share one slot numbering
 * with the cell locators, and the cell functions fill them through pointers on first use.
 * Finishing a region appends its frame and row records together and resets the height bookkeeping
 * for the next one.
 */
#include "glyve-layout/src/grid/layouter.hpp"

#include <algorithm>
#include <utility>

#include "glyve-library/src/layout/child_frames.hpp"
#include "glyve-library/src/foundations/capability.hpp"
#include "glyve-library/src/foundations/element.hpp"
#include "glyve-library/src/layout/dir.hpp"
#include "glyve-library/src/layout/font_size.hpp"
#include "glyve-library/src/layout/grid/grid.hpp"
#include "glyve-library/src/model/table.hpp"
#include "glyve-utils/src/fault.hpp"

namespace glyve {

namespace {

// Maps track coordinates to a row-major cell slot. With a gutter, 3 content columns make 5 tracks,
// so 5 / 2 + 1 gives back 3 and track (4, 2) becomes slot 1 * 3 + 2 = 5. Odd gutter tracks would
// round down onto the neighbouring cell's slot, so only content coordinates are meaningful there.
std::size_t slot_index(const CellGrid& grid, std::size_t x, std::size_t y) {
    if (grid.has_gutter) return (y / 2) * (grid.cols.size() / 2 + 1) + x / 2;
    return y * grid.cols.size() + x;
}

} // namespace

Abs grid_resolve_rel(const Rel& rel, const StyleChain& styles, Abs base) {
    double ratio = rel.rel.get() * base.to_raw();
    // An infinite base gives an infinite product, or NaN for a zero ratio. Dropping it here keeps
    // the absolute and em parts usable.
    if (!std::isfinite(ratio)) ratio = 0.0;
    const Abs em = resolve_em(styles, rel.abs.em);
    return Abs::from_raw(ratio + rel.abs.abs.to_raw() + em.to_raw());
}

Abs GridLayouter::cell_width(std::size_t x, std::size_t colspan) const {
    // The span is clamped to the existing columns. With a gutter, colspan 2 at track 2 covers
    // tracks 2 to 4, so the gutter between the two cells counts towards the width.
    const std::size_t end = std::min(rcols.size(), x + effective_span(colspan));
    Abs w;
    for (std::size_t i = x; i < end; ++i) w = abs_add(w, rcols[i]);
    return w;
}

Abs GridLayouter::horizontal_position(Abs dx, Abs cell_w) const {
    // Mirrors the cell's left edge for right-to-left text: in a width of 100, a cell 30 wide at
    // offset 10 lands at 100 - (10 + 30) = 60.
    return is_rtl ? abs_sub(width, abs_add(dx, cell_w)) : dx;
}

bool GridLayouter::may_progress_with_repeats() const {
    // Without progress at the top, a further region helps only if the remaining height has changed
    // since the repeated parts were subtracted; an equal height would just meet the same space
    // again.
    return could_progress_at_top || (regions.last && !(regions.size.height == initial_after_repeats));
}

GridLayouter grid_layouter_new(const CellGrid& grid, const Regions& regions, const Locator& locator,
                               StyleChain styles, Span span) {
    GridLayouter g;
    g.grid = &grid;
    g.regions = regions;
    g.regions.expand = Axes<bool>{true, false};
    g.styles = styles;
    g.span = span;

    // Locators are taken here in one row-major pass and stored, so a cell's locator does not
    // depend on when or how often it is later measured.
    SplitLocator split(locator);
    g.locators.resize(grid.entries.size());
    g.tag_keys.resize(grid.entries.size());
    g.body_locators.resize(grid.entries.size());
    for (std::size_t y = 0; y < grid.rows.size(); ++y) {
        for (std::size_t x = 0; x < grid.cols.size(); ++x) {
            const Cell* cell = cell_grid_cell(grid, x, y);
            // The slot stays empty, and cell_locator faults if asked for it.
            if (!cell) continue;
            g.locators[slot_index(grid, x, y)] = split.child(child_span_key(cell->body.span()));
        }
    }

    g.rcols.assign(grid.cols.size(), Abs::zero());
    g.is_rtl = text_dir_in_chain(styles) == Dir::Rtl;
    g.initial = g.regions.size;
    g.initial_after_repeats = g.regions.size.height;
    g.could_progress_at_top = regions_can_progress(g.regions);
    return g;
}

Locator GridLayouter::cell_locator(std::size_t x, std::size_t y, std::size_t disambiguator) const {
    const std::size_t index = slot_index(*grid, x, y);
    if (index >= locators.size() || !locators[index]) glyve_fault("grid cell without a locator");
    const Locator& stored = *locators[index];
    if (disambiguator == 0) return stored;
    // The splitter is made anew from the stored locator, so no state carries over between calls;
    // later pieces are told apart by the disambiguator alone.
    SplitLocator split(stored);
    return split.child(Hash128{static_cast<uint64_t>(disambiguator), 0});
}

// Two keys per slot, because the repeated flag is part of the tag copy being hashed. The pointer
// goes into the vector, so it holds only while tag_keys is not resized.
Hash128* GridLayouter::cell_tag_key(std::size_t x, std::size_t y, bool repeated) {
    const std::size_t index = slot_index(*grid, x, y);
    if (index >= tag_keys.size()) glyve_fault("grid cell outside the slots");
    return &tag_keys[index][repeated ? 1 : 0];
}

std::optional<Locator>* GridLayouter::cell_body_locator(std::size_t x, std::size_t y, std::size_t disambiguator) {
    // A non-zero disambiguator gives a different cell locator, so sharing the slot would hand one
    // piece the body locator of another.
    if (disambiguator != 0) return nullptr;
    const std::size_t index = slot_index(*grid, x, y);
    if (index >= body_locators.size()) glyve_fault("grid cell outside the slots");
    return &body_locators[index];
}

// Called once an ordinary row has followed the pending headers: they can no longer be orphans, so
// the snapshot is dropped. Those marked as repeated join the repeating list, the others are just
// forgotten.
void GridLayouter::flush_orphans() {
    orphan_snapshot.reset();
    for (std::size_t header : pending_headers) {
        if (grid->headers[header].repeated) repeating_headers.push_back(header);
    }
    pending_headers.clear();
}

SourceResult<std::monostate> GridLayouter::run(Engine& engine) {
    TRY(measure_columns(engine));
    if (grid->footer && grid->footer->repeated) {
        // The footer's height is reserved before any row is placed. With 500 available and a
        // footer of 40, rows see 460, and the reference height must drop to 460 too, or
        // may_progress_with_repeats would take the reservation for placed content.
        TRY(fit_footer(engine, 0));
        regions.size.height = abs_sub(regions.size.height, footer_height);
        initial_after_repeats = regions.size.height;
    }
    const std::optional<Repeatable<Footer>>& footer = grid->footer;
    for (std::size_t y = 0; y < grid->rows.size();) {
        if (upcoming_headers < grid->headers.size()) {
            const RowRange& range = grid->headers[upcoming_headers].inner.range;
            if (range.start <= y && y < range.end) {
                y = TRY(handle_header_group(y, engine));
                continue;
            }
        }
        if (footer && footer->repeated && y >= footer->inner.start) {
            if (y == footer->inner.start) TRY(layout_footer_in_place(engine));
            // Jumps past the whole footer, from row 8 to 10 for a footer over 8 and 9; the y + 1
            // makes the loop advance even if the range is empty. A footer that is not repeated
            // goes through the ordinary row path below.
            y = std::max(y + 1, footer->inner.end);
            continue;
        }
        TRY(layout_row_with_state(y, engine, 0, GridRowState{}));
        flush_orphans();
        ++y;
    }
    // The order matters: leftover rowspans need the last region's rows placed, and fills and lines
    // need all frames finished.
    TRY(finish_region(engine, true));
    TRY(layout_remaining_rowspans(engine));
    render_lines_and_fills();
    return std::monostate{};
}

SourceResult<Fragment> grid_layouter_layout(GridLayouter layouter, Engine& engine) {
    TRY(layouter.run(engine));
    return std::move(layouter.finished);
}

void GridLayouter::push_finished_region(Frame frame, std::vector<PlacedRow> rows, RegionHeaderInfo info) {
    finished.push_back(std::move(frame));
    rrows.push_back(std::move(rows));
    // Must come before the resets below, which read the new region's size. The frame and row lists
    // grow together, so one region index serves both.
    regions_next(regions);
    initial = regions.size;
    initial_after_repeats = regions.size.height;
    could_progress_at_top = regions_can_progress(regions);
    if (!grid->headers.empty()) finished_header_rows.push_back(info);
}


// ------------------------------------------------------------ one cell

namespace {

// The private copy of a cell element with its repeated flag; none for a
// body that is not a cell element.
std::optional<Content> tag_element_of(const Content& body, bool repeated) {
    if (content_is<TableCell>(body)) {
        Content copy = table_cell_clone(body);
        content_fields_mut<TableCell>(copy).is_repeated = repeated;
        return copy;
    }
    if (content_is<GridCell>(body)) {
        Content copy = grid_cell_clone(body);
        content_fields_mut<GridCell>(copy).is_repeated = repeated;
        return copy;
    }
    return std::nullopt;
}

} // namespace

namespace {

// What laying a cell out and measuring it share: the tag element with its
// location, and the body's locator, taken in this order.
struct CellStart {
    std::optional<Content> tag_elem;
    Location location;
    Hash128 key;
    Locator child;
};

CellStart start_cell(const Cell& cell, Engine& engine, const Locator& locator, bool repeated, Hash128* tag_key,
                     std::optional<Locator>* body_locator) {
    CellStart out{tag_element_of(cell.body, repeated), {}, {}, {}};
    // Most calls after a cell's first need no split: the body's locator is
    // kept, and content that is no cell element takes no location.
    if (!out.tag_elem && body_locator && *body_locator) {
        out.child = **body_locator;
        return out;
    }
    SplitLocator split(locator);
    if (out.tag_elem) {
        if (tag_key && !tag_key->is_zero()) {
            out.key = *tag_key;
        } else {
            out.key = content_data_hash(*out.tag_elem);
            if (tag_key) *tag_key = out.key;
        }
        out.location = split.child_location(engine, out.key, out.tag_elem->span());
        // Written after the key was computed, so a kept key and a freshly computed one both
        // describe the copy before its location is set.
        BlockHeader& header = content_header_mut(*out.tag_elem);
        header.location_present = 1;
        header.location = out.location;
    }
    // The body's key differs from the tag copy's, so its locator does not
    // depend on the location taken above.
    out.child = body_locator && *body_locator ? **body_locator : split.child(child_span_key(cell.body.span()));
    if (body_locator && !*body_locator) *body_locator = out.child;
    return out;
}

} // namespace

SourceResult<Fragment> grid_layout_cell(const Cell& cell, Engine& engine, const Locator& locator, StyleChain styles,
                                        const Regions& regions, bool repeated, FlowFragmentFn layout_body,
                                        Hash128* tag_key, std::optional<Locator>* body_locator) {
    CellStart start = start_cell(cell, engine, locator, repeated, tag_key, body_locator);
    Fragment fragment = TRY(layout_body(engine, cell.body, start.child, styles, regions));
    // An empty fragment has no frame to carry tags, so it is returned as it is.
    if (!start.tag_elem || fragment.empty()) return fragment;

    const Location location = start.location;
    const Hash128 key = start.key;
    // Asked before the next line moves the tag element away; location and key are copied out for
    // the same reason.
    const bool tagged = element_can(start.tag_elem->elem(), capability_id<Tagged>());
    Tag tag_start = Tag::start(std::move(*start.tag_elem), tagged);
    if (fragment.size() == 1) {
        // With a single frame the tags enclose the content: start in front, end behind.
        frame_prepend(fragment[0], Point::zero(), std::move(tag_start));
        frame_push(fragment[0], Point::zero(), Tag::end(location, key));
        return fragment;
    }
    // The content stays the cell's wherever a region puts it, so the tag
    // tree attaches every piece to the cell (not inheriting).
    for (Frame& frame : fragment) frame_set_parent(frame, location, false);
    // Each prepend goes to the front, so the end tag is inserted first to finish up behind the
    // start tag.
    frame_prepend(fragment[0], Point::zero(), Tag::end(location, key));
    frame_prepend(fragment[0], Point::zero(), std::move(tag_start));
    return fragment;
}

SourceResult<CellMeasure> grid_measure_cell(const Cell& cell, Engine& engine, const Locator& locator,
                                            StyleChain styles, const Regions& regions, bool repeated,
                                            FlowFragmentFn layout_body, Hash128* tag_key,
                                            std::optional<Locator>* body_locator) {
    CellMeasure out;
    // Tags change no frame's size.
    if (layout_body == &flow_layout_fragment) {
        // The tag element is not used for the sizes, but the same start step must run so that
        // measuring takes the same locations as laying out.
        CellStart start = start_cell(cell, engine, locator, repeated, tag_key, body_locator);
        out.sizes = TRY(flow_fragment_sizes(engine, cell.body, start.child, styles, regions));
        return out;
    }
    // The frames are handed back with the sizes, index for index, whereas the flow path above
    // leaves them unset.
    out.frames =
        TRY(grid_layout_cell(cell, engine, locator, styles, regions, repeated, layout_body, tag_key, body_locator));
    out.sizes.reserve(out.frames->size());
    for (const Frame& frame : *out.frames) out.sizes.push_back(frame.size);
    return out;
}

} // namespace glyve
