#pragma once
// What the data decoders share: their common start (the `source` argument,
// nothing after it, the bytes loaded), their failure, the `source`
// parameter record, and the `encode` binding of their scopes.

#include <string_view>

#include "glyve-library/src/diag/diag.hpp"
#include "glyve-library/src/foundations/args.hpp"
#include "glyve-library/src/foundations/data_error.hpp"
#include "glyve-library/src/foundations/func.hpp"
#include "glyve-library/src/foundations/rooted_path.hpp"

namespace glyve {

struct Engine;
class Scope;

// `source`, `args_finish`, then `datasource_load`; each one's error as it is.
SourceResult<LoadedSource> load_source_arg(Engine& engine, Args& args);
// Loads an already taken source; the error at `span`.
SourceResult<LoadedSource> load_data_source(Engine& engine, const DataSource& source, Span span);

// The wrapper of a decoding function: the common start, then `decode`.
template <SourceResult<Value> (*Decode)(const LoadedSource&)>
SourceResult<Value> decoder_wrapper(Engine& engine, Tracked<Context>, Args& args) {
    const LoadedSource data = TRY(load_source_arg(engine, args));
    return Decode(data);
}

// The decoder's one error, placed by `load_error_at`.
inline Diagnostics load_failure(const LoadedSource& data, const DataPosition& position, std::string_view message) {
    return diagnostics_from_one(load_error_at(data, position, message));
}

// The `source` parameter: path, str or bytes.
ParamInfo source_param(std::string_view docs);

} // namespace glyve
