#pragma once
// Placeholder descriptors of the math elements the math
// subsystem has not built yet, for the math scope and the table of built-in
// show rules until their own work grows them in place
// (glyve-library/src/foundations/placeholder_elem.hpp).

#include "glyve-library/src/foundations/placeholder_elem.hpp"
#include "glyve-library/src/math/markup_elems.hpp"

namespace glyve {

GLYVE_PLACEHOLDER_ELEM_DECL(CancelElem)
GLYVE_PLACEHOLDER_ELEM_DECL(VecElem)
GLYVE_PLACEHOLDER_ELEM_DECL(MatElem)
GLYVE_PLACEHOLDER_ELEM_DECL(CasesElem)


} // namespace glyve
