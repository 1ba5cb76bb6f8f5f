#pragma once
// Placeholder descriptors of the layout elements, for the table of
// built-in show rules until their own work grows them in place
// (glyve-library/src/foundations/placeholder_elem.hpp).

#include "glyve-library/src/foundations/placeholder_elem.hpp"

namespace glyve {

GLYVE_PLACEHOLDER_ELEM_DECL(AlignElem)
GLYVE_PLACEHOLDER_ELEM_DECL(PadElem)
GLYVE_PLACEHOLDER_ELEM_DECL(ColumnsElem)
GLYVE_PLACEHOLDER_ELEM_DECL(StackElem)
GLYVE_PLACEHOLDER_ELEM_DECL(GridElem)
GLYVE_PLACEHOLDER_ELEM_DECL(GridCell)
GLYVE_PLACEHOLDER_ELEM_DECL(MoveElem)
GLYVE_PLACEHOLDER_ELEM_DECL(ScaleElem)
GLYVE_PLACEHOLDER_ELEM_DECL(RotateElem)
GLYVE_PLACEHOLDER_ELEM_DECL(SkewElem)
GLYVE_PLACEHOLDER_ELEM_DECL(RepeatElem)
GLYVE_PLACEHOLDER_ELEM_DECL(HideElem)
GLYVE_PLACEHOLDER_ELEM_DECL(LayoutElem)
GLYVE_PLACEHOLDER_ELEM_DECL(PageElem)

} // namespace glyve
