/*
 * Looks up a location's document path and leaves a record of the question in the sink.
 */
#include "glyve-library/src/introspection/path_query.hpp"

#include "glyve-library/src/introspection/memo/memo.hpp"
#include "glyve-library/src/introspection/records.hpp"
#include "glyve/src/engine.hpp"

namespace glyve {

std::optional<Str> tracked_document_path_query(Tracked<Introspector> introspector, TrackedSink sink,
                                               Location location, Span span) {
    std::optional<Str> path = tracked_document_path(introspector, location);
    // Pushed without looking at `path`, so an absent answer is recorded too. The record carries
    // the location and span, not the path that was found.
    memo::tracked_sink_call(sink, memo::SinkCall::push(make_counted<const PathIntrospection>(
                                      IntrospectionSite{location, span})));
    return path;
}

// Takes both handles from the engine, so the two forms record alike.
std::optional<Str> tracked_document_path_query(Engine& engine, Location location, Span span) {
    return tracked_document_path_query(engine.introspector, engine.sink, location, span);
}

} // namespace glyve
