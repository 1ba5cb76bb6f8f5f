#include "glyve-pdf/src/placeholders.hpp"

namespace glyve {

GLYVE_PLACEHOLDER_ELEM_DEF(PdfAttachElem, "attach")
GLYVE_PLACEHOLDER_ELEM_DEF(ArtifactElem, "artifact")
GLYVE_PLACEHOLDER_ELEM_DEF(PdfMarkerTag, "pdf-marker-tag")

GLYVE_PLACEHOLDER_FUNC_DEF(pdf_table_summary_native, "table-summary", "Table Summary")
GLYVE_PLACEHOLDER_FUNC_DEF(pdf_header_cell_native, "header-cell", "Header Cell")
GLYVE_PLACEHOLDER_FUNC_DEF(pdf_data_cell_native, "data-cell", "Data Cell")

} // namespace glyve
