/*
 * Defines plugin_native through a macro whose wrapper answers with native_not_available.
 */
#include "glyve-library/src/foundations/placeholders.hpp"

namespace glyve {

GLYVE_PLACEHOLDER_FUNC_DEF(plugin_native, "plugin", "Plugin")

} // namespace glyve
