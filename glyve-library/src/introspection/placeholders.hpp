#pragma once
// Placeholder descriptors of the counter and metadata elements (the state
// update element is real: state.hpp), for the table of
// built-in show rules until their own work grows them in place
// (glyve-library/src/foundations/placeholder_elem.hpp).

#include "glyve-library/src/foundations/placeholder_elem.hpp"
#include "glyve-library/src/introspection/state.hpp"

namespace glyve {

GLYVE_PLACEHOLDER_ELEM_DECL(CounterDisplayElem)
GLYVE_PLACEHOLDER_ELEM_DECL(CounterUpdateElem)
GLYVE_PLACEHOLDER_ELEM_DECL(MetadataElem)

} // namespace glyve
