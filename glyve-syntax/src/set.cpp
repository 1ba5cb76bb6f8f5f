/*
 * Defines the out-of-line fault for adding a kind numbered 128 or more.
 */
#include "glyve-syntax/src/set.hpp"

namespace glyve::detail {

void syntax_set_kind_fault() { glyve_fault("syntax set kinds must be numbered below 128"); }

} // namespace glyve::detail
