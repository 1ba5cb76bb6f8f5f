#pragma once
// Placeholder descriptors of foundation functions whose bodies later work
// brings: `plugin` (glyve-library/src/foundations/placeholder_elem.hpp).

#include "glyve-library/src/foundations/placeholder_elem.hpp"

namespace glyve {

GLYVE_PLACEHOLDER_FUNC_DECL(plugin_native)

} // namespace glyve
