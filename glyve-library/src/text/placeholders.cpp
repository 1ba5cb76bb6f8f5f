#include "glyve-library/src/text/placeholders.hpp"

namespace glyve {

GLYVE_PLACEHOLDER_ELEM_DEF(SubElem, "sub")
GLYVE_PLACEHOLDER_ELEM_DEF(SuperElem, "super")
GLYVE_PLACEHOLDER_ELEM_DEF(UnderlineElem, "underline")
GLYVE_PLACEHOLDER_ELEM_DEF(OverlineElem, "overline")
GLYVE_PLACEHOLDER_ELEM_DEF(StrikeElem, "strike")
GLYVE_PLACEHOLDER_ELEM_DEF(HighlightElem, "highlight")
GLYVE_PLACEHOLDER_ELEM_DEF(RawLine, "line")

} // namespace glyve
