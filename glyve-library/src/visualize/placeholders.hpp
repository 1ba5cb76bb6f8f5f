#pragma once
// Placeholder descriptors of the shape and image elements, for the table of
// built-in show rules until their own work grows them in place
// (glyve-library/src/foundations/placeholder_elem.hpp).

#include "glyve-library/src/foundations/placeholder_elem.hpp"

namespace glyve {

GLYVE_PLACEHOLDER_ELEM_DECL(ImageElem)
GLYVE_PLACEHOLDER_ELEM_DECL(LineElem)
GLYVE_PLACEHOLDER_ELEM_DECL(RectElem)
GLYVE_PLACEHOLDER_ELEM_DECL(SquareElem)
GLYVE_PLACEHOLDER_ELEM_DECL(EllipseElem)
GLYVE_PLACEHOLDER_ELEM_DECL(CircleElem)
GLYVE_PLACEHOLDER_ELEM_DECL(PolygonElem)
GLYVE_PLACEHOLDER_ELEM_DECL(CurveElem)

} // namespace glyve
