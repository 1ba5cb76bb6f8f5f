// Cell fills and grid lines, drawn into every finished region frame once
// all regions are done.
//
// A line position (a column or row boundary) is cut into segments along
// the tracks of the other axis: one builder walks the tracks, folds the
// explicit lines covering each track (a later line wins part by part, a
// none removes the line) and asks the position's rule for a stroke and a
// priority there; a segment continues while both stay the same, and ends
// where the rule gives nothing (a cell spanning over the line). The rules
// merge the strokes of the cells on either side with the explicit line:
// grid stroke < cell stroke < explicit line. At region boundaries the top
// and bottom borders stand in for the rows that are elsewhere, and below a
// repeated header (above a repeated footer) that row group's stroke wins.
//
// Every segment is lengthened by its thickness and moved back by half of
// it, so corners close. Lines are sorted stably by (thickness, priority),
// so thicker and stronger lines lie on top and, otherwise, horizontal ones
// (collected later) above vertical ones. Fills (one rectangle per cell and
// region, over its rows there) go first, then the lines, all in front of
// the cells' items in one insertion.
#include "glyve-layout/src/grid/layouter.hpp"

#include <algorithm>
#include <iterator>

#include "glyve-library/src/visualize/stroke_cast.hpp"

namespace glyve {

namespace {

enum class SegmentPriority : uint8_t { Grid = 0, Cell = 1, Explicit = 2 };

struct Track {
    std::size_t index = 0;
    Abs size;
};

struct LineSegment {
    SharedStroke<AbsStroke> stroke;
    Abs offset;
    Abs length;
    SegmentPriority priority = SegmentPriority::Grid;
};

// What the rule of a position gives at one track.
struct RuleStroke {
    SharedStroke<AbsStroke> stroke;
    SegmentPriority priority = SegmentPriority::Grid;
};

// nullopt: no explicit line covers the track; null: the stroke none.
using LineStroke = std::optional<OptSharedStroke<AbsStroke>>;

// One side of a cell next to a line: its stroke (absent without one) and
// whether the cell set it itself.
struct CellSide {
    const AbsStrokeSide* stroke = nullptr;
    bool overridden = false;
    bool present() const { return stroke && stroke->has_value(); }
};

bool same_stroke(const SharedStroke<AbsStroke>& a, const SharedStroke<AbsStroke>& b) {
    return a == b || a->stroke == b->stroke;
}

// The folded stroke of the lines covering track `t`; `g` is 2 with gutter.
LineStroke line_stroke_at(std::span<const Line* const> lines, std::size_t t, std::size_t g) {
    LineStroke result;
    for (const Line* line : lines) {
        const std::size_t start = line->start * g;
        const bool covers =
            line->end ? start <= t && t < (g == 2 ? 2 * *line->end - 1 : *line->end) : t >= start;
        if (!covers) continue;
        if (!result) result = line->stroke;
        else result = fold_opt_stroke(line->stroke, std::move(*result));
    }
    return result;
}

// The segments of one line position over `tracks`.
template <class Rule>
void build_segments(std::span<const Track> tracks, std::span<const Line* const> lines, std::size_t g, Rule&& rule,
                    std::vector<LineSegment>& out) {
    std::optional<LineSegment> current;
    Abs offset;
    for (const Track& track : tracks) {
        const LineStroke line = line_stroke_at(lines, track.index, g);
        std::optional<RuleStroke> here = rule(track.index, line);
        if (here) {
            if (current && current->priority == here->priority && same_stroke(current->stroke, here->stroke)) {
                current->length = abs_add(current->length, track.size);
            } else {
                if (current) out.push_back(std::move(*current));
                current = LineSegment{std::move(here->stroke), offset, track.size, here->priority};
            }
        } else if (current) {
            out.push_back(std::move(*current));
            current.reset();
        }
        offset = abs_add(offset, track.size);
    }
    if (current) out.push_back(std::move(*current));
}

// The stroke at a boundary between two cells sides and an explicit line;
// `prefer_first` says which cell's stroke wins where both set a part.
std::optional<RuleStroke> merge_strokes(const LineStroke& line, CellSide first, CellSide second, bool prefer_first) {
    const SegmentPriority priority = line ? SegmentPriority::Explicit
                                   : first.overridden || second.overridden ? SegmentPriority::Cell
                                                                           : SegmentPriority::Grid;
    const CellSide& winner = prefer_first ? first : second;
    const CellSide& other = prefer_first ? second : first;
    OptSharedStroke<AbsStroke> cell;
    if (winner.present() && other.present()) cell = fold_opt_stroke(**winner.stroke, **other.stroke);
    else if (winner.present()) cell = **winner.stroke;
    else if (other.present()) cell = **other.stroke;

    if (line) {
        if (!*line) return std::nullopt;
        OptSharedStroke<AbsStroke> stroke = cell ? fold_opt_stroke(*line, std::move(cell)) : *line;
        return RuleStroke{std::move(stroke), priority};
    }
    if (!cell) return std::nullopt;
    return RuleStroke{std::move(cell), priority};
}

FixedStroke complete_stroke(const AbsStroke& stroke) {
    return stroke_complete_with(stroke_abs_to_length(clone_stroke_abs(stroke)), FixedStroke{});
}

struct LineItem {
    Abs thickness;
    SegmentPriority priority = SegmentPriority::Grid;
    Point pos;
    Shape shape;
};

} // namespace

void GridLayouter::render_lines_and_fills() {
    const CellGrid& g = *grid;
    const std::size_t ncols = g.cols.size();
    const std::size_t nrows = g.rows.size();
    if (ncols == 0) return;
    const std::size_t step = g.has_gutter ? 2 : 1;
    const auto no_lines = [](const std::vector<std::vector<Line>>& lists) {
        return std::all_of(lists.begin(), lists.end(), [](const std::vector<Line>& l) { return l.empty(); });
    };
    if (!g.cells_paint && no_lines(g.vlines) && no_lines(g.hlines)) return;

    // The cell covering a position, when it starts there or before.
    const auto covering = [&](std::size_t x, std::size_t y) -> const Cell* {
        const std::optional<GridPos> at = cell_grid_parent_of(g, x, y);
        return at ? cell_grid_cell(g, at->x, at->y) : nullptr;
    };
    const auto expected_position = [&](std::size_t i, std::size_t count) {
        return is_gutter_track(i) && i != count ? LinePlacement::After : LinePlacement::Before;
    };
    // The lines at track boundary `i` of `count` tracks placed as expected;
    // the resolved lists stop after the last boundary with lines.
    const auto lines_at = [&](const std::vector<std::vector<Line>>& lists, std::size_t i, std::size_t count,
                              LinePlacement position, std::vector<const Line*>& out) {
        const std::size_t index = !g.has_gutter ? i : i == count ? i / 2 + 1 : i / 2;
        if (index >= lists.size()) return;
        for (const Line& line : lists[index]) {
            if (line.position == position) out.push_back(&line);
        }
    };

    std::vector<Track> columns;
    columns.reserve(ncols);
    for (std::size_t x = 0; x < ncols; ++x) columns.push_back(Track{x, rcols[x]});

    std::vector<Track> rows;
    std::vector<const Line*> considered;
    std::vector<LineSegment> segments;
    for (std::size_t k = 0; k < finished.size(); ++k) {
        const std::vector<PlacedRow>& placed = rrows[k];
        if (placed.empty()) continue;
        const RegionHeaderInfo* info = g.headers.empty() ? nullptr : &finished_header_rows[k];
        const bool last_region = k + 1 == finished.size();
        rows.clear();
        for (const PlacedRow& row : placed) rows.push_back(Track{row.y, row.height});

        std::vector<LineItem> lines;
        const auto add_line = [&](const LineSegment& segment, bool vertical, Point at) {
            FixedStroke stroke = complete_stroke(segment.stroke->stroke);
            const Abs t = stroke.thickness;
            const Abs half = Abs::from_raw(t.to_raw() / 2.0);
            const Abs length = abs_add(segment.length, t);
            Point pos = at;
            Point to;
            if (vertical) {
                pos.y = abs_sub(pos.y, half);
                to = Point{Abs::zero(), length};
            } else {
                pos.x = abs_sub(pos.x, half);
                to = Point{length, Abs::zero()};
            }
            Shape shape{LineGeometry{to}, std::nullopt, FillRule::NonZero, std::move(stroke), span};
            lines.push_back(LineItem{t, segment.priority, pos, std::move(shape)});
        };

        // Vertical lines before every column and after the last.
        Abs dx;
        for (std::size_t x = 0; x <= ncols; ++x) {
            considered.clear();
            lines_at(g.vlines, x, ncols, expected_position(x, ncols), considered);
            segments.clear();
            build_segments(rows, considered, step,
                           [&](std::size_t y, const LineStroke& line) -> std::optional<RuleStroke> {
                               if (x != 0 && x != ncols) {
                                   const std::optional<GridPos> at = cell_grid_parent_of(g, x, y);
                                   if (at && at->x < x) return std::nullopt; // a column span crosses
                               }
                               CellSide left, right;
                               if (x > 0) {
                                   if (const Cell* cell = covering(x - 1, y)) {
                                       left = CellSide{&cell->stroke.right, cell->stroke_overridden.right};
                                   }
                               }
                               if (x < ncols) {
                                   if (const Cell* cell = covering(x, y)) {
                                       right = CellSide{&cell->stroke.left, cell->stroke_overridden.left};
                                   }
                               }
                               return merge_strokes(line, left, right, left.overridden && !right.overridden);
                           },
                           segments);
            const Abs at_x = is_rtl ? abs_sub(width, dx) : dx;
            for (const LineSegment& segment : segments) add_line(segment, true, Point{at_x, segment.offset});
            if (x < ncols) dx = abs_add(dx, rcols[x]);
        }

        // Horizontal lines above every placed row and below the last.
        std::optional<std::size_t> prev;
        Abs dy;
        for (std::size_t i = 0; i <= placed.size(); ++i) {
            const std::size_t y = i < placed.size() ? placed[i].y : nrows;
            std::optional<std::size_t> header_end_above;
            if (info && prev && i == info->repeated_header_rows) header_end_above = info->last_repeated_header_end;

            considered.clear();
            if (prev && *prev + 1 != y && (!header_end_above || *prev + 1 != *header_end_above)) {
                lines_at(g.hlines, *prev + 1, nrows, expected_position(*prev + 1, nrows), considered);
            }
            lines_at(g.hlines, y, nrows, expected_position(y, nrows), considered);
            if (!prev && y != 0) lines_at(g.hlines, 0, nrows, LinePlacement::Before, considered);
            if (header_end_above && prev &&
                (!g.has_gutter ||
                 (g.rows[*prev].kind == Sizing::Kind::Rel && g.rows[*prev].rel == Rel{}))) {
                lines_at(g.hlines, *header_end_above, nrows, expected_position(*header_end_above, nrows),
                         considered);
            }

            const std::optional<std::size_t> local_top = prev;
            segments.clear();
            build_segments(
                columns, considered, step,
                [&](std::size_t x, const LineStroke& line) -> std::optional<RuleStroke> {
                    if (y != 0 && y != nrows) {
                        const std::optional<GridPos> at = cell_grid_parent_of(g, x, y);
                        if (at && at->y < y) {
                            // A row span crosses, unless it starts here in this region.
                            std::size_t first = y;
                            for (const PlacedRow& row : placed) {
                                if (row.y >= at->y) {
                                    first = row.y;
                                    break;
                                }
                            }
                            if (first < y) return std::nullopt;
                        }
                    }
                    const bool use_top_border = !local_top && y != 0;
                    CellSide top, bottom;
                    if (local_top || use_top_border) {
                        if (const Cell* cell = covering(x, local_top.value_or(0))) {
                            top = use_top_border ? CellSide{&cell->stroke.top, cell->stroke_overridden.top}
                                                 : CellSide{&cell->stroke.bottom, cell->stroke_overridden.bottom};
                        }
                    }
                    const bool use_bottom_border =
                        !last_region && (!local_top || *local_top + 1 != nrows) && y == nrows;
                    const std::size_t bottom_row = use_bottom_border ? nrows - 1 : y;
                    if (bottom_row < nrows) {
                        if (const Cell* cell = covering(x, bottom_row)) {
                            bottom = use_bottom_border
                                         ? CellSide{&cell->stroke.bottom, cell->stroke_overridden.bottom}
                                         : CellSide{&cell->stroke.top, cell->stroke_overridden.top};
                        }
                    }
                    const bool top_from_header = header_end_above && local_top &&
                                                 *local_top < *header_end_above && y > *header_end_above;
                    const bool bottom_from_footer = g.footer && g.footer->repeated &&
                                                    local_top.value_or(0) + 1 < g.footer->inner.start &&
                                                    y >= g.footer->inner.start;
                    const bool prefer_top =
                        !use_bottom_border && !bottom_from_footer &&
                        (use_top_border || top_from_header || (top.overridden && !bottom.overridden));
                    return merge_strokes(line, top, bottom, prefer_top);
                },
                segments);
            for (const LineSegment& segment : segments) {
                const Abs x = is_rtl ? abs_sub(abs_sub(width, segment.offset), segment.length) : segment.offset;
                add_line(segment, false, Point{x, dy});
            }
            prev = y;
            if (i < placed.size()) dy = abs_add(dy, placed[i].height);
        }

        if (lines.size() >= 2) {
            std::stable_sort(lines.begin(), lines.end(), [](const LineItem& a, const LineItem& b) {
                if (a.thickness.to_raw() != b.thickness.to_raw()) return a.thickness.to_raw() < b.thickness.to_raw();
                return a.priority < b.priority;
            });
        }

        std::vector<PositionedItem> drawn;
        // Fills: one rectangle per cell over its rows in this region.
        dx = Abs::zero();
        for (std::size_t x = 0; x < ncols; ++x) {
            Abs row_y;
            for (std::size_t j = 0; j < placed.size(); ++j) {
                const PlacedRow& row = placed[j];
                const Abs at_y = row_y;
                row_y = abs_add(row_y, row.height);
                const std::optional<GridPos> at = cell_grid_parent_of(g, x, row.y);
                if (!at || at->x != x) continue;
                if (at->y != row.y) {
                    const auto first = std::find_if(placed.begin(), placed.end(),
                                                    [&](const PlacedRow& r) { return r.y >= at->y; });
                    if (first != placed.begin() + static_cast<std::ptrdiff_t>(j)) continue;
                }
                const Cell* cell = cell_grid_cell(g, at->x, at->y);
                if (!cell || !cell->fill) continue;
                const std::size_t span_rows = effective_span(cell->rowspan);
                Abs height = row.height;
                if (span_rows != 1) {
                    height = Abs::zero();
                    for (const PlacedRow& r : placed) {
                        if (r.y >= at->y && r.y < at->y + span_rows) height = abs_add(height, r.height);
                    }
                }
                const Abs w = cell_width(x, cell->colspan);
                drawn.emplace_back(Point{horizontal_position(dx, w), at_y},
                                   Shape{Size{w, height}, cell->fill, FillRule::NonZero, std::nullopt, span});
            }
            dx = abs_add(dx, rcols[x]);
        }
        if (lines.empty() && drawn.empty()) continue;
        drawn.reserve(drawn.size() + lines.size());
        for (LineItem& line : lines) drawn.emplace_back(line.pos, std::move(line.shape));
        std::vector<PositionedItem>& items = frame_items_make_mut(finished[k]);
        items.insert(items.begin(), std::make_move_iterator(drawn.begin()), std::make_move_iterator(drawn.end()));
    }
}

} // namespace glyve
