#pragma once
// The table element, its cell and lines (`table.cell`, `table.hline`,
// `table.vline`) and its header and footer, twins of the grid's
// (layout/grid/grid.hpp) with a style identity of their own; the shared
// fields and glue are the grid folder's (grid/cells.hpp,
// grid/containers.hpp). The table cell alone carries `kind`, which tagged
// output reads; the table alone an internal `summary` (unset, none or a
// text), which only the PDF summary function sets.

#include <optional>
#include <string_view>

#include "glyve-library/src/layout/grid/cells.hpp"
#include "glyve-library/src/layout/grid/containers.hpp"

namespace glyve {

#define GLYVE_TABLE_CELL_FIELDS(F)                                                                 \
    GLYVE_CELL_FIELDS(TableCell, F)                                                                \
    F##_INTERNAL(TableCell, kind, std::optional<Smart<CellKind>>, 0, "The cell's part of the table.") \
    F##_INTERNAL(TableCell, is_repeated, std::optional<bool>, 0, "Whether the cell is a repetition.")
struct TableCell {
    GLYVE_ELEMENT_FIELDS(GLYVE_TABLE_CELL_FIELDS)
    static const Element kElement;
};

#define GLYVE_TABLE_HLINE_FIELDS(F) GLYVE_HLINE_FIELDS(TableHLine, F)
struct TableHLine {
    GLYVE_ELEMENT_FIELDS(GLYVE_TABLE_HLINE_FIELDS)
    static const Element kElement;
};

#define GLYVE_TABLE_VLINE_FIELDS(F) GLYVE_VLINE_FIELDS(TableVLine, F)
struct TableVLine {
    GLYVE_ELEMENT_FIELDS(GLYVE_TABLE_VLINE_FIELDS)
    static const Element kElement;
};

#define GLYVE_TABLE_HEADER_FIELDS(F) GLYVE_GROUP_HEADER_FIELDS(TableHeader, F)
struct TableHeader {
    GLYVE_ELEMENT_FIELDS(GLYVE_TABLE_HEADER_FIELDS)
    static const Element kElement;
};

#define GLYVE_TABLE_FOOTER_FIELDS(F) GLYVE_GROUP_FOOTER_FIELDS(TableFooter, F)
struct TableFooter {
    GLYVE_ELEMENT_FIELDS(GLYVE_TABLE_FOOTER_FIELDS)
    static const Element kElement;
};

#define GLYVE_TABLE_ELEM_FIELDS(F)                                                                 \
    GLYVE_GRID_CONTAINER_FIELDS(TableElem, F)                                                      \
    F##_INTERNAL(TableElem, summary, std::optional<std::optional<Str>>, 0, "The table's summary for tagged output.") \
    GLYVE_GRID_CONTAINER_GRID_FIELD(TableElem, F)
struct TableElem {
    GLYVE_ELEMENT_FIELDS(GLYVE_TABLE_ELEM_FIELDS)
    static const Element kElement;
};

struct TableFamily {
    using Cell = TableCell;
    using HLine = TableHLine;
    using VLine = TableVLine;
    using Header = TableHeader;
    using Footer = TableFooter;
    using Elem = TableElem;
    static constexpr std::string_view kName = "table";
    static constexpr bool kHasKind = true;
};

// A child that is plain content as a cell: its body and span, the rest unset.
Content table_cell_from_content(Content body);
// The plain clone: one allocation, counts for the body, paints and strokes.
Content table_cell_clone(const Content& cell);

// The cell's stroke from the chain over four unspecified sides; the own
// sides folded on top of that.
StrokeSides table_cell_stroke_from_styles(const StyleChain& chain);
StrokeSides table_cell_stroke_get(const std::optional<StrokeSides>& own, const StyleChain& chain);
// The innermost rule's fill and inset, auto without one.
CellFill table_cell_fill_from_styles(const StyleChain& chain);
CellInset table_cell_inset_from_styles(const StyleChain& chain);

// A line's stroke as the resolver reads it: the chain's folded over one
// all-auto stroke, the line's own on top (an own none is none).
OptSharedStroke<Stroke> table_hline_stroke_get(const Content& line, const StyleChain& chain);
OptSharedStroke<Stroke> table_vline_stroke_get(const Content& line, const StyleChain& chain);

// The twins of the grid's (layout/grid/grid.hpp) for the table family.
SourceResult<GridChildren> args_all_table_cells_or_lines(Args& args);
HintedResult<GridChild> table_cell_or_line_from_content(Content content);
SourceResult<GridChildren> table_children_from_args(Args& args);
Content table_elem_pack(TableElem::Fields fields);
// The record's copy (its summary too), which the summary function writes to.
Content clone_table_fields(const Content& table);

TrackSizings table_get_columns(const StyleChain& chain);
TrackSizings table_get_rows(const StyleChain& chain);
TrackSizings table_get_column_gutter(const StyleChain& chain);
TrackSizings table_get_row_gutter(const StyleChain& chain);
CellAlignSetting table_get_align(const StyleChain& chain);
CellFillSetting table_get_fill(const StyleChain& chain);

} // namespace glyve
