#include "glyve-library/src/layout/placeholders.hpp"

namespace glyve {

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
GLYVE_PLACEHOLDER_ELEM_DEF(LayoutElem, "layout")
GLYVE_PLACEHOLDER_ELEM_DEF(ColbreakElem, "colbreak")
GLYVE_PLACEHOLDER_ELEM_DEF(PlaceElem, "place")

GLYVE_PLACEHOLDER_FUNC_DEF(measure_native, "measure", "Measure")
GLYVE_PLACEHOLDER_FUNC_DEF(layout_native, "layout", "Layout")

} // namespace glyve
