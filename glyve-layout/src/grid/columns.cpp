// Column widths, fixed once for the whole grid before any row is placed:
// relative columns against the first region's width, auto columns by their
// widest cell, fractional columns sharing what is left, and a fair shrink of
// the auto columns when they do not fit. A cell spanning several columns
// widens only the last auto column it spans, and not at all when fractional
// columns among its columns will give it room (on a page of finite width).
#include "glyve-layout/src/grid/layouter.hpp"

#include "glyve-utils/src/fault.hpp"

namespace glyve {

namespace {

bool is_auto(const Sizing& s) { return s.kind == Sizing::Kind::Auto; }
bool is_fr(const Sizing& s) { return s.kind == Sizing::Kind::Fr; }

struct AutoColumns {
    Abs total;
    std::size_t count = 0;
};

// Walks the auto columns from left to right and writes each width into g.rcols, since a spanning
// cell subtracts the widths of columns measured before it. Relative columns must already be
// resolved there. The sum and the number of auto columns are returned for the shrink.
SourceResult<AutoColumns> measure_auto_columns(GridLayouter& g, Engine& engine, Abs available) {
    const CellGrid& grid = *g.grid;
    bool any_fr = false;
    for (const Sizing& s : grid.cols) any_fr = any_fr || is_fr(s);
    const bool finite_width = abs_finite(g.regions.size.width);

    AutoColumns out;
    for (std::size_t x = 0; x < grid.cols.size(); ++x) {
        if (!is_auto(grid.cols[x])) continue;
        Abs w;
        for (std::size_t y = 0; y < grid.rows.size(); ++y) {
            if (g.is_gutter_track(x) || g.is_gutter_track(y)) continue;
            const std::optional<GridPos> parent = cell_grid_parent_of(grid, x, y);
            // A spanned position leads back to its parent cell; taking it only in the parent's own
            // row measures a cell with a rowspan once.
            if (!parent || parent->y != y) continue;
            const Cell* cell = cell_grid_cell(grid, parent->x, parent->y);
            if (!cell) continue;
            const std::size_t colspan = std::min(g.effective_span(cell->colspan), grid.cols.size() - parent->x);
            if (colspan > 1) {
                std::size_t last_auto = grid.cols.size();
                bool spans_fr = false;
                for (std::size_t i = parent->x; i < parent->x + colspan; ++i) {
                    if (is_auto(grid.cols[i])) last_auto = i;
                    spans_fr = spans_fr || is_fr(grid.cols[i]);
                }
                // A cell over two auto columns is skipped at the first and measured at the second,
                // where the first one's width is already known.
                if (last_auto != x) continue;
                if (finite_width && any_fr && spans_fr) continue;
            } else if (parent->x != x) {
                continue;
            }

            const std::size_t rowspan = std::min(g.effective_span(cell->rowspan), grid.rows.size() - parent->y);
            Abs height;
            bool all_rel = true;
            for (std::size_t i = parent->y; i < parent->y + rowspan; ++i) {
                const Sizing& row = grid.rows[i];
                if (row.kind != Sizing::Kind::Rel) {
                    all_rel = false;
                    break;
                }
                height = abs_add(height, grid_resolve_rel(row.rel, g.styles, g.regions.full));
            }
            // Relative rows of 20pt and 15pt measure the cell at 35pt; one auto or fractional row
            // among them leaves the height open, and the full region height is used instead.
            if (!all_rel) height = g.regions.full;

            Abs covered;
            for (std::size_t i = parent->x; i < parent->x + colspan; ++i) covered = abs_add(covered, g.rcols[i]);

            const Regions one = Regions::one(Size{available, height}, Axes<bool>{false, false});
            const std::vector<Size> sizes =
                TRY(grid_measure_cell(*cell, engine, g.cell_locator(parent->x, parent->y, 0), g.styles, one, false,
                                      g.layout_body, g.cell_tag_key(parent->x, parent->y, false),
                                      g.cell_body_locator(parent->x, parent->y, 0)))
                    .sizes;
            if (sizes.size() != 1) glyve_fault("a measured grid cell gave other than one frame");
            // w starts at zero, so a cell narrower than what it covers adds nothing. A cell of
            // 80pt over this column and a fixed one of 50pt asks for 30pt here.
            w = abs_max(w, abs_sub(sizes[0].width, covered));
        }
        g.rcols[x] = w;
        out.total = abs_add(out.total, w);
        ++out.count;
    }
    return out;
}

void grow_fractional_columns(GridLayouter& g, Abs remaining, double fr_total) {
    if (!abs_finite(remaining)) return;
    for (std::size_t x = 0; x < g.grid->cols.size(); ++x) {
        const Sizing& s = g.grid->cols[x];
        if (!is_fr(s)) continue;
        const double share = s.fr.get() / fr_total;
        // With 300pt left, 1fr and 2fr get 100pt and 200pt. A share that is negative or not finite
        // becomes 0.
        double w = std::isfinite(share) ? share * remaining.to_raw() : 0.0;
        if (!std::isfinite(w) || w < 0.0) w = 0.0;
        g.rcols[x] = Abs::from_raw(w);
    }
}

// Widths at most the fair share stay; the room they leave is shared again
// among the wider ones until no column changes sides.
void shrink_auto_columns(GridLayouter& g, Abs available, std::size_t count) {
    double last = -HUGE_VAL;
    double fair = -HUGE_VAL;
    double redistribute = available.to_raw();
    std::size_t overlarge = count;
    bool changed = true;
    while (changed && overlarge > 0) {
        changed = false;
        last = fair;
        fair = redistribute / static_cast<double>(overlarge);
        for (std::size_t x = 0; x < g.grid->cols.size(); ++x) {
            if (!is_auto(g.grid->cols[x])) continue;
            const double w = g.rcols[x].to_raw();
            // The lower bound last keeps a column from being counted twice. For widths 30 and 100
            // in 100pt, fair is 50: 30 stays and leaves 70 for one column, so fair becomes 70 and
            // the second pass changes nothing; 100 is then cut to 70.
            if (w <= fair && w > last) {
                redistribute -= w;
                --overlarge;
                changed = true;
            }
        }
    }
    for (std::size_t x = 0; x < g.grid->cols.size(); ++x) {
        if (is_auto(g.grid->cols[x]) && g.rcols[x].to_raw() > fair) g.rcols[x] = Abs::from_raw(fair);
    }
}

} // namespace

SourceResult<std::monostate> GridLayouter::measure_columns(Engine& engine) {
    Abs rel_total;
    double fr_total = 0.0;
    for (std::size_t x = 0; x < grid->cols.size(); ++x) {
        const Sizing& s = grid->cols[x];
        if (s.kind == Sizing::Kind::Rel) {
            rcols[x] = grid_resolve_rel(s.rel, styles, regions.size.width);
            rel_total = abs_add(rel_total, rcols[x]);
        } else if (is_fr(s)) {
            fr_total += s.fr.get();
        }
    }

    const Abs available = abs_sub(regions.size.width, rel_total);
    // Relative columns wider than the region leave nothing to share, so auto columns are not even
    // measured, and both they and fractional ones keep the width they had.
    if (available.to_raw() >= 0.0) {
        const AutoColumns autos = TRY(measure_auto_columns(*this, engine, available));
        const Abs remaining = abs_sub(available, autos.total);
        if (remaining.to_raw() >= 0.0) {
            if (fr_total != 0.0) grow_fractional_columns(*this, remaining, fr_total);
        } else {
            // Shrinking starts from the whole room for auto columns, not from the negative rest;
            // fractional columns get nothing in that case.
            shrink_auto_columns(*this, available, autos.count);
        }
    }

    width = Abs::zero();
    // The sum may exceed the region; finish_region limits the frame to the region's width.
    for (Abs w : rcols) width = abs_add(width, w);
    return std::monostate{};
}

} // namespace glyve
