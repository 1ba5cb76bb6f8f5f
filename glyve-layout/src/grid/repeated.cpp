// Repeated headers and footers.
//
// Headers come in groups of consecutive headers that the row walk places
// together. A new group ends the repetition of the repeating headers of its
// first header's level or higher; its own repeating headers stay pending
// until a following row confirms them, so a header whose next row does not
// fit moves on with that row (the orphan snapshot: finishing a region that
// is not the last cuts the laid rows back to it). Short-lived headers, which
// can never repeat, are laid out once without that protection.
//
//   upcoming → pending → (a row follows) repeating → (cut by a new header)
//   upcoming → placed once (short-lived)
//
// At the top of every new region the repeating headers are laid out again,
// marked repeated, then the pending ones, not marked; the usable region
// starts below the repeating ones, or above the first pending header that
// does not repeat. The repeated footer is reserved in every region, laid
// out in place where the walk reaches it and at the bottom of every region
// without it. Loops that push empty regions run only while the regions can
// progress, which a last region of fixed height ends, so a header or footer
// taller than every region is laid out anyway and overflows.
#include "glyve-layout/src/grid/layouter.hpp"

#include "glyve-utils/src/fault.hpp"

namespace glyve {

SourceResult<Abs> GridLayouter::simulate_rows(std::size_t start, std::size_t end, Engine& engine,
                                              std::size_t disambiguator) {
    const UnbreakableGroup group =
        TRY(simulate_unbreakable_group(start, end - start, regions.full, engine, disambiguator));
    return group.height;
}

SourceResult<Abs> GridLayouter::layout_repeatable_rows(std::size_t start, std::size_t end, Engine& engine,
                                                       std::size_t disambiguator, bool repeated) {
    Abs height;
    for (std::size_t y = start; y < end; ++y) {
        GridRowStateGuard guard(*this, GridRowState{height, true, repeated});
        TRY(layout_row(y, engine, disambiguator));
        height = *row_state.current_row_height;
    }
    return height;
}

void GridLayouter::push_empty_region() {
    push_finished_region(frame_new(Size{}), {}, RegionHeaderInfo{});
}

SourceResult<std::size_t> GridLayouter::handle_header_group(std::size_t y, Engine& engine) {
    const std::vector<Repeatable<Header>>& headers = grid->headers;
    // Collect consecutive headers that can repeat together.
    std::size_t count = 1;
    while (upcoming_headers + count < headers.size()) {
        const Header& last = headers[upcoming_headers + count - 1].inner;
        const Header& next = headers[upcoming_headers + count].inner;
        if (last.short_lived || next.range.start != last.range.end || next.short_lived) break;
        ++count;
    }
    const std::span<const Repeatable<Header>> group(headers.data() + upcoming_headers, count);
    const std::size_t first = upcoming_headers;
    upcoming_headers += count;
    const std::size_t end = group.back().inner.range.end;
    GLV_ASSERT(group.front().inner.range.start <= y && y < group.front().inner.range.end,
               "the walk hands a header group the row it is at");

    // Stop repeating the headers the group conflicts with.
    const uint32_t level = group.front().inner.level;
    std::size_t keep = 0;
    while (keep < repeating_headers.size() && headers[repeating_headers[keep]].inner.level < level) ++keep;
    repeating_headers.resize(keep);
    while (repeating_header_heights.size() > keep) {
        repeating_header_height = abs_sub(repeating_header_height, repeating_header_heights.back());
        repeating_header_heights.pop_back();
    }

    if (group.back().inner.short_lived) {
        flush_orphans();
        TRY(layout_new_headers(group, true, engine));
        return end;
    }
    const bool snapshot = TRY(layout_new_headers(group, false, engine));
    pending_headers.clear();
    for (std::size_t i = 0; i < count; ++i) pending_headers.push_back(first + i);
    if (!snapshot) flush_orphans();
    return end;
}

SourceResult<bool> GridLayouter::layout_new_headers(std::span<const Repeatable<Header>> headers, bool short_lived,
                                                    Engine& engine) {
    Abs total;
    for (const Repeatable<Header>& header : headers) {
        total = abs_add(total, TRY(simulate_rows(header.inner.range.start, header.inner.range.end, engine, 0)));
    }
    while (unbreakable_rows_left == 0 && !abs_fits(total, regions.size.height) && may_progress_with_repeats()) {
        TRY(finish_region(engine, false));
    }

    bool snapshot = false;
    if (!short_lived && !orphan_snapshot && may_progress_with_repeats()) {
        orphan_snapshot = lrows.size();
        snapshot = true;
    }
    for (const Repeatable<Header>& header : headers) {
        unbreakable_rows_left += header.inner.range.end - header.inner.range.start;
    }

    bool at_top = regions.size.height == initial_after_repeats;
    for (const Repeatable<Header>& header : headers) {
        const Abs h = TRY(layout_repeatable_rows(header.inner.range.start, header.inner.range.end, engine, 0, false));
        if (!short_lived && header.repeated) {
            repeating_header_height = abs_add(repeating_header_height, h);
            repeating_header_heights.push_back(h);
            // The usable region starts below headers placed at its top.
            if (at_top) initial_after_repeats = regions.size.height;
        } else {
            at_top = false;
        }
    }
    return snapshot;
}

SourceResult<std::monostate> GridLayouter::layout_active_headers(Engine& engine) {
    const std::size_t disambiguator = finished.size();
    const std::vector<Repeatable<Header>>& headers = grid->headers;
    Abs height;
    for (std::size_t index : repeating_headers) {
        const RowRange& range = headers[index].inner.range;
        height = abs_add(height, TRY(simulate_rows(range.start, range.end, engine, disambiguator)));
    }
    for (std::size_t index : pending_headers) {
        const RowRange& range = headers[index].inner.range;
        height = abs_add(height, TRY(simulate_rows(range.start, range.end, engine, disambiguator)));
    }

    if (unbreakable_rows_left == 0 && !abs_fits(height, regions.size.height) && may_progress_with_repeats()) {
        const auto skip_region = [&] {
            push_empty_region();
            regions.size.height = abs_sub(regions.size.height, footer_height);
            initial_after_repeats = regions.size.height;
        };
        skip_region();
        while (unbreakable_rows_left == 0 && !abs_fits(height, regions.size.height) && could_progress_at_top) {
            skip_region();
        }
        if (grid->footer && grid->footer->repeated) {
            // The region's full height may differ, and the footer with it.
            regions.size.height = abs_add(regions.size.height, footer_height);
            footer_height = TRY(simulate_rows(grid->footer->inner.start, grid->rows.size(), engine, disambiguator));
            regions.size.height = abs_sub(regions.size.height, footer_height);
        }
    }

    for (std::size_t index : repeating_headers) {
        unbreakable_rows_left += headers[index].inner.range.end - headers[index].inner.range.start;
    }
    for (std::size_t index : pending_headers) {
        unbreakable_rows_left += headers[index].inner.range.end - headers[index].inner.range.start;
    }
    current_last_repeated_header_end =
        repeating_headers.empty() ? 0 : headers[repeating_headers.back()].inner.range.end;
    repeating_header_height = Abs::zero();
    repeating_header_heights.clear();

    bool snapshot = false;
    if (may_progress_with_repeats()) {
        orphan_snapshot = lrows.size();
        snapshot = true;
    }

    for (std::size_t index : repeating_headers) {
        const RowRange& range = headers[index].inner.range;
        const Abs h = TRY(layout_repeatable_rows(range.start, range.end, engine, disambiguator, true));
        repeating_header_height = abs_add(repeating_header_height, h);
        repeating_header_heights.push_back(h);
    }
    current_repeated_header_rows = lrows.size();
    initial_after_repeats = regions.size.height;

    // The usable region starts above the first pending header that does not
    // repeat, else below all of them.
    bool non_repeating = false;
    for (std::size_t index : pending_headers) {
        const Repeatable<Header>& header = headers[index];
        if (!header.repeated && !non_repeating) {
            initial_after_repeats = regions.size.height;
            non_repeating = true;
        }
        const Abs h = TRY(layout_repeatable_rows(header.inner.range.start, header.inner.range.end, engine,
                                                 disambiguator, false));
        if (header.repeated) {
            repeating_header_height = abs_add(repeating_header_height, h);
            repeating_header_heights.push_back(h);
        }
    }
    if (!non_repeating) initial_after_repeats = regions.size.height;

    if (!snapshot) flush_orphans();
    return std::monostate{};
}

SourceResult<std::monostate> GridLayouter::fit_footer(Engine& engine, std::size_t disambiguator) {
    const std::size_t start = grid->footer->inner.start;
    const std::size_t end = grid->rows.size();
    Abs h = TRY(simulate_rows(start, end, engine, disambiguator));
    if (unbreakable_rows_left == 0) {
        bool pushed = false;
        while (!abs_fits(h, regions.size.height) && regions_can_progress(regions)) {
            push_empty_region();
            pushed = true;
        }
        if (pushed) h = TRY(simulate_rows(start, end, engine, disambiguator));
    }
    footer_height = h;
    return std::monostate{};
}

SourceResult<std::monostate> GridLayouter::layout_footer_in_place(Engine& engine) {
    const std::size_t start = grid->footer->inner.start;
    regions.size.height = abs_add(regions.size.height, footer_height);
    unbreakable_rows_left += grid->rows.size() - start;
    TRY(layout_repeatable_rows(start, grid->rows.size(), engine, finished.size(), false));
    flush_orphans();
    return std::monostate{};
}

SourceResult<bool> GridLayouter::place_footer_at_bottom(Engine& engine) {
    const std::size_t start = grid->footer->inner.start;
    // An empty region that is not the last usable one gets no footer.
    if (lrows.empty() && could_progress_at_top) return false;
    for (const LaidRow& row : lrows) {
        if (std::visit([](const auto& r) { return r.y; }, row) >= start) return false;
    }
    const std::size_t disambiguator = finished.size();
    regions.size.height = abs_add(regions.size.height, footer_height);
    unbreakable_rows_left += grid->rows.size() - start;
    TRY(layout_repeatable_rows(start, grid->rows.size(), engine, disambiguator, true));
    return true;
}

} // namespace glyve
