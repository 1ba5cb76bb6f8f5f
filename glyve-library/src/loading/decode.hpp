#pragma once
// The decoders behind `json`, `toml`, `yaml` and `csv`, on loaded bytes:
// the value, or the one error placed in the data (load_common.hpp). The
// readers' headers stay in the sources.

#include "glyve-library/src/diag/diag.hpp"
#include "glyve-library/src/foundations/rooted_path.hpp"
#include "glyve-library/src/foundations/value.hpp"

namespace glyve {

SourceResult<Value> json_decode(const LoadedSource& data);
// Always a dictionary.
SourceResult<Value> toml_decode(const LoadedSource& data);
SourceResult<Value> yaml_decode(const LoadedSource& data);
// One item from the start of the bytes; errors without a position.
SourceResult<Value> cbor_decode(const LoadedSource& data);

enum class CsvRowType : uint8_t { Array, Dictionary };
struct CsvOptions {
    char delimiter = ',';
    CsvRowType row_type = CsvRowType::Array;
};
SourceResult<Value> csv_decode(const LoadedSource& data, CsvOptions options);

} // namespace glyve
