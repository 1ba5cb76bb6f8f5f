#pragma once
// The equation's capabilities that need the layers above the foundations:
// its show-set styles, its counter step, its synthesis, and what references
// and outlines read of it. One table, which the library build installs into
// the element's descriptor (`equation_capabilities_install`) before any
// compile.

#include "glyve-library/src/math/equation_elem.hpp"

namespace glyve {

const EquationCapabilities& equation_capabilities();

} // namespace glyve
