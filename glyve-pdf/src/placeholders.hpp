#pragma once
// Placeholder descriptors of the PDF export elements, for the table of
// built-in show rules until their own work grows them in place
// (glyve-library/src/foundations/placeholder_elem.hpp).

#include "glyve-library/src/foundations/placeholder_elem.hpp"

namespace glyve {

GLYVE_PLACEHOLDER_ELEM_DECL(PdfAttachElem)
GLYVE_PLACEHOLDER_ELEM_DECL(ArtifactElem)
GLYVE_PLACEHOLDER_ELEM_DECL(PdfMarkerTag)

// The table accessibility functions of the a11y-extras feature.
GLYVE_PLACEHOLDER_FUNC_DECL(pdf_table_summary_native)
GLYVE_PLACEHOLDER_FUNC_DECL(pdf_header_cell_native)
GLYVE_PLACEHOLDER_FUNC_DECL(pdf_data_cell_native)

} // namespace glyve
