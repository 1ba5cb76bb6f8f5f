#include "glyve-library/src/loading/encode.hpp"

#include "glyve-library/src/foundations/scope.hpp"

namespace glyve {

GLYVE_PLACEHOLDER_FUNC_DEF(json_encode_native, "encode", "Encode JSON")
GLYVE_PLACEHOLDER_FUNC_DEF(toml_encode_native, "encode", "Encode TOML")
GLYVE_PLACEHOLDER_FUNC_DEF(yaml_encode_native, "encode", "Encode YAML")

void bind_encode(Scope& scope, const NativeFunc& f) { scope_define(scope, "encode", Value(Func::native(f))); }

} // namespace glyve
