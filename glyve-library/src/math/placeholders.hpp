#pragma once
// Placeholder descriptors of the math elements, for the table of
// built-in show rules until their own work grows them in place
// (glyve-library/src/foundations/placeholder_elem.hpp).

#include "glyve-library/src/foundations/placeholder_elem.hpp"

namespace glyve {

GLYVE_PLACEHOLDER_ELEM_DECL(EquationElem)

} // namespace glyve
