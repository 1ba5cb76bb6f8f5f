// Rows, one at a time, into the current region. Before a row is placed the
// layouter moves on when the region is exhausted or the row (with the rows
// that must stay with it) does not fit; an auto row is measured by its
// cells and may be laid out in one piece per region, each piece but the
// last raised to the usable height of its region; a fractional row waits
// for the region's finishing. A measurement that finds a cell's first frame
// holding only tags (nothing of the cell fitted) moves the row whole. A
// cell spanning rows counts only in the last auto row it spans, with what
// its rows there do not already give (rowspans.cpp).
#include "glyve-layout/src/grid/layouter.hpp"

#include "glyve-library/src/layout/child_frames.hpp"
#include "glyve-utils/src/fault.hpp"

namespace glyve {

namespace {

Diagnostics infinite(Span span, std::string_view what) {
    return hinted_error_at(span, hinted_from_message(what));
}

// The height of the region at `i` in the row of regions: the current one,
// then the backlog, then the last height for ever.
std::optional<Abs> region_height_at(const Regions& regions, std::size_t i) {
    if (i == 0) return regions.size.height;
    if (i - 1 < regions.backlog.size()) return regions.backlog[i - 1];
    // Empty when there is no last height and the backlog is used up. With a backlog of 50 and 60
    // and a last height of 80, index 2 gives 60 and every index from 3 on gives 80.
    return regions.last;
}

} // namespace

SourceResult<std::monostate> GridLayouter::layout_row_with_state(std::size_t y, Engine& engine,
                                                                 std::size_t disambiguator, GridRowState state) {
    // The guard is a local, so it lives until layout_row has returned, error exits included.
    GridRowStateGuard guard(*this, state);
    return layout_row(y, engine, disambiguator);
}

SourceResult<std::monostate> GridLayouter::layout_row(std::size_t y, Engine& engine, std::size_t disambiguator) {
    const bool gutter = is_gutter_track(y);
    // A remainder of at most 1e-4 counts as exhausted, so rounding residue does not receive a row.
    // Inside an unbreakable group no break may fall, and a gutter row must not be what opens a
    // region.
    if (unbreakable_rows_left == 0 && regions.size.height.to_raw() <= 1e-4 && regions_can_progress(regions) &&
        !gutter) {
        TRY(finish_region(engine, false));
    }

    const auto done = [&]() -> SourceResult<std::monostate> {
        // Every way out that places or drops the row goes through here, because the group's count
        // includes gutter rows and rows that end up with no frame. Missing one would keep later
        // rows together by mistake.
        if (unbreakable_rows_left > 0) --unbreakable_rows_left;
        return std::monostate{};
    };

    // With no row laid in the region yet, a gutter would sit at its top, so it is dropped, but
    // still counted off.
    if (gutter && lrows.empty()) return done();

    if (!gutter) {
        // Recording comes before anything of row y is placed: mark_unbreakable_rowspans below
        // looks the records up by their first row, and add_row_to_rowspans needs them to collect
        // heights.
        record_pending_rowspans(y, disambiguator);
        if (unbreakable_rows_left == 0) {
            std::optional<std::size_t> amount;
            if (grid->footer && !grid->footer->repeated && y >= grid->footer->inner.start) {
                // The rows of a footer that is not repeated are held together whatever their cells
                // say. With 12 rows and a footer starting at row 10, reaching row 10 asks for a
                // group of 2.
                amount = grid->rows.size() - grid->footer->inner.start;
            }
            const UnbreakableGroup group = TRY(simulate_unbreakable_group(y, amount, regions.full, engine, 0));
            // When no further region can help, the loop ends and the group is placed although it
            // overflows. The group keeps the height it was first measured with, even after moving.
            while (!abs_fits(group.height, regions.size.height) && may_progress_with_repeats()) {
                TRY(finish_region(engine, false));
            }
            // Zero when no cell starting in this row is unbreakable; the row may then break over
            // regions. Otherwise row y itself is included in the count.
            unbreakable_rows_left = group.rows.size();
        }
        // Must follow the assignment above, since a rowspan is compared with the number of rows
        // now held together.
        mark_unbreakable_rowspans(y);
    }

    const Sizing& sizing = grid->rows[y];
    switch (sizing.kind) {
    case Sizing::Kind::Auto: {
        std::optional<std::vector<Abs>> heights =
            TRY(measure_auto_row(engine, disambiguator, y, true, unbreakable_rows_left, nullptr));
        // An empty optional is the request to move the row whole. The second measurement passes
        // can_skip as false, and both places that return an empty optional require can_skip, so it
        // must yield heights.
        if (!heights) {
            TRY(finish_region(engine, false));
            heights = TRY(measure_auto_row(engine, disambiguator, y, false, unbreakable_rows_left, nullptr));
            if (!heights) glyve_fault("a grid row measured without skipping gave no heights");
        }
        // No cell asks anything of this row, for instance when its cells all span on to a later
        // auto row. No frame is pushed, but the row is still counted off below.
        if (heights->empty()) break;
        if (heights->size() == 1) {
            const Abs h = heights->front();
            Frame frame = TRY(layout_single_row(engine, disambiguator, h, y));
            push_row(std::move(frame), y, true);
            if (row_state.current_row_height) *row_state.current_row_height = abs_add(*row_state.current_row_height, h);
        } else {
            // This path pushes its own pieces and finishes the regions between them, so nothing is
            // left to push here.
            TRY(layout_multi_row(engine, disambiguator, std::move(*heights), y));
        }
        break;
    }
    case Sizing::Kind::Rel: {
        // The height and the frame are settled against the region where the row is first tried. A
        // row of 50% in a region of full height 200 is 100 high and stays so if the loop below
        // carries it into a region of 300.
        const Abs h = grid_resolve_rel(sizing.rel, styles, regions.full);
        Frame frame = TRY(layout_single_row(engine, disambiguator, h, y));
        if (row_state.current_row_height) *row_state.current_row_height = abs_add(*row_state.current_row_height, h);
        while (unbreakable_rows_left == 0 && !abs_fits(h, regions.size.height) && may_progress_with_repeats()) {
            TRY(finish_region(engine, false));
            // A gutter row never opens a region.
            if (gutter) return done();
        }
        push_row(std::move(frame), y, true);
        break;
    }
    case Sizing::Kind::Fr:
        if (!row_state.in_active_repeatable) flush_orphans();
        // The row has no height yet, so the entry bypasses push_row and takes nothing from the
        // region's remaining height.
        lrows.emplace_back(LaidFractionalRow{sizing.fr, y, disambiguator});
        break;
    }
    return done();
}

// Appends a finished piece and takes its height off the region: 100 left and a frame of 30 leave
// 70. The remainder turns negative when a row that could not move overflows. The flag is_last
// tells a row's final piece from one that continues in the next region.
void GridLayouter::push_row(Frame frame, std::size_t y, bool is_last) {
    if (!row_state.in_active_repeatable) flush_orphans();
    regions.size.height = abs_sub(regions.size.height, frame.size.height);
    lrows.emplace_back(LaidFrameRow{std::move(frame), y, is_last});
}

SourceResult<Frame> GridLayouter::layout_single_row(Engine& engine, std::size_t disambiguator, Abs height,
                                                    std::size_t y) {
    if (!abs_finite(width)) return err(infinite(span, "cannot create grid with infinite width"));
    if (!abs_finite(height)) return err(infinite(span, "cannot create grid with infinite height"));
    Frame output = frame_new(Size{width, height});
    // A breakable auto row was measured with regions.full as the full height, so its cells are
    // laid out with the same one. Otherwise content relative to that height could come out
    // different from what was measured.
    const bool auto_full = grid->rows[y].kind == Sizing::Kind::Auto && unbreakable_rows_left == 0;
    // The cells first, so the row's item list grows once.
    std::vector<std::pair<Point, Frame>> cells;
    std::size_t items = 0;
    Abs dx;
    for (std::size_t x = 0; x < grid->cols.size(); ++x) {
        const Cell* cell = cell_grid_cell(*grid, x, y);
        // Cells that span rows are left out here and drawn by layout_rowspan once all their rows
        // are known.
        if (cell && cell->rowspan == 1) {
            const Abs w = cell_width(x, cell->colspan);
            Regions one = Regions::one(Size{w, height}, Axes<bool>{true, true});
            if (auto_full) one.full = regions.full;
            Fragment fragment = TRY(grid_layout_cell(*cell, engine, cell_locator(x, y, disambiguator), styles, one,
                                                     row_state.is_being_repeated, layout_body,
                                                     cell_tag_key(x, y, row_state.is_being_repeated),
                                                     cell_body_locator(x, y, disambiguator)));
            if (fragment.size() != 1) glyve_fault("a grid cell in one region gave other than one frame");
            items += frame_items(fragment[0]).size();
            cells.emplace_back(Point{horizontal_position(dx, w), Abs::zero()}, std::move(fragment[0]));
        }
        // Advances for every column, also those without a cell of their own, so dx stays the sum
        // of the widths before column x.
        dx = abs_add(dx, rcols[x]);
    }
    if (items > 0) frame_items_make_mut(output).reserve(items);
    for (auto& [pos, frame] : cells) frame_push_frame(output, pos, std::move(frame));
    return output;
}

SourceResult<std::monostate> GridLayouter::layout_multi_row(Engine& engine, std::size_t disambiguator,
                                                            std::vector<Abs> heights, std::size_t y) {
    if (!abs_finite(width)) return err(infinite(span, "cannot create grid with infinite width"));
    bool fractional_laid = false;
    for (const LaidRow& row : lrows) fractional_laid = fractional_laid || std::holds_alternative<LaidFractionalRow>(row);
    const Abs repeats = abs_add(repeating_header_height, footer_height);
    for (std::size_t i = 0; i + 1 < heights.size(); ++i) {
        // A fractional row already waiting in this region is to share what space remains, so the
        // first piece keeps its measured height instead of taking all of it.
        if (i == 0 && fractional_laid) continue;
        const std::optional<Abs> region = region_height_at(regions, i);
        if (!region) break;
        // The current region's height is used as it stands, while later regions still have to give
        // up header and footer. With 40 left, a backlog of 100 and repeats of 15, measured heights
        // 30, 50, 20 become 40, 85, 20.
        const Abs usable = i == 0 ? *region : abs_sub(*region, repeats);
        heights[i] = abs_max(heights[i], usable);
    }
    // Checked after the raising, because a region of infinite height can make a finite measurement
    // infinite.
    for (Abs h : heights) {
        if (!abs_finite(h)) return err(infinite(span, "cannot create grid with infinite height"));
    }

    std::vector<Frame> frames;
    frames.reserve(heights.size());
    for (Abs h : heights) frames.push_back(frame_new(Size{width, h}));

    Abs dx;
    for (std::size_t x = 0; x < grid->cols.size(); ++x) {
        const Cell* cell = cell_grid_cell(*grid, x, y);
        if (cell && cell->rowspan == 1) {
            const Abs w = cell_width(x, cell->colspan);
            // The cell sees exactly the row's pieces as its regions: the first height, the others
            // as backlog, and no last height to go on with.
            const Regions pieces{Size{w, heights[0]}, regions.full,
                                 std::vector<Abs>(heights.begin() + 1, heights.end()), std::nullopt,
                                 Axes<bool>{true, true}};
            Fragment fragment = TRY(grid_layout_cell(*cell, engine, cell_locator(x, y, disambiguator), styles,
                                                     pieces, row_state.is_being_repeated, layout_body,
                                                     cell_tag_key(x, y, row_state.is_being_repeated),
                                                     cell_body_locator(x, y, disambiguator)));
            const Point pos{horizontal_position(dx, w), Abs::zero()};
            // A cell may yield fewer frames than the row has pieces, leaving the rest of its
            // column empty; frames beyond the row's pieces are dropped.
            for (std::size_t k = 0; k < fragment.size() && k < frames.size(); ++k) {
                frame_push_frame(frames[k], pos, std::move(fragment[k]));
            }
        }
        dx = abs_add(dx, rcols[x]);
    }

    for (std::size_t k = 0; k < frames.size(); ++k) {
        const bool last = k + 1 == frames.size();
        // The piece is pushed before its region is finished, so it belongs to that region. After
        // the last piece the region stays open for the rows that follow.
        push_row(std::move(frames[k]), y, last);
        if (!last) TRY(finish_region(engine, false));
    }
    return std::monostate{};
}

// Lays out each cell counting in row y on trial and returns one height per region, the largest
// among the cells. An empty list means no cell needs height; an empty optional, possible just with
// can_skip, asks the caller to move the row whole. With unbreakable_left above zero the row is
// measured as a single piece.
SourceResult<std::optional<std::vector<Abs>>> GridLayouter::measure_auto_row(Engine& engine,
                                                                             std::size_t disambiguator,
                                                                             std::size_t y, bool can_skip,
                                                                             std::size_t unbreakable_left,
                                                                             const UnbreakableGroup* group) {
    const bool breakable = unbreakable_left == 0;
    std::vector<Abs> result;
    std::vector<SetAsideRowspan> aside;
    const auto merge = [&](const std::vector<Abs>& heights) {
        for (std::size_t k = 0; k < heights.size(); ++k) {
            // Heights are merged region by region: 30, 10 and 20, 40, 5 give 30, 40, 5.
            if (k < result.size()) result[k] = abs_max(result[k], heights[k]);
            else result.push_back(heights[k]);
        }
    };
    for (std::size_t x = 0; x < grid->cols.size(); ++x) {
        if (is_gutter_track(x)) continue;
        const std::optional<GridPos> parent = cell_grid_parent_of(*grid, x, y);
        // A cell spanning columns is found from each of them; taking it in its own first column
        // counts it once.
        if (!parent || parent->x != x) continue;
        const Cell* cell = cell_grid_cell(*grid, parent->x, parent->y);
        if (!cell) continue;
        if (effective_span(cell->rowspan) > 1) {
            const std::optional<std::vector<Abs>> heights = TRY(measure_rowspan(
                engine, disambiguator, *cell, *parent, y, can_skip, unbreakable_left, group, aside));
            if (!heights) return std::optional<std::vector<Abs>>();
            merge(*heights);
            continue;
        }
        if (parent->y != y) continue;

        const Abs w = cell_width(x, cell->colspan);
        Regions cell_regions;
        if (breakable) {
            BacklogAfterRepeats rest = backlog_after_repeats(true);
            cell_regions = Regions{Size{w, regions.size.height}, regions.full, std::move(rest.backlog), rest.last,
                                   Axes<bool>{true, false}};
        } else {
            // One region without end leaves no place to break, so an unbreakable row gets a single
            // height per cell.
            cell_regions = Regions{Size{w, abs_inf()}, abs_inf(), {}, std::nullopt, Axes<bool>{true, false}};
        }
        CellMeasure measured = TRY(grid_measure_cell(*cell, engine, cell_locator(x, y, disambiguator), styles,
                                                     cell_regions, row_state.is_being_repeated, layout_body,
                                                     cell_tag_key(x, y, row_state.is_being_repeated),
                                                     cell_body_locator(x, y, disambiguator)));
        const std::vector<Size>& sizes = measured.sizes;
        std::optional<Fragment>& frames = measured.frames;
        // A cell broken over regions whose first may hold nothing but tags
        // needs its frames, which the same layout gives again.
        if (can_skip && breakable && sizes.size() > 1 && !frames)
            frames = TRY(grid_layout_cell(*cell, engine, cell_locator(x, y, disambiguator), styles, cell_regions,
                                          row_state.is_being_repeated, layout_body,
                                          cell_tag_key(x, y, row_state.is_being_repeated),
                                          cell_body_locator(x, y, disambiguator)));
        if (can_skip && breakable && frames && frames->size() > 1 && frame_holds_only_tags((*frames)[0])) {
            for (std::size_t k = 1; k < frames->size(); ++k) {
                // The row moves if some later frame holds more than tags. If all frames are tags
                // alone, moving gains nothing and the row stays.
                if (!frame_holds_only_tags((*frames)[k])) return std::optional<std::vector<Abs>>();
            }
        }
        std::vector<Abs> heights;
        heights.reserve(sizes.size());
        for (const Size& size : sizes) heights.push_back(size.height);
        merge(heights);
    }
    // Comes after all cells are merged, since the simulation weighs the set-aside cells against
    // the finished heights.
    if (!aside.empty()) TRY(simulate_rowspans(engine, y, unbreakable_left, group, result, std::move(aside)));
    return std::optional<std::vector<Abs>>(std::move(result));
}

// Finds which rows from `first` on must stay together, and their height, without placing anything.
// With an amount the count is fixed; without one it grows as unbreakable cells are met.
SourceResult<UnbreakableGroup> GridLayouter::simulate_unbreakable_group(std::size_t first,
                                                                        std::optional<std::size_t> amount, Abs base,
                                                                        Engine& engine,
                                                                        std::size_t disambiguator) {
    UnbreakableGroup group;
    std::size_t rows_left = amount.value_or(0);
    for (std::size_t y = first; y < grid->rows.size(); ++y) {
        if (!amount) {
            for (std::size_t x = 0; x < grid->cols.size(); ++x) {
                const Cell* cell = cell_grid_cell(*grid, x, y);
                // An unbreakable cell met within the group can extend it. If row 3 holds one
                // spanning 2 rows and row 4 one spanning 3, the count goes 2, 1, then 3 again, and
                // the group is rows 3 to 6.
                if (cell && !cell->breakable) rows_left = std::max(rows_left, effective_span(cell->rowspan));
            }
        }
        if (rows_left == 0) break;
        const Sizing& sizing = grid->rows[y];
        // Stays zero for a fractional row and for an auto row no cell asks height of; both still
        // count as rows of the group.
        Abs height;
        if (sizing.kind == Sizing::Kind::Rel) {
            height = grid_resolve_rel(sizing.rel, styles, base);
        } else if (sizing.kind == Sizing::Kind::Auto) {
            const std::optional<std::vector<Abs>> heights =
                TRY(measure_auto_row(engine, disambiguator, y, false, rows_left, &group));
            if (!heights) glyve_fault("a grid row measured without skipping gave no heights");
            if (!heights->empty()) height = heights->front();
        }
        group.rows.push_back(UnbreakableGroup::Row{y, height});
        group.height = abs_add(group.height, height);
        if (--rows_left == 0) break;
    }
    return group;
}

} // namespace glyve
