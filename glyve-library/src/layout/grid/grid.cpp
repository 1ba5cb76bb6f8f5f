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

namespace {

SourceResult<Content> grid_cell_construct(Engine&, Args& args) { return cells_impl::cell_construct<GridFamily>(args); }
SourceResult<Styles> grid_cell_set(Engine&, Args& args) { return cells_impl::cell_set<GridFamily>(args); }

SourceResult<Content> grid_hline_construct(Engine&, Args& args) {
    return cells_impl::HLineOps<GridFamily>::construct(args, "y");
}
SourceResult<Styles> grid_hline_set(Engine&, Args& args) { return cells_impl::HLineOps<GridFamily>::set(args, "y"); }
void grid_hline_debug(const Content& c, DebugFormatter& f) { cells_impl::HLineOps<GridFamily>::debug(c, f, "y"); }

SourceResult<Content> grid_vline_construct(Engine&, Args& args) {
    return cells_impl::VLineOps<GridFamily>::construct(args, "x");
}
SourceResult<Styles> grid_vline_set(Engine&, Args& args) { return cells_impl::VLineOps<GridFamily>::set(args, "x"); }
void grid_vline_debug(const Content& c, DebugFormatter& f) { cells_impl::VLineOps<GridFamily>::debug(c, f, "x"); }

Scope grid_early_scope() { return cells_impl::early_scope<GridFamily>(); }

} // namespace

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

Content grid_cell_from_content(Content body) { return cells_impl::cell_from_content<GridFamily>(std::move(body)); }
Content grid_cell_clone(const Content& cell) { return GridCell::kElement.clone(cell); }

StrokeSides grid_cell_stroke_from_styles(const StyleChain& chain) {
    return cells_impl::cell_stroke_from_styles<GridFamily>(chain);
}
StrokeSides grid_cell_stroke_get(const std::optional<StrokeSides>& own, const StyleChain& chain) {
    return cells_impl::cell_stroke_get<GridFamily>(own, chain);
}
CellFill grid_cell_fill_from_styles(const StyleChain& chain) {
    return cells_impl::cell_fill_from_styles<GridFamily>(chain);
}
CellInset grid_cell_inset_from_styles(const StyleChain& chain) {
    return cells_impl::cell_inset_from_styles<GridFamily>(chain);
}

OptSharedStroke<Stroke> grid_hline_stroke_get(const Content& line, const StyleChain& chain) {
    return cells_impl::HLineOps<GridFamily>::stroke_get(line, chain);
}
OptSharedStroke<Stroke> grid_vline_stroke_get(const Content& line, const StyleChain& chain) {
    return cells_impl::VLineOps<GridFamily>::stroke_get(line, chain);
}

} // namespace glyve
