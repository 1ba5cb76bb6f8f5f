#include "glyve-library/src/layout/placeholders.hpp"

namespace glyve {

GLYVE_PLACEHOLDER_ELEM_DEF(AlignElem, "align")
GLYVE_PLACEHOLDER_ELEM_DEF(PageElem, "page")
GLYVE_PLACEHOLDER_ELEM_DEF(PadElem, "pad")
GLYVE_PLACEHOLDER_ELEM_DEF(ColumnsElem, "columns")
GLYVE_PLACEHOLDER_ELEM_DEF(StackElem, "stack")
GLYVE_PLACEHOLDER_ELEM_DEF(GridElem, "grid")
GLYVE_PLACEHOLDER_ELEM_DEF(GridCell, "cell")
GLYVE_PLACEHOLDER_ELEM_DEF(MoveElem, "move")
GLYVE_PLACEHOLDER_ELEM_DEF(ScaleElem, "scale")
GLYVE_PLACEHOLDER_ELEM_DEF(RotateElem, "rotate")
GLYVE_PLACEHOLDER_ELEM_DEF(SkewElem, "skew")
GLYVE_PLACEHOLDER_ELEM_DEF(RepeatElem, "repeat")
GLYVE_PLACEHOLDER_ELEM_DEF(HideElem, "hide")
GLYVE_PLACEHOLDER_ELEM_DEF(LayoutElem, "layout")

} // namespace glyve
