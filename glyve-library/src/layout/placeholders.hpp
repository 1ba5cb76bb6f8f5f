#pragma once
// Placeholder descriptors of the layout elements, for the table of
// built-in show rules until their own work grows them in place
// (glyve-library/src/foundations/placeholder_elem.hpp). The elements that
// have landed (align, hide, the containers) are included from their own headers.

#include "glyve-library/src/foundations/element_def.hpp"
#include "glyve-library/src/foundations/placeholder_elem.hpp"
#include "glyve-library/src/layout/align.hpp"
#include "glyve-library/src/layout/container.hpp"
#include "glyve-library/src/layout/hide.hpp"
#include "glyve-library/src/layout/page.hpp"
#include "glyve-library/src/layout/pagebreak.hpp"
#include "glyve-library/src/layout/spacing.hpp"

namespace glyve {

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
GLYVE_PLACEHOLDER_ELEM_DECL(LayoutElem)
GLYVE_PLACEHOLDER_ELEM_DECL(ColbreakElem)
GLYVE_PLACEHOLDER_ELEM_DECL(PlaceElem)

// The layout functions.
GLYVE_PLACEHOLDER_FUNC_DECL(measure_native)
GLYVE_PLACEHOLDER_FUNC_DECL(layout_native)

} // namespace glyve
