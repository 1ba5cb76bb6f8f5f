#include "glyve-pdf/src/placeholders.hpp"

namespace glyve {

GLYVE_PLACEHOLDER_ELEM_DEF(PdfAttachElem, "attach")
GLYVE_PLACEHOLDER_ELEM_DEF(ArtifactElem, "artifact")
GLYVE_PLACEHOLDER_ELEM_DEF(PdfMarkerTag, "pdf-marker-tag")

} // namespace glyve
