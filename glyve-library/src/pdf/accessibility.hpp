#pragma once
// The accessibility functions of the `pdf` module, bound only in a library
// built with the a11y-extras feature: `table-summary` sets a table's
// internal `summary`, `header-cell` and `data-cell` a table cell's internal
// `kind`. Each returns fresh content (no label, no location, detached
// span) holding copies of the given element's fields; tagged PDF export
// reads the fields.

namespace glyve {

struct NativeFunc;

const NativeFunc& pdf_table_summary_native();
const NativeFunc& pdf_header_cell_native();
const NativeFunc& pdf_data_cell_native();

} // namespace glyve
