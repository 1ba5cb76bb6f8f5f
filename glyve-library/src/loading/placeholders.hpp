#pragma once
// The descriptors of the data-loading functions, each defined beside its
// decoder (target `glyve_loading`); `xml` is declared in xml.hpp.

#include "glyve-library/src/foundations/placeholder_elem.hpp"

namespace glyve {

GLYVE_PLACEHOLDER_FUNC_DECL(read_native)
GLYVE_PLACEHOLDER_FUNC_DECL(csv_native)
GLYVE_PLACEHOLDER_FUNC_DECL(json_native)
GLYVE_PLACEHOLDER_FUNC_DECL(toml_native)
GLYVE_PLACEHOLDER_FUNC_DECL(yaml_native)
GLYVE_PLACEHOLDER_FUNC_DECL(cbor_native)

} // namespace glyve
