#pragma once
// Table tagging: a table's rows are grouped into header, body and footer
// sections, its cells become TH and TD elements, and data cells name the
// header cells that label them.
//
// Header identifiers: rows are walked top to bottom keeping, per column,
// the active column headers ordered by level. A header cell of scope column
// or both at level L ends, over its columns, the active headers of level L
// or higher and becomes active there; within a row, header cells of scope
// row or both are active for the later cells of the rows they cover by the
// same rule. A cell names the column headers over its columns, then the row
// headers to its left, each once. So a new header of level n ends those of
// level n or higher, as header repetition does, and repeated and
// multi-level headers read as a reader expects.

#include <string>

#include "glyve-pdf/src/tags/tree.hpp"
#include "glyve-pdf/src/writer/struct_tree.hpp"

namespace glyve::tags {

// "U{table + 1}x{x}y{y}".
std::string header_cell_id(uint32_t table, uint32_t x, uint32_t y);

// Builds every table's sections and rows below its group and writes each
// cell's tag into its slot. Runs once, after the pages are drawn and before
// resolution.
void build_table_tags(TagBuilder& builder);

// The Table element's own attributes: the border thickness and colour that
// every cell shares.
pdfw::StructAttrs table_attrs(const TableContext& table);

} // namespace glyve::tags
