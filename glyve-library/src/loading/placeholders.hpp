#pragma once
// The descriptors of the data-loading functions. `read`, `csv`, `json`,
// `toml` and `yaml` are defined beside their decoders (target
// `glyve_loading`); the others are still placeholders (placeholders.cpp,
// glyve-library/src/foundations/placeholder_elem.hpp).

#include "glyve-library/src/foundations/placeholder_elem.hpp"

namespace glyve {

GLYVE_PLACEHOLDER_FUNC_DECL(read_native)
GLYVE_PLACEHOLDER_FUNC_DECL(csv_native)
GLYVE_PLACEHOLDER_FUNC_DECL(json_native)
GLYVE_PLACEHOLDER_FUNC_DECL(toml_native)
GLYVE_PLACEHOLDER_FUNC_DECL(yaml_native)
GLYVE_PLACEHOLDER_FUNC_DECL(cbor_native)
GLYVE_PLACEHOLDER_FUNC_DECL(xml_native)

} // namespace glyve
