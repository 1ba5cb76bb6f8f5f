#include "glyve-library/src/introspection/resolve.hpp"

#include "glyve-library/src/introspection/context.hpp"
#include "glyve-library/src/introspection/introspector.hpp"
#include "glyve-library/src/introspection/location_records.hpp"
#include "glyve-library/src/introspection/memo/memo.hpp"
#include "glyve/src/engine.hpp"

namespace glyve {

SourceResult<Location> locatable_selector_resolve_unique(const LocatableSelector& selector, Engine& engine,
                                                         Tracked<Context> context, Span span) {
    if (selector.selector.kind() == SelectorKind::Location) return selector.selector.loc();
    HintedResult<std::monostate> known = context_introspect_check(context);
    if (!known) return err(hinted_error_at(span, std::move(known).error()));
    Result<Content, Str> found = tracked_query_unique(engine.introspector, selector.selector);
    // Logged whether or not the query succeeded: a failure in the last run
    // that later succeeds is a convergence problem too.
    memo::tracked_sink_call(engine.sink,
                            memo::SinkCall::push(make_counted<QueryUniqueIntrospection>(selector.selector, span)));
    if (!found) return err(hinted_error_at(span, hinted_from_message(std::move(found).error())));
    const BlockHeader& header = found->header();
    // The introspector only records located elements.
    GLV_ASSERT(header.location_present != 0, "an introspected element without a location");
    return header.location;
}

} // namespace glyve
