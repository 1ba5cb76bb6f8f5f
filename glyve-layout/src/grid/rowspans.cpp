/*
 * Gives cells that span several rows their height and their place, apart from the rows themselves.
 * A span is recorded when its first row is reached, gathers one height per region from the rows
 * placed, and is drawn into those pieces once its last row is complete; the order matters, as each
 * step reads what the previous one left in the shared list of pending rowspans. While rows are
 * measured, such a cell is tried out in regions matching its rows, and whatever its other rows
 * already give is taken off its need. Where breaks could swallow gutter rows, the rows still to
 * come are walked through on a copy of the region numbers, so the real regions stay untouched.
 */
#include "glyve-layout/src/grid/rowspans.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "glyve-library/src/layout/child_frames.hpp"
#include "glyve-layout/src/grid/layouter.hpp"
#include "glyve-utils/src/fault.hpp"

namespace glyve {

namespace {

bool abs_greater(Abs a, Abs b) noexcept { return a.to_raw() > b.to_raw(); }

// An index past the end appends a single entry, so callers must go upwards without gaps, as
// simulate_rowspans does.
void merge_max(std::vector<Abs>& into, std::size_t at, Abs h) {
    if (at < into.size()) into[at] = abs_max(into[at], h);
    else into.push_back(h);
}

// The regions the simulator visits may progress: a backlog entry is left,
// or a last height differs from where it stands.
bool simulated_regions_progress(const RowspanSimulator& sim, const Regions& regions) {
    // Meant to be asked while current is still the region's whole height. Once repeated rows are
    // taken off, current would differ from an equal last height and progress would seem possible
    // where there is none.
    return sim.backlog_at < regions.backlog.size() || (sim.last && !(*sim.last == sim.current));
}

// The next region's numbers: the backlog first, then the last height for
// ever; with neither the region stays.
void advance_simulated(RowspanSimulator& sim, const Regions& regions) {
    if (sim.backlog_at < regions.backlog.size()) {
        sim.current = regions.backlog[sim.backlog_at++];
        // Both numbers start out equal; callers then take header and footer off current, while
        // full stays as the base for relative heights.
        sim.full = sim.current;
    } else if (sim.last) {
        sim.current = *sim.last;
        sim.full = *sim.last;
    }
}

// The simulated row placement may move to the next region.
bool simulated_may_progress_with_repeats(const RowspanSimulator& sim) {
    // The second case holds when something has been placed in the region: current has then left
    // its starting value, and a following region offers more room than what remains.
    return sim.could_progress_at_top || (sim.last && !(sim.current == sim.initial_after_repeats));
}

} // namespace

// Takes an amount off a list of heights, last one first, dropping those used up. Taking 35 from
// 40, 30, 20 removes the 20 and leaves 40, 15. An entry equal to the amount is dropped as well,
// and an amount larger than the sum empties the list.
void trim_sizes_from_end(std::vector<Abs>& sizes, Abs amount) {
    while (amount.to_raw() > 0.0 && !sizes.empty() && amount.to_raw() >= sizes.back().to_raw()) {
        amount = abs_sub(amount, sizes.back());
        sizes.pop_back();
    }
    if (amount.to_raw() > 0.0 && !sizes.empty()) sizes.back() = abs_sub(sizes.back(), amount);
}

// ------------------------------------------------------------ recording

void GridLayouter::record_pending_rowspans(std::size_t y, std::size_t disambiguator) {
    Abs dx;
    for (std::size_t x = 0; x < grid->cols.size(); ++x) {
        const Cell* cell = cell_grid_cell(*grid, x, y);
        if (cell) {
            // A span reaching past the grid's end is cut there: 3 rows from row 8 of a 10-row grid
            // count as 2.
            const std::size_t span = std::min(effective_span(cell->rowspan), grid->rows.size() - y);
            if (span >= 2) {
                PendingRowspan rowspan;
                rowspan.x = x;
                rowspan.y = y;
                rowspan.disambiguator = disambiguator;
                rowspan.rowspan = span;
                rowspan.dx = dx;
                // Starts from the cell's own setting; mark_unbreakable_rowspans may still set it
                // when the rows around the cell are held together.
                rowspan.is_effectively_unbreakable = !cell->breakable;
                rowspan.is_being_repeated = row_state.is_being_repeated;
                rowspans.push_back(std::move(rowspan));
            }
        }
        dx = abs_add(dx, rcols[x]);
    }
}

void GridLayouter::mark_unbreakable_rowspans(std::size_t y) {
    // Recorded spans cover at least 2 rows, so a shorter group cannot contain one.
    if (unbreakable_rows_left < 2) return;
    for (PendingRowspan& rowspan : rowspans) {
        // The group must reach the span's last row. With 3 rows left a span of 3 is marked, while
        // one of 4 still ends outside the group and may break.
        if (rowspan.y == y && unbreakable_rows_left >= rowspan.rowspan) rowspan.is_effectively_unbreakable = true;
    }
}

void GridLayouter::forget_rowspans_of_withdrawn_rows(std::size_t from) {
    // A withdrawn header is laid out again in the next region, which
    // records its rowspans anew; the old records never got a height, and
    // kept they would draw the cell a second time.
    for (std::size_t i = from; i < lrows.size(); ++i) {
        const std::size_t y = std::visit([](const auto& r) { return r.y; }, lrows[i]);
        // Records that already belong to a region are kept, since rows placed earlier have given
        // them heights.
        std::erase_if(rowspans, [&](const PendingRowspan& r) { return r.y == y && r.first_region == kNoRegion; });
    }
}

// ------------------------------------------------------------ accumulation

void GridLayouter::add_row_to_rowspans(std::size_t region, Abs pos, Abs height, std::size_t y, bool is_last) {
    for (PendingRowspan& rowspan : rowspans) {
        // A row whose final piece has been counted is not added again, nor is any row before it.
        if (!rowspan.spans(y) || (rowspan.max_resolved_row && *rowspan.max_resolved_row >= y)) continue;
        // The first row to arrive fixes where the cell starts: its region, its offset there, and
        // the full height that its content is later laid out against.
        if (rowspan.first_region == kNoRegion || rowspan.first_region > region) {
            rowspan.first_region = region;
            rowspan.dy = pos;
            rowspan.region_full = regions.full;
        }
        while (rowspan.heights.size() < region - rowspan.first_region + 1) rowspan.heights.push_back(Abs::zero());
        // The list now has one entry per region from the first to this one, with zero where the
        // span got nothing. With first region 2 and a single height of 30, a row in region 4 makes
        // it 30, 0, 0 and adds to the last entry.
        Abs& here = rowspan.heights[rowspan.heights.size() - 1];
        here = abs_add(here, height);
        // Set with the row's final piece alone, so that the pieces of a broken row are all counted
        // in their regions.
        if (is_last) rowspan.max_resolved_row = y;
    }
}

SourceResult<std::monostate> GridLayouter::layout_complete_rowspans(Engine& engine, Frame& region, Abs header_height,
                                                                    std::size_t y, bool is_last,
                                                                    bool footer_placed_here) {
    for (std::size_t i = 0; i < rowspans.size();) {
        const PendingRowspan& rowspan = rowspans[i];
        // A later row completes the span too, because its last row may never have been pushed: an
        // auto row without heights leaves no frame.
        bool complete = rowspan.last_row() < y || (rowspan.last_row() == y && is_last);
        // A footer repeated at this region's bottom comes after rows that
        // may continue in the next region: the footer's rows end nothing.
        if (complete && footer_placed_here && grid->footer && rowspan.y < grid->footer->inner.start &&
            y >= grid->footer->inner.start) {
            complete = false;
        }
        if (!complete) {
            ++i;
            continue;
        }
        // Moved out and erased before the layout, so the reference above must not be used from
        // here on. The index stays, as the next record has slid into this place.
        const PendingRowspan taken = std::move(rowspans[i]);
        rowspans.erase(rowspans.begin() + static_cast<std::ptrdiff_t>(i));
        TRY(layout_rowspan(taken, &region, header_height, engine));
    }
    return std::monostate{};
}

SourceResult<std::monostate> GridLayouter::layout_remaining_rowspans(Engine& engine) {
    // Without a current region, the pieces can go to finished regions only.
    std::vector<PendingRowspan> left = std::exchange(rowspans, {});
    for (const PendingRowspan& rowspan : left) TRY(layout_rowspan(rowspan, nullptr, Abs::zero(), engine));
    return std::monostate{};
}

// ------------------------------------------------------------ laying out

SourceResult<std::monostate> GridLayouter::layout_rowspan(const PendingRowspan& rowspan, Frame* current,
                                                          Abs current_header_height, Engine& engine) {
    // None of the rows was placed with a height entry, so there is no region to draw in.
    if (rowspan.heights.empty()) return std::monostate{};
    const Cell* cell = cell_grid_cell(*grid, rowspan.x, rowspan.y);
    if (!cell) glyve_fault("a pending rowspan without its cell");
    const Abs w = cell_width(rowspan.x, cell->colspan);
    const Abs x = horizontal_position(rowspan.dx, w);

    // The cell gets exactly the heights its rows collected, one per region, and its first height
    // as the full height.
    Regions pieces{Size{w, rowspan.heights[0]}, rowspan.heights[0],
                   std::vector<Abs>(rowspan.heights.begin() + 1, rowspan.heights.end()), std::nullopt,
                   Axes<bool>{true, true}};
    if (!rowspan.is_effectively_unbreakable) {
        for (std::size_t r = rowspan.y; r <= rowspan.last_row(); ++r) {
            if (grid->rows[r].kind == Sizing::Kind::Auto) {
                // A breakable cell over at least one auto row was measured against the region's
                // full height, and the layout must use the same base to arrive at the same result.
                pieces.full = rowspan.region_full;
                break;
            }
        }
    }
    Fragment fragment = TRY(grid_layout_cell(*cell, engine, cell_locator(rowspan.x, rowspan.y, rowspan.disambiguator),
                                             styles, pieces, rowspan.is_being_repeated, layout_body,
                                             cell_tag_key(rowspan.x, rowspan.y, rowspan.is_being_repeated),
                                             cell_body_locator(rowspan.x, rowspan.y, rowspan.disambiguator)));

    // Later pieces start below the region's repeated header.
    std::size_t region = rowspan.first_region;
    for (std::size_t k = 0; k < fragment.size(); ++k, ++region) {
        Frame* target = nullptr;
        Abs header;
        if (region < finished.size()) {
            target = &finished[region];
            if (region < finished_header_rows.size()) header = finished_header_rows[region].repeated_header_height;
        } else if (region == finished.size() && current) {
            target = current;
            header = current_header_height;
        } else {
            // There is no frame for this piece, and the later ones lie further on still, so the
            // rest is dropped.
            break;
        }
        frame_push_frame(*target, Point{x, k == 0 ? rowspan.dy : header}, std::move(fragment[k]));
    }
    return std::monostate{};
}

// ------------------------------------------------------------ measuring

GridLayouter::BacklogAfterRepeats GridLayouter::backlog_after_repeats(bool breakable) const {
    // Describes the regions after the current one; the current remainder is left to the caller. A
    // backlog of 100 and 120 with a last height of 120, a header of 15 and a footer of 10 gives 75
    // and 95, then 95.
    BacklogAfterRepeats out{regions.backlog, regions.last};
    const bool repeats_here = !repeating_headers.empty() || !pending_headers.empty() ||
                              (grid->footer && grid->footer->repeated);
    if (!breakable || !repeats_here) return out;
    for (Abs& h : out.backlog) h = abs_sub(abs_sub(h, repeating_header_height), footer_height);
    if (out.last) out.last = abs_sub(abs_sub(*out.last, repeating_header_height), footer_height);
    return out;
}

std::optional<std::size_t> GridLayouter::last_auto_row(std::size_t first, std::size_t last) const {
    // The decrement inside the condition lets an unsigned index run down to `first` inclusive,
    // even when that is 0, without wrapping around.
    for (std::size_t r = last + 1; r-- > first;) {
        if (!is_gutter_track(r) && grid->rows[r].kind == Sizing::Kind::Auto) return r;
    }
    return std::nullopt;
}

// Sums relative rows after row `after` up to and including `last`; auto and fractional rows add
// nothing, as their heights are not known beforehand. With content_only gutters are left out.
Abs GridLayouter::relative_rows_between(std::size_t after, std::size_t last, bool content_only) const {
    Abs total;
    for (std::size_t r = after + 1; r <= last && r < grid->rows.size(); ++r) {
        if (content_only && is_gutter_track(r)) continue;
        const Sizing& sizing = grid->rows[r];
        if (sizing.kind == Sizing::Kind::Rel) total = abs_add(total, grid_resolve_rel(sizing.rel, styles, regions.full));
    }
    return total;
}

// Returns what the spanning cell still needs of row y, region by region. The cell is laid out in
// full as if from its own top, then the parts that earlier regions and other rows cover are
// removed.
SourceResult<std::optional<std::vector<Abs>>> GridLayouter::measure_rowspan(
    Engine& engine, std::size_t disambiguator, const Cell& cell, GridPos at, std::size_t y, bool can_skip,
    std::size_t unbreakable_left, const UnbreakableGroup* group, std::vector<SetAsideRowspan>& aside) {
    using Heights = std::optional<std::vector<Abs>>;
    const std::size_t span = std::min(effective_span(cell.rowspan), grid->rows.size() - at.y);
    const std::size_t last = at.y + span - 1;
    // Measured once, with the last auto row it spans.
    if (last_auto_row(at.y, last) != y) return Heights(std::vector<Abs>{});

    const bool breakable = unbreakable_left == 0;
    // The height the cell already has in this region: its rows laid out here, plus those of the
    // unbreakable group being simulated. Fractional rows have no height yet and are passed over.
    Abs already;
    for (const LaidRow& row : lrows) {
        const LaidFrameRow* frame_row = std::get_if<LaidFrameRow>(&row);
        if (frame_row && frame_row->y >= at.y && frame_row->y <= last) {
            already = abs_add(already, frame_row->frame.size.height);
        }
    }
    if (group) {
        for (const UnbreakableGroup::Row& row : group->rows) {
            if (row.y >= at.y && row.y <= last) already = abs_add(already, row.height);
        }
    }

    const Abs w = cell_width(at.x, cell.colspan);
    const PendingRowspan* pending = nullptr;
    for (const PendingRowspan& rowspan : rowspans) {
        if (rowspan.x == at.x && rowspan.y == at.y && !rowspan.heights.empty()) {
            pending = &rowspan;
            break;
        }
    }
    Regions cell_regions;
    std::size_t skip = 0;
    if (pending) {
        // The parts in earlier regions are known; this region's part starts
        // at its top, below the repeated header.
        cell_regions = Regions{Size{w, pending->heights[0]}, pending->region_full,
                               std::vector<Abs>(pending->heights.begin() + 1, pending->heights.end()), std::nullopt,
                               Axes<bool>{true, false}};
        if (breakable) {
            const Abs repeats = abs_add(repeating_header_height, footer_height);
            // This region counts with its whole height below the header, since rows already laid
            // here belong to the cell too. Collected heights of 60 and 80, then 90 here and a
            // backlog of 100 with repeats of 10, give regions 60, 80, 90, 90.
            cell_regions.backlog.push_back(initial_after_repeats);
            for (Abs h : regions.backlog) cell_regions.backlog.push_back(abs_sub(h, repeats));
            if (regions.last) cell_regions.last = abs_sub(*regions.last, repeats);
        } else {
            cell_regions.backlog.push_back(abs_inf());
        }
        // As many frames as there are earlier regions come first and must not count towards row y.
        skip = pending->heights.size();
    } else {
        BacklogAfterRepeats rest = backlog_after_repeats(breakable);
        // The cell begins above row y, so the space its earlier rows took is added back: 70 left
        // and 30 taken make a first region of 100.
        const Abs first = breakable ? abs_add(regions.size.height, already) : abs_inf();
        cell_regions = Regions{Size{w, first}, breakable ? regions.full : abs_inf(), std::move(rest.backlog),
                               rest.last, Axes<bool>{true, false}};
    }
    const Fragment fragment = TRY(grid_layout_cell(cell, engine, cell_locator(at.x, at.y, disambiguator), styles,
                                                   cell_regions, row_state.is_being_repeated, layout_body,
                                                   cell_tag_key(at.x, at.y, row_state.is_being_repeated),
                                                   cell_body_locator(at.x, at.y, disambiguator)));
    // The same rule as for ordinary cells in measure_auto_row, but judged from the first frame
    // that falls into this region.
    if (can_skip && breakable && skip < fragment.size() && frame_holds_only_tags(fragment[skip])) {
        for (std::size_t k = skip + 1; k < fragment.size(); ++k) {
            if (!frame_holds_only_tags(fragment[k])) return Heights();
        }
    }
    std::vector<Abs> heights;
    // Leaves the list empty when the cell's content ended in an earlier region.
    for (std::size_t k = skip; k < fragment.size(); ++k) heights.push_back(fragment[k].size.height);

    if (!heights.empty()) {
        if (heights.size() == 1 && !abs_greater(heights[0], already)) return Heights(std::vector<Abs>{});
        // Heights of 100 and 40 with 30 already given leave 70 and 40. The clamp matters when the
        // first frame is shorter than what is given but further frames follow.
        heights[0] = abs_max(Abs::zero(), abs_sub(heights[0], already));
    }
    // Where gutter rows between may be lost at breaks, what the rows after
    // this one give is only known by simulating them.
    if (last != y && cell.breakable && y + unbreakable_left <= last && grid->has_gutter) {
        // Held back until every other cell of the row is merged. If the unbreakable group reaches
        // the span's last row, no gutter can be lost, and the exact subtraction below is used
        // instead.
        aside.push_back(SetAsideRowspan{at.y, span, std::move(heights)});
        return Heights(std::vector<Abs>{});
    }
    // With 50 in relative rows still to come, 70 and 40 become 60: the second piece is no longer
    // needed and the first gives up 10.
    trim_sizes_from_end(heights, relative_rows_between(y, last, false));
    return Heights(std::move(heights));
}

// ------------------------------------------------------------ simulation

SourceResult<std::monostate> GridLayouter::simulate_rowspans(Engine& engine, std::size_t y,
                                                             std::size_t unbreakable_left,
                                                             const UnbreakableGroup* group, std::vector<Abs>& result,
                                                             std::vector<SetAsideRowspan> aside) {
    // Holds the heights reaching beyond the regions the row filled so far. For heights 100, 20 and
    // a set-aside cell needing 90, 50, 30, the result becomes 100, 50 and the spill 30.
    std::vector<Abs> spill;
    const std::optional<Abs> earlier_last = result.empty() ? std::nullopt : std::optional<Abs>(result.back());
    std::size_t max_spanned_row = y;
    const std::size_t in_result = result.size();
    for (const SetAsideRowspan& entry : aside) {
        for (std::size_t i = 0; i < entry.heights.size(); ++i) {
            if (i < in_result) result[i] = abs_max(result[i], entry.heights[i]);
            else merge_max(spill, i - in_result, entry.heights[i]);
        }
        max_spanned_row = std::max(max_spanned_row, entry.first_row + entry.rowspan - 1);
    }
    const std::optional<Abs> now_last = result.empty() ? std::nullopt : std::optional<Abs>(result.back());
    // The row ends where it did before, so the following rows need no simulation.
    if (spill.empty() && now_last == earlier_last) return std::monostate{};
    if (!result.empty()) {
        // The last height joins the spill because it is the one still open to trimming; in the
        // example the result is then 100 and the spill 50, 30.
        spill.insert(spill.begin(), result.back());
        result.pop_back();
    }

    // Where the rows after this one start: in the region of the last
    // height kept, below what that height takes of it.
    const Abs repeats = abs_add(repeating_header_height, footer_height);
    RowspanSimulator prepared;
    prepared.current = group ? abs_sub(regions.size.height, group->height) : regions.size.height;
    prepared.full = regions.full;
    prepared.last = regions.last;
    prepared.could_progress_at_top = could_progress_at_top;
    prepared.initial_after_repeats = initial_after_repeats;
    prepared.header_height = repeating_header_height;
    prepared.footer_height = footer_height;
    prepared.disambiguator = finished.size();
    for (std::size_t i = 0; i < result.size(); ++i) {
        advance_simulated(prepared, regions);
        prepared.could_progress_at_top = simulated_regions_progress(prepared, regions);
        // Done after the progress check, which compares whole region heights.
        prepared.current = abs_sub(prepared.current, repeats);
        prepared.initial_after_repeats = prepared.current;
        ++prepared.disambiguator;
    }
    // What ordinary cells take of the last region is certain, so the simulated rows begin below
    // it.
    if (earlier_last) prepared.current = abs_sub(prepared.current, *earlier_last);

    Abs max_expand;
    for (Abs h : spill) max_expand = abs_add(max_expand, h);
    // The most the row could have to grow, if the rows after it gave nothing. In the example 80
    // less the earlier 20 makes 60.
    max_expand = abs_sub(max_expand, earlier_last.value_or(Abs::zero()));
    Abs amount;
    bool stabilized = false;
    for (int tries = 0;;) {
        // Growing the row pushes later rows down, which may lose a gutter and so require more
        // growth. With 60 to cover, a first run finding 25 asks for 35; if a gutter of 5 is then
        // lost, 20 are found and 40 asked for, and a third run finding 20 settles it.
        const Abs spanned = TRY(simulate_spanned_rows(prepared, y, max_spanned_row, amount, max_expand,
                                                      unbreakable_left, engine));
        if (abs_fits(max_expand, abs_add(amount, spanned))) {
            stabilized = true;
            break;
        }
        const Abs grown = abs_sub(max_expand, spanned);
        // The simulator already stands below the previous amount, so it is moved by the difference
        // alone.
        consume_simulated_growth(prepared, abs_sub(grown, amount), repeats);
        amount = grown;
        if (++tries >= kRowspanSimulationTries) break;
    }

    if (stabilized) {
        // What the later rows give is taken off the end: 20 off 50, 30 leaves 50, 10, which is the
        // earlier 20 plus the growth of 40.
        trim_sizes_from_end(spill, abs_sub(max_expand, amount));
        if (earlier_last) {
            // The row must not fall below what its ordinary cells measured, even if the spanned
            // rows cover everything else.
            if (spill.empty()) spill.push_back(*earlier_last);
            else spill[0] = abs_max(spill[0], *earlier_last);
        }
    } else {
        // As if every gutter row between were lost.
        trim_sizes_from_end(spill, relative_rows_between(y, max_spanned_row, true));
    }
    // Also puts back the last height that was moved into the spill above.
    result.insert(result.end(), spill.begin(), spill.end());
    return std::monostate{};
}

void GridLayouter::consume_simulated_growth(RowspanSimulator& sim, Abs extra, Abs repeats) const {
    while (extra.to_raw() > 0.0 && sim.current.to_raw() < extra.to_raw()) {
        const bool in_backlog = sim.backlog_at < regions.backlog.size();
        // No region follows, so the remaining growth is charged to this one and its height goes
        // negative.
        if (!in_backlog && !sim.last) break;
        if (!in_backlog && sim.full == *sim.last) {
            // From here on every region is the same: count whole regions
            // instead of visiting them.
            const Abs each = abs_sub(*sim.last, repeats);
            // An overfull region has no room to offer and counts as zero instead of adding to the
            // growth.
            extra = abs_sub(extra, abs_max(sim.current, Abs::zero()));
            // Repeated rows fill such a region entirely. Dividing by this height would be
            // meaningless, and visiting more regions would never use up the growth.
            if (each.to_raw() <= 0.0) {
                sim.current = each;
                break;
            }
            // With 90 per region, 30 left here and 300 to place, 270 remain after this region; 2
            // whole ones are skipped, 3 regions are entered in all, and the last takes the final
            // 90.
            const double whole = std::max(0.0, std::ceil((extra.to_raw() - each.to_raw()) / each.to_raw()));
            extra = Abs::from_raw(extra.to_raw() - whole * each.to_raw());
            sim.disambiguator += static_cast<std::size_t>(whole) + 1;
            sim.current = each;
            break;
        }
        extra = abs_sub(extra, abs_max(sim.current, Abs::zero()));
        advance_simulated(sim, regions);
        sim.could_progress_at_top = simulated_regions_progress(sim, regions);
        sim.current = abs_sub(sim.current, repeats);
        sim.initial_after_repeats = sim.current;
        ++sim.disambiguator;
    }
    sim.current = abs_sub(sim.current, extra);
}

SourceResult<Abs> GridLayouter::simulate_spanned_rows(const RowspanSimulator& prepared, std::size_t y,
                                                      std::size_t max_spanned_row, Abs amount, Abs max_expand,
                                                      std::size_t unbreakable_left, Engine& engine) {
    // Each run works on a copy, so a failed try leaves the prepared start as it was.
    RowspanSimulator sim = prepared;
    sim.total_spanned = Abs::zero();
    sim.latest_spanned_gutter = Abs::zero();
    std::size_t countdown = unbreakable_left;
    for (std::size_t r = y + 1; r <= max_spanned_row && r < grid->rows.size(); ++r) {
        // Enough has been found already; further rows would not change the answer.
        if (abs_fits(max_expand, abs_add(amount, sim.total_spanned))) break;
        if (countdown == 0) {
            // Repeats the choice layout_row makes before a row, so that simulated breaks fall
            // where the real ones would.
            const UnbreakableGroup held = TRY(simulate_unbreakable_group(r, std::nullopt, sim.full, engine, 0));
            while (!abs_fits(held.height, sim.current) && simulated_may_progress_with_repeats(sim)) {
                TRY(simulate_next_region(sim, engine));
            }
            countdown = held.rows.size();
        }
        const bool gutter = is_gutter_track(r);
        const Sizing& sizing = grid->rows[r];
        if (sizing.kind == Sizing::Kind::Rel) {
            const Abs h = grid_resolve_rel(sizing.rel, styles, sim.full);
            // Counted before it is placed: if a gutter of 5 itself causes the break, the total
            // goes from 40 to 45, and simulate_next_region takes the 5 off again.
            sim.total_spanned = abs_add(sim.total_spanned, h);
            if (gutter) sim.latest_spanned_gutter = h;
            bool placed = true;
            if (countdown == 0 && !abs_fits(h, sim.current)) {
                bool moved = false;
                while (!abs_fits(h, sim.current) && simulated_may_progress_with_repeats(sim)) {
                    TRY(simulate_next_region(sim, engine));
                    moved = true;
                }
                // A gutter row never opens a region.
                placed = !(moved && gutter);
            }
            if (placed) sim.current = abs_sub(sim.current, h);
        } else if (sizing.kind == Sizing::Kind::Fr && gutter) {
            // A fractional gutter adds no height, so a break after it must not take off an earlier
            // gutter's height instead.
            sim.latest_spanned_gutter = Abs::zero();
        }
        if (countdown > 0) --countdown;
    }
    return sim.total_spanned;
}

SourceResult<std::monostate> GridLayouter::simulate_next_region(RowspanSimulator& sim, Engine& engine) {
    // A gutter row at a region's end disappears.
    sim.total_spanned = abs_sub(sim.total_spanned, sim.latest_spanned_gutter);
    // Cleared so that passing several regions in a row takes the gutter off once.
    sim.latest_spanned_gutter = Abs::zero();
    advance_simulated(sim, regions);
    ++sim.disambiguator;
    // Has to come before header and footer are taken off current.
    sim.could_progress_at_top = simulated_regions_progress(sim, regions);

    const auto repeats = [&]() -> SourceResult<std::pair<Abs, Abs>> {
        // The headers' and footer's heights where the simulator is: their
        // relative rows resolve against its full height.
        const auto simulated = [&](std::size_t start, std::size_t end) -> SourceResult<Abs> {
            const UnbreakableGroup g =
                TRY(simulate_unbreakable_group(start, end - start, sim.full, engine, sim.disambiguator));
            return g.height;
        };
        Abs header;
        for (std::size_t index : repeating_headers) {
            const RowRange& range = grid->headers[index].inner.range;
            header = abs_add(header, TRY(simulated(range.start, range.end)));
        }
        for (std::size_t index : pending_headers) {
            // Pending headers count here just if they are marked as repeated; the others take no
            // room in later regions.
            if (!grid->headers[index].repeated) continue;
            const RowRange& range = grid->headers[index].inner.range;
            header = abs_add(header, TRY(simulated(range.start, range.end)));
        }
        Abs footer;
        if (grid->footer && grid->footer->repeated) footer = TRY(simulated(grid->footer->inner.start, grid->rows.size()));
        return std::pair<Abs, Abs>{header, footer};
    };
    std::pair<Abs, Abs> heights = TRY(repeats());
    bool advanced = false;
    // Regions too low for header and footer together are passed over while another one may follow.
    while (!abs_fits(abs_add(heights.first, heights.second), sim.current) && simulated_regions_progress(sim, regions)) {
        advance_simulated(sim, regions);
        ++sim.disambiguator;
        sim.could_progress_at_top = simulated_regions_progress(sim, regions);
        advanced = true;
    }
    // The region has changed and with it the base of relative rows, so the heights are simulated
    // again.
    if (advanced) heights = TRY(repeats());
    sim.header_height = heights.first;
    sim.footer_height = heights.second;
    sim.current = abs_sub(sim.current, abs_add(heights.first, heights.second));
    // A region of 100 with a header of 15 and a footer of 10 starts at 75. While current equals
    // this value, the region counts as having no rows yet.
    sim.initial_after_repeats = sim.current;
    return std::monostate{};
}

} // namespace glyve
