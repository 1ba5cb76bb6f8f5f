// The table's cell and lines, and the table element's descriptor, built
// with the grid folder: the table and grid families refuse each other's
// elements by descriptor, so one target holds both (the table itself keeps
// placeholder fields until its own work grows it).
#include "glyve-library/src/model/table.hpp"

#include "glyve-library/src/layout/grid/cells_impl.hpp"
#include "glyve-library/src/model/placeholders.hpp"

namespace glyve {

GLYVE_CELL_FIELD_STYLES(TableCell)
GLYVE_ELEMENT_IMPL(TableCell, GLYVE_TABLE_CELL_FIELDS)
GLYVE_ELEMENT_INTERNALS(TableCell, GLYVE_TABLE_CELL_FIELDS)
GLYVE_GRID_LINE_FIELD_STYLES(TableHLine, y, OuterVAlignment, OuterVAlignment::Top)
GLYVE_ELEMENT_IMPL(TableHLine, GLYVE_TABLE_HLINE_FIELDS)
GLYVE_GRID_LINE_FIELD_STYLES(TableVLine, x, OuterHAlignment, OuterHAlignment::Start)
GLYVE_ELEMENT_IMPL(TableVLine, GLYVE_TABLE_VLINE_FIELDS)

GLYVE_GRID_FAMILY_GLUE(TableFamily, table)

constinit const Element TableCell::kElement = element_descriptor<TableCell>({
    .name = "cell",
    .title = "Table Cell",
    .docs = "A cell in the table. Use this to position a cell manually or to apply styling to it, either with a "
            "set rule on the cell or per cell.",
    .definition_path = __FILE__,
    .type_name = "TableCell",
    .construct = &table_cell_construct,
    .set = &table_cell_set,
});

constinit const Element TableHLine::kElement = element_descriptor<TableHLine>({
    .name = "hline",
    .title = "Table Horizontal Line",
    .docs = "A horizontal line in the table, over a range of columns, overriding the cells' strokes along it.",
    .definition_path = __FILE__,
    .type_name = "TableHLine",
    .construct = &table_hline_construct,
    .set = &table_hline_set,
    .debug = &table_hline_debug,
});

constinit const Element TableVLine::kElement = element_descriptor<TableVLine>({
    .name = "vline",
    .title = "Table Vertical Line",
    .docs = "A vertical line in the table, over a range of rows, overriding the cells' strokes along it.",
    .definition_path = __FILE__,
    .type_name = "TableVLine",
    .construct = &table_vline_construct,
    .set = &table_vline_set,
    .debug = &table_vline_debug,
});

GLYVE_PLACEHOLDER_ELEM_DEF_SCOPED(TableElem, "table", &table_early_scope)

} // namespace glyve
