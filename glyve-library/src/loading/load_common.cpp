/*
 * Takes a decoder's `source` argument, rejects leftovers and loads the bytes through the engine's
 * world, reporting a failed load at the argument's span.
 */
#include "glyve-library/src/loading/load_common.hpp"

#include "glyve/src/engine.hpp"

namespace glyve {

SourceResult<LoadedSource> load_data_source(Engine& engine, const DataSource& source, Span span) {
    HintedResult<LoadedSource> loaded = datasource_load(source, span, engine.world);
    if (!loaded) return err(hinted_error_at(span, std::move(loaded).error()));
    return std::move(loaded).value();
}

SourceResult<LoadedSource> load_source_arg(Engine& engine, Args& args) {
    Spanned<DataSource> source = TRY(args_expect_source(args));
    // Runs before the load, so a surplus argument is reported without touching the world.
    TRY(args_finish(args));
    return load_data_source(engine, source.value, source.span);
}

ParamInfo source_param(std::string_view docs) { return param_positional("source", docs, Cast<DataSource>::info()); }

} // namespace glyve
