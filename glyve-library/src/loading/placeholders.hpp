#pragma once
// Placeholder descriptors of the data-loading functions, for the library
// until the data-loading work grows them in place
// (glyve-library/src/foundations/placeholder_elem.hpp).

#include "glyve-library/src/foundations/placeholder_elem.hpp"

namespace glyve {

GLYVE_PLACEHOLDER_FUNC_DECL(read_native)
GLYVE_PLACEHOLDER_FUNC_DECL(csv_native)
GLYVE_PLACEHOLDER_FUNC_DECL(json_native)
GLYVE_PLACEHOLDER_FUNC_DECL(toml_native)
GLYVE_PLACEHOLDER_FUNC_DECL(yaml_native)
GLYVE_PLACEHOLDER_FUNC_DECL(cbor_native)

} // namespace glyve
