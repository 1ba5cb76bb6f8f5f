#include "glyve-library/src/math/placeholders.hpp"

namespace glyve {

GLYVE_PLACEHOLDER_ELEM_DEF(CancelElem, "cancel")
GLYVE_PLACEHOLDER_ELEM_DEF(VecElem, "vec")
GLYVE_PLACEHOLDER_ELEM_DEF(MatElem, "mat")
GLYVE_PLACEHOLDER_ELEM_DEF(CasesElem, "cases")


} // namespace glyve
