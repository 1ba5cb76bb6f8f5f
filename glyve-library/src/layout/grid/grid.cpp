// The grid element, its cell, lines, header and footer; the table's twins
// are model/table.cpp.
#include "glyve-library/src/layout/grid/grid.hpp"

#include "glyve-library/src/foundations/capability.hpp"
#include "glyve-library/src/layout/grid/cells_impl.hpp"
#include "glyve-library/src/layout/grid/containers_impl.hpp"
#include "glyve-library/src/layout/grid/resolve.hpp"

namespace glyve {

// Only the cell and the grid itself also get the INTERNALS macro; the cell's field list, for one,
// carries the internal is_repeated. Horizontal lines are set up with y and Top, vertical ones with
// x and Start. The glue macros receive the prefix grid, which the callbacks named in the
// descriptors below share, so changing that prefix means changing those names too.
GLYVE_CELL_FIELD_STYLES(GridCell)
GLYVE_ELEMENT_IMPL(GridCell, GLYVE_GRID_CELL_FIELDS)
GLYVE_ELEMENT_INTERNALS(GridCell, GLYVE_GRID_CELL_FIELDS)
GLYVE_GRID_LINE_FIELD_STYLES(GridHLine, y, OuterVAlignment, OuterVAlignment::Top)
GLYVE_ELEMENT_IMPL(GridHLine, GLYVE_GRID_HLINE_FIELDS)
GLYVE_GRID_LINE_FIELD_STYLES(GridVLine, x, OuterHAlignment, OuterHAlignment::Start)
GLYVE_ELEMENT_IMPL(GridVLine, GLYVE_GRID_VLINE_FIELDS)

GLYVE_HEADER_FIELD_STYLES(GridHeader)
GLYVE_ELEMENT_IMPL(GridHeader, GLYVE_GRID_HEADER_FIELDS)
GLYVE_GROUP_FIELD_STYLES(GridFooter)
GLYVE_ELEMENT_IMPL(GridFooter, GLYVE_GRID_FOOTER_FIELDS)
GLYVE_CONTAINER_FIELD_STYLES(GridElem, grid_inset_default, grid_stroke_default)
GLYVE_ELEMENT_IMPL(GridElem, GLYVE_GRID_ELEM_FIELDS)
GLYVE_ELEMENT_INTERNALS(GridElem, GLYVE_GRID_ELEM_FIELDS)

GLYVE_GRID_FAMILY_GLUE(GridFamily, grid)
GLYVE_GRID_CONTAINER_GLUE(GridFamily, grid)

namespace {
// Its address is handed out as the capability's value, so it has to live in static storage.
// constinit guarantees it is filled in before any dynamic initialisation runs.
constinit const Synthesize kGridSynthesize{&resolve_grid_cell_grid};

// Tagged output marks the grid's cells; the grid is found by no query.
const void* grid_elem_capability(CapabilityId id) {
    // What the returned pointer points to depends on the id: a table of functions for Synthesize,
    // a bare marker for Tagged, where only being non-null matters. Null means the capability is
    // absent, as for Locatable and FigureContent.
    if (id == capability_id<Synthesize>()) return &kGridSynthesize;
    return id == capability_id<Tagged>() ? &kCapabilityMarker : nullptr;
}
} // namespace

// The table's cell goes by the same short name within its own scope, so elements are told apart by
// the address of kElement, not by name. Designated initialisers must follow the declaration order
// of the members, here and in the descriptors below.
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

// Unlike the cell, both kinds of line supply a debug callback of their own.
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

// A set rule lists repeat before level, whatever order the arguments came in.
constinit const Element GridHeader::kElement = element_descriptor<GridHeader>({
    .name = "header",
    .title = "Grid Header",
    .docs = "The rows at the top of a grid, repeated on each page it spans.",
    .definition_path = __FILE__,
    .type_name = "GridHeader",
    .construct = &grid_header_construct,
    .set = &grid_header_set,
});

// Has no level field, so a lookup of that name finds no id, unlike in the header.
constinit const Element GridFooter::kElement = element_descriptor<GridFooter>({
    .name = "footer",
    .title = "Grid Footer",
    .docs = "The rows at the bottom of a grid, repeated on each page it spans.",
    .definition_path = __FILE__,
    .type_name = "GridFooter",
    .construct = &grid_footer_construct,
    .set = &grid_footer_set,
});

// The only descriptor here with a scope and a capability callback; the scope is what makes
// grid.cell, grid.hline and the others resolve. No local_name is given, and the tests expect it to
// be null. The definition path is a fixed string, whereas __FILE__ in the other descriptors varies
// with how the build names the source.
constinit const Element GridElem::kElement = element_descriptor<GridElem>({
    .name = "grid",
    .title = "Grid",
    .docs = "Arranges content on a grid of columns and rows, with optional gaps between them.",
    .definition_path = "glyve-library/src/layout/grid/mod",
    .type_name = "GridElem",
    .construct = &grid_elem_construct,
    .set = &grid_elem_set,
    .scope = &grid_elem_scope,
    .capability = &grid_elem_capability,
    .debug = &grid_elem_debug,
});

} // namespace glyve
