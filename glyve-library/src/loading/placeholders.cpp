/*
 * Defines the `xml_native` descriptor through the placeholder macro, named `xml`, titled `XML`.
 */
#include "glyve-library/src/loading/placeholders.hpp"

namespace glyve {

GLYVE_PLACEHOLDER_FUNC_DEF(xml_native, "xml", "XML")

} // namespace glyve
