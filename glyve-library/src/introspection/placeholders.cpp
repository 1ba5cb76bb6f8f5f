#include "glyve-library/src/introspection/placeholders.hpp"

namespace glyve {

GLYVE_PLACEHOLDER_INTERNAL_ELEM_DEF(CounterDisplayElem, "counter-display")
GLYVE_PLACEHOLDER_INTERNAL_ELEM_DEF(CounterUpdateElem, "counter-update")
GLYVE_PLACEHOLDER_ELEM_DEF(MetadataElem, "metadata")

} // namespace glyve
