#pragma once
// The encoders behind `cbor.encode`, `json.encode`, `toml.encode` and
// `yaml.encode`, over `serialize_value`: the output, or the writer's
// description of its failure.

#include <string>

#include "glyve-library/src/foundations/bytes.hpp"
#include "glyve-library/src/loading/serialize.hpp"
#include "glyve-utils/src/result.hpp"

namespace glyve {

// `cap`: the output bound, lower only in tests.
Result<Bytes, std::string> cbor_encode_value(const Value& value, std::size_t cap = kMaxStringBytes);
Result<std::string, std::string> json_encode_value(const Value& value, bool pretty, std::size_t cap = kMaxStringBytes);
Result<std::string, std::string> toml_encode_value(const Value& value, bool pretty, std::size_t cap = kMaxStringBytes);
Result<std::string, std::string> yaml_encode_value(const Value& value, std::size_t cap = kMaxStringBytes);

} // namespace glyve
