#pragma once
// The grid element, its cell and lines (`grid.cell`, `grid.hline`,
// `grid.vline`) and its header and footer, twins of the table's
// (model/table.hpp) with a style identity of their own; the shared fields
// and glue are cells.hpp's and containers.hpp's.

#include <optional>
#include <string_view>

#include "glyve-library/src/layout/grid/cells.hpp"
#include "glyve-library/src/layout/grid/containers.hpp"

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

#define GLYVE_GRID_HEADER_FIELDS(F) GLYVE_GROUP_HEADER_FIELDS(GridHeader, F)
struct GridHeader {
    GLYVE_ELEMENT_FIELDS(GLYVE_GRID_HEADER_FIELDS)
    static const Element kElement;
};

#define GLYVE_GRID_FOOTER_FIELDS(F) GLYVE_GROUP_FOOTER_FIELDS(GridFooter, F)
struct GridFooter {
    GLYVE_ELEMENT_FIELDS(GLYVE_GRID_FOOTER_FIELDS)
    static const Element kElement;
};

#define GLYVE_GRID_ELEM_FIELDS(F)                                                                  \
    GLYVE_GRID_CONTAINER_FIELDS(GridElem, F)                                                       \
    GLYVE_GRID_CONTAINER_GRID_FIELD(GridElem, F)
struct GridElem {
    GLYVE_ELEMENT_FIELDS(GLYVE_GRID_ELEM_FIELDS)
    static const Element kElement;
};

struct GridFamily {
    using Cell = GridCell;
    using HLine = GridHLine;
    using VLine = GridVLine;
    using Header = GridHeader;
    using Footer = GridFooter;
    using Elem = GridElem;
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

// The children of a header or footer: every positional argument as a grid
// cell or line, all errors in argument order.
SourceResult<GridChildren> args_all_grid_cells_or_lines(Args& args);
// One content as a grid cell or line: a refused one gives its message and
// hints, other content a new cell around it.
HintedResult<GridChild> grid_cell_or_line_from_content(Content content);
// The grid's own children: its headers and footers, then the items.
SourceResult<GridChildren> grid_children_from_args(Args& args);
Content grid_elem_pack(GridElem::Fields fields);

// The innermost property of the field, else its default (`inset` and
// `stroke` are read folded: cell_setting.hpp).
TrackSizings grid_get_columns(const StyleChain& chain);
TrackSizings grid_get_rows(const StyleChain& chain);
TrackSizings grid_get_column_gutter(const StyleChain& chain);
TrackSizings grid_get_row_gutter(const StyleChain& chain);
CellAlignSetting grid_get_align(const StyleChain& chain);
CellFillSetting grid_get_fill(const StyleChain& chain);

} // namespace glyve
