#pragma once
// The `encode` functions bound in the scopes of `cbor`, `json`, `toml` and
// `yaml`.

#include "glyve-library/src/foundations/func.hpp"

namespace glyve {

const NativeFunc& cbor_encode_native();
const NativeFunc& json_encode_native();
const NativeFunc& toml_encode_native();
const NativeFunc& yaml_encode_native();

// Binds `encode` to `f` in a decoder's scope.
void bind_encode(Scope& scope, const NativeFunc& f);

} // namespace glyve
