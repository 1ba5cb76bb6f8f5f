#include "glyve-library/src/visualize/placeholders.hpp"

namespace glyve {

GLYVE_PLACEHOLDER_ELEM_DEF(ImageElem, "image")
GLYVE_PLACEHOLDER_ELEM_DEF(LineElem, "line")
GLYVE_PLACEHOLDER_ELEM_DEF(RectElem, "rect")
GLYVE_PLACEHOLDER_ELEM_DEF(SquareElem, "square")
GLYVE_PLACEHOLDER_ELEM_DEF(EllipseElem, "ellipse")
GLYVE_PLACEHOLDER_ELEM_DEF(CircleElem, "circle")
GLYVE_PLACEHOLDER_ELEM_DEF(PolygonElem, "polygon")
GLYVE_PLACEHOLDER_ELEM_DEF(CurveElem, "curve")

} // namespace glyve
