#include "glyve-library/src/loading/placeholders.hpp"

namespace glyve {

GLYVE_PLACEHOLDER_FUNC_DEF(read_native, "read", "Read")
GLYVE_PLACEHOLDER_FUNC_DEF(csv_native, "csv", "CSV")
GLYVE_PLACEHOLDER_FUNC_DEF(json_native, "json", "JSON")
GLYVE_PLACEHOLDER_FUNC_DEF(toml_native, "toml", "TOML")
GLYVE_PLACEHOLDER_FUNC_DEF(yaml_native, "yaml", "YAML")
GLYVE_PLACEHOLDER_FUNC_DEF(cbor_native, "cbor", "CBOR")

} // namespace glyve
