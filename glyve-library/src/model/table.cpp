// The table element, its cell, lines, header and footer, built with the
// grid folder: the table and grid families refuse each other's elements by
// descriptor, so one target holds both.
#include "glyve-library/src/model/table.hpp"

#include "glyve-library/src/foundations/capability.hpp"
#include "glyve-library/src/layout/grid/cells_impl.hpp"
#include "glyve-library/src/layout/grid/containers_impl.hpp"
#include "glyve-library/src/layout/grid/resolve.hpp"
#include "glyve-library/src/layout/terms.hpp"
#include "glyve-library/src/model/reference.hpp"

namespace glyve {

// The cell and the table, whose field lists add internal fields such as `kind` and `summary`, get
// the internals macro on top of the implementation. Each line type passes the coordinate it is
// placed by and its default side: y and top for a horizontal line, x and start for a vertical one.
GLYVE_CELL_FIELD_STYLES(TableCell)
GLYVE_ELEMENT_IMPL(TableCell, GLYVE_TABLE_CELL_FIELDS)
GLYVE_ELEMENT_INTERNALS(TableCell, GLYVE_TABLE_CELL_FIELDS)
GLYVE_GRID_LINE_FIELD_STYLES(TableHLine, y, OuterVAlignment, OuterVAlignment::Top)
GLYVE_ELEMENT_IMPL(TableHLine, GLYVE_TABLE_HLINE_FIELDS)
GLYVE_GRID_LINE_FIELD_STYLES(TableVLine, x, OuterHAlignment, OuterHAlignment::Start)
GLYVE_ELEMENT_IMPL(TableVLine, GLYVE_TABLE_VLINE_FIELDS)

GLYVE_HEADER_FIELD_STYLES(TableHeader)
GLYVE_ELEMENT_IMPL(TableHeader, GLYVE_TABLE_HEADER_FIELDS)
GLYVE_GROUP_FIELD_STYLES(TableFooter)
GLYVE_ELEMENT_IMPL(TableFooter, GLYVE_TABLE_FOOTER_FIELDS)
GLYVE_CONTAINER_FIELD_STYLES(TableElem, table_inset_default, table_stroke_default)
GLYVE_ELEMENT_IMPL(TableElem, GLYVE_TABLE_ELEM_FIELDS)
GLYVE_ELEMENT_INTERNALS(TableElem, GLYVE_TABLE_ELEM_FIELDS)

GLYVE_GRID_FAMILY_GLUE(TableFamily, table)
GLYVE_GRID_CONTAINER_GLUE(TableFamily, table)

Content clone_table_fields(const Content& table) { return TableElem::kElement.clone(table); }

namespace {
// Links the table to its resolver, `resolve_table_cell_grid`, which receives the element by
// mutable reference. Constant initialisation makes the record ready before any dynamic initialiser
// runs, so no start-up order has to be kept.
constinit const Synthesize kTableSynthesize{&resolve_table_cell_grid};

// The result is an untyped pointer, so the id decides how a caller may read it. Synthesis must
// return the real record, because it holds a function to call; the other three ids share a marker
// that only says the capability is present, and null says it is absent.
const void* table_elem_capability(CapabilityId id) {
    if (id == capability_id<Synthesize>()) return &kTableSynthesize;
    if (id == capability_id<Locatable>() || id == capability_id<FigureContent>() || id == capability_id<Tagged>()) {
        return &kCapabilityMarker;
    }
    return nullptr;
}

// The string is the lookup key for the localised word, not the text shown; language and region
// select the word.
std::string_view table_local_name(const Lang& lang, std::optional<Region> region) {
    return local_name_lookup(lang, region, "table");
}
} // namespace

// The descriptor's address is the element's identity, as in the sequence test of
// `supplement_number_prefix`, so a table cell stays distinct from a grid cell even though they
// share field macros.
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

// Unlike the cell, both line types supply their own debug function.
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

// Header and footer each have their own construct and set functions, so a set rule on one does not
// style the other.
constinit const Element TableHeader::kElement = element_descriptor<TableHeader>({
    .name = "header",
    .title = "Table Header",
    .docs = "The rows at the top of a table, repeated on each page it spans.",
    .definition_path = __FILE__,
    .type_name = "TableHeader",
    .construct = &table_header_construct,
    .set = &table_header_set,
});

constinit const Element TableFooter::kElement = element_descriptor<TableFooter>({
    .name = "footer",
    .title = "Table Footer",
    .docs = "The rows at the bottom of a table, repeated on each page it spans.",
    .definition_path = __FILE__,
    .type_name = "TableFooter",
    .construct = &table_footer_construct,
    .set = &table_footer_set,
});

// Of the six descriptors here this is the one with a capability function, so synthesis is offered
// on the whole table and not on its parts. The definition path is written out instead of taken
// from `__FILE__`, so it does not follow the file if that moves.
constinit const Element TableElem::kElement = element_descriptor<TableElem>({
    .name = "table",
    .title = "Table",
    .docs = "A table of items arranged in columns and rows, with a header and footer where given.",
    .definition_path = "glyve-library/src/model/table",
    .type_name = "TableElem",
    .construct = &table_elem_construct,
    .set = &table_elem_set,
    .local_name = &table_local_name,
    .scope = &table_elem_scope,
    .capability = &table_elem_capability,
    .debug = &table_elem_debug,
});

} // namespace glyve
