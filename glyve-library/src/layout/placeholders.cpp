/*
 * Defines the placeholder elements `GridElem` as "grid" and `GridCell` as "cell".
 */
#include "glyve-library/src/layout/placeholders.hpp"

namespace glyve {

GLYVE_PLACEHOLDER_ELEM_DEF(GridElem, "grid")
GLYVE_PLACEHOLDER_ELEM_DEF(GridCell, "cell")

} // namespace glyve
