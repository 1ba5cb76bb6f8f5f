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

namespace {

SourceResult<Content> table_cell_construct(Engine&, Args& args) { return cells_impl::cell_construct<TableFamily>(args); }
SourceResult<Styles> table_cell_set(Engine&, Args& args) { return cells_impl::cell_set<TableFamily>(args); }

SourceResult<Content> table_hline_construct(Engine&, Args& args) {
    return cells_impl::HLineOps<TableFamily>::construct(args, "y");
}
SourceResult<Styles> table_hline_set(Engine&, Args& args) { return cells_impl::HLineOps<TableFamily>::set(args, "y"); }
void table_hline_debug(const Content& c, DebugFormatter& f) { cells_impl::HLineOps<TableFamily>::debug(c, f, "y"); }

SourceResult<Content> table_vline_construct(Engine&, Args& args) {
    return cells_impl::VLineOps<TableFamily>::construct(args, "x");
}
SourceResult<Styles> table_vline_set(Engine&, Args& args) { return cells_impl::VLineOps<TableFamily>::set(args, "x"); }
void table_vline_debug(const Content& c, DebugFormatter& f) { cells_impl::VLineOps<TableFamily>::debug(c, f, "x"); }

Scope table_early_scope() { return cells_impl::early_scope<TableFamily>(); }

} // namespace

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

Content table_cell_from_content(Content body) { return cells_impl::cell_from_content<TableFamily>(std::move(body)); }
Content table_cell_clone(const Content& cell) { return TableCell::kElement.clone(cell); }

StrokeSides table_cell_stroke_from_styles(const StyleChain& chain) {
    return cells_impl::cell_stroke_from_styles<TableFamily>(chain);
}
StrokeSides table_cell_stroke_get(const std::optional<StrokeSides>& own, const StyleChain& chain) {
    return cells_impl::cell_stroke_get<TableFamily>(own, chain);
}
CellFill table_cell_fill_from_styles(const StyleChain& chain) {
    return cells_impl::cell_fill_from_styles<TableFamily>(chain);
}
CellInset table_cell_inset_from_styles(const StyleChain& chain) {
    return cells_impl::cell_inset_from_styles<TableFamily>(chain);
}

OptSharedStroke<Stroke> table_hline_stroke_get(const Content& line, const StyleChain& chain) {
    return cells_impl::HLineOps<TableFamily>::stroke_get(line, chain);
}
OptSharedStroke<Stroke> table_vline_stroke_get(const Content& line, const StyleChain& chain) {
    return cells_impl::VLineOps<TableFamily>::stroke_get(line, chain);
}

} // namespace glyve
