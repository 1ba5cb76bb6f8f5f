#pragma once
// The `encode` functions bound in the scopes of `cbor`, `json`, `toml` and
// `yaml`.

#include "glyve-library/src/foundations/placeholder_elem.hpp"

namespace glyve {

const NativeFunc& cbor_encode_native();
const NativeFunc& json_encode_native();
GLYVE_PLACEHOLDER_FUNC_DECL(toml_encode_native)
GLYVE_PLACEHOLDER_FUNC_DECL(yaml_encode_native)

// Binds `encode` to `f` in a decoder's scope.
void bind_encode(Scope& scope, const NativeFunc& f);

} // namespace glyve
