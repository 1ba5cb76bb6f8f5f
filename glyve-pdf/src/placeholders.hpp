#pragma once
// Placeholder descriptors of the PDF export elements, for the table of
// built-in show rules until their own work grows them in place
// (glyve-library/src/foundations/placeholder_elem.hpp).

#include "glyve-library/src/foundations/placeholder_elem.hpp"

namespace glyve {

GLYVE_PLACEHOLDER_ELEM_DECL(PdfAttachElem)
GLYVE_PLACEHOLDER_ELEM_DECL(ArtifactElem)
GLYVE_PLACEHOLDER_ELEM_DECL(PdfMarkerTag)

} // namespace glyve
