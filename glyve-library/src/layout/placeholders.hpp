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
GLYVE_PLACEHOLDER_ELEM_DECL(PageElem)
GLYVE_PLACEHOLDER_ELEM_DECL(ColbreakElem)
GLYVE_PLACEHOLDER_ELEM_DECL(PlaceElem)

// The break realization makes and filters. Its third field is internal: set
// only by realization (the page break at the end of a page set rule's
// content). Construction and set rules come with its own work.
#define GLYVE_PAGEBREAK_FIELDS(F)                                                                  \
    F(PagebreakElem, weak, std::optional<bool>, kFieldSettable, "If true, the break is skipped if the page is already empty.") \
    F(PagebreakElem, to, std::optional<Str>, kFieldSettable, "The parity of the page to break to.") \
    F(PagebreakElem, boundary, std::optional<bool>, 0, "Whether the break ends a page set rule's content.")
struct PagebreakElem {
    GLYVE_ELEMENT_FIELDS(GLYVE_PAGEBREAK_FIELDS)
    static const Element kElement;
};


// The layout functions.
GLYVE_PLACEHOLDER_FUNC_DECL(measure_native)
GLYVE_PLACEHOLDER_FUNC_DECL(layout_native)

} // namespace glyve
