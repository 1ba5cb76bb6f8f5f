// Finishing a region: the rows laid in it become its frame. Orphaned
// headers are withdrawn, a trailing gutter row is dropped, fractional rows
// get their share of what the fixed rows left of the full height, and the
// next region is prepared. A region with fractional rows takes its whole
// initial height (when finite); any other is as tall as its rows.
#include "glyve-layout/src/grid/layouter.hpp"

#include <utility>

namespace glyve {

SourceResult<std::monostate> GridLayouter::finish_region(Engine& engine, bool last) {
    const std::optional<std::size_t> snapshot = std::exchange(orphan_snapshot, std::nullopt);
    if (snapshot && !last) {
        if (lrows.size() >= *snapshot) {
            forget_rowspans_of_withdrawn_rows(*snapshot);
            lrows.resize(*snapshot);
            if (*snapshot == 0) current_last_repeated_header_end = 0;
        }
        current_repeated_header_rows = std::min(current_repeated_header_rows, *snapshot);
    }

    if (!lrows.empty() && grid->has_gutter) {
        const std::size_t y = std::visit([](const auto& row) { return row.y; }, lrows.back());
        if (is_gutter_track(y)) {
            lrows.pop_back();
            current_repeated_header_rows = std::min(current_repeated_header_rows, lrows.size());
        }
    }

    bool footer_placed_here = false;
    if (grid->footer && grid->footer->repeated) footer_placed_here = TRY(place_footer_at_bottom(engine));

    Abs used;
    double fr = 0.0;
    for (const LaidRow& row : lrows) {
        if (const LaidFrameRow* frame_row = std::get_if<LaidFrameRow>(&row)) {
            used = abs_add(used, frame_row->frame.size.height);
        } else {
            fr += std::get<LaidFractionalRow>(row).fr.get();
        }
    }

    Size size{abs_min(width, initial.width), Abs::zero()};
    size.height = fr > 0.0 && abs_finite(initial.height) ? initial.height : abs_min(initial.height, used);
    // Rows already refuse infinite sizes; a grid without rows can still get
    // here with an infinite width in an unbounded region.
    if (!abs_finite(size.width)) {
        return err(hinted_error_at(span, hinted_from_message("cannot create grid with infinite width")));
    }
    if (!abs_finite(size.height)) {
        return err(hinted_error_at(span, hinted_from_message("cannot create grid with infinite height")));
    }
    Frame output = frame_new(size);

    std::vector<LaidRow> rows = std::exchange(lrows, {});
    std::vector<PlacedRow> placed;
    placed.reserve(rows.size());
    const Abs remaining = abs_sub(regions.full, used);
    Abs pos;
    Abs header_height;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        Frame frame;
        std::size_t y = 0;
        bool is_last = true;
        if (LaidFrameRow* frame_row = std::get_if<LaidFrameRow>(&rows[i])) {
            frame = std::move(frame_row->frame);
            y = frame_row->y;
            is_last = frame_row->is_last;
        } else {
            const LaidFractionalRow& fr_row = std::get<LaidFractionalRow>(rows[i]);
            double h = fr_row.fr.get() / fr * remaining.to_raw();
            if (!std::isfinite(h) || h < 0.0) h = 0.0;
            y = fr_row.y;
            frame = TRY(layout_single_row(engine, fr_row.disambiguator, Abs::from_raw(h), y));
        }
        const Abs height = frame.size.height;
        if (i < current_repeated_header_rows) header_height = abs_add(header_height, height);
        if (!rowspans.empty()) {
            add_row_to_rowspans(finished.size(), pos, height, y, is_last);
            TRY(layout_complete_rowspans(engine, output, header_height, y, is_last, footer_placed_here));
        }
        frame_push_frame(output, Point{Abs::zero(), pos}, std::move(frame));
        placed.push_back(PlacedRow{height, y});
        pos = abs_add(pos, height);
    }

    push_finished_region(std::move(output), std::move(placed),
                         RegionHeaderInfo{current_repeated_header_rows, current_last_repeated_header_end, header_height});

    if (!last) {
        repeating_header_heights.clear();
        repeating_header_height = Abs::zero();
        current_repeated_header_rows = 0;
        current_last_repeated_header_end = 0;
        if (grid->footer && grid->footer->repeated) {
            TRY(fit_footer(engine, finished.size()));
            regions.size.height = abs_sub(regions.size.height, footer_height);
            initial_after_repeats = regions.size.height;
        }
        if (!repeating_headers.empty() || !pending_headers.empty()) TRY(layout_active_headers(engine));
    }
    return std::monostate{};
}

} // namespace glyve
