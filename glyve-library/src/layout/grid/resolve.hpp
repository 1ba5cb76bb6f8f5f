#pragma once
// Resolving a table or grid into its cell grid (cell_grid.hpp), and the
// synthesis that stores the result in the element's `grid` slot.
//
// The procedure reads the element's settings once, places every cell (an
// explicit position or the next free one), finishes it (per-cell settings
// evaluated at its position, combined with its own fields and written back
// into it, so that show rules on cells see the final values), opens each
// header and footer at the first free row and lets it grow with its cells
// (other cells are kept out of its rows), fixes the automatic coordinate of
// each line from where the walk stands, fills every slot left empty with an
// empty cell, checks the lines and sorts them onto their boundaries, orders
// and marks the headers (with a gutter in track rows) and builds the grid. The first error
// ends it; errors leave with a call trace point naming the element ("table"
// or "grid") unless they lie inside the element's own source range.
//
// The slot list never grows past `kMaxGridSlots`: a position, span or row
// count that asks for more fails with "table would exceed the size limit of
// 1048576 cells" (at the cell that asked, else at the element).

#include <variant>

#include "glyve-library/src/diag/diag.hpp"
#include "glyve-library/src/foundations/content.hpp"
#include "glyve-library/src/foundations/styles.hpp"
#include "glyve-library/src/layout/grid/cell_grid.hpp"

namespace glyve {

struct Engine;

// The synthesis operations: on success the element is made unique, its
// hash cleared and its grid replaced (earlier holders keep theirs); on
// failure the element is left as it was.
SourceResult<std::monostate> resolve_table_cell_grid(Content& elem, Engine& engine, StyleChain styles);
SourceResult<std::monostate> resolve_grid_cell_grid(Content& elem, Engine& engine, StyleChain styles);

SourceResult<CellGridRef> cell_grid_from_table(const Content& table, Engine& engine, const StyleChain& styles);
SourceResult<CellGridRef> cell_grid_from_grid(const Content& grid, Engine& engine, const StyleChain& styles);

// A filler: empty body, colspan and rowspan set to 1 (so no set rule
// reaches them), everything else unset, a detached span.
Content default_table_cell();
Content default_grid_cell();

// The grid a table or grid element holds; none for other content and for
// an element not yet synthesized.
const CellGrid* element_cell_grid(const Content& elem);
// The same for a table or grid that a paged rule wrapped into a callback
// block, as the realized pairs of a paged pass hold it.
const CellGrid* shown_cell_grid(const Content& content);

} // namespace glyve
