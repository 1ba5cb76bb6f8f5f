#pragma once
// Placeholder descriptors of the text elements, for the table of
// built-in show rules until their own work grows them in place
// (glyve-library/src/foundations/placeholder_elem.hpp).

#include "glyve-library/src/foundations/placeholder_elem.hpp"
#include "glyve-library/src/text/case.hpp"
#include "glyve-library/src/text/lorem.hpp"
#include "glyve-library/src/text/markup_elems.hpp"

namespace glyve {

GLYVE_PLACEHOLDER_ELEM_DECL(SubElem)
GLYVE_PLACEHOLDER_ELEM_DECL(SuperElem)
GLYVE_PLACEHOLDER_ELEM_DECL(UnderlineElem)
GLYVE_PLACEHOLDER_ELEM_DECL(OverlineElem)
GLYVE_PLACEHOLDER_ELEM_DECL(StrikeElem)
GLYVE_PLACEHOLDER_ELEM_DECL(HighlightElem)
GLYVE_PLACEHOLDER_ELEM_DECL(RawLine)

} // namespace glyve
