/*
 * Defines the descriptor of `cancel` through the shared placeholder macro.
 */
#include "glyve-library/src/math/placeholders.hpp"

namespace glyve {

GLYVE_PLACEHOLDER_ELEM_DEF(CancelElem, "cancel")


} // namespace glyve
