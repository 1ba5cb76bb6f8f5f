// The grid's cell and lines, and the grid element's descriptor (its
// placeholder fields stay until its own work grows it); the table's twins
// are model/table.cpp.
#include "glyve-library/src/layout/grid/grid.hpp"

#include "glyve-library/src/layout/grid/cells_impl.hpp"
#include "glyve-library/src/layout/placeholders.hpp"

namespace glyve {

GLYVE_CELL_FIELD_STYLES(GridCell)
GLYVE_ELEMENT_IMPL(GridCell, GLYVE_GRID_CELL_FIELDS)
GLYVE_ELEMENT_INTERNALS(GridCell, GLYVE_GRID_CELL_FIELDS)
GLYVE_GRID_LINE_FIELD_STYLES(GridHLine, y, OuterVAlignment, OuterVAlignment::Top)
GLYVE_ELEMENT_IMPL(GridHLine, GLYVE_GRID_HLINE_FIELDS)
GLYVE_GRID_LINE_FIELD_STYLES(GridVLine, x, OuterHAlignment, OuterHAlignment::Start)
GLYVE_ELEMENT_IMPL(GridVLine, GLYVE_GRID_VLINE_FIELDS)

GLYVE_GRID_FAMILY_GLUE(GridFamily, grid)

constinit const Element GridCell::kElement = element_descriptor<GridCell>({
    .name = "cell",
    .title = "Grid Cell",
    .docs = "A cell in the grid. Use this to position a cell manually or to apply styling to it, either with a "
            "set rule on the cell or per cell.",
    .definition_path = __FILE__,
    .type_name = "GridCell",
    .construct = &grid_cell_construct,
    .set = &grid_cell_set,
});

constinit const Element GridHLine::kElement = element_descriptor<GridHLine>({
    .name = "hline",
    .title = "Grid Horizontal Line",
    .docs = "A horizontal line in the grid, over a range of columns, overriding the cells' strokes along it.",
    .definition_path = __FILE__,
    .type_name = "GridHLine",
    .construct = &grid_hline_construct,
    .set = &grid_hline_set,
    .debug = &grid_hline_debug,
});

constinit const Element GridVLine::kElement = element_descriptor<GridVLine>({
    .name = "vline",
    .title = "Grid Vertical Line",
    .docs = "A vertical line in the grid, over a range of rows, overriding the cells' strokes along it.",
    .definition_path = __FILE__,
    .type_name = "GridVLine",
    .construct = &grid_vline_construct,
    .set = &grid_vline_set,
    .debug = &grid_vline_debug,
});

GLYVE_PLACEHOLDER_ELEM_DEF_SCOPED(GridElem, "grid", &grid_early_scope)

} // namespace glyve
