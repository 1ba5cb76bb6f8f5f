#pragma once
// Placeholder descriptors of the math elements the math
// subsystem has not built yet, for the math scope and the table of built-in
// show rules until their own work grows them in place
// (glyve-library/src/foundations/placeholder_elem.hpp).

#include "glyve-library/src/foundations/placeholder_elem.hpp"
#include "glyve-library/src/math/markup_elems.hpp"
#include "glyve-library/src/math/matrix.hpp"

namespace glyve {

GLYVE_PLACEHOLDER_ELEM_DECL(CancelElem)


} // namespace glyve
