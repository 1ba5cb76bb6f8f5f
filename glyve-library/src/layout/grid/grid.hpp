#pragma once
// The grid's cell and lines (`grid.cell`, `grid.hline`, `grid.vline`),
// twins of the table's (model/table.hpp) with a style identity of their
// own; the shared fields and glue are cells.hpp's.

#include <optional>
#include <string_view>

#include "glyve-library/src/layout/grid/cells.hpp"

namespace glyve {

#define GLYVE_GRID_CELL_FIELDS(F)                                                                  \
    GLYVE_CELL_FIELDS(GridCell, F)                                                                 \
    F##_INTERNAL(GridCell, is_repeated, std::optional<bool>, 0, "Whether the cell is a repetition.")
struct GridCell {
    GLYVE_ELEMENT_FIELDS(GLYVE_GRID_CELL_FIELDS)
    static const Element kElement;
};

#define GLYVE_GRID_HLINE_FIELDS(F) GLYVE_HLINE_FIELDS(GridHLine, F)
struct GridHLine {
    GLYVE_ELEMENT_FIELDS(GLYVE_GRID_HLINE_FIELDS)
    static const Element kElement;
};

#define GLYVE_GRID_VLINE_FIELDS(F) GLYVE_VLINE_FIELDS(GridVLine, F)
struct GridVLine {
    GLYVE_ELEMENT_FIELDS(GLYVE_GRID_VLINE_FIELDS)
    static const Element kElement;
};

struct GridFamily {
    using Cell = GridCell;
    using HLine = GridHLine;
    using VLine = GridVLine;
    static constexpr std::string_view kName = "grid";
    static constexpr bool kHasKind = false;
};

Content grid_cell_from_content(Content body);
Content grid_cell_clone(const Content& cell);

StrokeSides grid_cell_stroke_from_styles(const StyleChain& chain);
StrokeSides grid_cell_stroke_get(const std::optional<StrokeSides>& own, const StyleChain& chain);
CellFill grid_cell_fill_from_styles(const StyleChain& chain);
CellInset grid_cell_inset_from_styles(const StyleChain& chain);

OptSharedStroke<Stroke> grid_hline_stroke_get(const Content& line, const StyleChain& chain);
OptSharedStroke<Stroke> grid_vline_stroke_get(const Content& line, const StyleChain& chain);

} // namespace glyve
